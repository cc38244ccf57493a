/*
 * Fills the sample question bank of an exam database and draws the bank's pictures.
 * fill_sample_bank runs the bundled SQL script through run_sql, then opens its own SQLite
 * connection and, in one transaction, rewrites each text-typed value of the listed large-object
 * columns as GBK bytes with CR LF line ends, and each text in pic_k.ans_file of the form
 * "picture:kind:variant" as the PNG that sample_picture returns. sample_picture paints a 320×240
 * image with one of the draw functions, which share the colour constants and the text, paragraph,
 * page and grid helpers. Every text helper draws nothing when no GUI application exists, so the
 * pictures then carry only shapes and fills.
 */
#include "samplebank.h"

#include "installation.h"
#include "platform/gbk.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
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

// The shared palette: ink for outlines and text, pale for frames, rules and tree connectors,
// folder for folder icons, accent for the chart's bars and its legend.
const QColor ink(40, 60, 90), pale(200, 205, 215), paper(Qt::white), folder(240, 200, 90), accent(60, 120, 200);
// headFill shades heading rows and the sheet tab; link is the colour of the underlined hyperlinks.
const QColor headFill(220, 230, 245), link(0, 0, 238);

// The pictures are drawn as an exam author would: the names, texts and
// computed values the question's caption promises, in the CJK font.
QFont face(int px, bool bold = false, bool heiti = false)
{
    // heiti selects the family used for titles; every other text uses the second family.
    QFont f(heiti ? QStringLiteral("WenQuanYi Zen Hei") : QStringLiteral("WenQuanYi Zen Hei Mono"));
    // A pixel size keeps the text's size inside the 320×240 image independent of the screen's
    // resolution.
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Text needs the font database of a GUI application; a console run (a tool
// test) gets the pictures without their text.
bool canWrite() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

void text(QPainter& p, const QRect& r, const QString& t, int px, int flags = Qt::AlignLeft | Qt::AlignVCenter,
          bool bold = false, const QColor& colour = ink, bool heiti = false)
{
    // Without a GUI application nothing is drawn, and the painter's font and pen are left as they
    // were.
    if (!canWrite()) return;
    p.setFont(face(px, bold, heiti));
    p.setPen(colour);
    p.drawText(r, flags, t);
}

// A paragraph wrapped into the width, at most maxLines lines (the last one
// ends in "……" when the text goes on); returns the y below it.
int paragraph(QPainter& p, int x, int y, int width, const QString& t, int px, int maxLines, bool indent = true)
{
    // Without fonts the height the lines would take is estimated at px + 4 per line, so callers
    // that stack paragraphs by the returned y still move down; e.g. 3 lines at 10 px return y +
    // 42.
    if (!canWrite()) return y + maxLines * (px + 4);
    p.setFont(face(px));
    p.setPen(ink);
    const QFontMetrics fm(p.font());
    // The two full-width spaces indent the first line and count against the width like any other
    // character.
    QString rest = indent ? QStringLiteral("　　") + t : t;
    for (int line = 0; line < maxLines && !rest.isEmpty(); ++line) {
        // Each line takes at least one character even if that one is wider than width, so the loop
        // always consumes text; it then grows while the next longer prefix still fits.
        int n = 1;
        while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= width) ++n;
        QString part = rest.left(n);
        rest = rest.mid(n);
        // On the last allowed line with text still left, the last two characters give way to the
        // ellipsis.
        if (line == maxLines - 1 && !rest.isEmpty()) part = part.left(part.size() - 2) + QStringLiteral("……");
        // drawText at a point places the baseline, so the ascent moves it from the line's top down
        // to its baseline.
        p.drawText(x, y + fm.ascent(), part);
        // Each line adds the font height plus 2 px of spacing, and the y after the last line is
        // returned.
        y += fm.height() + 2;
    }
    return y;
}

void page(QPainter& p, const QRect& r)
{
    // A grey copy offset 3 px right and down gives the page its shadow.
    p.fillRect(r.translated(3, 3), QColor(150, 150, 150));
    p.fillRect(r, paper);
    p.setPen(QPen(ink, 1));
    p.drawRect(r);
}

// A table of cells; the first row is the heading row.
void grid(QPainter& p, const QRect& r, const QList<QStringList>& cells, const QList<int>& widths, int px,
          int outer = 1, bool headingFill = true)
{
    // Every row gets the same height, rounded down; e.g. 112 / 4 = 28. cells must not be empty,
    // since rows is the divisor.
    const int rows = int(cells.size());
    const int h = r.height() / rows;
    int x = r.left();
    // xs holds the column boundaries: the left edge, then the running sums of widths; e.g. left 70
    // with widths 60, 60, 60 gives 70, 130, 190, 250. The table ends at xs.last(), not at
    // r.right().
    QList<int> xs{x};
    for (int w : widths) xs << (x += w);
    // Only the heading row is shaded, and only when headingFill is set.
    if (headingFill) p.fillRect(QRect(r.left(), r.top(), xs.last() - r.left(), h), headFill);
    p.setPen(QPen(ink, 1));
    // rows + 1 horizontal lines close the top and bottom of every row.
    for (int i = 0; i <= rows; ++i) p.drawLine(r.left(), r.top() + i * h, xs.last(), r.top() + i * h);
    for (int x0 : xs) p.drawLine(x0, r.top(), x0, r.top() + rows * h);
    // The thicker outer frame is drawn over the one-pixel lines; NoBrush keeps drawRect from
    // painting over the cells.
    if (outer > 1) {
        p.setPen(QPen(ink, outer));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(r.left(), r.top(), xs.last() - r.left(), rows * h));
    }
    // A row with fewer cells than columns leaves the rest blank, cells beyond the widths are
    // skipped, and an empty row {} only gets its lines.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cells[i].size() && j < widths.size(); ++j) {
            // A cell starting with a digit or a dot counts as a number and is right aligned, e.g.
            // "92.0"; names are left aligned. The heading row (i == 0) is bold.
            const bool number = !cells[i][j].isEmpty() && (cells[i][j][0].isDigit() || cells[i][j][0] == '.');
            text(p, QRect(xs[j] + 2, r.top() + i * h, widths[j] - 4, h), cells[i][j], px,
                 (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, i == 0);
        }
}

// variant 2 draws the second tree; any other value draws the first.
void drawTree(QPainter& p, int variant)
{
    // A folder tree as the file manager shows it: (depth, is folder, name, note).
    struct entry {
        int depth;
        bool isFolder;
        QString name;
        QString note;
    };
    // A note on a folder marks it hidden (dashed outline, translucent fill, grey name); a note on
    // a file is only shown after its name.
    const QList<entry> one{{0, true, QStringLiteral("Winkt"), {}},
                           {1, true, QStringLiteral("学生档案"), QStringLiteral("（隐藏）")},
                           {2, false, QStringLiteral("成绩单.txt"), {}},
                           {1, true, QStringLiteral("素材"), {}},
                           {2, false, QStringLiteral("成绩单.txt"), {}},
                           {1, true, QStringLiteral("网页"), {}},
                           {1, true, QStringLiteral("旧资料"), {}},
                           {1, false, QStringLiteral("联系人.csv"), {}},
                           {1, false, QStringLiteral("说明.txt"), {}}};
    const QList<entry> two{{0, true, QStringLiteral("Winkt"), {}},
                           {1, true, QStringLiteral("练习"), {}},
                           {2, false, QStringLiteral("日记.txt"), {}},
                           {2, false, QStringLiteral("校园新闻.html"), {}},
                           {2, false, QStringLiteral("招生简章.html"), {}},
                           {2, false, QStringLiteral("阅读说明.txt"), {}},
                           {1, true, QStringLiteral("网页"), {}},
                           {1, false, QStringLiteral("说明.txt"), QStringLiteral("（只读）")}};
    const QList<entry>& tree = variant == 2 ? two : one;
    p.fillRect(QRect(8, 6, 304, 228), paper);
    p.setPen(QPen(pale, 1));
    p.drawRect(QRect(8, 6, 304, 228));
    int y = 14;
    for (const entry& e : tree) {
        // Indented 26 px per depth; e.g. depth 2 starts at x = 70, and each entry sits 24 px below
        // the previous one.
        const int x = 18 + e.depth * 26;
        if (e.depth > 0) {
            p.setPen(QPen(pale, 1));
            // The connector runs down from the entry above and turns right towards the icon.
            p.drawLine(x - 14, y - 10, x - 14, y + 8);
            p.drawLine(x - 14, y + 8, x - 2, y + 8);
        }
        const bool hidden = !e.note.isEmpty() && e.isFolder;
        if (e.isFolder) {
            p.setPen(QPen(ink, 1, hidden ? Qt::DashLine : Qt::SolidLine));
            // A hidden folder uses the folder colour at alpha 110.
            p.setBrush(hidden ? QColor(folder.red(), folder.green(), folder.blue(), 110) : folder);
            p.drawRect(QRect(x, y + 2, 18, 13));
            // The small rectangle on top is the folder's tab.
            p.drawRect(QRect(x, y - 1, 7, 3));
        } else {
            p.setPen(QPen(ink, 1));
            p.setBrush(paper);
            p.drawRect(QRect(x + 3, y, 13, 16));
        }
        // The note is appended directly to the name; only the root entry (depth 0) is bold.
        text(p, QRect(x + 24, y - 2, 220, 20), e.name + e.note, 13, Qt::AlignLeft | Qt::AlignVCenter, e.depth == 0,
             hidden ? QColor(120, 130, 150) : ink);
        y += 24;
    }
}

void drawDocument(QPainter& p, int variant)
{
    const QRect r(20, 6, 280, 228);
    page(p, r);
    // variant 2 draws the two-column page with its header; any other value draws the notice.
    if (variant == 2) {
        text(p, QRect(30, 10, 260, 14), QStringLiteral("计算机应用基础"), 9, Qt::AlignCenter, false,
             QColor(110, 120, 140));
        p.setPen(QPen(pale, 1));
        p.drawLine(30, 25, 290, 25); // the page header's line
        text(p, QRect(30, 30, 260, 20), QStringLiteral("信息技术与现代生活"), 14, Qt::AlignCenter, true, ink, true);
        const QString first = QStringLiteral(
            "信息技术是指获取、传递、处理和利用信息的技术。随着计算机和互联网的普及，信息技术已经深入到学习、工作"
            "和生活的各个方面，人们可以通过网络查阅资料、在线学习、购物和交流。");
        // The first paragraph in two equal columns with a line between them.
        const int half = int(first.size()) / 2;
        paragraph(p, 32, 56, 118, first.left(half), 10, 7);
        paragraph(p, 170, 56, 118, first.mid(half), 10, 7, false);
        p.setPen(QPen(ink, 1));
        // The rule sits at x = 160, between the left column's right edge (150) and the right
        // column (170).
        p.drawLine(160, 56, 160, 140);
        paragraph(p, 32, 150, 256, QStringLiteral("在学习中，电子教材、网络课程和在线测验让学习不再受时间和地点"
                                                  "的限制；在工作中，办公自动化软件大大提高了工作效率。"),
                  10, 4);
        return;
    }
    text(p, QRect(24, 12, 272, 24), QStringLiteral("关于举办计算机应用能力竞赛的通知"), 15, Qt::AlignCenter, true, ink,
         true);
    text(p, QRect(32, 40, 250, 14), QStringLiteral("各学院、各班级："), 10);
    // The notice's paragraphs are chained: each starts 3 px below the y the previous one returned.
    int y = paragraph(p, 32, 58, 256,
                      QStringLiteral("为提高同学们的计算机应用水平，激发学习信息技术的兴趣，学校决定于五月下旬举办第五"
                                     "届计算机应用能力竞赛。现将有关事项通知如下："),
                      10, 3);
    y = paragraph(p, 32, y + 3, 256, QStringLiteral("一、竞赛内容：文字录入、文字处理、电子表格和演示文稿制作。"), 10, 2);
    y = paragraph(p, 32, y + 3, 256, QStringLiteral("二、参赛对象：全校在读学生，每班限报五人。"), 10, 1);
    paragraph(p, 32, y + 3, 256,
              QStringLiteral("三、报名方式：请各班于五月十五日前将报名表交至教务处。比赛在学校计算机中心举行。"), 10, 2);
    // The sender and the date are right aligned at fixed heights, independent of where the
    // paragraphs ended.
    text(p, QRect(32, 196, 256, 14), QStringLiteral("教务处"), 10, Qt::AlignRight | Qt::AlignVCenter);
    text(p, QRect(32, 212, 256, 14), QStringLiteral("二〇二四年五月八日"), 10, Qt::AlignRight | Qt::AlignVCenter);
}

void drawTable(QPainter& p)
{
    page(p, QRect(20, 6, 280, 228));
    paragraph(p, 32, 16, 256,
              QStringLiteral("同时，我们也要增强信息安全意识，保护好个人信息，不传播不良信息，做一个文明的网络公民。"),
              10, 3);
    // 4 rows, 3 columns, centred, the outer frame thicker.
    grid(p, QRect(70, 90, 180, 112), {{QStringLiteral("课程"), QStringLiteral("学分"), QStringLiteral("成绩")}, {}, {}, {}},
         {60, 60, 60}, 12, 3, false);
}

void sheetFrame(QPainter& p, const QString& tab)
{
    // The sheet's background and frame; the tab is drawn last so its label sits on its own fill at
    // the bottom left.
    p.fillRect(QRect(4, 4, 312, 232), paper);
    p.setPen(QPen(pale, 1));
    p.drawRect(QRect(4, 4, 312, 232));
    // The sheet tab.
    p.fillRect(QRect(8, 214, 60, 18), headFill);
    p.setPen(QPen(ink, 1));
    p.drawRect(QRect(8, 214, 60, 18));
    text(p, QRect(8, 214, 60, 18), tab, 11, Qt::AlignCenter, true);
}

void drawSheet(QPainter& p, int variant)
{
    if (variant == 2) {
        sheetFrame(p, QStringLiteral("Sheet1"));
        text(p, QRect(8, 8, 304, 22), QStringLiteral("2023年家电销售统计表（单位：台）"), 12, Qt::AlignCenter, true);
        // The last row has two cells, so the other four columns of that row stay blank.
        const QList<QStringList> cells{
            {QStringLiteral("产品"), QStringLiteral("第一季度"), QStringLiteral("第二季度"), QStringLiteral("第三季度"),
             QStringLiteral("第四季度"), QStringLiteral("全年合计")},
            {QStringLiteral("电视机"), "320", "280", "300", "450", "1350"},
            {QStringLiteral("洗衣机"), "210", "260", "240", "230", "940"},
            {QStringLiteral("电冰箱"), "180", "350", "410", "200", "1140"},
            {QStringLiteral("空调"), "150", "520", "610", "120", "1400"},
            {QStringLiteral("微波炉"), "260", "190", "170", "310", "930"},
            {QStringLiteral("最高销量"), "320"}};
        // 54 + 5 × 50 = 304, exactly the rectangle's width; 7 rows share 168 px, 24 px each.
        grid(p, QRect(8, 34, 304, 168), cells, {54, 50, 50, 50, 50, 50}, 10);
        return;
    }
    sheetFrame(p, QStringLiteral("成绩表"));
    text(p, QRect(8, 8, 304, 22), QStringLiteral("高一（3）班期中考试成绩表"), 15, Qt::AlignCenter, true, ink, true);
    // Totals and averages computed, sorted by the total, highest first.
    const QList<QStringList> cells{
        {QStringLiteral("姓名"), QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
         QStringLiteral("总分"), QStringLiteral("平均分")},
        {QStringLiteral("陈晨"), "95", "89", "92", "276", "92.0"},
        {QStringLiteral("周强"), "90", "94", "83", "267", "89.0"},
        {QStringLiteral("王芳"), "79", "96", "90", "265", "88.3"},
        {QStringLiteral("李华"), "91", "85", "88", "264", "88.0"},
        {QStringLiteral("张明"), "86", "92", "78", "256", "85.3"},
        {QStringLiteral("孙丽"), "84", "77", "95", "256", "85.3"},
        {QStringLiteral("赵磊"), "88", "73", "85", "246", "82.0"},
        {QStringLiteral("刘洋"), "72", "81", "69", "222", "74.0"}};
    // 9 rows share 171 px, 19 px each.
    grid(p, QRect(8, 34, 304, 171), cells, {54, 50, 50, 50, 50, 50}, 11);
}

void drawChart(QPainter& p)
{
    p.fillRect(QRect(4, 4, 312, 232), paper);
    p.setPen(QPen(pale, 1));
    p.drawRect(QRect(4, 4, 312, 232));
    text(p, QRect(4, 8, 312, 22), QStringLiteral("全年销量对比"), 14, Qt::AlignCenter, true, ink, true);
    // scale 1500 maps onto the 152 px between base and top.
    const int left = 46, base = 196, top = 44, scale = 1500;
    p.setPen(QPen(pale, 1));
    for (int v = 0; v <= scale; v += 500) {
        // The gridline for a value, rounded down; e.g. v = 500: 500 × 152 / 1500 = 50, so y = 146.
        const int y = base - v * (base - top) / scale;
        p.drawLine(left, y, 300, y);
        text(p, QRect(6, y - 8, left - 10, 16), QString::number(v), 10, Qt::AlignRight | Qt::AlignVCenter);
    }
    p.setPen(QPen(ink, 1));
    p.drawLine(left, base, 300, base);
    p.drawLine(left, base, left, top);
    const QStringList names{QStringLiteral("电视机"), QStringLiteral("洗衣机"), QStringLiteral("电冰箱"),
                            QStringLiteral("空调"), QStringLiteral("微波炉")};
    // The same figures as the totals column of the sheet's variant 2.
    const int values[] = {1350, 940, 1140, 1400, 930};
    for (int i = 0; i < 5; ++i) {
        // e.g. 1350 × 152 / 1500 = 136 (rounded down), so the bar's top is at y = 60.
        const int h = values[i] * (base - top) / scale;
        // Bars 28 px wide, one every 50 px, the first at x = 58.
        const int x = left + 12 + i * 50;
        p.fillRect(QRect(x, base - h, 28, h), accent);
        // The value label is 52 px wide starting 12 px left of the bar, so its centre matches the
        // bar's centre x + 14, and sits 15 px above the bar.
        text(p, QRect(x - 12, base - h - 15, 52, 14), QString::number(values[i]), 10, Qt::AlignCenter);
        text(p, QRect(x - 12, base + 3, 52, 16), names[i], 11, Qt::AlignCenter);
    }
    text(p, QRect(200, 216, 110, 16), QStringLiteral("■ 全年合计"), 10, Qt::AlignRight | Qt::AlignVCenter, false,
         accent);
}

void drawSlide(QPainter& p, int variant)
{
    // The slide is 300 × 169 with a grey shadow offset 3 px.
    const QRect r(10, 36, 300, 169);
    p.fillRect(r.translated(3, 3), QColor(150, 150, 150));
    // variant 2 has a light blue background, any other variant white.
    p.fillRect(r, variant == 2 ? QColor(200, 225, 250) : paper);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    if (variant == 2) {
        text(p, QRect(20, 70, 280, 40), QStringLiteral("第十届校园文化节"), 24, Qt::AlignCenter, true);
        text(p, QRect(20, 114, 280, 20), QStringLiteral("主办：校团委　校学生会"), 12, Qt::AlignCenter, false,
             QColor(90, 100, 120));
        // The inserted picture logo.svg.
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(255, 204, 102));
        p.drawRoundedRect(QRect(226, 148, 74, 46), 8, 8);
        text(p, QRect(226, 148, 74, 46), QStringLiteral("校园文化节"), 11, Qt::AlignCenter, true);
        return;
    }
    text(p, QRect(14, 76, 292, 44), QStringLiteral("保护环境　人人有责"), 26, Qt::AlignCenter, true, ink, true);
    text(p, QRect(20, 130, 280, 20), QStringLiteral("——从身边的小事做起"), 12, Qt::AlignCenter, false,
         QColor(90, 100, 120));
}

// A hyperlink: blue and underlined.
void underlined(QPainter& p, const QRect& r, const QString& t)
{
    if (!canWrite()) return;
    QFont f = face(12);
    f.setUnderline(true);
    p.setFont(f);
    p.setPen(link);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, t);
}

// Web pages 3 to 8 as the browser shows them once the question is done.
void drawWebPage(QPainter& p, int variant)
{
    // Both helpers capture the painter; title writes into the browser's title bar drawn by
    // drawWeb.
    auto title = [&](const QString& t) {
        text(p, QRect(12, 7, 290, 18), t, 11, Qt::AlignLeft | Qt::AlignVCenter, true);
    };
    auto picture = [&](const QRect& r, const QString& label) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(153, 221, 153));
        p.drawRoundedRect(r, 8, 8);
        text(p, r, label, 12, Qt::AlignCenter, true);
    };
    // Variants 3 to 7 have their own pages; every other value reaches the default page.
    switch (variant) {
    case 3:
        title(QStringLiteral("校园新闻"));
        text(p, QRect(16, 30, 288, 24), QStringLiteral("运动会圆满结束"), 17, Qt::AlignLeft | Qt::AlignVCenter, true);
        picture(QRect(16, 58, 200, 70), QStringLiteral("run.svg（宽 200 像素）"));
        // Drawn directly because the text wraps (TextWordWrap) with no line limit, which text()
        // does not offer.
        if (canWrite()) {
            p.setFont(face(12, true));
            p.setPen(ink);
            p.drawText(QRect(16, 136, 288, 40), Qt::TextWordWrap,
                       QStringLiteral("我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。"));
        }
        break;
    case 4: {
        // The page's background fills the frame below the title bar.
        p.fillRect(QRect(7, 26, 307, 207), QColor(0xCC, 0xEE, 0xFF));
        title(QStringLiteral("兴趣小组"));
        text(p, QRect(16, 32, 288, 22), QStringLiteral("兴趣小组"), 16, Qt::AlignLeft | Qt::AlignVCenter, true);
        int y = 62;
        // Each item gets a round bullet and moves down 24 px; the closing line starts 8 px below
        // the last item.
        for (const QString& item : {QStringLiteral("摄影小组"), QStringLiteral("书法小组"), QStringLiteral("编程小组")}) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPoint(28, y + 9), 3, 3);
            text(p, QRect(38, y, 250, 18), item, 12);
            y += 24;
        }
        text(p, QRect(16, y + 8, 200, 20), QStringLiteral("欢迎报名"), 13, Qt::AlignLeft | Qt::AlignVCenter, true,
             QColor(0xFF, 0, 0));
        break;
    }
    case 5:
        title(QStringLiteral("友情链接"));
        text(p, QRect(16, 32, 288, 22), QStringLiteral("友情链接"), 16, Qt::AlignLeft | Qt::AlignVCenter, true);
        underlined(p, QRect(16, 66, 280, 20), QStringLiteral("中国教育网（在新窗口中打开）"));
        underlined(p, QRect(16, 96, 280, 20), QStringLiteral("学校图书馆"));
        text(p, QRect(16, 140, 288, 18), QStringLiteral("链接地址：http://www.example.edu.cn/"), 11);
        text(p, QRect(16, 160, 288, 18), QStringLiteral("　　　　　library.html"), 11);
        break;
    case 6:
        title(QStringLiteral("成绩统计"));
        text(p, QRect(16, 32, 288, 22), QStringLiteral("成绩统计表"), 14, Qt::AlignHCenter | Qt::AlignVCenter, true);
        grid(p, QRect(70, 62, 180, 112),
             {{QStringLiteral("姓名"), QStringLiteral("语文"), QStringLiteral("数学")}, {}, {}, {}}, {60, 60, 60}, 12, 1,
             false);
        text(p, QRect(16, 184, 288, 18), QStringLiteral("（4 行 3 列，边框粗细 1，居中）"), 11, Qt::AlignCenter);
        break;
    case 7:
        title(QStringLiteral("旅游景点"));
        text(p, QRect(16, 30, 288, 28), QStringLiteral("黄山"), 20, Qt::AlignCenter, true, ink, true);
        paragraph(p, 16, 62, 288, QStringLiteral("黄山位于安徽省南部，以奇松、怪石、云海、温泉闻名天下。"), 11, 2, true);
        picture(QRect(16, 104, 120, 70), QStringLiteral("黄山风景"));
        underlined(p, QRect(16, 200, 200, 20), QStringLiteral("返回首页"));
        break;
    default:
        title(QStringLiteral("古诗欣赏"));
        text(p, QRect(16, 30, 288, 24), QStringLiteral("静夜思"), 17, Qt::AlignCenter, true);
        if (canWrite()) {
            // Italic is set here because text() has no italic option.
            QFont f = face(12);
            f.setItalic(true);
            p.setFont(f);
            p.setPen(ink);
            p.drawText(QRect(16, 58, 288, 18), Qt::AlignCenter, QStringLiteral("李白"));
        }
        text(p, QRect(16, 82, 288, 18), QStringLiteral("床前明月光，疑是地上霜。"), 12, Qt::AlignCenter);
        text(p, QRect(16, 104, 288, 18), QStringLiteral("举头望明月，低头思故乡。"), 12, Qt::AlignCenter);
        p.setPen(QPen(QColor(150, 150, 150), 2));
        p.drawLine(16, 134, 304, 134); // the horizontal rule
        break;
    }
}

void drawWeb(QPainter& p, int variant)
{
    const QRect r(6, 6, 308, 228);
    // variant 1 has a pale yellow page, all others white.
    p.fillRect(r, variant == 1 ? QColor(255, 255, 204) : paper);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.fillRect(QRect(7, 7, 307, 18), QColor(210, 215, 225)); // the browser's title bar
    // variant 1 draws the home page, 3 and above go to drawWebPage, and everything else draws the
    // timetable page.
    if (variant == 1) {
        text(p, QRect(12, 7, 290, 18), QStringLiteral("我的学校"), 11, Qt::AlignLeft | Qt::AlignVCenter, true);
        text(p, QRect(12, 32, 296, 28), QStringLiteral("欢迎访问我的学校"), 20, Qt::AlignCenter, true, ink, true);
        int y = paragraph(p, 16, 68, 288,
                          QStringLiteral("我们的学校创建于1958年，是一所历史悠久的省级重点学校。学校环境优美，设施齐全，"
                                         "现有教学班四十八个，在校学生两千余人。"),
                          11, 4, false);
        paragraph(p, 16, y + 4, 288, QStringLiteral("学校秉承“勤奋、求实、创新”的校训，努力培养全面发展的优秀人才。"), 11, 2,
                  false);
        p.setPen(QPen(QColor(150, 150, 150), 2));
        p.drawLine(16, 190, 304, 190); // the horizontal rule
        underlined(p, QRect(16, 198, 200, 20), QStringLiteral("联系我们"));
        return;
    }
    if (variant >= 3) {
        drawWebPage(p, variant);
        return;
    }
    text(p, QRect(12, 7, 290, 18), QStringLiteral("课程表"), 11, Qt::AlignLeft | Qt::AlignVCenter, true);
    text(p, QRect(16, 30, 200, 18), QStringLiteral("课程表"), 12);
    grid(p, QRect(16, 52, 200, 66), {{QStringLiteral("星期一"), QStringLiteral("星期二")}, {}, {}}, {100, 100}, 12, 1,
         false);
    // The inserted picture flower.svg.
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(153, 221, 153));
    p.drawRoundedRect(QRect(16, 126, 80, 50), 8, 8);
    text(p, QRect(16, 126, 80, 50), QStringLiteral("春天"), 13, Qt::AlignCenter, true);
    text(p, QRect(16, 180, 288, 18), QStringLiteral("请按时上课，不迟到、不早退。"), 11);
    underlined(p, QRect(16, 202, 200, 20), QStringLiteral("返回首页"));
}

bool fail(QString* error, const QString& text)
{
    // error may be null; the result is always false so callers can return it directly.
    if (error) *error = text;
    return false;
}

} // namespace

QByteArray sample_picture(const QString& kind, int variant)
{
    // Every picture is 320×240 in RGB32 on the same light grey-blue background.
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
    // The image is encoded as PNG into png through the buffer.
    img.save(&buf, "PNG");
    return png;
}

bool fill_sample_bank(const QString& dbFile, QString* error)
{
    // The script comes from the program's Qt resources.
    QFile script(QStringLiteral(":/sample/sample_bank.sql"));
    if (!script.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot read the sample bank script"));
    // run_sql splits the script at ";" at line ends; the script leaves the large objects as text
    // for the steps below.
    if (!run_sql(dbFile, QString::fromUtf8(script.readAll()), error)) return false;

    // A unique connection name keeps addDatabase from colliding with another connection and lets
    // removeDatabase remove just this one.
    const QString name = QStringLiteral("samplebank_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        if (!db.open()) ok = fail(error, db.lastError().text());
        // One transaction: either every converted value is written or the rollback below discards
        // them all.
        if (ok) db.transaction();
        // Reads the matching rows completely before writing, so no SELECT is still being stepped
        // while rows change; only text-typed values are read, so values already stored as bytes
        // are left alone.
        auto replace = [&](const QString& table, const QString& column, auto convert) {
            QSqlQuery read(db);
            // %1 is the column and %2 the table, both from this file's own lists.
            if (!read.exec(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE typeof(%1) = 'text'").arg(column, table)))
                return fail(error, read.lastError().text());
            QList<QPair<qint64, QString>> rows;
            while (read.next()) rows.append({read.value(0).toLongLong(), read.value(1).toString()});
            for (const auto& r : rows) {
                const QByteArray bytes = convert(r.second);
                // Empty bytes from non-empty text mean the conversion failed; an empty text is
                // written as empty bytes.
                if (bytes.isEmpty() && !r.second.isEmpty())
                    return fail(error, QStringLiteral("%1.%2: cannot make \"%3\"").arg(table, column, r.second));
                QSqlQuery write(db);
                write.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, column));
                // Binding a QByteArray stores a blob, so the written value's typeof is no longer
                // 'text'.
                write.addBindValue(bytes);
                write.addBindValue(r.first);
                if (!write.exec()) return fail(error, write.lastError().text());
            }
            return true;
        };
        // Stops at the first table and column that fails, keeping its error.
        for (const auto& t : text_objects) {
            if (!ok) break;
            ok = replace(QLatin1String(t[0]), QLatin1String(t[1]), [](const QString& text) {
                QString s = text;
                // Line ends are made LF first so existing CR LF pairs do not turn into CR CR LF;
                // e.g. "a\r\nb\nc" becomes "a\r\nb\r\nc".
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
    // Runs after db has gone out of scope.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace sample
