#include "examfiles.h"

#include "platform/gbk.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace examfiles {

QString backup_folder_of(const QString& workFolder)
{
    QString w = QDir::cleanPath(workFolder);
    const QFileInfo fi(w);
    const QString code = fi.fileName();
    const QString root = fi.absolutePath(); // <volume>/<testdir>
    return paths::resolve(root + QStringLiteral("bak/") + code);
}

QString inside(const QString& folder, const QString& relative)
{
    const QString base = QFileInfo(paths::resolve(QDir::cleanPath(folder))).canonicalFilePath();
    if (base.isEmpty() || relative.isEmpty() || QDir::isAbsolutePath(relative)) return {};
    const QString real = QFileInfo(paths::resolve(QDir::cleanPath(base + QLatin1Char('/') + relative))).canonicalFilePath();
    if (real.isEmpty() || !paths::is_inside(real, base) || !QFileInfo(real).isFile()) return {};
    return real;
}

bool read_bounded(const QString& path, qint64 maxBytes, QByteArray& out)
{
    out.clear();
    QFile f(path);
    if (path.isEmpty() || f.size() > maxBytes || !f.open(QIODevice::ReadOnly)) return false;
    out = f.read(maxBytes + 1);
    if (out.size() > maxBytes) {
        out.clear();
        return false;
    }
    return true;
}

QString decode_text(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return gbk::decode(bytes);
}

QString squeezed(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace() && c != QChar(0x3000) && c != QChar(0xA0) && c != QChar(0xFEFF)) out += c;
    return out;
}

} // namespace examfiles
