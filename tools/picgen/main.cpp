// Draws every picture and icon of the program as plain geometric artwork and
// writes them into the folder given on the command line. The sizes are the
// ones the windows are laid out for.
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <cstdio>

#include "../toolargs.h"

namespace {

// Output folder, set once in main before any picture is written; save and write_icon_file join
// each file name onto it.
QString g_out;
// Counts files that could not be written. Drawing goes on after a failure, so the other files are
// still written, and main turns a nonzero count into exit code 1.
int g_failures = 0;

// Shared palette. The drawings derive shades with QColor::lighter and darker, where a factor of
// 150 means half again as bright and 100 leaves the colour unchanged.
const QColor kNavy(24, 52, 110);
const QColor kBlue(52, 104, 190);
const QColor kSky(150, 190, 235);
const QColor kPale(232, 238, 246);
const QColor kGreen(60, 150, 90);
const QColor kOrange(226, 130, 40);
const QColor kRed(196, 60, 52);
const QColor kGrey(120, 124, 132);

// Premultiplied ARGB filled opaque, white by default. Pictures drawn here therefore have a solid
// ground, which the JPG files need, since that format keeps no transparency.
QImage canvas(int w, int h, const QColor& fill = Qt::white)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

void save(const QImage& img, const QString& name, int quality = 88)
{
    const QString path = QDir(g_out).filePath(name);
    // The format follows the extension. For example, "x.ico" gives ICO, "x.png" gives PNG, and
    // anything else, such as "bar.jpg", gives JPG.
    const QByteArray fmt = name.endsWith(QLatin1String(".ico")) ? "ICO" : name.endsWith(QLatin1String(".png")) ? "PNG" : "JPG";
    QImage out = img;
    // JPG cannot hold alpha, so the copy is flattened to RGB32 before it is written.
    if (fmt == "JPG") out = img.convertToFormat(QImage::Format_RGB32);
    // Quality only applies to JPG. For the other formats -1 asks Qt for its default, and a failed
    // save is reported and counted rather than stopping the run.
    if (!out.save(path, fmt.constData(), fmt == "JPG" ? quality : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

// A rounded tile with a soft vertical gradient, the base of the tab pictures.
void tile(QPainter& p, int size, const QColor& c)
{
    // The gradient runs top to bottom, from 35% lighter at the top to the base colour. The 1.5
    // inset and the size-3 width keep the 1-unit outline inside the size-by-size square.
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(1, c);
    p.setPen(QPen(c.darker(130), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 5, 5);
}

// ---- tab pictures (24 x 24, drawn on a 32 x 32 grid) ------------------------

const int kTab = 24;

// Every tab picture draws on a 32-unit grid scaled by 24/32 = 0.75. The grid centre (16,16)
// therefore lands on pixel 12, the middle of the 24-pixel image.
QImage tab_info()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot and the bar of an information sign, both centred on x = 16.
    p.drawEllipse(QPointF(16, 9), 2.6, 2.6);
    p.drawRoundedRect(QRectF(13.5, 13, 5, 13), 1.5, 1.5);
    return img;
}

QImage tab_windows()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    // A desktop window; the white around it is the transparent colour.
    p.setPen(QPen(kNavy, 1));
    p.setBrush(kPale);
    p.drawRect(QRectF(3.5, 5.5, 25, 21));
    // A 5-unit title bar, a small white box at its right end, and three sky-blue panes below it.
    p.fillRect(QRectF(4, 6, 24, 5), kBlue);
    p.fillRect(QRectF(23, 7, 3, 3), Qt::white);
    p.fillRect(QRectF(7, 14, 8, 9), kSky);
    p.fillRect(QRectF(17, 14, 8, 4), kSky);
    p.fillRect(QRectF(17, 19, 8, 4), kSky);
    return img;
}

QImage tab_document()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kBlue);
    // The top edge stops at x = 19 and cuts diagonally to (24,10), which gives the page a folded
    // corner.
    QPainterPath page;
    page.moveTo(9, 5);
    page.lineTo(19, 5);
    page.lineTo(24, 10);
    page.lineTo(24, 27);
    page.lineTo(9, 27);
    page.closeSubpath();
    p.setPen(QPen(kNavy, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(kBlue, 1.4));
    // Text lines at y = 13, 16, 19 and 22, four in all.
    for (int y = 13; y <= 23; y += 3) p.drawLine(QPointF(12, y), QPointF(21, y));
    return img;
}

QImage tab_sheet()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kGreen);
    p.setPen(QPen(kGreen.darker(150), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 7.5, 19, 17));
    // Column lines at x = 12, 18 and 24, and row lines at y = 12, 16, 20 and 24. The 0.5 offsets
    // put each line on its cell boundary.
    for (int x = 12; x < 26; x += 6) p.drawLine(QPointF(x + 0.5, 8), QPointF(x + 0.5, 24));
    for (int y = 12; y < 25; y += 4) p.drawLine(QPointF(7, y + 0.5), QPointF(25, y + 0.5));
    // Filled after the grid, as a header band above the first row line at y = 12.5.
    p.fillRect(QRectF(7, 8, 18, 3.5), kGreen.lighter(150));
    return img;
}

QImage tab_slide()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kOrange);
    p.setPen(QPen(kOrange.darker(150), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 7.5, 21, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    // Angles are in sixteenths of a degree, so 270 * 16 is a three-quarter pie starting at three
    // o'clock and turning anticlockwise.
    p.drawPie(QRectF(8, 10, 10, 10), 0, 270 * 16);
    p.setBrush(kBlue);
    p.drawRect(QRectF(20, 12, 4, 8));
    p.setPen(QPen(kOrange.darker(160), 1.4));
    // A post and a foot under the slide, like a stand.
    p.drawLine(QPointF(16, 23), QPointF(16, 27));
    p.drawLine(QPointF(11, 27), QPointF(21, 27));
    return img;
}

QImage tab_webpage()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kSky.darker(115));
    p.setPen(QPen(kNavy, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 6.5, 21, 19));
    p.fillRect(QRectF(6, 7, 20, 4), kNavy);
    p.fillRect(QRectF(8, 13, 7, 6), kOrange);
    p.setPen(QPen(kGrey, 1.2));
    // Four text lines at y = 14, 17, 20 and 23 beside the orange block, plus one line under the
    // block.
    for (int y = 14; y <= 23; y += 3) p.drawLine(QPointF(17, y), QPointF(24, y));
    p.drawLine(QPointF(8, 22), QPointF(15, 22));
    return img;
}

QImage tab_globe()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kBlue.lighter(110));
    // The gradient centre (13,12) sits up and left of the globe centre (16,16), so the upper left
    // of the globe is brightest.
    QRadialGradient g(QPointF(13, 12), 14);
    g.setColorAt(0, kSky.lighter(120));
    g.setColorAt(1, kBlue);
    p.setPen(QPen(Qt::white, 1.3));
    p.setBrush(g);
    p.drawEllipse(QPointF(16, 16), 10, 10);
    p.setBrush(Qt::NoBrush);
    // The narrow ellipse is the meridian. The three lines below are the equator and two parallels,
    // all in the same white pen.
    p.drawEllipse(QPointF(16, 16), 4.5, 10);
    p.drawLine(QPointF(6, 16), QPointF(26, 16));
    p.drawLine(QPointF(8, 11), QPointF(24, 11));
    p.drawLine(QPointF(8, 21), QPointF(24, 21));
    return img;
}

QImage tab_keyboard()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kGrey);
    p.setPen(QPen(kGrey.darker(160), 1));
    p.setBrush(kPale);
    p.drawRoundedRect(QRectF(4.5, 9.5, 23, 14), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey.darker(130));
    // Two rows of five keys on a 4-unit pitch, at x = 7 to 23 and y = 12 and 16, then a space bar
    // at y = 20.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) p.drawRect(QRectF(7 + c * 4, 12 + r * 4, 2.6, 2.6));
    p.drawRect(QRectF(10, 20, 12, 2));
    return img;
}

QImage tab_single()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kNavy.lighter(140));
    // Three rows at y = 9, 16 and 23, each a ring with a line to its right. Only the middle ring,
    // i == 1, gets a filled dot.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 9 + i * 7;
        p.setPen(QPen(Qt::white, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(10, y), 3, 3);
        if (i == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(10, y), 1.6, 1.6);
        }
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(16, y), QPointF(25, y));
    }
    return img;
}

QImage tab_multiple()
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, kNavy.lighter(140));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 9 + i * 7;
        p.setPen(QPen(Qt::white, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(7, y - 3, 6, 6));
        // Unlike tab_single, these rows use square boxes, and every row except the middle one is
        // ticked.
        if (i != 1) {
            QPainterPath tick;
            tick.moveTo(8, y);
            tick.lineTo(10, y + 2);
            // The tick ends at x = 13.5, past the box edge at 13, so it pokes out of the box.
            tick.lineTo(13.5, y - 3.5);
            p.setPen(QPen(kOrange.lighter(130), 1.6));
            p.drawPath(tick);
        }
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(16, y), QPointF(25, y));
    }
    return img;
}

// Tab pictures of the data-management window.
QImage tab_symbol(const QColor& c, int kind)
{
    QImage img = canvas(kTab, kTab);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kTab / 32.0, kTab / 32.0);
    tile(p, 32, c);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    // The kind chooses the symbol. Values 0 to 5 have their own cases, and any other value falls
    // to the table drawing (main passes 6 for it).
    switch (kind) {
    case 0: // absent: an empty seat
        p.drawEllipse(QPointF(16, 11), 4, 4);
        // Angles 0 to 180 * 16 give the upper half of the ellipse, the shoulders. The diagonal
        // line then strikes the seat through.
        p.drawArc(QRectF(8, 16, 16, 14), 0, 180 * 16);
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        break;
    case 1: // violation: a warning triangle
        p.drawLine(QPointF(16, 6), QPointF(26, 25));
        p.drawLine(QPointF(26, 25), QPointF(6, 25));
        p.drawLine(QPointF(6, 25), QPointF(16, 6));
        p.drawLine(QPointF(16, 12), QPointF(16, 19));
        // With the 2-unit pen, this point shows as the dot under the triangle's stroke.
        p.drawPoint(QPointF(16, 22));
        break;
    case 2: // import: arrow into a tray
        p.drawLine(QPointF(16, 5), QPointF(16, 19));
        p.drawLine(QPointF(11, 14), QPointF(16, 19));
        p.drawLine(QPointF(21, 14), QPointF(16, 19));
        p.drawLine(QPointF(7, 20), QPointF(7, 26));
        p.drawLine(QPointF(7, 26), QPointF(25, 26));
        p.drawLine(QPointF(25, 26), QPointF(25, 20));
        break;
    case 3: // collect to disk: a diskette
        p.drawRect(QRectF(7, 7, 18, 18));
        p.drawRect(QRectF(11, 7, 10, 6));
        p.drawRect(QRectF(10, 17, 12, 8));
        break;
    case 4: // send: paper plane
        p.drawLine(QPointF(6, 16), QPointF(26, 7));
        p.drawLine(QPointF(26, 7), QPointF(19, 26));
        p.drawLine(QPointF(19, 26), QPointF(15, 18));
        p.drawLine(QPointF(15, 18), QPointF(6, 16));
        p.drawLine(QPointF(15, 18), QPointF(26, 7));
        break;
    case 5: // re-grade: a circular arrow
        // The arc starts at 60 degrees and runs 280 degrees anticlockwise, leaving an 80-degree
        // gap at the upper right. The head lines meet at (21,11), next to the arc's start near
        // (20.5,8.2).
        p.drawArc(QRectF(7, 7, 18, 18), 60 * 16, 280 * 16);
        p.drawLine(QPointF(21, 6), QPointF(21, 11));
        p.drawLine(QPointF(21, 11), QPointF(16, 11));
        break;
    default: // table: rows
        p.drawRect(QRectF(6, 7, 20, 18));
        // Row lines at y = 12, 16, 20 and 24 across the full width, and one column line at x = 13.
        for (int y = 12; y < 25; y += 4) p.drawLine(QPointF(6, y), QPointF(26, y));
        p.drawLine(QPointF(13, 7), QPointF(13, 25));
        break;
    }
    return img;
}

// ---- banners and decorations ------------------------------------------------

// A soft banner with layered waves.
QImage banner(int w, int h, const QColor& a, const QColor& b)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A diagonal gradient from a at the top left to b at the bottom right.
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 4; ++i) {
        QPainterPath wave;
        // Each wave starts lower. For the 407-pixel login banner the bases are at about 224, 264,
        // 305 and 346 pixels.
        const qreal base = h * (0.55 + 0.1 * i);
        wave.moveTo(0, base);
        // The control points lift the first third of the wave and drop the second third. The wave
        // ends 5% of h above its base at the right edge.
        wave.cubicTo(w * 0.3, base - h * 0.18, w * 0.6, base + h * 0.18, w, base - h * 0.05);
        wave.lineTo(w, h);
        wave.lineTo(0, h);
        wave.closeSubpath();
        QColor c = Qt::white;
        // Alphas of 28, 38, 48 and 58 make each lower wave more opaque, and the overlaps add up
        // toward the bottom.
        c.setAlpha(28 + 10 * i);
        p.fillPath(wave, c);
    }
    return img;
}

// Circles and squares on a pale ground: the round decoration pictures.
QImage badge(int w, int h, const QColor& c, int kind)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // s is the shorter side, so a non-square badge still gets a round disc of radius 0.44 s in the
    // middle.
    const qreal s = qMin(w, h);
    const QPointF mid(w / 2.0, h / 2.0);
    QRadialGradient g(mid - QPointF(s * 0.15, s * 0.15), s * 0.6);
    g.setColorAt(0, c.lighter(160));
    g.setColorAt(1, c);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(mid, s * 0.44, s * 0.44);
    // The pen width grows with size but never drops below 1.5. For example, 48 gives 3, 96 gives 6
    // and 128 gives 8.
    p.setPen(QPen(Qt::white, qMax<qreal>(1.5, s / 16)));
    p.setBrush(Qt::NoBrush);
    // Each symbol is measured in r. For a 96-pixel badge, r = 21.12.
    const qreal r = s * 0.22;
    switch (kind) {
    case 0: // gear-like ring of dots: setting up
        p.drawEllipse(mid, r, r);
        // Eight dots at 45-degree steps, 1.45 r from the centre, around the ring.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawPoint(mid + QPointF(std::cos(a), std::sin(a)) * (r * 1.45));
        }
        break;
    case 1: // a person
        p.drawEllipse(mid - QPointF(0, r * 0.6), r * 0.45, r * 0.45);
        // The upper half of a circle of radius r below the head forms the shoulders.
        p.drawArc(QRectF(mid.x() - r, mid.y() - r * 0.05, 2 * r, 2 * r), 0, 180 * 16);
        break;
    case 2: // a key
        p.drawEllipse(mid - QPointF(r * 0.6, 0), r * 0.45, r * 0.45);
        p.drawLine(mid - QPointF(r * 0.15, 0), mid + QPointF(r, 0));
        p.drawLine(mid + QPointF(r * 0.6, 0), mid + QPointF(r * 0.6, r * 0.4));
        p.drawLine(mid + QPointF(r, 0), mid + QPointF(r, r * 0.4));
        break;
    case 3: // a tick on a sheet: grading
        p.drawRect(QRectF(mid.x() - r * 0.8, mid.y() - r, r * 1.6, r * 2));
        p.drawLine(mid + QPointF(-r * 0.45, 0), mid + QPointF(-r * 0.1, r * 0.4));
        p.drawLine(mid + QPointF(-r * 0.1, r * 0.4), mid + QPointF(r * 0.5, -r * 0.45));
        break;
    case 4: // signal waves: sending
        // Both arc rectangles are centred on the dot at (-0.6 r, +0.6 r), with radii 0.8 r and 1.4
        // r. From 0 to 90 degrees the arcs fan out to the upper right.
        p.drawPoint(mid + QPointF(-r * 0.6, r * 0.6));
        p.drawArc(QRectF(mid.x() - r * 1.4, mid.y() - r * 0.2, r * 1.6, r * 1.6), 0, 90 * 16);
        p.drawArc(QRectF(mid.x() - r * 2.0, mid.y() - r * 0.8, r * 2.8, r * 2.8), 0, 90 * 16);
        break;
    default: // a disk: storing
        // A square of side 2 r, with a shutter r wide and 0.7 r tall at its top.
        p.drawRect(QRectF(mid.x() - r, mid.y() - r, 2 * r, 2 * r));
        p.drawRect(QRectF(mid.x() - r * 0.5, mid.y() - r, r, r * 0.7));
        break;
    }
    return img;
}

// The status bar: a light grey strip of thin lines with a dark blue rounded
// end on the left holding a round mark.
QImage status_bar()
{
    // The canvas colour is painted over at once by the gradient below.
    const int w = 560, h = 27;
    QImage img = canvas(w, h, QColor(214, 216, 220));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(238, 240, 243));
    g.setColorAt(0.5, QColor(212, 215, 220));
    g.setColorAt(1, QColor(188, 192, 198));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // Nine translucent white lines at y = 1, 4, …, 25. The +0.5 places each 1-pixel line on a
    // single pixel row.
    for (int y = 1; y < h; y += 3) p.drawLine(QPointF(0, y + 0.5), QPointF(w, y + 0.5));
    QPainterPath end;
    // With a radius of 13, about half of h, the left end is round. The plain rectangle over x 40
    // to 74 squares off the right corners.
    end.addRoundedRect(QRectF(0, 0, 74, h), 13, 13);
    end.addRect(QRectF(40, 0, 34, h));
    QLinearGradient eg(0, 0, 0, h);
    eg.setColorAt(0, kBlue);
    eg.setColorAt(1, kNavy);
    // The path's default odd-even fill would leave the overlap of the two shapes empty.
    // simplified() merges them into one outline that fills solid.
    p.fillPath(end.simplified(), eg);
    // The highlight centre (15,11) lies up and left of the mark's centre (17,13.5).
    QRadialGradient rg(QPointF(15, 11), 10);
    rg.setColorAt(0, Qt::white);
    rg.setColorAt(1, kSky);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(rg);
    p.drawEllipse(QPointF(17, 13.5), 8.5, 8.5);
    p.setPen(QPen(kNavy, 1.5));
    // Two strokes from near the mark's centre, one up and one down to the right.
    p.drawLine(QPointF(17, 9), QPointF(17, 14));
    p.drawLine(QPointF(17, 14), QPointF(20.5, 16));
    p.setPen(QPen(QColor(130, 134, 142), 1));
    // A darker line on the last pixel row closes the strip at the bottom.
    p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
    return img;
}

// The full-screen grading lock background.
QImage lock_screen(int w, int h)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(20, 46, 104));
    g.setColorAt(1, QColor(40, 92, 170));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    // Six translucent circles with alpha 10 to 30. For w = 1024 their centres run from x = 153.6
    // to 870.4, and their heights cycle through 0.25, 0.34 and 0.43 of h.
    for (int i = 0; i < 6; ++i) {
        QColor c = Qt::white;
        c.setAlpha(10 + 4 * i);
        p.setBrush(c);
        // The radius alternates between 0.06 w and 0.12 w. At 1024 wide that is 61.44 and 122.88
        // pixels.
        p.drawEllipse(QPointF(w * (0.15 + 0.14 * i), h * (0.25 + 0.09 * (i % 3))), w * 0.06 * (1 + i % 2),
                      w * 0.06 * (1 + i % 2));
    }
    // A padlock in the middle.
    const QPointF c(w / 2.0, h * 0.38);
    // The padlock scales with height. s is 76.8 pixels at 768 high and 60 at 600 high, and the pen
    // is s/5.
    const qreal s = h / 10.0;
    p.setPen(QPen(QColor(230, 236, 245), s / 5));
    p.setBrush(Qt::NoBrush);
    // The shackle is an upper half-arc plus two legs down to c.y, where the body starts.
    p.drawArc(QRectF(c.x() - s * 0.55, c.y() - s * 1.2, s * 1.1, s * 1.3), 0, 180 * 16);
    p.drawLine(c + QPointF(-s * 0.55, -s * 0.55), c + QPointF(-s * 0.55, 0));
    p.drawLine(c + QPointF(s * 0.55, -s * 0.55), c + QPointF(s * 0.55, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 236, 245));
    p.drawRoundedRect(QRectF(c.x() - s * 0.85, c.y() - s * 0.05, s * 1.7, s * 1.3), s * 0.15, s * 0.15);
    p.setBrush(QColor(40, 80, 150));
    // The keyhole, 0.5 s below c, inside the body.
    p.drawEllipse(c + QPointF(0, s * 0.5), s * 0.16, s * 0.16);
    return img;
}

// Little pictures above the launch buttons of the network page.
QImage launch_strip(bool mail)
{
    const int w = 160, h = 40;
    // A 160 by 40 banner from a pale tint to white, drawn in blue for mail and green otherwise.
    QImage img = banner(w, h, mail ? QColor(226, 236, 248) : QColor(230, 244, 236), Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = mail ? kBlue : kGreen;
    // For mail, an envelope: a rectangle with two lines from its top corners meeting at (25,21)
    // for the flap. Otherwise, a globe.
    if (mail) {
        p.setPen(QPen(c, 1.6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 9, 30, 22));
        p.drawLine(QPointF(10, 9), QPointF(25, 21));
        p.drawLine(QPointF(40, 9), QPointF(25, 21));
    } else {
        p.setPen(QPen(c, 1.6));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(25, 20), 12, 12);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(25, 20), 5, 12);
        p.drawLine(QPointF(13, 20), QPointF(37, 20));
    }
    p.setPen(QPen(c.lighter(130), 3, Qt::SolidLine, Qt::RoundCap));
    // Three round-capped lines at y = 13, 20 and 27, whose right ends step in by 22 to 150, 128
    // and 106.
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(54, 13 + i * 7), QPointF(150 - i * 22, 13 + i * 7));
    return img;
}

// ---- icon and cursor --------------------------------------------------------

QImage app_icon(int s)
{
    // Unlike canvas, this image starts transparent, so everything outside the rounded square stays
    // see-through in the icon file.
    QImage img(s, s, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 32-unit grid. The scale is 0.5 for 16 pixels and 1.5 for 48.
    const qreal k = s / 32.0;
    p.scale(k, k);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, kBlue);
    g.setColorAt(1, kNavy);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 6, 16, 20));
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(QPointF(11, 11), QPointF(21, 11));
    p.drawLine(QPointF(11, 15), QPointF(21, 15));
    // A white sheet with two lines and an orange tick.
    p.setPen(QPen(kOrange, 2.2));
    p.drawLine(QPointF(11, 20), QPointF(14, 23));
    p.drawLine(QPointF(14, 23), QPointF(21, 17));
    return img;
}

// A 32-bit DIB entry (BITMAPINFOHEADER + bottom-up pixels + AND mask), as icon
// and cursor files hold them.
QByteArray dib_entry(const QImage& src)
{
    // Converted to non-premultiplied ARGB32 so the alpha test and the pixel words below read plain
    // 0xAARRGGBB values.
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    ds.setByteOrder(QDataStream::LittleEndian);
    // A 40-byte header with 11 fields. The height is doubled because the entry holds the colour
    // image followed by the AND mask, and the image is 1 plane at 32 bits with no compression; the
    // remaining fields are zero.
    ds << quint32(40) << qint32(w) << qint32(h * 2) << quint16(1) << quint16(32) << quint32(0)
       << quint32(0) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Rows are written bottom-up, from h-1 to 0. A QRgb written as a little-endian quint32 comes
    // out as the bytes B, G, R, A.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) ds << quint32(line[x]);
    }
    // Each mask row is padded to whole 32-bit words. Widths 16 and 32 give 4 bytes, and 48 gives
    // 8.
    const int maskStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, 0);
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        ds.writeRawData(row.constData(), row.size());
    }
    return out;
}

// Icon (type 1) or cursor (type 2, with hot spots) file with several sizes.
bool write_icon_file(const QString& name, const QList<QImage>& images, int type, QPoint hotspot = {})
{
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    ds.setByteOrder(QDataStream::LittleEndian);
    // A 6-byte file header of zero, the type and the image count.
    ds << quint16(0) << quint16(type) << quint16(images.size());
    QList<QByteArray> entries;
    for (const QImage& i : images) entries << dib_entry(i);
    // Image data follows the header and one 16-byte entry per image. For main.ico's three sizes,
    // the first image starts at 54.
    quint32 offset = 6 + 16 * images.size();
    for (int n = 0; n < images.size(); ++n) {
        const QImage& i = images[n];
        // A size of 256 or more is stored as 0. The colour count and the reserved byte are 0.
        ds << quint8(i.width() >= 256 ? 0 : i.width()) << quint8(i.height() >= 256 ? 0 : i.height()) << quint8(0)
           << quint8(0);
        // In a cursor, the two fields that otherwise hold planes and bit count hold the hot spot's
        // x and y.
        if (type == 2) ds << quint16(hotspot.x()) << quint16(hotspot.y());
        else ds << quint16(1) << quint16(32);
        ds << quint32(entries[n].size()) << quint32(offset);
        // Offsets accumulate in list order. For main.ico the entries are 1128, 4264 and 9320 bytes
        // long, so the images start at 54, 1182 and 5446.
        offset += entries[n].size();
    }
    // The data is appended in the same order as the directory entries, so each stored offset
    // points at its own entry.
    for (const QByteArray& e : entries) ds.writeRawData(e.constData(), e.size());
    QFile f(QDir(g_out).filePath(name));
    // The whole file is built in memory and written at once. A short write counts as a failure,
    // just like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        ++g_failures;
        return false;
    }
    return true;
}

// The pointer over the question text boxes: a plain arrow with a small page,
// hot spot at the arrow's tip.
QImage text_cursor()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Antialiasing is off, so every pixel is either fully opaque or fully transparent. The mask
    // then marks exactly the pixels outside the drawing.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The arrow's tip is the polygon point (0,0), which main passes as the cursor's hot spot.
    QPolygon arrow({QPoint(0, 0), QPoint(0, 16), QPoint(4, 12), QPoint(7, 19), QPoint(9, 18), QPoint(6, 11),
                    QPoint(11, 11)});
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    // The small page: a white box with three blue lines.
    p.drawRect(13, 14, 9, 11);
    p.setPen(QColor(52, 104, 190));
    p.drawLine(15, 17, 20, 17);
    p.drawLine(15, 19, 20, 19);
    p.drawLine(15, 21, 19, 21);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // A QGuiApplication is needed for drawText's font rendering on the contact sheet.
    QGuiApplication app(argc, argv);
    static const char usage[] = "usage: picgen [--] FOLDER [SHEET]\n"
                                "  draws the program's pictures and icons into FOLDER;\n"
                                "  SHEET  also writes one picture showing them all\n";
    // The program name is dropped before parsing. A non-negative exit_code means the parse has
    // already decided the outcome, and the program ends with that code.
    const toolargs::parsed cmd = toolargs::parse(app.arguments().mid(1), {}, usage);
    if (cmd.exit_code >= 0) return cmd.exit_code;
    // Only FOLDER, or FOLDER and SHEET, are accepted. No names or more than two print the usage to
    // standard error and exit with 2.
    if (cmd.names.isEmpty() || cmd.names.size() > 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    g_out = cmd.names.at(0);
    // Parent folders are created too. If the folder cannot be made, every write below fails and is
    // counted.
    QDir().mkpath(g_out);

    // Tab pictures of the examination window.
    save(tab_info(), QStringLiteral("m_shuoming.jpg"));
    // Saved at quality 95, where the other tab pictures use save's default of 88.
    save(tab_windows(), QStringLiteral("m_wincz.jpg"), 95);
    save(tab_document(), QStringLiteral("m_word.jpg"));
    save(tab_sheet(), QStringLiteral("m_excel.jpg"));
    save(tab_slide(), QStringLiteral("m_ppt.jpg"));
    save(tab_webpage(), QStringLiteral("m_fp.jpg"));
    save(tab_globe(), QStringLiteral("m_net.jpg"));
    save(tab_keyboard(), QStringLiteral("m_typing.jpg"));
    save(tab_single(), QStringLiteral("m_selsin.jpg"));
    save(tab_multiple(), QStringLiteral("m_selmul.jpg"));
    // Network page.
    save(launch_strip(true), QStringLiteral("f_outlook.jpg"));
    save(launch_strip(false), QStringLiteral("f_net.jpg"));
    // Status bar.
    save(status_bar(), QStringLiteral("bar.jpg"), 92);
    // Start-up and logins.
    save(badge(64, 64, kBlue, 0), QStringLiteral("regocxs.jpg"));
    // Large pictures get lower JPG quality: 82 here and 80 for the lock screens. The status bar
    // gets 92.
    save(banner(552, 407, QColor(30, 70, 140), QColor(120, 170, 225)), QStringLiteral("login.jpg"), 82);
    save(badge(128, 128, kBlue, 1), QStringLiteral("login1.jpg"));
    save(badge(128, 128, kGreen, 1), QStringLiteral("login2.jpg"));
    save(badge(48, 48, kNavy, 2), QStringLiteral("relogin.jpg"));
    // Grading, lock and score sending.
    save(lock_screen(1024, 768), QStringLiteral("lock1024.jpg"), 80);
    save(lock_screen(800, 600), QStringLiteral("lock800.jpg"), 80);
    save(badge(96, 96, kGreen, 3), QStringLiteral("p_pingfen.jpg"));
    save(badge(96, 96, kBlue, 4), QStringLiteral("n_send1.jpg"));
    // Data management.
    save(tab_symbol(kGrey, 0), QStringLiteral("d_quekao.jpg"));
    save(tab_symbol(kRed, 1), QStringLiteral("d_WEIJI.jpg"));
    save(tab_symbol(kGreen, 2), QStringLiteral("d_DAORU.jpg"));
    save(tab_symbol(kNavy, 3), QStringLiteral("d_SHOUFEN.jpg"));
    save(tab_symbol(kBlue, 4), QStringLiteral("d_FASONG.jpg"));
    save(tab_symbol(kOrange, 5), QStringLiteral("d_PINGFEN.jpg"));
    save(tab_symbol(kSky.darker(140), 6), QStringLiteral("d_TONGJI.jpg"));
    save(badge(96, 96, kGreen, 2), QStringLiteral("d_input.jpg"));
    save(badge(96, 96, kNavy, 5), QStringLiteral("d_scoretoa.jpg"));
    // Icon and pointer.
    write_icon_file(QStringLiteral("main.ico"), {app_icon(16), app_icon(32), app_icon(48)}, 1);
    write_icon_file(QStringLiteral("a.cur"), {text_cursor()}, 2, QPoint(0, 0));

    // Optionally a contact sheet of everything written, to look the set over.
    if (cmd.names.size() > 1) {
        // Lists everything in the folder matching these patterns, sorted by name, including
        // matching files that this run did not write.
        const QStringList names = QDir(g_out).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.ico"),
                                                         QStringLiteral("*.cur")}, QDir::Files, QDir::Name);
        QImage sheet(1100, 1500, QImage::Format_RGB32);
        sheet.fill(QColor(200, 200, 200));
        QPainter p(&sheet);
        // x and y mark where the next picture goes. rowH is the tallest picture in the current
        // row, which sets where the next row starts.
        int x = 4, y = 4, rowH = 0;
        for (const QString& n : names) {
            QImage i(QDir(g_out).filePath(n));
            // Files that QImage cannot read are skipped.
            if (i.isNull()) continue;
            // Pictures wider than 600 are shrunk to 300 wide, so the 1024 and 800 lock screens
            // fit. The 552 login banner is drawn full size.
            if (i.width() > 600) i = i.scaledToWidth(300);
            // When the picture plus a 4-pixel margin would pass the right edge, a new row starts
            // below the tallest picture, with 18 pixels left for the names.
            if (x + i.width() + 4 > sheet.width()) {
                x = 4;
                y += rowH + 18;
                rowH = 0;
            }
            p.drawImage(x, y, i);
            p.drawText(x, y + i.height() + 12, n);
            // Each slot is at least 90 wide, so a name under a 24-pixel tab picture has room: that
            // slot advances 98.
            x += qMax(i.width(), 90) + 8;
            rowH = qMax(rowH, i.height());
        }
        // The painter is ended first so the drawing is complete before the sheet is written. Its
        // format follows SHEET's extension.
        p.end();
        sheet.save(cmd.names.at(1));
    }
    // The exit code is 1 if any picture, icon or cursor file failed to write, even though the
    // others were written.
    return g_failures == 0 ? 0 : 1;
}
