/*
 * Reads a word-processing document, either OpenDocument (flat or zipped) or Office Open XML, into
 * a text_document, and registers the checks that grade it. The document holds paragraphs (runs
 * with font, size and bold; alignment; first-line indent; line spacing; column layout), tables
 * (cell texts, column count, alignment, thinnest outer border), page size and margins, header
 * paragraphs and the whole text. readOdf resolves formatting through odf_styles and the odf_reader
 * helper. readDocx first fills a docx_reader from the styles, settings and theme parts, then walks
 * the body. add_text_checks stores lambdas that hold doc by reference, so the document must
 * outlive the check table.
 */
#include "textdoc.h"

#include "odfstyles.h"

#include <cmath>
#include <functional>

// Takes the size of the first run that shows a character and has a known size, so a leading blank
// run does not decide. Runs " " at 10 pt and "Hi" at 14 pt give 14. With no such run it falls back
// to 12, which paraMatch then uses to turn a point indent into characters.
double text_para::font_size() const
{
    for (const text_run& r : runs)
        if (!r.text.trimmed().isEmpty() && r.size > 0) return r.size;
    return 12;
}

namespace {

// More columns than any table of a text document has; a repeat count above
// it is clamped (and the sum cannot overflow).
constexpr int kMaxColumns = 16384;

// The ODF style sub-elements that hold text and paragraph properties. Every property lookup below
// names one of them.
const QString TP = QStringLiteral("style:text-properties");
const QString PP = QStringLiteral("style:paragraph-properties");

// A percentage is taken relative to 12 pt, so "150%" gives 18. Any other value goes through
// odf_pt, and an unreadable length becomes 0, the "unknown" size.
double sizeOf(const QString& v)
{
    if (v.endsWith(QLatin1Char('%'))) return 12 * v.chopped(1).toDouble() / 100;
    const double pt = odf_pt(v);
    return std::isnan(pt) ? 0 : pt;
}

// Numeric weights count as bold from 600 up: "700" and "600" are bold, while "normal" and "500"
// are not ("normal" converts to 0).
bool boldOf(const QString& v)
{
    return v == QLatin1String("bold") || v.toInt() >= 600;
}

// ---------------------------------------------------------------- ODF

struct odf_reader {
    // The reader keeps only a reference to the styles, so they must outlive it. readOdf sets
    // pageColumns and pageSeparator from the page layout before any paragraph is read; they are
    // the column layout of paragraphs outside a multi-column section.
    explicit odf_reader(const odf_styles& styles) : st(styles) {}
    const odf_styles& st;
    int pageColumns = 1;
    bool pageSeparator = false;
    // The columns element of each section style, looked for once however
    // many paragraphs the section holds (a style may hold any elements).
    mutable QHash<const xml_node*, const xml_node*> sectionColumns;

    // A text property for a run: the spans from inside out, then the
    // paragraph's style chain.
    QString textProp(const QStringList& spans, const QString& para, const QString& attr) const
    {
        // Spans are pushed outermost first, so walking backwards gives the innermost span
        // precedence. Only when no span sets the attribute does the paragraph's style chain
        // answer.
        for (int i = spans.size() - 1; i >= 0; --i) {
            const QString v = st.prop(QStringLiteral("text"), spans[i], TP, attr);
            if (!v.isEmpty()) return v;
        }
        return st.prop(QStringLiteral("paragraph"), para, TP, attr);
    }

    // Text with CJK characters reads the Asian variants of each attribute. A font-name is resolved
    // through the font declarations; only when none is named does the direct font-family apply.
    // CJK text that names no Asian font falls back to the western font-name. A run with no weight
    // anywhere in its chain is bold exactly when its paragraph is a heading.
    text_run makeRun(const QString& text, const QStringList& spans, const QString& para, bool heading) const
    {
        text_run r;
        r.text = text;
        const bool cjk = has_cjk(text);
        QString name = textProp(spans, para, cjk ? QStringLiteral("style:font-name-asian") : QStringLiteral("style:font-name"));
        r.font = name.isEmpty() ? textProp(spans, para, cjk ? QStringLiteral("style:font-family-asian")
                                                              : QStringLiteral("fo:font-family"))
                                : st.font_family(name);
        if (cjk && r.font.isEmpty()) r.font = st.font_family(textProp(spans, para, QStringLiteral("style:font-name")));
        r.size = sizeOf(textProp(spans, para, cjk ? QStringLiteral("style:font-size-asian") : QStringLiteral("fo:font-size")));
        const QString w = textProp(spans, para, cjk ? QStringLiteral("style:font-weight-asian") : QStringLiteral("fo:font-weight"));
        r.bold = w.isEmpty() ? heading : boldOf(w);
        return r;
    }

    // Walks the paragraph's children in order and emits one run per text node or spacing element.
    // The spans list is a stack: each span's style is pushed before its content is read and popped
    // after, so sibling spans never inherit each other's style. Other "text:" elements are entered
    // transparently, but notes are skipped, so footnote text stays out of the paragraph's runs and
    // text. Elements outside the text namespace (frames, for instance) add nothing.
    void collectRuns(const xml_node* n, QStringList& spans, const QString& para, bool heading, text_para& out) const
    {
        for (const auto& k : n->kids) {
            const QString& name = k->name;
            if (name == QLatin1String("#text")) {
                out.runs << makeRun(k->text, spans, para, heading);
            } else if (name == QLatin1String("text:span")) {
                spans << k->attr(QStringLiteral("text:style-name"));
                collectRuns(k.get(), spans, para, heading, out);
                spans.removeLast();
            } else if (name == QLatin1String("text:s") || name == QLatin1String("text:tab") ||
                       name == QLatin1String("text:line-break")) {
                out.runs << makeRun(k->all_text(), spans, para, heading);
            } else if (name == QLatin1String("text:a") || name == QLatin1String("text:bookmark-ref") ||
                       (name.startsWith(QLatin1String("text:")) && !name.startsWith(QLatin1String("text:note")))) {
                collectRuns(k.get(), spans, para, heading, out);
            }
        }
    }

    // A paragraph is a heading when it is a text:h or when its style gives a positive default
    // outline level. Its text is the concatenation of its runs.
    text_para paragraph(const xml_node* p) const
    {
        text_para out;
        const QString style = p->attr(QStringLiteral("text:style-name"));
        out.heading = p->name == QLatin1String("text:h") ||
                      st.prop(QStringLiteral("paragraph"), style, PP, QStringLiteral("style:default-outline-level")).toInt() > 0;
        QStringList spans;
        collectRuns(p, spans, style, out.heading, out);
        for (const text_run& r : out.runs) out.text += r.text;
        // Alignment defaults to "left" when the style chain sets none. An indent that cannot be
        // read counts as 0.
        out.align = alignment_word(st.prop(QStringLiteral("paragraph"), style, PP, QStringLiteral("fo:text-align")));
        if (out.align.isEmpty()) out.align = QStringLiteral("left");
        const double ind = odf_pt(st.prop(QStringLiteral("paragraph"), style, PP, QStringLiteral("fo:text-indent")));
        out.indent_pt = std::isnan(ind) ? 0 : ind;
        const QString lh = st.prop(QStringLiteral("paragraph"), style, PP, QStringLiteral("fo:line-height"));
        // Only a percentage line height is read, so "150%" gives 1.5. Fixed or minimum heights
        // leave line_spacing unchanged.
        if (lh.endsWith(QLatin1Char('%'))) out.line_spacing = lh.chopped(1).toDouble() / 100;
        // Starts from the page's column layout; an enclosing section's style overrides it only
        // when that style asks for more than one column.
        out.columns = pageColumns;
        out.column_separator = pageSeparator;
        if (const xml_node* sec = p->ancestor(QStringLiteral("text:section"))) {
            const xml_node* s = st.style(QStringLiteral("section"), sec->attr(QStringLiteral("text:style-name")));
            // The cache is keyed by the section's style node, including nullptr when the style is
            // missing. Each style is searched for its columns element once, and the result is
            // reused for every paragraph in that section.
            auto known = sectionColumns.constFind(s);
            if (known == sectionColumns.cend())
                known = sectionColumns.insert(s, s ? s->find(QStringLiteral("style:columns")) : nullptr);
            const xml_node* cols = *known;
            if (cols && cols->attr(QStringLiteral("fo:column-count")).toInt() > 1) {
                out.columns = cols->attr(QStringLiteral("fo:column-count")).toInt();
                const xml_node* sep = cols->child(QStringLiteral("style:column-sep"));
                // A separator counts only when its style is not "none" and its width is positive.
                // A missing width is taken as "1pt".
                out.column_separator = sep && sep->attr(QStringLiteral("style:style")) != QLatin1String("none") &&
                                       odf_pt(sep->attr(QStringLiteral("style:width"), QStringLiteral("1pt"))) > 0;
            }
        }
        return out;
    }

    // A side-specific border (fo:border-top, ...) wins over the fo:border shorthand. Any value
    // containing "none" gives 0. Otherwise the first token that reads as a length is the width, so
    // "0.5pt solid #000000" gives 0.5. A value with no such token gives 0.
    double borderPt(const QString& cellStyle, const QString& side) const
    {
        QString b = st.prop(QStringLiteral("table-cell"), cellStyle, QStringLiteral("style:table-cell-properties"),
                            QStringLiteral("fo:border-") + side);
        if (b.isEmpty())
            b = st.prop(QStringLiteral("table-cell"), cellStyle, QStringLiteral("style:table-cell-properties"),
                        QStringLiteral("fo:border"));
        if (b.isEmpty() || b.contains(QLatin1String("none"))) return 0;
        for (const QString& tok : b.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const double pt = odf_pt(tok);
            if (!std::isnan(pt)) return pt;
        }
        return 0;
    }

    // Only column, row and cell elements whose nearest enclosing table is t are counted, so a
    // table nested in a cell adds nothing here and is read separately.
    text_table table(const xml_node* t) const
    {
        text_table out;
        // The table's own columns: a table nested in a cell has its own.
        qint64 columns = 0;
        for (const xml_node* c : t->find_all(QStringLiteral("table:table-column"))) {
            if (c->ancestor(QStringLiteral("table:table")) != t) continue;
            // Each repeat count is clamped to 1..kMaxColumns, and the sum is kept in 64 bits
            // before the final clamp. Two columns repeated 3 times plus one plain column give 7.
            columns += qBound(1, c->attr(QStringLiteral("table:number-columns-repeated"), QStringLiteral("1")).toInt(), kMaxColumns);
        }
        out.columns = int(qMin<qint64>(columns, kMaxColumns));
        out.align = alignment_word(st.prop(QStringLiteral("table"), t->attr(QStringLiteral("table:style-name")),
                                           QStringLiteral("style:table-properties"), QStringLiteral("table:align")));
        QList<QList<const xml_node*>> cells;
        for (const xml_node* r : t->find_all(QStringLiteral("table:table-row"))) {
            if (r->ancestor(QStringLiteral("table:table")) != t) continue;
            QStringList row;
            QList<const xml_node*> rc;
            // Covered cells are kept beside real ones, so each row lists one entry per grid
            // position a merged cell spans.
            for (const xml_node* c : r->children()) {
                if (c->name != QLatin1String("table:table-cell") && c->name != QLatin1String("table:covered-table-cell"))
                    continue;
                row << c->all_text().trimmed();
                rc << c;
            }
            out.rows << row;
            cells << rc;
        }
        // The border is the thinnest outer edge: the top of every first-row cell, the bottom of
        // every last-row cell, and the left and right of each row's end cells. With the top at 0.5
        // pt and the rest at 1 pt, it is 0.5. A single borderless edge makes it 0.
        double minPt = 1e9;
        for (int i = 0; i < cells.size(); ++i)
            for (int j = 0; j < cells[i].size(); ++j) {
                const QString s = cells[i][j]->attr(QStringLiteral("table:style-name"));
                if (i == 0) minPt = qMin(minPt, borderPt(s, QStringLiteral("top")));
                if (i == cells.size() - 1) minPt = qMin(minPt, borderPt(s, QStringLiteral("bottom")));
                if (j == 0) minPt = qMin(minPt, borderPt(s, QStringLiteral("left")));
                if (j == cells[i].size() - 1) minPt = qMin(minPt, borderPt(s, QStringLiteral("right")));
            }
        out.border_pt = cells.isEmpty() ? 0 : minPt;
        return out;
    }
};

// Fails with a message when the content has no office:text body, as in a spreadsheet or a
// presentation.
bool readOdf(const office_source& src, text_document& doc, QString* why)
{
    const xml_node* body = src.content->find(QStringLiteral("office:text"));
    if (!body) {
        if (why) *why = QStringLiteral("the document is not a text document");
        return false;
    }
    const odf_styles st(src.odf_roots());
    odf_reader rd{st};
    // The page: the master page the first paragraph asks for, else "Standard".
    const xml_node* stylesRoot = src.styles ? src.styles.get() : src.content.get();
    QList<const xml_node*> masters = stylesRoot->find_all(QStringLiteral("style:master-page"));
    const xml_node* first = body->find(QStringLiteral("text:p"));
    const xml_node* h = body->find(QStringLiteral("text:h"));
    // A heading takes the first paragraph's place when there is no text:p at all, or when the
    // heading sits directly in the body.
    if (h && (!first || h->parent == body)) first = h;
    QString want;
    if (first)
        if (const xml_node* s = st.style(QStringLiteral("paragraph"), first->attr(QStringLiteral("text:style-name"))))
            want = s->attr(QStringLiteral("style:master-page-name"));
    const xml_node* master = nullptr;
    // Picks the master page named by the first paragraph's style, or "Standard" when none is
    // named. The loop has no break, so of several masters with that name the last one is used.
    // When none matches, the first master in the file serves.
    for (const xml_node* m : masters)
        if (m->attr(QStringLiteral("style:name")) == (want.isEmpty() ? QStringLiteral("Standard") : want)) master = m;
    if (!master && !masters.isEmpty()) master = masters.first();
    if (master) {
        if (const xml_node* pl = st.page_layout(master->attr(QStringLiteral("style:page-layout-name")))) {
            if (const xml_node* pp = pl->child(QStringLiteral("style:page-layout-properties"))) {
                // Each page length is converted to centimetres; an attribute that is absent or
                // unreadable leaves the document's value unchanged.
                auto set = [&](const QString& a, double& v) {
                    const double cm = length_cm(pp->attr(a));
                    if (!std::isnan(cm)) v = cm;
                };
                set(QStringLiteral("fo:page-width"), doc.page_width_cm);
                set(QStringLiteral("fo:page-height"), doc.page_height_cm);
                set(QStringLiteral("fo:margin-top"), doc.margin_top_cm);
                set(QStringLiteral("fo:margin-bottom"), doc.margin_bottom_cm);
                if (const xml_node* cols = pp->child(QStringLiteral("style:columns"))) {
                    // The column count is at least 1. Unlike a section, the page's separator
                    // depends only on its style and not on its width.
                    rd.pageColumns = qMax(1, cols->attr(QStringLiteral("fo:column-count")).toInt());
                    const xml_node* sep = cols->child(QStringLiteral("style:column-sep"));
                    rd.pageSeparator = sep && sep->attr(QStringLiteral("style:style")) != QLatin1String("none");
                }
            }
        }
        // Every text:p anywhere in the master's header, empty ones included, becomes a header
        // paragraph.
        if (const xml_node* hd = master->child(QStringLiteral("style:header")))
            for (const xml_node* p : hd->find_all(QStringLiteral("text:p"))) doc.header << rd.paragraph(p);
    }
    // Collects paragraphs and tables in document order at body level and inside sections and
    // lists. Tables are not entered, so paragraphs in cells appear only in the table's rows, never
    // in doc.paras. Other elements, such as frames, are skipped.
    std::function<void(const xml_node*)> walk = [&](const xml_node* n) {
        for (const auto& k : n->kids) {
            if (k->name == QLatin1String("text:p") || k->name == QLatin1String("text:h")) {
                doc.paras << rd.paragraph(k.get());
            } else if (k->name == QLatin1String("table:table")) {
                doc.tables << rd.table(k.get());
            } else if (k->name == QLatin1String("text:section") || k->name == QLatin1String("text:list") ||
                       k->name == QLatin1String("text:list-item") || k->name == QLatin1String("text:list-header")) {
                walk(k.get());
            }
        }
    };
    walk(body);
    // The whole body text, which also takes in tables, notes and frames that doc.paras leaves out.
    // The text_present and text_absent checks search this.
    doc.all_text = body->all_text();
    return true;
}

// ---------------------------------------------------------------- OOXML

// The script slot of w:rFonts a run's text is shown in: East Asian when it
// holds CJK ideographs, kana, hangul, CJK punctuation or fullwidth forms, or,
// when the run is hinted East Asian, the punctuation and symbols both scripts
// share (curly quotes, dashes, ...); otherwise the ASCII slot for plain ASCII
// text and the high-ANSI slot for other Latin text.
QString fontSlot(const QString& text, bool eastAsiaHint)
{
    bool ascii = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // Combines a surrogate pair into one code point, so ideographs beyond the Basic
        // Multilingual Plane are tested too. The index then skips the low half.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        if (east_asian_char(c)) return QStringLiteral("eastAsia");
        // With the East Asian hint, Latin-1 punctuation and letters (U+00A1 to U+00FF) and the
        // general punctuation and symbol blocks (U+2000 to U+2BFF) select the East Asian slot. For
        // "“Hi”" the hint gives "eastAsia"; without the hint, the curly quotes make it "hAnsi".
        if (eastAsiaHint && ((c >= 0xA1 && c <= 0xFF) || (c >= 0x2000 && c <= 0x2BFF))) return QStringLiteral("eastAsia");
        if (c >= 0x80) ascii = false;
    }
    return ascii ? QStringLiteral("ascii") : QStringLiteral("hAnsi");
}

// readStyles and readTheme fill this state before any paragraph or table is read. When those parts
// are missing, the lookups simply find nothing, and runs end up with empty fonts and 0 sizes.
struct docx_reader {
    QHash<QString, const xml_node*> styles;
    const xml_node* defaults = nullptr;
    QString defaultPara; // the style of paragraphs that name none
    QString defaultTable; // and of tables
    // The theme's fonts by the names of the theme attributes ("minorEastAsia",
    // "majorHAnsi", ...).
    QHash<QString, QString> themeFonts;

    // Reads the styles part: the styles by id, the document defaults and the
    // default paragraph style (marked w:default; a file that marks none has
    // its "Normal" style taken, as the office suites do).
    void readStyles(const xml_node* root)
    {
        // Style ids are stored by id, so a repeated id keeps its last definition. Only the first
        // table style and the first paragraph style marked default are taken. "Normal" is matched
        // on the style's display name, ignoring case.
        QString normal;
        for (const xml_node* s : root->find_all(QStringLiteral("w:style"))) {
            const QString id = s->attr(QStringLiteral("w:styleId"));
            styles.insert(id, s);
            if (s->attr(QStringLiteral("w:type")) == QLatin1String("table") && defaultTable.isEmpty() &&
                yes(s->attr(QStringLiteral("w:default"))))
                defaultTable = id;
            if (s->attr(QStringLiteral("w:type")) != QLatin1String("paragraph")) continue;
            if (defaultPara.isEmpty() && yes(s->attr(QStringLiteral("w:default")))) defaultPara = id;
            const xml_node* n = s->child(QStringLiteral("w:name"));
            if (normal.isEmpty() && n && n->attr(QStringLiteral("w:val")).compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0)
                normal = id;
        }
        if (defaultPara.isEmpty()) defaultPara = normal;
        defaults = root->find(QStringLiteral("w:docDefaults"));
    }

    // Reads the theme's major and minor fonts. An empty East Asian typeface
    // stands for the theme's font of the script of the document's East Asian
    // language (lang).
    void readTheme(const xml_node* theme, const QString& lang)
    {
        // The ASCII and high-ANSI slots both take the Latin typeface. The keys ("minorHAnsi",
        // "majorEastAsia", ...) are the values that w:asciiTheme-style attributes name, so fontOf
        // can look them up directly.
        for (const QString& kind : {QStringLiteral("major"), QStringLiteral("minor")}) {
            const xml_node* f = theme->find(QStringLiteral("a:") + kind + QStringLiteral("Font"));
            if (!f) continue;
            auto face = [f](const QString& e) {
                const xml_node* n = f->child(e);
                return n ? n->attr(QStringLiteral("typeface")) : QString();
            };
            themeFonts.insert(kind + QStringLiteral("Ascii"), face(QStringLiteral("a:latin")));
            themeFonts.insert(kind + QStringLiteral("HAnsi"), face(QStringLiteral("a:latin")));
            themeFonts.insert(kind + QStringLiteral("Bidi"), face(QStringLiteral("a:cs")));
            themeFonts.insert(kind + QStringLiteral("EastAsia"), theme_font_list(f).east_asian(lang));
        }
    }

    // The style of a paragraph: the one it names when that is a paragraph
    // style, else the default paragraph style.
    QString paraStyle(const QString& pStyle) const
    {
        // A style without a w:type counts as a paragraph style. An unknown id, or a character or
        // table style, falls back to the default paragraph style.
        const xml_node* s = styles.value(pStyle);
        return s && s->attr(QStringLiteral("w:type"), QStringLiteral("paragraph")) == QLatin1String("paragraph") ? pStyle
                                                                                                                : defaultPara;
    }

    // The property groups ("w:rPr" or "w:pPr") that apply, strongest first:
    // the direct formatting, each style chain in turn (a style, then the
    // styles it is based on), the document defaults. A level may give an
    // element only in part: its other attributes come from weaker levels.
    QList<const xml_node*> levels(const xml_node* direct, const QStringList& chains, const QString& group) const
    {
        // For a run the chains are its character style, then its paragraph style. A run's direct
        // w:rPr therefore beats its character style, which beats the paragraph style chain, which
        // beats the document defaults.
        QList<const xml_node*> out;
        if (direct) out << direct;
        for (QString id : chains) {
            // The basedOn chain stops after 32 styles, so a cycle of styles based on each other
            // cannot loop forever. An empty id or an unknown style ends the chain.
            for (int depth = 0; depth < 32 && !id.isEmpty(); ++depth) {
                const xml_node* s = styles.value(id);
                if (!s) break;
                if (const xml_node* g = s->child(group)) out << g;
                const xml_node* b = s->child(QStringLiteral("w:basedOn"));
                id = b ? b->attr(QStringLiteral("w:val")) : QString();
            }
        }
        // The defaults sit in group + "Default" (w:rPrDefault or w:pPrDefault), each wrapping a
        // group of the same name.
        if (const xml_node* d = defaults ? defaults->child(group + QStringLiteral("Default")) : nullptr)
            if (const xml_node* g = d->child(group)) out << g;
        return out;
    }
    // Returns the whole element from the strongest level that has it. w:sz and w:b are used this
    // way, so a weaker level's element never mixes in.
    static const xml_node* elemOf(const QList<const xml_node*>& lv, const QString& elem)
    {
        for (const xml_node* g : lv)
            if (const xml_node* e = g->child(elem)) return e;
        return nullptr;
    }
    // Resolves attribute by attribute: a level whose element lacks the attribute is passed over. A
    // direct w:ind that sets only firstLineChars therefore still takes firstLine from the style.
    static QString attrOf(const QList<const xml_node*>& lv, const QString& elem, const QString& attr)
    {
        for (const xml_node* g : lv)
            if (const xml_node* e = g->child(elem); e && e->has_attr(attr)) return e->attr(attr);
        return {};
    }
    // The font of one script slot ("ascii", "hAnsi", "eastAsia"): at the
    // strongest level that names it, its theme attribute ("w:eastAsiaTheme")
    // over its plain name ("w:eastAsia").
    QString fontOf(const QList<const xml_node*>& lv, const QString& slot) const
    {
        // A theme attribute that names no known or non-empty theme font falls back to the plain
        // name at the same level. Only when that is also missing does the search move to weaker
        // levels.
        const QString plain = QStringLiteral("w:") + slot, theme = plain + QStringLiteral("Theme");
        for (const xml_node* g : lv) {
            const xml_node* f = g->child(QStringLiteral("w:rFonts"));
            if (!f) continue;
            if (f->has_attr(theme)) {
                const QString t = themeFonts.value(f->attr(theme));
                if (!t.isEmpty()) return t;
            }
            if (f->has_attr(plain)) return f->attr(plain);
        }
        return {};
    }
    // A heading is a style whose id starts with "Heading", whose display name starts with
    // "heading" (both ignoring case), or whose name is exactly "Title".
    bool isHeading(const QString& pStyle) const
    {
        const xml_node* s = styles.value(pStyle);
        const xml_node* n = s ? s->child(QStringLiteral("w:name")) : nullptr;
        return pStyle.startsWith(QLatin1String("Heading"), Qt::CaseInsensitive) ||
               (n && n->attr(QStringLiteral("w:val")).startsWith(QLatin1String("heading"), Qt::CaseInsensitive)) ||
               (n && n->attr(QStringLiteral("w:val")) == QLatin1String("Title"));
    }

    text_para paragraph(const xml_node* p) const
    {
        text_para out;
        const xml_node* pPr = p->child(QStringLiteral("w:pPr"));
        const xml_node* ps = pPr ? pPr->child(QStringLiteral("w:pStyle")) : nullptr;
        const QString pStyle = paraStyle(ps ? ps->attr(QStringLiteral("w:val")) : QString());
        const QList<const xml_node*> pl = levels(pPr, {pStyle}, QStringLiteral("w:pPr"));
        // Outline levels 0-8 are headings, 9 is body text.
        const QString outline = attrOf(pl, QStringLiteral("w:outlineLvl"), QStringLiteral("w:val"));
        // An outline level counts only when some level sets it and its value is 0 to 8.
        out.heading = isHeading(pStyle) || (!outline.isEmpty() && outline.toInt() >= 0 && outline.toInt() <= 8);
        // Takes every w:r below the paragraph, including runs inside hyperlinks. Runs without text
        // are skipped, so they neither add runs nor affect the run checks.
        for (const xml_node* r : p->find_all(QStringLiteral("w:r"))) {
            text_run run;
            run.text = r->all_text();
            if (run.text.isEmpty()) continue;
            const xml_node* rPr = r->child(QStringLiteral("w:rPr"));
            const xml_node* rs = rPr ? rPr->child(QStringLiteral("w:rStyle")) : nullptr;
            const QString rStyle = rs ? rs->attr(QStringLiteral("w:val")) : QString();
            const QList<const xml_node*> rl = levels(rPr, {rStyle, pStyle}, QStringLiteral("w:rPr"));
            const bool hint = attrOf(rl, QStringLiteral("w:rFonts"), QStringLiteral("w:hint")) == QLatin1String("eastAsia");
            run.font = fontOf(rl, fontSlot(run.text, hint));
            const xml_node* sz = elemOf(rl, QStringLiteral("w:sz")); // East Asian text too sizes with w:sz
            // w:sz is in half-points: w:val="24" gives 12 pt. With no w:sz at any level the size
            // is 0, meaning unknown.
            run.size = sz ? sz->attr(QStringLiteral("w:val")).toDouble() / 2 : 0;
            // Bold is the nearest w:b; w:val="0"/"false" turns it off.
            const xml_node* b = elemOf(rl, QStringLiteral("w:b"));
            // The nearest w:b decides, so a direct w:b w:val="0" turns off bold inherited from a
            // heading style. A w:b with no value means bold.
            run.bold = b && (!b->has_attr(QStringLiteral("w:val")) || yes(b->attr(QStringLiteral("w:val"))));
            out.runs << run;
            out.text += run.text;
        }
        const QString jc = attrOf(pl, QStringLiteral("w:jc"), QStringLiteral("w:val"));
        out.align = jc.isEmpty() ? QStringLiteral("left") : alignment_word(jc);
        // A first-line indent in characters overrides the one in twips (the
        // writer keeps both).
        out.indent_pt = attrOf(pl, QStringLiteral("w:ind"), QStringLiteral("w:firstLine")).toDouble() / 20;
        const QString chars = attrOf(pl, QStringLiteral("w:ind"), QStringLiteral("w:firstLineChars"));
        // firstLineChars is in hundredths of a character: 200 gives 2. A value of 0 is ignored and
        // leaves indent_chars unset, so paraMatch falls back to the point indent.
        if (!chars.isEmpty() && chars.toDouble() != 0) out.indent_chars = chars.toDouble() / 100;
        const QString line = attrOf(pl, QStringLiteral("w:spacing"), QStringLiteral("w:line"));
        const QString rule = attrOf(pl, QStringLiteral("w:spacing"), QStringLiteral("w:lineRule"));
        // Only "auto" spacing, or spacing with no rule, is a multiple, in 240ths of a line: 360
        // gives 1.5. Exact and at-least spacing leave line_spacing unchanged.
        if (!line.isEmpty() && (rule.isEmpty() || rule == QLatin1String("auto"))) out.line_spacing = line.toDouble() / 240;
        return out;
    }

    // left also accepts w:start and right also accepts w:end. *given is true as soon as the side's
    // element exists, even when it says none, so an explicit cell "none" stops the lookup from
    // reaching the table's borders.
    static double side(const xml_node* borders, const QString& s, bool* given)
    {
        const xml_node* b = borders ? borders->child(QStringLiteral("w:") + s) : nullptr;
        if (!b && s == QLatin1String("left")) b = borders ? borders->child(QStringLiteral("w:start")) : nullptr;
        if (!b && s == QLatin1String("right")) b = borders ? borders->child(QStringLiteral("w:end")) : nullptr;
        *given = b != nullptr;
        if (!b) return 0;
        const QString v = b->attr(QStringLiteral("w:val"));
        if (v == QLatin1String("none") || v == QLatin1String("nil")) return 0;
        // w:sz is in eighths of a point: 4 gives 0.5 pt.
        return b->attr(QStringLiteral("w:sz")).toDouble() / 8;
    }

    text_table table(const xml_node* t) const
    {
        text_table out;
        // The column count comes from the grid's w:gridCol entries. Without a grid it stays at its
        // default, and the table check then counts the first row's cells.
        if (const xml_node* g = t->child(QStringLiteral("w:tblGrid"))) out.columns = int(g->children(QStringLiteral("w:gridCol")).size());
        // The table's own properties, then its table style's (Word keeps the
        // borders of its tables in the "Table Grid" style), else the default
        // table style's.
        const xml_node* tblPr = t->child(QStringLiteral("w:tblPr"));
        const xml_node* ts = tblPr ? tblPr->child(QStringLiteral("w:tblStyle")) : nullptr;
        // A w:tblStyle naming an unknown style falls back to the default table style, the same as
        // naming none.
        const QString tStyle = ts && styles.contains(ts->attr(QStringLiteral("w:val"))) ? ts->attr(QStringLiteral("w:val")) : defaultTable;
        const QList<const xml_node*> tl = levels(tblPr, {tStyle}, QStringLiteral("w:tblPr"));
        const QString jc = attrOf(tl, QStringLiteral("w:jc"), QStringLiteral("w:val"));
        out.align = jc.isEmpty() ? QStringLiteral("left") : alignment_word(jc);
        QList<QList<const xml_node*>> cells;
        // Only direct rows and direct cells are read. A cell's text is each of its paragraphs
        // (nested tables' paragraphs included) joined with newlines, then trimmed.
        for (const xml_node* r : t->children(QStringLiteral("w:tr"))) {
            QStringList row;
            QList<const xml_node*> rc;
            for (const xml_node* c : r->children(QStringLiteral("w:tc"))) {
                QStringList ps;
                for (const xml_node* p : c->find_all(QStringLiteral("w:p"))) ps << p->all_text();
                row << ps.join(QLatin1Char('\n')).trimmed();
                rc << c;
            }
            out.rows << row;
            cells << rc;
        }
        double minPt = 1e9;
        // A cell's own borders win. Otherwise the table's levels are asked strongest first,
        // stopping at the first one that mentions the side.
        auto edge = [&](const xml_node* cell, const QString& s) {
            const xml_node* tcPr = cell->child(QStringLiteral("w:tcPr"));
            bool given = false;
            double w = side(tcPr ? tcPr->child(QStringLiteral("w:tcBorders")) : nullptr, s, &given);
            for (int i = 0; !given && i < tl.size(); ++i) w = side(tl[i]->child(QStringLiteral("w:tblBorders")), s, &given);
            minPt = qMin(minPt, w);
        };
        for (int i = 0; i < cells.size(); ++i)
            for (int j = 0; j < cells[i].size(); ++j) {
                if (i == 0) edge(cells[i][j], QStringLiteral("top"));
                if (i == cells.size() - 1) edge(cells[i][j], QStringLiteral("bottom"));
                if (j == 0) edge(cells[i][j], QStringLiteral("left"));
                if (j == cells[i].size() - 1) edge(cells[i][j], QStringLiteral("right"));
            }
        out.border_pt = cells.isEmpty() ? 0 : minPt;
        return out;
    }
};

// Gives every paragraph from index from to the end the column layout of sectPr's w:cols. A missing
// w:cols or w:num means 1 column, and any count below 1 is raised to 1.
void applyColumns(text_document& doc, int from, const xml_node* sectPr)
{
    const xml_node* cols = sectPr ? sectPr->child(QStringLiteral("w:cols")) : nullptr;
    const int n = cols ? qMax(1, cols->attr(QStringLiteral("w:num"), QStringLiteral("1")).toInt()) : 1;
    const bool sep = cols && yes(cols->attr(QStringLiteral("w:sep")));
    for (int i = from; i < doc.paras.size(); ++i) {
        doc.paras[i].columns = n;
        doc.paras[i].column_separator = sep;
    }
}

bool readDocx(const office_source& src, text_document& doc, QString* why)
{
    const QString main = QStringLiteral("word/document.xml");
    // Missing or unreadable parts cause a failure, with the reason taken from src.part.
    const auto d = src.part(main, why);
    if (!d) return false;
    const xml_node* body = d->find(QStringLiteral("w:body"));
    if (!body) {
        if (why) *why = QStringLiteral("the document is not a text document");
        return false;
    }
    docx_reader rd;
    // Missing styles, settings, theme or header parts only write their reason into w, which is
    // then dropped: the document is still read, with fewer formatting details. If several styles
    // relations exist, the last one read wins.
    QString w;
    std::shared_ptr<const xml_node> styles;
    for (const QString& s : src.related(main, QStringLiteral("/styles"))) styles = src.part(s, &w);
    if (styles) rd.readStyles(styles.get());
    // The East Asian language that picks the theme's East Asian font: the
    // settings' theme font language, else the document defaults' language.
    QString lang;
    for (const QString& s : src.related(main, QStringLiteral("/settings")))
        if (const auto settings = src.part(s, &w))
            if (const xml_node* l = settings->find(QStringLiteral("w:themeFontLang"))) lang = l->attr(QStringLiteral("w:eastAsia"));
    if (lang.isEmpty() && rd.defaults)
        if (const xml_node* l = rd.defaults->find(QStringLiteral("w:lang"))) lang = l->attr(QStringLiteral("w:eastAsia"));
    for (const QString& t : src.related(main, QStringLiteral("/theme")))
        if (const auto theme = src.part(t, &w)) rd.readTheme(theme.get(), lang);
    // A paragraph's w:sectPr closes a section made of that paragraph and every paragraph since the
    // previous close. With paragraphs 0 to 4 and a two-column sectPr in paragraph 2, paragraphs 0
    // to 2 get 2 columns, and the body's final sectPr sets 3 and 4.
    int sectionStart = 0;
    // Enters only content controls (w:sdt). Tables are recorded whole, so their paragraphs never
    // join doc.paras or the section counting.
    std::function<void(const xml_node*)> walk = [&](const xml_node* n) {
        for (const auto& k : n->kids) {
            if (k->name == QLatin1String("w:p")) {
                doc.paras << rd.paragraph(k.get());
                const xml_node* pPr = k->child(QStringLiteral("w:pPr"));
                if (const xml_node* sp = pPr ? pPr->child(QStringLiteral("w:sectPr")) : nullptr) {
                    applyColumns(doc, sectionStart, sp);
                    sectionStart = int(doc.paras.size());
                }
            } else if (k->name == QLatin1String("w:tbl")) {
                doc.tables << rd.table(k.get());
            } else if (k->name == QLatin1String("w:sdt") || k->name == QLatin1String("w:sdtContent")) {
                walk(k.get());
            }
        }
    };
    walk(body);
    // The body's own sectPr is the last section, and it also gives the page size and margins.
    // Without one, the remaining paragraphs get 1 column and the page keeps its defaults.
    const xml_node* last = body->child(QStringLiteral("w:sectPr"));
    applyColumns(doc, sectionStart, last);
    if (last) {
        if (const xml_node* sz = last->child(QStringLiteral("w:pgSz"))) {
            // w:w and w:h are in twips (twentieths of a point), so 11906 × 16838 is about 21.0 ×
            // 29.7 cm.
            doc.page_width_cm = twips_cm(sz->attr(QStringLiteral("w:w")).toDouble());
            doc.page_height_cm = twips_cm(sz->attr(QStringLiteral("w:h")).toDouble());
        }
        if (const xml_node* m = last->child(QStringLiteral("w:pgMar"))) {
            // The magnitude of a negative top or bottom margin is used.
            doc.margin_top_cm = twips_cm(std::abs(m->attr(QStringLiteral("w:top")).toDouble()));
            doc.margin_bottom_cm = twips_cm(std::abs(m->attr(QStringLiteral("w:bottom")).toDouble()));
        }
    }
    // Every related header part is read (first-page, even and default headers alike), and only
    // paragraphs that show text are kept.
    for (const QString& h : src.related(main, QStringLiteral("/header"))) {
        const auto hd = src.part(h, &w);
        if (!hd) continue;
        for (const xml_node* p : hd->find_all(QStringLiteral("w:p"))) {
            const text_para tp = rd.paragraph(p);
            if (!tp.text.trimmed().isEmpty()) doc.header << tp;
        }
    }
    QStringList texts;
    // Every paragraph in the body, table cells included, joined with newlines, so text spread
    // across paragraphs is never found as one string.
    for (const xml_node* p : body->find_all(QStringLiteral("w:p"))) texts << p->all_text();
    doc.all_text = texts.join(QLatin1Char('\n'));
    return true;
}

// ---------------------------------------------------------------- checks

bool near(double a, double b, double tol) { return std::abs(a - b) <= tol; }

// Compares the run formatting the item asks for (font, size, bold).
verdict runsMatch(const answer_item& item, const QList<const text_para*>& paras, const QString& what)
{
    // Blank runs are skipped. The first run that breaks a requested property decides the verdict,
    // and an empty font is reported as "default".
    for (const text_para* p : paras)
        for (const text_run& r : p->runs) {
            if (r.text.trimmed().isEmpty()) continue;
            if (item.has(QStringLiteral("font")) && !same_font(item.value(QStringLiteral("font")), r.font))
                return fail(QStringLiteral("%1: font \"%2\"").arg(what, r.font.isEmpty() ? QStringLiteral("default") : r.font));
            if (item.has(QStringLiteral("size")) && !near(r.size, item.value(QStringLiteral("size")).toDouble(), 0.25))
                return fail(QStringLiteral("%1: size %2 pt").arg(what).arg(r.size));
            if (item.has(QStringLiteral("bold")) && r.bold != yes(item.value(QStringLiteral("bold"))))
                return fail(QStringLiteral("%1: %2").arg(what, r.bold ? QStringLiteral("bold") : QStringLiteral("not bold")));
        }
    return pass();
}

verdict paraMatch(const answer_item& item, const text_para& p, const QString& what)
{
    // Alignment is checked only when the item asks for a value that alignment_word recognises.
    const QString align = alignment_word(item.value(QStringLiteral("align")));
    if (!align.isEmpty() && p.align != align) return fail(QStringLiteral("%1: aligned %2").arg(what, p.align));
    if (item.has(QStringLiteral("indent"))) {
        const QString want = item.value(QStringLiteral("indent")).trimmed().toLower();
        // A "ch" value is compared in characters: indent_chars when it was read, else the point
        // indent divided by the paragraph's font size, so 24 pt at 12 pt is 2.0, within 0.15. Any
        // other value is a length, converted to points and compared within 1 pt.
        if (want.endsWith(QLatin1String("ch"))) {
            const double chars = p.indent_chars >= 0 ? p.indent_chars : p.indent_pt / p.font_size();
            if (!near(chars, want.chopped(2).toDouble(), 0.15))
                return fail(QStringLiteral("%1: first-line indent %2 characters").arg(what).arg(chars, 0, 'f', 2));
        } else if (!near(p.indent_pt, cm_pt(length_cm(want)), 1.0)) {
            return fail(QStringLiteral("%1: first-line indent %2 pt").arg(what).arg(p.indent_pt, 0, 'f', 1));
        }
    }
    if (item.has(QStringLiteral("spacing")) &&
        !near(p.line_spacing, item.value(QStringLiteral("spacing")).toDouble(), 0.02))
        return fail(QStringLiteral("%1: line spacing %2").arg(what).arg(p.line_spacing));
    // Paragraph-level properties are checked first; the run formatting of this one paragraph is
    // checked last.
    return runsMatch(item, {&p}, what);
}

// The paragraphs an item's target names: "body" (every non-empty paragraph
// that is no heading and is left-aligned or justified), "paragraph<n>" (the
// n-th non-empty paragraph that is no heading), otherwise for each of the "|"
// texts the paragraphs that are just that text, or else those holding it.
QList<const text_para*> targets(const text_document& doc, const answer_item& item, QString* missing)
{
    QList<const text_para*> body;
    for (const text_para& p : doc.paras)
        if (!p.heading && !p.text.trimmed().isEmpty() && (p.align == QLatin1String("left") || p.align == QLatin1String("justify")))
            body << &p;
    const QString t = item.value(QStringLiteral("target"));
    // "body" selects every non-empty, non-heading paragraph that is left-aligned or justified;
    // centred titles and right-aligned lines are left out.
    if (t.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0) return body;
    if (t.startsWith(QLatin1String("paragraph"), Qt::CaseInsensitive)) {
        // Numbered among the non-empty paragraphs that are no heading, whatever their alignment.
        QList<const text_para*> all;
        for (const text_para& p : doc.paras)
            if (!p.heading && !p.text.trimmed().isEmpty()) all << &p;
        // The number follows the nine letters of "paragraph": "paragraph3" gives the third. A
        // number out of range, or no number at all (which reads as 0), reports the whole target as
        // missing.
        const int n = t.mid(9).toInt();
        if (n >= 1 && n <= all.size()) return {all[n - 1]};
        *missing = t;
        return {};
    }
    QList<const text_para*> out;
    for (const QString& want : item.list(QStringLiteral("target"))) {
        // A paragraph that is just that text, else every paragraph holding it.
        const qsizetype before = out.size();
        // Exact (trimmed) matches are tried first; containment is used only when no paragraph
        // equals the text. The first text with no match at all ends the search and is reported. A
        // paragraph matched by two texts is listed twice.
        for (const text_para& p : doc.paras)
            if (p.text.trimmed() == want) out << &p;
        for (const text_para& p : doc.paras)
            if (out.size() == before && p.text.contains(want)) out << &p;
        const bool found = out.size() > before;
        if (!found) {
            *missing = want;
            return {};
        }
    }
    return out;
}

} // namespace

bool read_text_document(const office_source& src, text_document& doc, QString* why)
{
    // The budget is checked only after a successful read, so a reader's own failure reason is
    // kept.
    const bool read = src.is_odf() ? readOdf(src, doc, why) : readDocx(src, doc, why);
    if (read && src.within_budget(why)) return true;
    // On any failure the document is reset, so the caller never holds a partly read document.
    doc = text_document();
    return false;
}

void add_text_checks(check_table& t, const text_document& doc)
{
    // Serves both "style" and "paragraph". A text that found nothing is reported by name. Every
    // selected paragraph must pass, and the first failure is returned, labelled with up to 12
    // characters of its text.
    auto styled = [&doc](const answer_item& item) {
        QString missing;
        const auto ps = targets(doc, item, &missing);
        if (!missing.isEmpty()) return fail(QStringLiteral("no paragraph with \"%1\"").arg(missing));
        if (ps.isEmpty()) return fail(QStringLiteral("no such paragraph"));
        for (const text_para* p : ps) {
            const verdict v = paraMatch(item, *p, QStringLiteral("\"%1\"").arg(p->text.trimmed().left(12)));
            if (!v.passed) return v;
        }
        return pass();
    };
    t.insert(QStringLiteral("style"), styled);
    t.insert(QStringLiteral("paragraph"), styled);
    t.insert(QStringLiteral("text_present"), [&doc](const answer_item& item) {
        for (const QString& s : item.list(QStringLiteral("text")))
            if (!doc.all_text.contains(s)) return fail(QStringLiteral("\"%1\" is not in the document").arg(s));
        return pass();
    });
    t.insert(QStringLiteral("text_absent"), [&doc](const answer_item& item) {
        for (const QString& s : item.list(QStringLiteral("text")))
            if (doc.all_text.contains(s)) return fail(QStringLiteral("\"%1\" is still in the document").arg(s));
        return pass();
    });
    t.insert(QStringLiteral("page"), [&doc](const answer_item& item) {
        // The paper is compared without regard to orientation, by setting the shorter side against
        // the first size. An unknown paper name maps to 0 × 0 and therefore always fails. Each
        // side is allowed 0.1 cm.
        const QString paper = item.value(QStringLiteral("paper")).toUpper();
        if (!paper.isEmpty()) {
            static const QHash<QString, QPair<double, double>> sizes{{"A4", {21.0, 29.7}}, {"A3", {29.7, 42.0}},
                                                                      {"A5", {14.8, 21.0}}, {"B5", {17.6, 25.0}},
                                                                      {"LETTER", {21.59, 27.94}}, {"16K", {18.4, 26.0}}};
            const auto s = sizes.value(paper, {0, 0});
            const double w = qMin(doc.page_width_cm, doc.page_height_cm), h = qMax(doc.page_width_cm, doc.page_height_cm);
            if (!near(w, s.first, 0.1) || !near(h, s.second, 0.1))
                return fail(QStringLiteral("paper %1 cm x %2 cm").arg(doc.page_width_cm, 0, 'f', 2).arg(doc.page_height_cm, 0, 'f', 2));
        }
        // Each requested margin is converted from a length to cm and allowed 0.03 cm. The top
        // margin's failure is reported before the bottom's.
        auto margin = [&](const QString& key, double actual) -> QString {
            if (!item.has(key)) return {};
            const double want = length_cm(item.value(key));
            return near(actual, want, 0.03) ? QString() : QStringLiteral("%1 %2 cm").arg(key).arg(actual, 0, 'f', 2);
        };
        for (const QString& m : {margin(QStringLiteral("margin_top"), doc.margin_top_cm),
                                 margin(QStringLiteral("margin_bottom"), doc.margin_bottom_cm)})
            if (!m.isEmpty()) return fail(m);
        return pass();
    });
    t.insert(QStringLiteral("columns"), [&doc](const answer_item& item) {
        QString missing;
        const auto ps = targets(doc, item, &missing);
        // Any target with no match, or "body" with no matching paragraph, fails here. The count
        // defaults to 2, and every selected paragraph must have exactly that count.
        if (ps.isEmpty()) return fail(QStringLiteral("no paragraph \"%1\"").arg(missing));
        const int want = item.value(QStringLiteral("count"), QStringLiteral("2")).toInt();
        for (const text_para* p : ps) {
            if (p->columns != want) return fail(QStringLiteral("%1 column(s)").arg(p->columns));
            if (item.has(QStringLiteral("separator")) && p->column_separator != yes(item.value(QStringLiteral("separator"))))
                return fail(p->column_separator ? QStringLiteral("a separator line") : QStringLiteral("no separator line"));
        }
        return pass();
    });
    // The first table that has the asked size and first row.
    auto findTable = [&doc](const answer_item& item, QString* why) -> const text_table* {
        if (doc.tables.isEmpty()) {
            *why = QStringLiteral("the document has no table");
            return nullptr;
        }
        for (const text_table& tb : doc.tables) {
            // The declared column count wins. A table without one counts the cells in its first
            // row.
            const int cols = tb.columns > 0 ? tb.columns : (tb.rows.isEmpty() ? 0 : int(tb.rows.first().size()));
            if (item.has(QStringLiteral("rows")) && tb.rows.size() != item.value(QStringLiteral("rows")).toInt()) continue;
            if (item.has(QStringLiteral("columns")) && cols != item.value(QStringLiteral("columns")).toInt()) continue;
            const QStringList row1 = item.list(QStringLiteral("row1"));
            // row1 must be a prefix of the first row's trimmed cell texts: ["Name", "Age"] matches
            // a first row "Name | Age | City".
            if (!row1.isEmpty() && (tb.rows.isEmpty() || tb.rows.first().mid(0, row1.size()) != row1)) continue;
            return &tb;
        }
        *why = QStringLiteral("no table with %1 rows, %2 columns and the first row asked for (found %3x%4)")
                   .arg(item.value(QStringLiteral("rows"), QStringLiteral("any")), item.value(QStringLiteral("columns"), QStringLiteral("any")))
                   .arg(doc.tables.first().rows.size())
                   .arg(doc.tables.first().columns);
        return nullptr;
    };
    t.insert(QStringLiteral("table"), [findTable](const answer_item& item) {
        QString why;
        return findTable(item, &why) ? pass() : fail(why);
    });
    t.insert(QStringLiteral("table_border"), [&doc](const answer_item& item) {
        if (doc.tables.isEmpty()) return fail(QStringLiteral("the document has no table"));
        QString last;
        // Tables are tried in order and the first one that meets every requested property passes.
        // last keeps only the reason the last rejected table failed. An item that asks for neither
        // align nor width passes on the first table.
        for (const text_table& tb : doc.tables) {
            const QString align = alignment_word(item.value(QStringLiteral("align")));
            if (!align.isEmpty() && tb.align != align) {
                last = QStringLiteral("table aligned %1").arg(tb.align);
                continue;
            }
            if (item.has(QStringLiteral("width"))) {
                // The width is given as a length, converted to points and allowed 0.2 pt against
                // the thinnest outer border.
                const double want = cm_pt(length_cm(item.value(QStringLiteral("width"))));
                if (!near(tb.border_pt, want, 0.2)) {
                    last = QStringLiteral("outer border %1 pt").arg(tb.border_pt, 0, 'f', 2);
                    continue;
                }
            }
            return pass();
        }
        return fail(last);
    });
    t.insert(QStringLiteral("header"), [&doc](const answer_item& item) {
        QString text;
        // The header paragraphs are joined without separators for the text search. Alignment is
        // then checked on each header paragraph that holds the text, so text split across
        // paragraphs passes the text test but no paragraph's alignment is checked.
        for (const text_para& p : doc.header) text += p.text;
        const QString want = item.value(QStringLiteral("text"));
        if (!text.contains(want)) return fail(QStringLiteral("header \"%1\"").arg(text.trimmed()));
        const QString align = alignment_word(item.value(QStringLiteral("align")));
        for (const text_para& p : doc.header)
            if (p.text.contains(want) && !align.isEmpty() && p.align != align)
                return fail(QStringLiteral("header aligned %1").arg(p.align));
        return pass();
    });
}
