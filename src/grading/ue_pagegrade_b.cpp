/*
 * Grades question 2's web2/table.html with four checks of 2.5 points: a 3 by 2 table with border 1
 * after the heading text, its first row, a picture after the table and a link to index.html.
 */
#include "grading/ue_pagegrade_b.h"

using htmlcheck::page;

float ue_pagegrade_b::pagegrade_b(QString path)
{
    return grade(path, QStringLiteral("web2/table.html"), {
        {"“课程表”下方 3 行 2 列、边框粗细为 1 的表格", 2.5f,
         [](const page& p) {
             // The border is checked only on a table of shape 3 by 2, so a table of the wrong
             // shape also loses these points.
             return table_border(p, table_after(p, QStringLiteral("课程表"), 3, 2), 1);
         }},
        {"表格第一行为“星期一”“星期二”", 2.5f,
         [](const page& p) {
             // Shape -1 lets the first row earn its points even when the table has another size.
             return row_is(p, table_after(p, QStringLiteral("课程表"), -1, -1), 0,
                           {QStringLiteral("星期一"), QStringLiteral("星期二")});
         }},
        {"表格下方插入图片 flower.svg", 2.5f,
         [](const page& p) {
             const int t = table_after(p, QStringLiteral("课程表"), -1, -1);
             const int img = image_of(p, QStringLiteral("flower.svg"));
             // Both must be found, and the table must come before the picture.
             return t >= 0 && img >= 0 && p.before(t, img);
         }},
        {"“返回首页”链接到 index.html", 2.5f,
         [](const page& p) { return link_to(p, QStringLiteral("返回首页"), QStringLiteral("index.html")) >= 0; }},
    });
}
