#pragma once
// Grading components as the engine meets them: the plugin file of build/ocx
// loaded by its ProgID, members set and read by name; and small helpers that
// write answer files (GBK, as the question bank stores them) and work files.
#include "platform/component.h"
#include "platform/gbk.h"
#include "solutions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QVariant>
#include <memory>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

inline std::unique_ptr<QObject> load_component(const QString& file, const QString& progid)
{
    QPluginLoader loader(QStringLiteral(QORVEX_OCX_DIR "/") + file);
    auto* f = qobject_cast<component_factory*>(loader.instance());
    if (!f) return nullptr;
    return std::unique_ptr<QObject>(f->create(progid));
}

inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An answer file: [answer] with module and workfile, then the given items
// (each "key=value" lines without the section header).
inline QByteArray answer_file(const QString& module, const QString& workfile, const QStringList& items)
{
    QString t = QStringLiteral("[answer]\r\nmodule=%1\r\n").arg(module);
    if (!workfile.isEmpty()) t += QStringLiteral("workfile=%1\r\n").arg(workfile);
    t += QStringLiteral("items=%1\r\n").arg(items.size());
    for (int i = 0; i < items.size(); ++i) {
        t += QStringLiteral("[item%1]\r\n").arg(i + 1);
        QString body = items[i];
        body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        t += body + QStringLiteral("\r\n");
    }
    return gbk::encode(t);
}

// A zip package of the given entries (name, bytes) in order.
inline bool write_zip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (const auto& e : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first))) return false;
        f.write(e.second);
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// A 24-bit BMP picture of width x height pixels, as a screenshot pasted into
// a presentation is stored: an uncompressed bitmap (3840x2160 is 24 MB, full
// HD 6 MB) of flat colour with bars, which zips to a few kilobytes; each seed
// gives other colours, so other bytes.
inline QByteArray bmp_picture(int width, int height, int seed)
{
    const qint64 rowBytes = (qint64(width) * 3 + 3) / 4 * 4, pixels = rowBytes * height;
    QByteArray b(54 + pixels, '\0');
    auto put = [&b](int at, qint64 v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, b.size(), 4);
    put(10, 54, 4);   // where the pixels start
    put(14, 40, 4);   // the info header's size
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);    // planes
    put(28, 24, 2);   // bits per pixel
    put(34, pixels, 4);
    const char back[3] = {char(seed * 37), char(seed * 91), char(200 - seed)};
    const char bar[3] = {char(seed * 13), char(60), char(seed * 7)};
    for (int y = 0; y < height; ++y) {
        const char* c = (y / 40) % 3 == 0 ? bar : back;
        char* row = b.data() + 54 + y * rowBytes;
        for (int x = 0; x < width; ++x) std::copy(c, c + 3, row + 3 * x);
    }
    return b;
}

// The entries (name, bytes) of a zip package in order; empty when unreadable.
inline QList<QPair<QString, QByteArray>> read_zip(const QString& path)
{
    QList<QPair<QString, QByteArray>> out;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (f.open(QIODevice::ReadOnly)) out.append({zip.getCurrentFileName(), f.readAll()});
    }
    return out;
}

// The opening of a flat OpenDocument file with the namespaces the documents
// use; kind is "text", "spreadsheet" or "presentation". styles go into
// office:automatic-styles, body into office:body/office:<kind>.
inline QByteArray flat_odf(const QByteArray& kind, const QByteArray& styles, const QByteArray& body)
{
    const QString k = QString::fromUtf8(kind);
    return solutions::flat(QStringLiteral("application/vnd.oasis.opendocument.") + k,
                           QStringLiteral("<office:automatic-styles>") + QString::fromUtf8(styles) +
                               QStringLiteral("</office:automatic-styles>"),
                           QStringLiteral("<office:") + k + QLatin1Char('>') + QString::fromUtf8(body) +
                               QStringLiteral("</office:") + k + QLatin1Char('>'))
        .toUtf8();
}

// The members of the Office components by module ("word", "excel", "ppt").
struct office_component {
    const char *file, *progid, *debug, *ansPath, *work, *total, *achieved;
};
inline office_component office_component_of(const QString& module)
{
    if (module == QLatin1String("word"))
        return {"wordgrader.ocx", "WordGrader.grade", "edebug2", "pathofans", "pathofwordfile", "wordallgrade", "stuexcelgradeget"};
    if (module == QLatin1String("excel"))
        return {"excelgrader.ocx", "ExcelGrader.grade", "edebug", "pathofans", "pathofexl", "excelallgrade", "excelgrade"};
    return {"slidegrader.ocx", "SlideGrader.grade", "edebug", "pathofpptans", "pathofpptfile", "stdpptallgrade", "stdpptgrade"};
}

// Grades answer file ansname of folder bak against the work place work with
// the module's component; the points achieved, or the readings themselves
// through total/achieved when given.
inline double grade_office(const QString& module, const QString& bak, const QString& work, const QString& ansname,
                           bool practice = true, QVariant* total = nullptr, QVariant* achieved = nullptr)
{
    const office_component c = office_component_of(module);
    auto g = load_component(QLatin1String(c.file), QLatin1String(c.progid));
    if (!g) return -1;
    g->setProperty(c.debug, practice);
    g->setProperty(c.ansPath, bak + QLatin1Char('/'));
    g->setProperty(c.work, work + QLatin1Char('/'));
    g->setProperty("ansname", ansname);
    const QVariant t = g->property(c.total), a = g->property(c.achieved);
    if (total) *total = t;
    if (achieved) *achieved = a;
    return a.toDouble();
}
