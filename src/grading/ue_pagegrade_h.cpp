/*
 * Grades question 8's web8/poem.html with four checks of 2.5 points: the title, a centred level-2
 * heading, the author's name in italics and a horizontal line after the poem.
 */
#include "grading/ue_pagegrade_h.h"

using htmlcheck::page;

float ue_pagegrade_h::pagegrade_h(QString path)
{
    return grade(path, QStringLiteral("web8/poem.html"), {
        {"网页标题为“古诗欣赏”", 2.5f, [](const page& p) { return title_is(p, QStringLiteral("古诗欣赏")); }},
        {"“静夜思”为标题 2，居中", 2.5f,
         [](const page& p) { return element_is(p, QStringLiteral("h2"), QStringLiteral("静夜思"), QStringLiteral("center")); }},
        {"作者“李白”为斜体", 2.5f,
         [](const page& p) {
             const int e = p.find({}, QStringLiteral("李白"));
             return e >= 0 && p.italic(e);
         }},
        {"诗句下方插入水平线", 2.5f,
         [](const page& p) {
             const int last = p.find({}, QStringLiteral("举头望明月，低头思故乡。"));
             // The last verse line must be found; any hr after it passes, however far below.
             return last >= 0 && p.next(QStringLiteral("hr"), last) >= 0;
         }},
    });
}
