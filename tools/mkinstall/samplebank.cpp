#include "samplebank.h"

#include "installation.h"
#include "platform/gbk.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace sample {

namespace {

// Large objects that the bank script writes as text and that hold GBK text.
const char* const text_objects[][2] = {
    {"ans_k", "ans_txt"},  {"ansfile_k", "ans_file"}, {"net_k", "type_memo"},
    {"net_k", "type_txt"}, {"mail_k", "type_memo"},
};

const QColor ink(40, 60, 90), pale(200, 205, 215), paper(Qt::white), folder(240, 200, 90), accent(60, 120, 200);

void lines(QPainter& p, int x, int y, int width, int count, int step, bool indentFirst)
{
    p.setPen(QPen(pale, 3));
    for (int i = 0; i < count; ++i) {
        const int from = x + (i == 0 && indentFirst ? 16 : 0);
        const int to = x + width - (i == count - 1 ? width / 3 : 0);
        p.drawLine(from, y + i * step, to, y + i * step);
    }
}

void page(QPainter& p, const QRect& r)
{
    p.fillRect(r.translated(4, 4), QColor(150, 150, 150));
    p.fillRect(r, paper);
    p.setPen(QPen(ink, 1));
    p.drawRect(r);
}

void drawTree(QPainter& p, int variant)
{
    // A folder tree: each entry is (depth, is folder, hidden).
    struct entry {
        int depth;
        bool isFolder;
        bool hidden;
    };
    const QList<entry> one{{0, true, false},  {1, true, true},   {2, false, false}, {1, true, false},
                           {2, false, false}, {1, false, false}, {1, false, false}};
    const QList<entry> two{{0, true, false},  {1, true, false},  {2, false, false}, {2, false, false},
                           {2, false, false}, {2, false, false}, {1, true, false},  {1, false, false}};
    const QList<entry>& tree = variant == 2 ? two : one;
    int y = 16;
    for (const entry& e : tree) {
        const int x = 16 + e.depth * 28;
        if (e.depth > 0) {
            p.setPen(QPen(pale, 2));
            p.drawLine(x - 14, y - 12, x - 14, y + 8);
            p.drawLine(x - 14, y + 8, x, y + 8);
        }
        QRect icon(x, y, 22, 16);
        if (e.isFolder) {
            p.setPen(QPen(ink, 1, e.hidden ? Qt::DashLine : Qt::SolidLine));
            p.setBrush(e.hidden ? QColor(folder.red(), folder.green(), folder.blue(), 110) : folder);
            p.drawRect(icon);
            p.drawRect(QRect(x, y - 4, 9, 4));
        } else {
            p.setPen(QPen(ink, 1));
            p.setBrush(paper);
            p.drawRect(QRect(x + 3, y - 2, 16, 20));
        }
        p.setPen(QPen(pale, 4));
        p.drawLine(x + 30, y + 8, x + 30 + 70 + 10 * (e.depth % 2), y + 8);
        y += 30;
    }
}

void drawDocument(QPainter& p, int variant)
{
    const QRect r(60, 10, 200, 220);
    page(p, r);
    p.setPen(QPen(ink, 6));
    p.drawLine(110, 34, 210, 34); // centred heading
    if (variant == 2) {
        lines(p, 76, 60, 76, 6, 12, true);
        lines(p, 168, 60, 76, 6, 12, false);
        p.setPen(QPen(ink, 1));
        p.drawLine(160, 56, 160, 126);
        lines(p, 76, 146, 168, 4, 12, true);
    } else {
        lines(p, 76, 60, 168, 4, 12, true);
        lines(p, 76, 118, 168, 3, 12, true);
        p.setPen(QPen(ink, 3));
        p.drawLine(200, 190, 244, 190); // signature, right-aligned
        p.drawLine(180, 204, 244, 204);
    }
}

void drawGrid(QPainter& p, const QRect& r, int rows, int columns, const QColor& head)
{
    const int h = r.height() / rows, w = r.width() / columns;
    p.fillRect(QRect(r.left(), r.top(), r.width(), h), head);
    p.setPen(QPen(ink, 1));
    for (int i = 0; i <= rows; ++i) p.drawLine(r.left(), r.top() + i * h, r.left() + columns * w, r.top() + i * h);
    for (int j = 0; j <= columns; ++j) p.drawLine(r.left() + j * w, r.top(), r.left() + j * w, r.top() + rows * h);
}

void drawTable(QPainter& p)
{
    page(p, QRect(60, 10, 200, 220));
    lines(p, 76, 30, 168, 3, 12, true);
    p.setPen(QPen(ink, 2));
    drawGrid(p, QRect(90, 90, 141, 96), 4, 3, QColor(220, 230, 245));
    p.setPen(QPen(ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(90, 90, 141, 96));
}

void drawSheet(QPainter& p, int variant)
{
    p.fillRect(QRect(10, 10, 300, 220), paper);
    p.setPen(QPen(ink, 1));
    p.drawRect(QRect(10, 10, 300, 220));
    const int rows = variant == 2 ? 8 : 10;
    drawGrid(p, QRect(10, 34, 300, rows * 19), rows, 6, QColor(220, 230, 245));
    p.fillRect(QRect(11, 11, 299, 22), QColor(250, 240, 200)); // merged title row
    p.setPen(QPen(ink, 5));
    p.drawLine(110, 22, 210, 22);
}

void drawChart(QPainter& p)
{
    p.fillRect(QRect(10, 10, 300, 220), paper);
    p.setPen(QPen(ink, 1));
    p.drawRect(QRect(10, 10, 300, 220));
    p.setPen(QPen(ink, 5));
    p.drawLine(110, 28, 210, 28); // chart title
    p.setPen(QPen(ink, 2));
    p.drawLine(40, 200, 290, 200);
    p.drawLine(40, 200, 40, 50);
    const int values[] = {1350, 940, 1140, 1400, 930};
    for (int i = 0; i < 5; ++i) {
        const int h = values[i] * 140 / 1400;
        p.fillRect(QRect(60 + i * 46, 200 - h, 28, h), accent);
    }
}

void drawSlide(QPainter& p, int variant)
{
    const QRect r(10, 30, 300, 169);
    p.fillRect(r, variant == 2 ? QColor(200, 225, 250) : paper);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.setPen(QPen(ink, variant == 2 ? 7 : 10));
    p.drawLine(70, 90, 250, 90); // title
    p.setPen(QPen(pale, 4));
    p.drawLine(110, 130, 210, 130); // subtitle
    if (variant == 2) {
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(255, 204, 102));
        p.drawRoundedRect(QRect(230, 140, 60, 40), 8, 8); // the inserted picture
    }
}

void drawWeb(QPainter& p, int variant)
{
    const QRect r(10, 10, 300, 220);
    p.fillRect(r, variant == 1 ? QColor(255, 255, 204) : paper);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.fillRect(QRect(11, 11, 299, 16), QColor(210, 215, 225)); // browser bar
    if (variant == 1) {
        p.setPen(QPen(ink, 8));
        p.drawLine(100, 48, 220, 48); // heading 1, centred
        lines(p, 30, 76, 260, 3, 14, true);
        lines(p, 30, 126, 260, 2, 14, true);
        p.setPen(QPen(ink, 1));
        p.drawLine(20, 180, 300, 180); // horizontal rule
        p.setPen(QPen(accent, 3));
        p.drawLine(30, 200, 90, 200); // mail link
    } else if (variant >= 3) {
        // The other pages: a heading, the text and the element the question adds.
        p.setPen(QPen(ink, variant % 2 ? 6 : 8));
        p.drawLine(variant % 2 ? 30 : 110, 48, variant % 2 ? 150 : 210, 48);
        lines(p, 30, 76, 260, 3, 14, true);
        p.setPen(QPen(accent, 3));
        p.drawLine(30, 150, 120, 150);
        p.setPen(QPen(ink, 1));
        p.drawLine(20, 190, 300, 190);
    } else {
        p.setPen(QPen(ink, 4));
        p.drawLine(30, 44, 90, 44);
        drawGrid(p, QRect(30, 60, 160, 72), 3, 2, QColor(220, 230, 245));
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(153, 221, 153));
        p.drawRoundedRect(QRect(30, 144, 60, 40), 8, 8); // the picture
        p.setPen(QPen(accent, 3));
        p.drawLine(30, 206, 90, 206); // link back to the home page
    }
}

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

} // namespace

QByteArray sample_picture(const QString& kind, int variant)
{
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor(236, 240, 245));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (kind == QLatin1String("tree"))
            drawTree(p, variant);
        else if (kind == QLatin1String("document"))
            drawDocument(p, variant);
        else if (kind == QLatin1String("table"))
            drawTable(p);
        else if (kind == QLatin1String("sheet"))
            drawSheet(p, variant);
        else if (kind == QLatin1String("chart"))
            drawChart(p);
        else if (kind == QLatin1String("slide"))
            drawSlide(p, variant);
        else if (kind == QLatin1String("web"))
            drawWeb(p, variant);
        else
            return {};
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

bool fill_sample_bank(const QString& dbFile, QString* error)
{
    QFile script(QStringLiteral(":/sample/sample_bank.sql"));
    if (!script.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot read the sample bank script"));
    if (!run_sql(dbFile, QString::fromUtf8(script.readAll()), error)) return false;

    const QString name = QStringLiteral("samplebank_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        if (!db.open()) ok = fail(error, db.lastError().text());
        if (ok) db.transaction();
        auto replace = [&](const QString& table, const QString& column, auto convert) {
            QSqlQuery read(db);
            if (!read.exec(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE typeof(%1) = 'text'").arg(column, table)))
                return fail(error, read.lastError().text());
            QList<QPair<qint64, QString>> rows;
            while (read.next()) rows.append({read.value(0).toLongLong(), read.value(1).toString()});
            for (const auto& r : rows) {
                const QByteArray bytes = convert(r.second);
                if (bytes.isEmpty() && !r.second.isEmpty())
                    return fail(error, QStringLiteral("%1.%2: cannot make \"%3\"").arg(table, column, r.second));
                QSqlQuery write(db);
                write.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, column));
                write.addBindValue(bytes);
                write.addBindValue(r.first);
                if (!write.exec()) return fail(error, write.lastError().text());
            }
            return true;
        };
        for (const auto& t : text_objects) {
            if (!ok) break;
            ok = replace(QLatin1String(t[0]), QLatin1String(t[1]), [](const QString& text) {
                QString s = text;
                s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
                return gbk::encode(s);
            });
        }
        if (ok)
            ok = replace(QStringLiteral("pic_k"), QStringLiteral("ans_file"), [](const QString& text) {
                const QStringList parts = text.split(QLatin1Char(':'));
                if (parts.size() != 3 || parts[0] != QLatin1String("picture")) return QByteArray();
                return sample_picture(parts[1], parts[2].toInt());
            });
        if (ok)
            ok = db.commit() || fail(error, db.lastError().text());
        else if (db.isOpen())
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace sample
