/*
 * Grades question 4's web4/club.html with four checks of 2.5 points: the title, the three group
 * names as a bulleted list, the background colour and a red line after the list.
 */
#include "grading/ue_pagegrade_d.h"

using htmlcheck::page;

float ue_pagegrade_d::pagegrade_d(QString path)
{
    return grade(path, QStringLiteral("web4/club.html"), {
        {"网页标题为“兴趣小组”", 2.5f, [](const page& p) { return title_is(p, QStringLiteral("兴趣小组")); }},
        {"三个小组名改为项目符号列表", 2.5f,
         [](const page& p) {
             const QStringList want{QStringLiteral("摄影小组"), QStringLiteral("书法小组"), QStringLiteral("编程小组")};
             for (int ul : p.elements(QStringLiteral("ul"))) {
                 QStringList items;
                 for (int li : p.elements(QStringLiteral("li")))
                     if (p.parent(li) == ul) items << p.text(li);
                 // A ul with more or fewer than three direct items is skipped; another ul on the
                 // page can still pass.
                 if (items.size() != want.size()) continue;
                 bool same = true;
                 for (int i = 0; i < want.size(); ++i) same = same && htmlcheck::same_text(items[i], want[i]);
                 if (same) return true;
             }
             return false;
         }},
        {"背景颜色为 #CCEEFF", 2.5f, [](const page& p) { return htmlcheck::same_color(p.background_color(), QStringLiteral("#CCEEFF")); }},
        {"列表下方的“欢迎报名”为红色", 2.5f,
         [](const page& p) {
             const int e = p.find({}, QStringLiteral("欢迎报名"));
             const QList<int> ul = p.elements(QStringLiteral("ul"));
             // The text must come after the first ul and be coloured #FF0000; a page without a
             // list fails.
             return e >= 0 && !ul.isEmpty() && p.before(ul.first(), e) && htmlcheck::same_color(p.color(e), QStringLiteral("#FF0000"));
         }},
    });
}
