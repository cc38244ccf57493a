/*
 * Grades question 5's web5/links.html with four checks of 2.5 points: the title, an external link,
 * that link opening in a new window, and a local link.
 */
#include "grading/ue_pagegrade_e.h"

using htmlcheck::page;

float ue_pagegrade_e::pagegrade_e(QString path)
{
    return grade(path, QStringLiteral("web5/links.html"), {
        {"网页标题为“友情链接”", 2.5f, [](const page& p) { return title_is(p, QStringLiteral("友情链接")); }},
        {"“中国教育网”链接到 http://www.example.edu.cn/", 2.5f,
         [](const page& p) { return link_to(p, QStringLiteral("中国教育网"), QStringLiteral("http://www.example.edu.cn/")) >= 0; }},
        {"“中国教育网”在新窗口中打开", 2.5f,
         [](const page& p) {
             const int a = link_to(p, QStringLiteral("中国教育网"), QStringLiteral("http://www.example.edu.cn/"));
             // The new-window points need the link itself to pass first; the target is trimmed and
             // compared ignoring case, so " _BLANK" passes.
             return a >= 0 && p.target(a).trimmed().compare(QLatin1String("_blank"), Qt::CaseInsensitive) == 0;
         }},
        {"“学校图书馆”链接到 library.html", 2.5f,
         [](const page& p) { return link_to(p, QStringLiteral("学校图书馆"), QStringLiteral("library.html")) >= 0; }},
    });
}
