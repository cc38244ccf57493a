#pragma once
// Opening the examinee's office document and reading values the way the
// office suites write them. The key names the work file ("word1.fodt"); the
// examinee may have kept it flat or saved it as zipped OpenDocument or Office
// Open XML: the file with the same base name and any extension of the
// module's family is taken, the most recently changed one when there are
// several.
#include "grading.h"
#include "package.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

enum class office_family { text, sheet, slides };

struct office_source {
    enum kind_t { flat_odf, zipped_odf, ooxml } kind = flat_odf;
    QString path;
    std::unique_ptr<zip_package> zip;    // zipped forms
    std::unique_ptr<xml_node> content;   // ODF: content.xml (flat: the whole document)
    std::unique_ptr<xml_node> styles;    // ODF zipped: styles.xml
    bool is_odf() const { return kind != ooxml; }
    // ODF: the roots that hold styles (content and styles.xml).
    QList<const xml_node*> odf_roots() const;
    // Zipped forms: a part parsed, and the targets of a part's relationships
    // by id (paths inside the package). Each part is inflated and parsed once
    // per document however often it is asked for; each time it is asked for
    // again it is walked again, so it counts against the document's budget
    // once more, as if its copy stood in the package (a shared header named
    // three times costs three headers, a theme named ten thousand times is
    // refused). So does each lookup of a part's relationships, which reads
    // its .rels part. Once a naming passes the budget, or a part is past a
    // limit of its own on its first read (size, nesting, elements, a tag's
    // length), no part is given any more: within_budget() then says why, and
    // the readers refuse the document by it. A part that is missing is only
    // missing.
    std::shared_ptr<const xml_node> part(const QString& name, QString* why) const;
    QHash<QString, QString> relationships(const QString& partName) const;
    // Relationship targets of one type suffix ("/header", "/chart", ...).
    QStringList related(const QString& partName, const QString& typeSuffix) const;
    // Counts a part named once more (a slide listed again) against the
    // document's budget, as if its copy stood in the package; false with why
    // when that passes the budget.
    bool count_again(const QString& name, QString* why) const;
    // False with why once the parts named again passed the document's budget:
    // the document is refused, whatever its readers made of it.
    bool within_budget(QString* why) const;

private:
    struct parsed_part {
        std::shared_ptr<const xml_node> root; // null when it could not be read
        QString why;
        read_usage used; // of the document's budget
    };
    mutable QHash<QString, parsed_part> m_parts;
    mutable QHash<QString, QHash<QString, QString>> m_rels;
    mutable QString m_over; // why the budget was passed
};

// The path of the work file of key in place (the newest of the family's
// forms); empty with why.
QString find_work_file(const workplace& place, const QString& workfile, office_family family, QString* why);
// Reads and parses an office document (its form by its extension); nullptr
// with why.
std::unique_ptr<office_source> open_office_file(const QString& path, QString* why);
// Finds and opens the work file of key in place; nullptr with why.
std::unique_ptr<office_source> open_work_file(const workplace& place, const QString& workfile, office_family family,
                                              QString* why);

// Lengths: "2.5cm", "25mm", "1in", "72pt", "1417" twips (unit given), ... in cm;
// NaN when unreadable.
double length_cm(const QString& text);
inline double twips_cm(double twips) { return twips / 1440.0 * 2.54; }
inline double cm_pt(double cm) { return cm / 2.54 * 72.0; }

// Font names compare without case and quotes; the Chinese names and their
// Latin spellings are one font (黑体 SimHei, 宋体 SimSun, 楷体 KaiTi, 仿宋
// FangSong, 微软雅黑 Microsoft YaHei, 隶书 LiSu, 幼圆 YouYuan).
bool same_font(const QString& a, const QString& b);

// Alignment in the words of the answer files: "left", "center", "right",
// "justify" (ODF "start"/"end", OOXML "both"/"start"/"end"/"ctr"/"r"/"l" are
// mapped); empty when not given.
QString alignment_word(const QString& value);

// Yes/no values of the answer files and of the documents.
bool yes(const QString& value);

// True for a character the office programs show in a run's East Asian font:
// CJK ideographs (the extension planes too), kana, hangul, CJK punctuation
// and symbols, fullwidth and halfwidth forms.
bool east_asian_char(char32_t c);
// True when the text holds such a character (its font is the East Asian one).
bool has_cjk(const QString& text);

// The script of a theme's font list (a:font script="...") an East Asian
// language tag is written in: "Jpan", "Hang", "Hant", else "Hans" (simplified
// Chinese, also when no language is given).
QString east_asian_script(const QString& lang);
// A theme's font list (a:majorFont or a:minorFont) read once: its East Asian
// face and the face of each script, so that a lookup costs the same however
// long the list (a title of thousands of runs looks it up for each run).
class theme_font_list {
public:
    theme_font_list() = default;
    explicit theme_font_list(const xml_node* fontList);
    // The East Asian face: the a:ea typeface, or where that is empty (as the
    // office programs' own themes write it) the a:font of the script of lang
    // (the last one the list gives for it).
    QString east_asian(const QString& lang) const;

private:
    QString m_ea;
    QHash<QString, QString> m_scripts; // script -> typeface
};

// A colour "#rrggbb" or a colour word of the answer files matched against a
// document's "#rrggbb" (docs/answer-keys.md lists the words).
bool colour_matches(const QString& wanted, const QString& actual);
