#pragma once
// What the eight page graders share: each opens its question's page in the
// examinee's web folder and scores its checks, 10 points in all. A page that
// is missing or refused scores 0. A page checker that cannot run (the
// installation's fault, not the page's) gives checker_fault, outside the
// 0-to-10 scale: the page has not been judged.
#include "grading/htmlcheck.h"

#include <functional>

class ue_pagegrade {
public:
    ue_pagegrade();
    virtual ~ue_pagegrade() = default;

    struct check {
        const char* what;
        float points;
        std::function<bool(const htmlcheck::page&)> passes;
    };

    static constexpr float checker_fault = -1.0f;

    // The points of the page file (relative to folder) under the checks.
    static float grade(const QString& folder, const QString& file, const QList<check>& checks);

    // How many page graders were made so far (every kind together).
    static int instances_made();

    // Checks several questions share.
    static bool title_is(const htmlcheck::page& p, const QString& text);
    // An element of tag with text, aligned as align ("" for any alignment).
    static bool element_is(const htmlcheck::page& p, const QString& tag, const QString& text, const QString& align = {});
    // A link with text that leads to href: the same file of the web folder
    // for an address relative to the page, else the same address (letter case
    // and a final "/" aside); -1 when none.
    static int link_to(const htmlcheck::page& p, const QString& text, const QString& href);
    // A picture showing file (relative to the page, inside the web folder); -1 when none.
    static int image_of(const htmlcheck::page& p, const QString& file);
    // The first table after the element with text after, when its rows and
    // columns are as given (rows -1: any shape); -1 when none.
    static int table_after(const htmlcheck::page& p, const QString& after, int rows, int columns);
    static bool table_border(const htmlcheck::page& p, int table, int width);
    static bool row_is(const htmlcheck::page& p, int table, int row, const QStringList& cells);
};
