/*
 * Grades question 7's web7/travel.html with four checks of 2.5 points: the title, a centred
 * level-1 heading, the picture's alternative text and a link to index.html.
 */
#include "grading/ue_pagegrade_g.h"

using htmlcheck::page;

float ue_pagegrade_g::pagegrade_g(QString path)
{
    return grade(path, QStringLiteral("web7/travel.html"), {
        {"网页标题为“旅游景点”", 2.5f, [](const page& p) { return title_is(p, QStringLiteral("旅游景点")); }},
        {"“黄山”为标题 1，居中", 2.5f,
         [](const page& p) { return element_is(p, QStringLiteral("h1"), QStringLiteral("黄山"), QStringLiteral("center")); }},
        {"插入图片 huangshan.svg，替代文字为“黄山风景”", 2.5f,
         [](const page& p) {
             const int img = image_of(p, QStringLiteral("huangshan.svg"));
             // The alt text is compared with same_text, the same comparison the titles and
             // headings use.
             return img >= 0 && htmlcheck::same_text(p.attr(img, QStringLiteral("alt")), QStringLiteral("黄山风景"));
         }},
        {"“返回首页”链接到 index.html", 2.5f,
         [](const page& p) { return link_to(p, QStringLiteral("返回首页"), QStringLiteral("index.html")) >= 0; }},
    });
}
