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

namespace solutions {

inline QString read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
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
    const QString w = work + QStringLiteral("/Winkt/");
    bool ok = true;
    if (question == 1) {
        ok &= QDir().mkpath(w + QStringLiteral("学生档案"));
        ok &= QFile::copy(w + QStringLiteral("素材/成绩单.txt"), w + QStringLiteral("学生档案/成绩单.txt"));
        ok &= QFile::rename(w + QStringLiteral("素材/通讯录.csv"), w + QStringLiteral("联系人.csv"));
        ok &= QFile::remove(w + QStringLiteral("素材/临时.tmp"));
        ok &= hiddenattr::set_hidden(w + QStringLiteral("学生档案"), true);
    } else {
        ok &= QDir().mkpath(w + QStringLiteral("练习"));
        ok &= write(w + QStringLiteral("练习/日记.txt"), QString());
        for (const QString& f : {QStringLiteral("校园新闻.html"), QStringLiteral("招生简章.html")})
            ok &= QFile::copy(w + QStringLiteral("网页/") + f, w + QStringLiteral("练习/") + f);
        ok &= QDir(w + QStringLiteral("旧资料")).removeRecursively();
        ok &= QFile::copy(w + QStringLiteral("说明.txt"), w + QStringLiteral("练习/阅读说明.txt"));
        ok &= QFile::setPermissions(w + QStringLiteral("说明.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return ok;
}

// Styles and page of a flat text document, put in front of its body.
inline QString with_styles(QString doc, const QString& styles)
{
    return doc.replace(QStringLiteral(" <office:body>"), styles + QStringLiteral(" <office:body>"));
}

// Word question 1 on the seed's word1.fodt text.
inline QString word1(QString d)
{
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
    d.replace(QStringLiteral("<text:h text:outline-level=\"1\">"), QStringLiteral("<text:h text:style-name=\"P1\" text:outline-level=\"1\">"));
    d.replace(QStringLiteral("<text:p>"), QStringLiteral("<text:p text:style-name=\"P2\">"));
    d.replace(QStringLiteral("电脑"), QStringLiteral("计算机"));
    d.replace(QStringLiteral("  </office:text>"),
              QStringLiteral("   <text:p text:style-name=\"P3\">教务处</text:p>\n"
                             "   <text:p text:style-name=\"P3\">二〇二四年五月八日</text:p>\n  </office:text>"));
    return d;
}

// Word question 2 on the seed's word2.fodt text.
inline QString word2(QString d)
{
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
    const int end = d.indexOf(QStringLiteral("</text:p>\n"), start) + 10;
    d.insert(end, QStringLiteral("   </text:section>\n"));
    d.insert(start, QStringLiteral("   <text:section text:style-name=\"Sect1\" text:name=\"Section1\">\n"));
    QString table = QStringLiteral("   <table:table table:name=\"Table1\" table:style-name=\"Table1\">\n"
                                   "    <table:table-column table:number-columns-repeated=\"3\"/>\n");
    const QStringList first{QStringLiteral("课程"), QStringLiteral("学分"), QStringLiteral("成绩")};
    for (int r = 0; r < 4; ++r) {
        table += QStringLiteral("    <table:table-row>");
        for (int c = 0; c < 3; ++c)
            table += QStringLiteral("<table:table-cell table:style-name=\"Cell1\" office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                         .arg(r == 0 ? first[c] : QString());
        table += QStringLiteral("</table:table-row>\n");
    }
    table += QStringLiteral("   </table:table>\n");
    d.replace(QStringLiteral("  </office:text>"), table + QStringLiteral("  </office:text>"));
    return d;
}

} // namespace solutions
