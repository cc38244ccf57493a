#include "grading/ue_pagegrade_f.h"

using htmlcheck::page;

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
             if (t < 0) return false;
             if (p.attr(t, QStringLiteral("align")).trimmed().compare(QLatin1String("center"), Qt::CaseInsensitive) == 0) return true;
             if (p.style(t, QStringLiteral("margin-left")) == QLatin1String("auto") &&
                 p.style(t, QStringLiteral("margin-right")) == QLatin1String("auto"))
                 return true;
             const QString margin = p.style(t, QStringLiteral("margin")).simplified();
             if (margin == QLatin1String("auto") || margin.endsWith(QLatin1String(" auto"))) return true;
             const int up = p.parent(t);
             return up >= 0 && p.alignment(up) == QLatin1String("center");
         }},
    });
}
