#include "grading/ue_pagegrade_f.h"

using htmlcheck::page;

namespace {

// A browser centres a table by its side margins, both auto: from a style rule,
// the style attribute or align="center" (a presentational hint that any rule
// for a margin overrides). Centred text around it centres inline content, not
// the table; the old centring markup (<center>, align="center" on an enclosing
// element) centres the tables inside it unless a text-align rule replaces it.
bool centred(const page& p, int table)
{
    const QString left = p.specified(table, QStringLiteral("margin-left")).trimmed().toLower();
    const QString right = p.specified(table, QStringLiteral("margin-right")).trimmed().toLower();
    if (!left.isEmpty() || !right.isEmpty()) return left == QLatin1String("auto") && right == QLatin1String("auto");
    for (int up = p.parent(table); up >= 0; up = p.parent(up)) {
        const QString align = p.attr(up, QStringLiteral("align")).trimmed().toLower();
        const bool old = p.tag(up) == QLatin1String("center") || align == QLatin1String("center") ||
                         align == QLatin1String("middle");
        const QString text = p.specified(up, QStringLiteral("text-align")).trimmed().toLower();
        if (old) return text.isEmpty() || text == align || text == QLatin1String("center");
        if (!text.isEmpty() && text != QLatin1String("inherit")) return false;
    }
    return false;
}

} // namespace

float ue_pagegrade_f::pagegrade_f(QString path)
{
    return grade(path, QStringLiteral("web6/score.html"), {
        {"网页标题为“成绩统计”", 2.5f, [](const page& p) { return title_is(p, QStringLiteral("成绩统计")); }},
        {"“成绩统计表”下方 4 行 3 列、边框粗细为 1 的表格", 2.5f,
         [](const page& p) { return table_border(p, table_after(p, QStringLiteral("成绩统计表"), 4, 3), 1); }},
        {"表格第一行为“姓名”“语文”“数学”", 2.5f,
         [](const page& p) {
             return row_is(p, table_after(p, QStringLiteral("成绩统计表"), -1, -1), 0,
                           {QStringLiteral("姓名"), QStringLiteral("语文"), QStringLiteral("数学")});
         }},
        {"表格居中", 2.5f,
         [](const page& p) {
             const int t = table_after(p, QStringLiteral("成绩统计表"), -1, -1);
             return t >= 0 && centred(p, t);
         }},
    });
}
