#pragma once
// The eight web-page questions of the seed program: each page's file in the
// web folder, and its grading.
#include "grading/uo_ping.h"
#include "platform/paths.h"

#include <QString>

// The page of question id (1..8), relative to the web folder.
inline QString page_of(int id)
{
    static const char* const files[] = {"web1/index.html", "web2/table.html", "web3/news.html", "web4/club.html",
                                        "web5/links.html", "web6/score.html", "web7/travel.html", "web8/poem.html"};
    return QString::fromLatin1(files[id - 1]);
}

// Question id (1..8) graded on the web folder.
inline float grade_page(int id, const QString& folder) { return uo_ping::page_points(id, folder).value_or(-1.0f); }

// The page graders run the page checker of the program folder: the build's.
inline void use_built_page_checker() { paths::set_program_folder(QStringLiteral(PAGECHECK_DIR)); }
