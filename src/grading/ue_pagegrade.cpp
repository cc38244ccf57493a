/*
 * Grades one page file against a list of weighted checks, and supplies the shared helpers that the
 * question graders build their checks from. grade loads the page once, then adds the points of
 * each check whose passes function accepts it. The helpers return an element index, or -1 when
 * nothing is found, so checks can chain them: table_after feeds table_border and row_is. The
 * constructor counts instances in a process-wide counter that instances_made reads.
 */
#include "grading/ue_pagegrade.h"

#include <QUrl>

#include <atomic>

namespace {
// Atomic, so graders constructed on different threads are each counted once.
std::atomic<int> made{0};
}

ue_pagegrade::ue_pagegrade() { ++made; }

int ue_pagegrade::instances_made() { return made; }

float ue_pagegrade::grade(const QString& folder, const QString& file, const QList<check>& checks)
{
    const htmlcheck::page p = htmlcheck::page::load(folder, file);
    // A page that did not load gives checker_fault (-1) only when p reports the fault as the
    // checker's, otherwise 0, so no check ever runs on it.
    if (!p.ok()) return p.checker_fault() ? checker_fault : 0.0f;
    float points = 0;
    // The sum has no cap; with the questions' four checks of 2.5 the result is one of 0, 2.5, 5,
    // 7.5 or 10.
    for (const check& c : checks)
        if (c.passes(p)) points += c.points;
    return points;
}

bool ue_pagegrade::title_is(const htmlcheck::page& p, const QString& text) { return htmlcheck::same_text(p.title(), text); }

bool ue_pagegrade::element_is(const htmlcheck::page& p, const QString& tag, const QString& text, const QString& align)
{
    const int e = p.find({tag}, text);
    // An empty align accepts any alignment; otherwise the element's alignment must equal align as
    // written, such as "center".
    return e >= 0 && (align.isEmpty() || p.alignment(e) == align);
}

int ue_pagegrade::link_to(const htmlcheck::page& p, const QString& text, const QString& href)
{
    const QUrl want(href);
    // An href without a scheme, such as index.html, is compared as a file of the web folder;
    // wantFile stays empty for mailto: or http: addresses, which are compared as addresses
    // instead.
    const QString wantFile = want.scheme().isEmpty() ? p.folder_file(href) : QString();
    // Drops a lone "/" path, normalises dot segments and the trailing slash and lowers the case,
    // so a site root written with or without its final "/" and in any letter case compares equal.
    auto norm = [](QUrl u) {
        if (u.path() == QLatin1String("/")) u.setPath(QString());
        return u.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash).toString().toLower();
    };
    for (int a : p.elements(QStringLiteral("a"))) {
        if (!htmlcheck::same_text(p.text(a), text)) continue;
        const QString h = p.attr(a, QStringLiteral("href")).trimmed();
        // For a relative want an empty wantFile matches nothing, so -1 is returned; the first
        // matching a element wins.
        if (want.scheme().isEmpty() ? !wantFile.isEmpty() && p.local_file(h) == wantFile : norm(htmlcheck::address(h)) == norm(want))
            return a;
    }
    return -1;
}

int ue_pagegrade::image_of(const htmlcheck::page& p, const QString& file)
{
    const QString want = p.folder_file(file);
    for (int i : p.elements(QStringLiteral("img")))
        if (!want.isEmpty() && p.local_file(p.attr(i, QStringLiteral("src"))) == want) return i;
    return -1;
}

int ue_pagegrade::table_after(const htmlcheck::page& p, const QString& after, int rows, int columns)
{
    const int anchor = p.find({}, after);
    if (anchor < 0) return -1;
    const int t = p.next(QStringLiteral("table"), anchor);
    // A negative rows skips the shape test and returns the first table after the anchor; a missing
    // table passes -1 on.
    if (t < 0 || rows < 0) return t;
    const QList<QStringList> r = p.table_rows(t);
    if (r.size() != rows) return -1;
    // Every row must have exactly columns cells: for 3 by 2, three rows of two, and a row of any
    // other length fails.
    for (const QStringList& cells : r)
        if (cells.size() != columns) return -1;
    return t;
}

bool ue_pagegrade::table_border(const htmlcheck::page& p, int table, int width)
{
    // -1, which table_after gives when no table matches, fails the border check.
    if (table < 0) return false;
    static const QStringList sides{QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom"),
                                   QStringLiteral("left")};
    bool frame = true;
    for (const QString& side : sides) frame = frame && p.border_width(table, side) == width;
    if (frame) return true;
    // Else every cell must show a border of that width on every side: its own,
    // or where it has none, the facing side of the neighbour there, or at the
    // edge the table's own (an editor that collapses borders writes each line once).
    const QList<QList<int>> rows = p.table_cells(table);
    // No rows, or a row without cells, fails instead of passing with nothing checked.
    if (rows.isEmpty()) return false;
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].isEmpty()) return false;
        for (int c = 0; c < rows[r].size(); ++c) {
            const int cell = rows[r][c];
            const struct {
                const char* side;
                const char* facing;
                // The cell across that side, or -1 at the table's edge; above and below use the
                // same column, which gives -1 when that row is shorter.
                int neighbour;
            } edges[] = {
                {"top", "bottom", r > 0 ? rows[r - 1].value(c, -1) : -1},
                {"bottom", "top", r + 1 < rows.size() ? rows[r + 1].value(c, -1) : -1},
                {"left", "right", c > 0 ? rows[r][c - 1] : -1},
                {"right", "left", c + 1 < rows[r].size() ? rows[r][c + 1] : -1},
            };
            for (const auto& edge : edges) {
                int w = p.border_width(cell, QLatin1String(edge.side));
                if (w == 0 && edge.neighbour >= 0) w = p.border_width(edge.neighbour, QLatin1String(edge.facing));
                // For example, a cell in row 1 with no top border takes row 0's bottom border, and
                // a cell in row 0 takes the table's top; a side still 0, or of another width,
                // fails.
                if (w == 0 && edge.neighbour < 0) w = p.border_width(table, QLatin1String(edge.side));
                if (w != width) return false;
            }
        }
    }
    return true;
}

bool ue_pagegrade::row_is(const htmlcheck::page& p, int table, int row, const QStringList& cells)
{
    if (table < 0) return false;
    const QList<QStringList> rows = p.table_rows(table);
    // The row must exist and hold at least as many cells as given; cells beyond those given are
    // ignored.
    if (row >= rows.size() || rows[row].size() < cells.size()) return false;
    for (int i = 0; i < cells.size(); ++i)
        if (!htmlcheck::same_text(rows[row][i], cells[i])) return false;
    return true;
}
