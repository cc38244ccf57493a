#pragma once
// The check engine of the web-page graders: loads one page of the examinee's
// web folder with the gumbo HTML parser and answers questions about it (title,
// elements and their text, alignment, colours, links, pictures, tables) the way
// a browser would show the page. The style a browser gives each element (the
// page's <style> sheets and the sheets it links and imports from its web
// folder, with their selectors, the style attributes, the presentational
// attributes and the browser's defaults) is computed by litehtml over the same
// tree; inheritance is followed here. The page is hostile input: files outside
// the web folder (also through links), anything but a regular file, files over
// the size bound and pages with too many tags are refused, and elements nested
// deeper than the bound are left out. The parser and the style
// engine run in a separate process, the page checker, under a time and memory
// limit: a page that makes them crash or run away is a page that cannot be read.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace litehtml {
class element;
}

namespace htmlcheck {

constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;
// Start tags ("<" and a letter) of a page, and the elements the parser makes
// of them (the ones it adds included: html, head, body, tbody, formatting
// elements opened again). The parser slows down with the square of the
// nesting, and each element costs the style engine time and memory.
constexpr int kMaxTags = 20000;
constexpr int kMaxElements = 2 * kMaxTags;
constexpr int kMaxDepth = 256;
// The most compound selectors one selector of a page's style sheets may hold
// (the style engine parses a selector in time and memory that grow with the
// square of its length); a page with a longer one is refused.
constexpr int kMaxSelectorCompounds = 32;

// The page checker: a program of the program folder that loads one page and
// writes it out (page::to_bytes) for the program that asked.
constexpr char kCheckerProgram[] = "pagecheck";
// Its bounds. Processor time and address space (the page bound's worth many
// times over, with the program's own libraries) bound the work it does, so
// that a page gets the same answer at any load. Waiting: a checker that
// spends kCheckerWaitMs in all neither running nor waiting for a processor
// (asleep, blocked, waiting on a child) waits on nothing and is ended; a
// loaded machine delays a working checker without it waiting so. And the
// whole check of one page, the run on the page and the run on the sound
// probe page that tells a broken checker from a bad page, ends within
// kCheckerWallMs of the wall clock whatever the checker does: kProbeWallMs of
// it are kept for the probe (a quarter of it when the bound is set lower).
// The costliest sound page at the page bounds takes a few seconds of
// processor time, some 20 s under the sanitizers: inside the bound also on a
// machine loaded several times over.
constexpr int kCheckerCpuSeconds = 60;
constexpr int kCheckerWaitMs = 10000;
constexpr int kCheckerWallMs = 120000;
constexpr int kProbeWallMs = 20000;
constexpr qint64 kCheckerAddressSpace = qint64(1024) * 1024 * 1024;
// The most the program takes of the checker's answer: a page at the bounds
// is written in a few megabytes, and a checker that writes on without end
// would fill the program's memory.
constexpr qint64 kCheckerAnswerBytes = qint64(256) * 1024 * 1024;
// Set the bound on the whole check of a page (milliseconds; 0 restores
// kCheckerWallMs), on waiting on nothing (milliseconds; 0 restores
// kCheckerWaitMs) and on processor time (seconds; 0 restores
// kCheckerCpuSeconds).
void set_checker_wall_limit(int ms);
void set_checker_wait_limit(int ms);
void set_checker_cpu_limit(int seconds);
// A grading run begins. A checker judged broken (it cannot run, or fails on
// the sound probe page) is not run again for the later pages of the same
// run, nor while it stays the same file; a new run tries it again.
void start_grading_run();
// Called about every 250 ms while the program waits for the checker (the
// grading window shows that it works); nullptr for none. Only the window
// system's events that are not the user's input are handled while it waits.
void set_checker_waiting(std::function<void()> waiting);

class page {
public:
    // folder: the web folder (with or without a final "/"); file: the page,
    // relative to it. Names compare without regard to case. Loaded by the page
    // checker of the program folder; a checker that is missing, fails, is
    // killed or runs past its bounds gives a page that is not ok. When the
    // page is not loaded, the checker is tried on a small sound page built in:
    // a checker that cannot be started or fails there too is at fault, not
    // the page (checker_fault()).
    static page load(const QString& folder, const QString& file);
    // The same in this process: the page checker's own work.
    static page load_here(const QString& folder, const QString& file);

    // The loaded page as the checker hands it over, and back; from_bytes of
    // anything but a whole, consistent page gives a page that is not ok.
    QByteArray to_bytes() const;
    static page from_bytes(const QByteArray& bytes);

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    // Not loaded because the page checker itself cannot run (a damaged
    // installation): the page has not been judged.
    bool checker_fault() const { return m_checkerFault; }

    QString title() const;

    // Elements by tag name (lower case), in document order; "" gives all.
    QList<int> elements(const QString& tag = QString()) const;
    QString tag(int e) const { return m_nodes.value(e).tag; }
    int parent(int e) const { return m_nodes.value(e).parent; }
    // The text shown for the element, blanks collapsed and trimmed.
    QString text(int e) const;
    QString attr(int e, const QString& name) const { return m_nodes.value(e).attrs.value(name.toLower()); }
    // A property of the element's own style attribute (lower-case name).
    QString style(int e, const QString& property) const;
    // The value a browser gives the element for property when it is set for
    // the element itself (style sheets, style attribute, presentational
    // attributes, browser defaults), without inheritance; "" when not set.
    QString specified(int e, const QString& property) const;
    // True when a comes before b in the document.
    bool before(int a, int b) const { return a < b; }

    // The innermost element of one of tags ("" for any) whose text equals text
    // (blanks ignored), else the innermost one with a line (text between line
    // breaks) that equals it; -1 when none.
    int find(const QStringList& tags, const QString& text) const;
    // The first element of tag that comes after element e; -1 when none.
    int next(const QString& tag, int e) const;

    // What the element inherits as a browser shows it: alignment ("left",
    // "center", "right", "justify"), bold, italic, text colour.
    QString alignment(int e) const;
    bool bold(int e) const;
    bool italic(int e) const;
    QString color(int e) const;

    // The page background colour a browser paints: the root element's
    // background when it has one, else the body's (its style or its bgcolor).
    QString background_color() const;

    // A length in pixels a browser gives the element for property ("200",
    // "200px"), from the style sheets, the style attribute or else the
    // presentational attribute; -1 when there is none.
    int pixels(int e, const QString& attribute, const QString& property) const;

    // A link or picture address of the page resolved as a browser resolves it
    // (against the page, or the address of its first base element with one;
    // a backslash is a slash): the absolute path of a file inside the web
    // folder that exists, else "".
    QString local_file(const QString& href) const;
    // The same for a file named relative to the page's own folder, whatever
    // its base element says (what a question asks for).
    QString folder_file(const QString& name) const;
    // The browsing context a link opens in: its own target attribute, else
    // the target of the first base element that has one; "" for neither.
    QString target(int a) const;

    // Rows of a table (not of tables inside it), each a list of its cell texts.
    QList<QStringList> table_rows(int table) const;
    // The same rows as elements (td, th).
    QList<QList<int>> table_cells(int table) const;

    // The border width in pixels a browser draws on one side ("top", "right",
    // "bottom", "left") of the element: 0 without a visible border style. A
    // table's border attribute draws its frame unless style rules say otherwise.
    int border_width(int e, const QString& side) const;

private:
    struct node {
        QString tag;            // lower case; "#text" for text
        QMap<QString, QString> attrs;
        QString text;           // text nodes only
        int parent = -1;
        QList<int> children;
        bool styled = false;         // the style engine saw this element
        QMap<QString, QString> css;  // its specified values (styled only)
        // Not an HTML element: an SVG or MathML element (a title or base
        // element there has no effect in a browser). A template's content is
        // not in the list at all, nor a noscript element's.
        bool inert = false;
    };
    static bool run_checker(const QString& folder, const QString& file, page& p, qint64 wallMs);
    static bool checker_sound(QString& why, qint64 wallMs);
    // Styling the page: its sheets read (false when they pass the bounds on
    // reading them), written for the style engine and counted (false when
    // they pass a work bound), the tree written for the engine, the engine's
    // styles read back into the nodes. m_error names the bound passed.
    struct styling;
    bool compute_styles();
    bool read_sheets(styling& s);
    bool engine_sheets(styling& s);
    QString engine_html(styling& s) const;
    QString engine_tag(const styling& s, int i) const;
    void read_engine_styles(const styling& s, const std::shared_ptr<litehtml::element>& root);
    QStringList lines(int e) const;
    // The first element of the tag that is an HTML element of the document
    // and has the attribute (any, for an empty name); -1 for none.
    int first_in_effect(const QString& tag, const QString& attribute = QString()) const;
    // The address relative addresses of the page resolve against.
    QUrl base_url() const;
    bool inherited(int e, const std::function<bool(int)>& test) const;

    bool m_ok = false;
    bool m_checkerFault = false; // set by load() only, never passed by the checker
    QString m_error;
    QString m_folder; // canonical, no final "/"
    QString m_pageDir;
    QList<node> m_nodes;
};

// Texts equal when they are equal without blanks (ideographic ones included).
bool same_text(const QString& a, const QString& b);
// An address as a browser reads it in a page it shows from a file: a
// backslash is a slash (pages saved by Windows editors write "css\site.css").
QUrl address(const QString& href);
// Colours equal when they name the same RGB value (#rgb, #rrggbb, names, rgb()).
bool same_color(const QString& a, const QString& b);

} // namespace htmlcheck
