/*
 * Grades question 3's web3/news.html with four checks of 2.5 points: the title, a level-2 heading,
 * the picture run.svg 200 pixels wide and a bold first paragraph.
 */
#include "grading/ue_pagegrade_c.h"

using htmlcheck::page;

float ue_pagegrade_c::pagegrade_c(QString path)
{
    return grade(path, QStringLiteral("web3/news.html"), {
        {"网页标题为“校园新闻”", 2.5f, [](const page& p) { return title_is(p, QStringLiteral("校园新闻")); }},
        {"“运动会圆满结束”为标题 2", 2.5f,
         [](const page& p) { return element_is(p, QStringLiteral("h2"), QStringLiteral("运动会圆满结束")); }},
        {"插入图片 run.svg，宽度 200 像素", 2.5f,
         [](const page& p) {
             const int img = image_of(p, QStringLiteral("run.svg"));
             // The width must come to exactly 200; 199 or 201 fails.
             return img >= 0 && p.pixels(img, QStringLiteral("width"), QStringLiteral("width")) == 200;
         }},
        {"第一段文字加粗", 2.5f,
         [](const page& p) {
             // The paragraph is found by its full sentence, so a changed sentence also fails the
             // bold check.
             const int e = p.find({}, QStringLiteral("我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。"));
             return e >= 0 && p.bold(e);
         }},
    });
}
