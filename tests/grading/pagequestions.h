#pragma once
// The eight web-page questions of the seed program: each page's file in the
// web folder and its grader.
#include "grading/ue_pagegrade_a.h"
#include "grading/ue_pagegrade_b.h"
#include "grading/ue_pagegrade_c.h"
#include "grading/ue_pagegrade_d.h"
#include "grading/ue_pagegrade_e.h"
#include "grading/ue_pagegrade_f.h"
#include "grading/ue_pagegrade_g.h"
#include "grading/ue_pagegrade_h.h"

#include <QString>

// The page of question id (1..8), relative to the web folder.
inline QString page_of(int id)
{
    static const char* const files[] = {"web1/index.html", "web2/table.html", "web3/news.html", "web4/club.html",
                                        "web5/links.html", "web6/score.html", "web7/travel.html", "web8/poem.html"};
    return QString::fromLatin1(files[id - 1]);
}

// Question id graded on the web folder.
inline float grade_page(int id, const QString& folder)
{
    switch (id) {
    case 1: return ue_pagegrade_a().pagegrade_a(folder);
    case 2: return ue_pagegrade_b().pagegrade_b(folder);
    case 3: return ue_pagegrade_c().pagegrade_c(folder);
    case 4: return ue_pagegrade_d().pagegrade_d(folder);
    case 5: return ue_pagegrade_e().pagegrade_e(folder);
    case 6: return ue_pagegrade_f().pagegrade_f(folder);
    case 7: return ue_pagegrade_g().pagegrade_g(folder);
    default: return ue_pagegrade_h().pagegrade_h(folder);
    }
}
