/*
 * Solves the sample bank's operation questions in code by rewriting document text or building it
 * from scratch, and by moving files in the work place. read and write move UTF-8 text to and from
 * disk. The Word and PowerPoint solvers take the seed document's text and edit it by replacing or
 * inserting at exact marker substrings, indentation included; when a marker is absent, replace
 * leaves the text unchanged and indexOf yields -1. The Excel solvers build a whole flat
 * spreadsheet through flat, cell_text and cell_number. windows performs the file operations of a
 * Windows question directly on disk.
 */
#pragma once
// The sample bank's operation questions done in code on the seed's material,
// as an examinee would do them with the desktop's programs: files moved and
// changed in the work place, documents edited and saved in the office suite's
// flat format. make_solutions writes the solved documents for the fixture
// script, which lets LibreOffice save them in its other formats.
#include "platform/hiddenattr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cmath>

namespace solutions {

// An unopenable file reads as an empty string, so a missing file looks the same as an empty one to
// callers.
inline QString read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// Parent folders are created first, and an existing file is truncated; the result is true only
// when the open succeeds and every byte of the UTF-8 text is written.
inline bool write(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    const QByteArray b = text.toUtf8();
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size();
}

// Windows question 1 or 2 in the work folder (the examinee's folder).
inline bool windows(const QString& work, int question)
{
    // work is expected without a trailing slash, since the folder name is appended with its own
    // leading slash.
    const QString w = work + QStringLiteral("/Winkt/");
    // Each step is and-ed into ok, so every later step still runs after a failure and the result
    // is false if any step failed.
    bool ok = true;
    // Any question other than 1 takes the second branch.
    if (question == 1) {
        // The folder is made before the copy because QFile::copy does not create the destination
        // folder.
        ok &= QDir().mkpath(w + QStringLiteral("学生档案"));
        // QFile::copy fails when the target already exists, so running this twice in the same
        // folder returns false.
        ok &= QFile::copy(w + QStringLiteral("素材/成绩单.txt"), w + QStringLiteral("学生档案/成绩单.txt"));
        ok &= QFile::rename(w + QStringLiteral("素材/通讯录.csv"), w + QStringLiteral("联系人.csv"));
        ok &= QFile::remove(w + QStringLiteral("素材/临时.tmp"));
        // The hidden attribute is set last, after the copy into the folder has happened.
        ok &= hiddenattr::set_hidden(w + QStringLiteral("学生档案"), true);
    } else {
        ok &= QDir().mkpath(w + QStringLiteral("练习"));
        // Writing an empty string creates an empty file, truncating any existing one.
        ok &= write(w + QStringLiteral("练习/日记.txt"), QString());
        for (const QString& f : {QStringLiteral("校园新闻.html"), QStringLiteral("招生简章.html")})
            ok &= QFile::copy(w + QStringLiteral("网页/") + f, w + QStringLiteral("练习/") + f);
        ok &= QDir(w + QStringLiteral("旧资料")).removeRecursively();
        // The copy is taken before the permissions are narrowed below.
        ok &= QFile::copy(w + QStringLiteral("说明.txt"), w + QStringLiteral("练习/阅读说明.txt"));
        // Only read bits are kept for owner, group and other, so the file becomes read-only.
        ok &= QFile::setPermissions(w + QStringLiteral("说明.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return ok;
}

// Styles and page of a flat text document, put in front of its body.
inline QString with_styles(QString doc, const QString& styles)
{
    // Every " <office:body>" with exactly one leading space gets the styles in front of it. This
    // matches flat's output and seed text indented the same way; any other indentation leaves doc
    // unchanged.
    return doc.replace(QStringLiteral(" <office:body>"), styles + QStringLiteral(" <office:body>"));
}

// Word question 1 on the seed's word1.fodt text.
inline QString word1(QString d)
{
    // Adds font declarations, paragraph styles P1 (centred bold title), P2 (indented, 1.5 line
    // spacing) and P3 (right-aligned), and an A4 page layout with the given margins.
    d = with_styles(d, QStringLiteral(
        " <office:font-face-decls>\n"
        "  <style:font-face style:name=\"黑体\" svg:font-family=\"黑体\"/>\n"
        "  <style:font-face style:name=\"宋体\" svg:font-family=\"宋体\"/>\n"
        " </office:font-face-decls>\n"
        " <office:automatic-styles>\n"
        "  <style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"center\"/>"
        "<style:text-properties style:font-name=\"黑体\" fo:font-size=\"22pt\" fo:font-weight=\"bold\" "
        "style:font-name-asian=\"黑体\" style:font-size-asian=\"22pt\" style:font-weight-asian=\"bold\"/></style:style>\n"
        "  <style:style style:name=\"P2\" style:family=\"paragraph\"><style:paragraph-properties fo:text-indent=\"0.847cm\" "
        "fo:line-height=\"150%\"/><style:text-properties style:font-name=\"宋体\" fo:font-size=\"12pt\" "
        "style:font-name-asian=\"宋体\" style:font-size-asian=\"12pt\"/></style:style>\n"
        "  <style:style style:name=\"P3\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\"/></style:style>\n"
        "  <style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21.001cm\" "
        "fo:page-height=\"29.7cm\" fo:margin-top=\"2.499cm\" fo:margin-bottom=\"2.5cm\" fo:margin-left=\"2cm\" "
        "fo:margin-right=\"2cm\"/></style:page-layout>\n"
        " </office:automatic-styles>\n"
        " <office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/></office:master-styles>\n"));
    // Only level-one headings that carry no other attributes before outline-level are matched.
    d.replace(QStringLiteral("<text:h text:outline-level=\"1\">"), QStringLiteral("<text:h text:style-name=\"P1\" text:outline-level=\"1\">"));
    // Only bare paragraph tags match; the P3 paragraphs added below already have a style
    // attribute, so they never become P2.
    d.replace(QStringLiteral("<text:p>"), QStringLiteral("<text:p text:style-name=\"P2\">"));
    // Replaces every occurrence anywhere in the text, attributes included.
    d.replace(QStringLiteral("电脑"), QStringLiteral("计算机"));
    // The two closing paragraphs go just before the body's end tag, which must be indented by two
    // spaces.
    d.replace(QStringLiteral("  </office:text>"),
              QStringLiteral("   <text:p text:style-name=\"P3\">教务处</text:p>\n"
                             "   <text:p text:style-name=\"P3\">二〇二四年五月八日</text:p>\n  </office:text>"));
    return d;
}

// Word question 2 on the seed's word2.fodt text.
inline QString word2(QString d)
{
    // Sect1 sets two columns with a 0.5 cm gap and a separator line, Table1 a centred 15 cm table,
    // Cell1 a border on every cell, and the master page gets a centred header paragraph.
    d = with_styles(d, QStringLiteral(
        " <office:automatic-styles>\n"
        "  <style:style style:name=\"Sect1\" style:family=\"section\"><style:section-properties>"
        "<style:columns fo:column-count=\"2\" fo:column-gap=\"0.5cm\"><style:column-sep style:width=\"0.02cm\" "
        "style:color=\"#000000\" style:height=\"100%\"/></style:columns></style:section-properties></style:style>\n"
        "  <style:style style:name=\"Table1\" style:family=\"table\"><style:table-properties style:width=\"15cm\" "
        "table:align=\"center\"/></style:style>\n"
        "  <style:style style:name=\"Cell1\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:border=\"0.53mm solid #000000\"/></style:style>\n"
        "  <style:style style:name=\"MP1\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"center\"/></style:style>\n"
        "  <style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\"/>"
        "<style:header-style/></style:page-layout>\n"
        " </office:automatic-styles>\n"
        " <office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">"
        "<style:header><text:p text:style-name=\"MP1\">计算机应用基础</text:p></style:header></style:master-page></office:master-styles>\n"));
    // The first paragraph after the heading goes into a two-column section.
    const int start = d.indexOf(QStringLiteral("   <text:p>"));
    // 10 is the length of "</text:p>\n", so end points just past the newline that closes the first
    // paragraph.
    const int end = d.indexOf(QStringLiteral("</text:p>\n"), start) + 10;
    // The closing tag is inserted before the opening one so the earlier offset start stays valid;
    // inserting at start first would shift end.
    d.insert(end, QStringLiteral("   </text:section>\n"));
    d.insert(start, QStringLiteral("   <text:section text:style-name=\"Sect1\" text:name=\"Section1\">\n"));
    // One column element repeated three times declares the table's three columns.
    QString table = QStringLiteral("   <table:table table:name=\"Table1\" table:style-name=\"Table1\">\n"
                                   "    <table:table-column table:number-columns-repeated=\"3\"/>\n");
    const QStringList first{QStringLiteral("课程"), QStringLiteral("学分"), QStringLiteral("成绩")};
    // Four rows: row 0 carries the three header words, and rows 1 to 3 have empty string cells,
    // each with an empty paragraph.
    for (int r = 0; r < 4; ++r) {
        table += QStringLiteral("    <table:table-row>");
        for (int c = 0; c < 3; ++c)
            table += QStringLiteral("<table:table-cell table:style-name=\"Cell1\" office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                         .arg(r == 0 ? first[c] : QString());
        table += QStringLiteral("</table:table-row>\n");
    }
    table += QStringLiteral("   </table:table>\n");
    // The table becomes the last element of the text body.
    d.replace(QStringLiteral("  </office:text>"), table + QStringLiteral("  </office:text>"));
    return d;
}

// A flat OpenDocument file as the office suite writes one.
inline QString flat(const QString& mimetype, const QString& head, const QString& body)
{
    // head is placed between the root's opening tag and office:body, and body inside office:body.
    // Both are inserted verbatim, so they must already be well-formed XML with their own
    // indentation. mimetype fills office:mimetype.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
               "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\" "
               "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
               "xmlns:smil=\"urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0\" "
               "xmlns:anim=\"urn:oasis:names:tc:opendocument:xmlns:animation:1.0\" "
               "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.3\" office:mimetype=\"") +
           mimetype + QStringLiteral("\">\n") + head + QStringLiteral(" <office:body>\n") + body +
           QStringLiteral(" </office:body>\n</office:document>\n");
}

inline QString cell_text(const QString& t)
{
    // The text is substituted verbatim, so it must already be valid XML character content.
    return QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>").arg(t);
}
// Optional attributes appear only when non-empty. office:value always uses QString::number's
// default six significant digits, while the shown text uses fixed decimals when decimals is not
// negative.
inline QString cell_number(double v, const QString& style = QString(), const QString& formula = QString(), int decimals = -1)
{
    QString a;
    if (!style.isEmpty()) a += QStringLiteral(" table:style-name=\"%1\"").arg(style);
    if (!formula.isEmpty()) a += QStringLiteral(" table:formula=\"of:=%1\"").arg(formula);
    const QString shown = decimals < 0 ? QString::number(v) : QString::number(v, 'f', decimals);
    // The multi-argument arg substitutes all three at once, so a percent sign inside a is not
    // reprocessed.
    return QStringLiteral("<table:table-cell%1 office:value-type=\"float\" office:value=\"%2\"><text:p>%3</text:p></table:table-cell>")
        .arg(a, QString::number(v), shown);
}

// Excel question 1: totals and one-decimal averages by formula, the title
// merged and centred in 黑体 16 pt, rows sorted by total (descending), the
// sheet renamed.
inline QString excel1()
{
    // One pupil with three subject marks.
    struct row_t { QString name; int a, b, c; };
    QList<row_t> rows{{"张明", 86, 92, 78}, {"李华", 91, 85, 88}, {"王芳", 79, 96, 90}, {"赵磊", 88, 73, 85},
                      {"陈晨", 95, 89, 92}, {"刘洋", 72, 81, 69}, {"孙丽", 84, 77, 95}, {"周强", 90, 94, 83}};
    // Sorts by descending total, and stable_sort keeps equal totals in list order. Totals are 276
    // for 陈晨, 267 周强, 265 王芳, 264 李华, 256 张明, 256 孙丽, 246 赵磊 and 222 刘洋, so 张明 stays ahead of 孙丽.
    std::stable_sort(rows.begin(), rows.end(), [](const row_t& x, const row_t& y) { return x.a + x.b + x.c > y.a + y.b + y.c; });
    // N1 formats one fixed decimal, ce1 is the centred 黑体 16 pt title style, and ce2 applies N1 to
    // the average column.
    const QString head = QStringLiteral(
        " <office:font-face-decls><style:font-face style:name=\"黑体\" svg:font-family=\"黑体\"/></office:font-face-decls>\n"
        " <office:automatic-styles>\n"
        "  <number:number-style style:name=\"N1\"><number:number number:decimal-places=\"1\" number:min-decimal-places=\"1\" "
        "number:min-integer-digits=\"1\"/></number:number-style>\n"
        "  <style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
        "<style:table-cell-properties style:text-align-source=\"fix\"/><style:paragraph-properties fo:text-align=\"center\"/>"
        "<style:text-properties style:font-name=\"黑体\" fo:font-size=\"16pt\" style:font-name-asian=\"黑体\" "
        "style:font-size-asian=\"16pt\"/></style:style>\n"
        "  <style:style style:name=\"ce2\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\"N1\"/>\n"
        " </office:automatic-styles>\n");
    // The merged title is one cell spanning six columns followed by five covered cells, which is
    // how a merge is written in this format.
    QString body = QStringLiteral("  <office:spreadsheet>\n   <table:table table:name=\"成绩表\">\n"
                                  "    <table:table-column table:number-columns-repeated=\"6\"/>\n"
                                  "    <table:table-row><table:table-cell table:style-name=\"ce1\" table:number-columns-spanned=\"6\" "
                                  "table:number-rows-spanned=\"1\" office:value-type=\"string\"><text:p>高一（3）班期中考试成绩表</text:p>"
                                  "</table:table-cell><table:covered-table-cell table:number-columns-repeated=\"5\"/></table:table-row>\n"
                                  "    <table:table-row>");
    // Row 2 holds the six column headings.
    for (const char* h : {"姓名", "语文", "数学", "英语", "总分", "平均分"}) body += cell_text(QString::fromUtf8(h));
    body += QStringLiteral("</table:table-row>\n");
    // Data rows start at sheet row 3, after the title and headings, and r feeds the row number
    // into each row's formulas.
    int r = 3;
    for (const row_t& x : rows) {
        const double total = x.a + x.b + x.c;
        // The stored average is rounded to one decimal to match the formula's display. For 265,
        // 265/3 is 88.33, round(883.3)/10 gives 88.3, and the cell shows "88.3"; 276/3 shows
        // "92.0".
        body += QStringLiteral("    <table:table-row>") + cell_text(x.name) + cell_number(x.a) + cell_number(x.b) + cell_number(x.c) +
                cell_number(total, {}, QStringLiteral("SUM([.B%1:.D%1])").arg(r)) +
                cell_number(std::round(total / 3 * 10) / 10, QStringLiteral("ce2"), QStringLiteral("AVERAGE([.B%1:.D%1])").arg(r), 1) +
                QStringLiteral("</table:table-row>\n");
        ++r;
    }
    body += QStringLiteral("   </table:table>\n  </office:spreadsheet>\n");
    return flat(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), head, body);
}

// Excel question 2: yearly totals by SUM, the first quarter's maximum by MAX,
// a column chart of A2:A7 and F2:F7 titled 全年销量对比, all borders on A2:F7.
inline QString excel2()
{
    // Five products with four quarterly figures each.
    const QList<QPair<QString, QList<int>>> rows{{"电视机", {320, 280, 300, 450}}, {"洗衣机", {210, 260, 240, 230}},
                                                 {"电冰箱", {180, 350, 410, 200}}, {"空调", {150, 520, 610, 120}},
                                                 {"微波炉", {260, 190, 170, 310}}};
    // ce1 draws a thin black border on every side of a cell.
    const QString head = QStringLiteral(
        " <office:automatic-styles>\n"
        "  <style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
        "<style:table-cell-properties fo:border=\"0.06pt solid #000000\"/></style:style>\n"
        " </office:automatic-styles>\n");
    // Adds ce1 by rewriting the opening tag. It is applied only to cells built without their own
    // style, so no second style attribute appears.
    auto boxed = [](const QString& cell) {
        QString c = cell;
        return c.replace(QStringLiteral("<table:table-cell "), QStringLiteral("<table:table-cell table:style-name=\"ce1\" "));
    };
    QString body = QStringLiteral("  <office:spreadsheet>\n   <table:table table:name=\"Sheet1\">\n"
                                  "    <table:table-column table:number-columns-repeated=\"6\"/>\n");
    // The unbordered title sits in row 1, so the bordered block runs from the heading row 2
    // through the data rows 3 to 7, which is A2:F7.
    body += QStringLiteral("    <table:table-row>") + cell_text(QStringLiteral("2023年家电销售统计表（单位：台）")) +
            QStringLiteral("</table:table-row>\n    <table:table-row>");
    for (const char* h : {"产品", "第一季度", "第二季度", "第三季度", "第四季度", "全年合计"}) body += boxed(cell_text(QString::fromUtf8(h)));
    body += QStringLiteral("</table:table-row>\n");
    // Data starts at row 3, and maxQ1 collects the first quarter's largest figure.
    int r = 3, maxQ1 = 0;
    for (const auto& x : rows) {
        body += QStringLiteral("    <table:table-row>") + boxed(cell_text(x.first));
        int sum = 0;
        for (int v : x.second) {
            body += boxed(cell_number(v));
            sum += v;
        }
        // The first quarter's figures are 320, 210, 180, 150 and 260, so maxQ1 ends at 320.
        maxQ1 = qMax(maxQ1, x.second.first());
        // The row sum is stored with its SUM formula; for the first product, 320+280+300+450 is
        // 1350.
        body += boxed(cell_number(sum, {}, QStringLiteral("SUM([.B%1:.E%1])").arg(r))) + QStringLiteral("</table:table-row>\n");
        ++r;
    }
    // Row 8, outside the bordered block, holds the MAX of B3:B7, whose value is 320.
    body += QStringLiteral("    <table:table-row>") + cell_text(QStringLiteral("最高销量")) +
            cell_number(maxQ1, {}, QStringLiteral("MAX([.B3:.B7])")) + QStringLiteral("</table:table-row>\n");
    // The chart is an embedded chart document in the sheet's shapes. Its range covers A2:A7 and
    // F2:F7, with categories from A3:A7, values from F3:F7 and the series label from F2. A bar
    // class with chart:vertical false draws upright columns, and the repeated data point covers
    // the five products.
    body += QStringLiteral(
        "    <table:shapes><draw:frame svg:width=\"12cm\" svg:height=\"7cm\" svg:x=\"1cm\" svg:y=\"5cm\">"
        "<draw:object draw:notify-on-update-of-ranges=\"Sheet1.A2:Sheet1.A7 Sheet1.F2:Sheet1.F7\">"
        "<office:document office:mimetype=\"application/vnd.oasis.opendocument.chart\" office:version=\"1.3\">"
        "<office:automatic-styles><style:style style:name=\"ch1\" style:family=\"chart\"><style:chart-properties "
        "chart:vertical=\"false\"/></style:style></office:automatic-styles>"
        "<office:body><office:chart><chart:chart chart:class=\"chart:bar\" svg:width=\"12cm\" svg:height=\"7cm\">"
        "<chart:title><text:p>全年销量对比</text:p></chart:title>"
        "<chart:plot-area chart:style-name=\"ch1\" table:cell-range-address=\"Sheet1.A2:Sheet1.A7 Sheet1.F2:Sheet1.F7\" "
        "chart:data-source-has-labels=\"both\"><chart:axis chart:dimension=\"x\" chart:name=\"primary-x\">"
        "<chart:categories table:cell-range-address=\"Sheet1.A3:Sheet1.A7\"/></chart:axis>"
        "<chart:axis chart:dimension=\"y\" chart:name=\"primary-y\"/>"
        "<chart:series chart:values-cell-range-address=\"Sheet1.F3:Sheet1.F7\" chart:label-cell-address=\"Sheet1.F2\" "
        "chart:class=\"chart:bar\"><chart:data-point chart:repeated=\"5\"/></chart:series></chart:plot-area></chart:chart>"
        "</office:chart></office:body></office:document></draw:object></draw:frame></table:shapes>\n");
    body += QStringLiteral("   </table:table>\n  </office:spreadsheet>\n");
    return flat(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), head, body);
}

// PowerPoint question 1 on the seed's ppt1.fodp: the first title changed and
// set in 黑体 54 pt, a title slide "谢谢观看" added at the end, a wipe-right
// transition on every slide, a fly-in entrance for the third slide's outline.
inline QString ppt1(QString d)
{
    // The font declaration and the styles dp1 (a one-second bar-wipe transition) and T1 (黑体 54 pt)
    // go in front of the seed's automatic styles. This relies on that exact line, one space in and
    // ending in a newline.
    d.replace(QStringLiteral(" <office:automatic-styles>\n"),
              QStringLiteral(" <office:font-face-decls><style:font-face style:name=\"黑体\" svg:font-family=\"黑体\"/></office:font-face-decls>\n"
                             " <office:automatic-styles>\n"
                             "  <style:style style:name=\"dp1\" style:family=\"drawing-page\"><style:drawing-page-properties "
                             "smil:type=\"barWipe\" smil:subtype=\"leftToRight\" presentation:duration=\"PT1S\"/></style:style>\n"
                             "  <style:style style:name=\"T1\" style:family=\"text\"><style:text-properties style:font-name=\"黑体\" "
                             "fo:font-size=\"54pt\" style:font-name-asian=\"黑体\" style:font-size-asian=\"54pt\"/></style:style>\n"));
    // This must run before the new last slide is appended. Its opening tag also contains
    // "<draw:page ", so it would otherwise get a second style attribute.
    d.replace(QStringLiteral("<draw:page "), QStringLiteral("<draw:page draw:style-name=\"dp1\" "));
    // Matches only a paragraph whose whole content is the old title, then wraps the new title in
    // the T1 span.
    d.replace(QStringLiteral("<text:p>保护环境</text:p>"), QStringLiteral("<text:p><text:span text:style-name=\"T1\">保护环境　人人有责</text:span></text:p>"));
    // The third slide's outline gets an id and a fly-in entrance.
    const int page3 = d.indexOf(QStringLiteral("draw:name=\"page3\""));
    // The search starts at the third page's name, so it finds that slide's outline frame. The id
    // goes inside the same tag, just before its class attribute.
    const int outline = d.indexOf(QStringLiteral("presentation:class=\"outline\""), page3);
    d.insert(outline, QStringLiteral("draw:id=\"id3\" xml:id=\"id3\" "));
    // end3 is searched after the id insertion, so the offset already accounts for it; the
    // animation becomes the slide's last child.
    const int end3 = d.indexOf(QStringLiteral("   </draw:page>"), page3);
    // An on-click entrance that makes id3 visible and moves it up from below the slide to its own
    // position over half a second.
    d.insert(end3, QStringLiteral(
        "    <anim:par presentation:node-type=\"timing-root\"><anim:seq presentation:node-type=\"main-sequence\">"
        "<anim:par smil:begin=\"indefinite\"><anim:par smil:begin=\"0s\"><anim:par smil:begin=\"0s\" smil:fill=\"hold\" "
        "presentation:node-type=\"on-click\" presentation:preset-class=\"entrance\" presentation:preset-id=\"ooo-entrance-fly-in\" "
        "presentation:preset-sub-type=\"from-bottom\"><anim:set smil:begin=\"0s\" smil:dur=\"0.001s\" smil:fill=\"hold\" "
        "smil:targetElement=\"id3\" smil:attributeName=\"visibility\" smil:to=\"visible\"/><anim:animate smil:dur=\"0.5s\" "
        "smil:fill=\"hold\" smil:targetElement=\"id3\" smil:attributeName=\"x\" smil:values=\"x;x\" smil:keyTimes=\"0;1\" "
        "presentation:additive=\"base\"/><anim:animate smil:dur=\"0.5s\" smil:fill=\"hold\" smil:targetElement=\"id3\" "
        "smil:attributeName=\"y\" smil:values=\"1+height/2;y\" smil:keyTimes=\"0;1\" presentation:additive=\"base\"/>"
        "</anim:par></anim:par></anim:par></anim:seq></anim:par>\n"));
    // The new fourth slide, with a title frame and an empty subtitle placeholder, is appended just
    // before the presentation's end tag.
    d.replace(QStringLiteral("  </office:presentation>"),
              QStringLiteral("   <draw:page draw:style-name=\"dp1\" draw:name=\"page4\" draw:master-page-name=\"Default\" "
                             "presentation:presentation-page-layout-name=\"AL1T0\">\n"
                             "    <draw:frame presentation:style-name=\"Default-title\" draw:layer=\"layout\" presentation:class=\"title\" "
                             "svg:x=\"1.4cm\" svg:y=\"0.8cm\" svg:width=\"25.2cm\" svg:height=\"2.6cm\"><draw:text-box><text:p>谢谢观看"
                             "</text:p></draw:text-box></draw:frame>\n"
                             "    <draw:frame presentation:style-name=\"Default-subtitle\" draw:layer=\"layout\" presentation:class=\"subtitle\" "
                             "presentation:placeholder=\"true\" svg:x=\"1.4cm\" svg:y=\"4.4cm\" svg:width=\"25.2cm\" svg:height=\"8.8cm\">"
                             "<draw:text-box/></draw:frame>\n   </draw:page>\n  </office:presentation>"));
    return d;
}

// PowerPoint question 2 on the seed's ppt2.fodp: the third slide deleted, a
// light blue background on every slide, the picture logo (its bytes) on the
// first slide, the show set to loop.
inline QString ppt2(QString d, const QByteArray& logo)
{
    // dp1 gives a solid fill with the background shown, inserted at the same marker that ppt1
    // uses.
    d.replace(QStringLiteral(" <office:automatic-styles>\n"),
              QStringLiteral(" <office:automatic-styles>\n"
                             "  <style:style style:name=\"dp1\" style:family=\"drawing-page\"><style:drawing-page-properties "
                             "draw:fill=\"solid\" draw:fill-color=\"#b4c7dc\" presentation:background-visible=\"true\"/></style:style>\n"));
    // Every slide gets dp1, including the one deleted next; the rewritten tag still begins with
    // "<draw:page ", so the search below still matches.
    d.replace(QStringLiteral("<draw:page "), QStringLiteral("<draw:page draw:style-name=\"dp1\" "));
    // Searches backwards from the slide text 往届回顾 for the nearest page opening indented by three
    // spaces.
    const int page3 = d.lastIndexOf(QStringLiteral("   <draw:page "), d.indexOf(QStringLiteral("往届回顾")));
    // 16 is the length of "   </draw:page>\n", so the slide is removed together with its closing
    // line.
    const int end3 = d.indexOf(QStringLiteral("   </draw:page>\n"), page3) + 16;
    d.remove(page3, end3 - page3);
    // After the removal, the first closing page tag belongs to slide 1, and the logo frame becomes
    // its last child.
    const int end1 = d.indexOf(QStringLiteral("   </draw:page>"));
    // The picture's bytes are embedded as Base64 binary data typed as SVG, so no separate picture
    // file is needed.
    d.insert(end1, QStringLiteral("    <draw:frame draw:name=\"logo\" svg:x=\"20cm\" svg:y=\"10cm\" svg:width=\"6cm\" svg:height=\"4cm\">"
                                  "<draw:image draw:mime-type=\"image/svg+xml\"><office:binary-data>") +
                       QString::fromLatin1(logo.toBase64()) +
                       QStringLiteral("</office:binary-data></draw:image></draw:frame>\n"));
    // The settings element is added as the presentation's last child: endless playback with no
    // pause between runs.
    d.replace(QStringLiteral("  </office:presentation>"),
              QStringLiteral("   <presentation:settings presentation:endless=\"true\" presentation:pause=\"PT0S\"/>\n  </office:presentation>"));
    return d;
}

} // namespace solutions
