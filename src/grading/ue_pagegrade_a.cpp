/*
 * Grades question 1's web1/index.html with four checks of 2.5 points: the title, a centred level-1
 * heading, the background colour and an e-mail link.
 */
#include "grading/ue_pagegrade_a.h"

using htmlcheck::page;

float ue_pagegrade_a::pagegrade_a(QString path)
{
    return grade(path, QStringLiteral("web1/index.html"), {
        {"网页标题为“我的学校”", 2.5f, [](const page& p) { return title_is(p, QStringLiteral("我的学校")); }},
        {"“欢迎访问我的学校”为标题 1，居中", 2.5f,
         [](const page& p) { return element_is(p, QStringLiteral("h1"), QStringLiteral("欢迎访问我的学校"), QStringLiteral("center")); }},
        {"背景颜色为 #FFFFCC", 2.5f, [](const page& p) { return htmlcheck::same_color(p.background_color(), QStringLiteral("#FFFFCC")); }},
        {"水平线下的“联系我们”链接到 school@example.edu.cn", 2.5f,
         [](const page& p) {
             const int a = link_to(p, QStringLiteral("联系我们"), QStringLiteral("mailto:school@example.edu.cn"));
             const QList<int> hr = p.elements(QStringLiteral("hr"));
             // The link counts only if the page has an hr and the first hr comes before the link,
             // so a page with no horizontal line loses these points.
             return a >= 0 && !hr.isEmpty() && p.before(hr.first(), a);
         }},
    });
}
