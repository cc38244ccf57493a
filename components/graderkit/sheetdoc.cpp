/*
 * Reads a spreadsheet, either ODF spreadsheet content or an OOXML workbook, into a workbook of
 * sheets and registers the checks that grade answer items against it. Each sheet maps a (row,
 * column) pair to a cell holding its stored value, shown text, formula, font, size, weight,
 * alignment, borders and decimals, plus its merged areas and charts. read_workbook picks readOds
 * or readXlsx by the source's kind, and both charge each kept cell to a cell_budget that throws
 * budget_exceeded when passed. On any failure the workbook is reset to empty. The checks capture
 * the workbook by reference, so it must outlive the check table; most of them look only at the
 * sheet with the most values.
 */
#include "sheetdoc.h"

#include "odfstyles.h"

#include <algorithm>
#include <cmath>

namespace {

// Thrown out of cell_budget::keep and caught by readOds around all sheets and by readXlsx around
// each kept cell; reason becomes the caller's why.
struct budget_exceeded {
    QString reason;
};

// The cells a workbook keeps in all its sheets and the text they show, each
// repeat counted: a cell repeated over many rows and columns shows its text
// in each, and every check that reads texts reads them all.
struct cell_budget {
    // A reference: in ods_reader the limits are a member declared before the budget, and members
    // are initialised in declaration order, so they exist when the budget binds to them.
    const read_limits& lim;
    qint64 cells = 0, chars = 0;
    // The limits are checked after adding, so the copy that passes a limit is the one that throws.
    // Example: a cell showing "Total" (5 characters) repeated over 1000 rows adds 1000 cells and
    // 5000 characters.
    void keep(qint64 copies, qint64 text)
    {
        cells += copies;
        chars += copies * text;
        if (cells > lim.cells) throw budget_exceeded{QStringLiteral("the workbook holds more than %1 cells").arg(lim.cells)};
        if (chars > lim.text_chars)
            throw budget_exceeded{QStringLiteral("the workbook's cells show more than %1 characters of text").arg(lim.text_chars)};
    }
};

// Rows and columns read from a sheet: a sheet may declare a million repeated
// empty rows; only this area is looked at.
constexpr int kMaxRows = 5000;
// Column indexes 0 to 255, that is A to IV; cells beyond are skipped, though their column still
// advances.
constexpr int kMaxCols = 256;

// The ODF element whose border properties formatCell looks up for each side.
const QString CP = QStringLiteral("style:table-cell-properties");

// Each end of the range keeps only what follows its last '.' or '!', so the sheet name is dropped.
// Example: "$Sheet1.$A$2:.$A$7" loses its '$' to "Sheet1.A2:.A7", whose ends give "A2" and "A7".
QString normalRange(QString r)
{
    // "$Sheet1.$A$2:.$A$7", "Sheet1!$A$2:$A$7", "[.B3:.D3]" -> "A2:A7"
    r.remove(QLatin1Char('$')).remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('\''));
    QStringList parts;
    for (QString p : r.split(QLatin1Char(':'))) {
        // With neither separator present the cut is -1, and mid(0) keeps the whole end.
        const int cut = qMax(p.lastIndexOf(QLatin1Char('.')), p.lastIndexOf(QLatin1Char('!')));
        parts << p.mid(cut + 1);
    }
    return parts.join(QLatin1Char(':'));
}

// ---------------------------------------------------------------- ODF

struct ods_reader {
    // References to the styles and source that readOds keeps on its stack for the whole life of
    // the reader.
    const odf_styles& st;
    const office_source& src;
    // Default limits: every sheet of one ODS workbook counts against the one budget below, which
    // sheet() may change though it is const, hence mutable.
    const read_limits lim{};
    mutable cell_budget budget{lim};

    // The value the writer stored with the cell, and the text it shows: its
    // paragraphs, else the stored value's own text (a writer may leave the
    // paragraphs out). A formula is not computed: without a stored value the
    // cell holds nothing.
    static sheet_cell cellContent(const xml_node* c)
    {
        sheet_cell cell;
        QStringList ps;
        // Paragraphs are joined by line breaks: two text:p holding "a" and "b" show "a\nb".
        for (const xml_node* p : c->children(QStringLiteral("text:p"))) ps << p->all_text();
        cell.text = ps.join(QLatin1Char('\n'));
        const QString vt = c->attr(QStringLiteral("office:value-type"));
        // Only these value types make a number; a date, time or string cell keeps numeric false.
        const bool number = vt == QLatin1String("float") || vt == QLatin1String("percentage") || vt == QLatin1String("currency");
        // The type alone is not enough: without office:value the cell stays non-numeric.
        if (number && c->has_attr(QStringLiteral("office:value"))) {
            cell.numeric = true;
            cell.value = c->attr(QStringLiteral("office:value")).toDouble();
        }
        // The stored value's own text is used only when the cell has no paragraph, e.g. a number
        // cell without text:p shows its office:value such as "3.5".
        if (ps.isEmpty()) {
            if (cell.numeric) cell.text = c->attr(QStringLiteral("office:value"));
            else if (vt == QLatin1String("string")) cell.text = c->attr(QStringLiteral("office:string-value"));
            else if (vt == QLatin1String("boolean"))
                cell.text = yes(c->attr(QStringLiteral("office:boolean-value"))) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
        cell.formula = c->attr(QStringLiteral("table:formula"));
        // An ODF formula such as "of:=SUM([.A1:.A3])" is kept as "=SUM([.A1:.A3])", beginning with
        // '=' like the OOXML formulas.
        if (cell.formula.startsWith(QLatin1String("of:"))) cell.formula = cell.formula.mid(3);
        if (cell.numeric) {
            // Decimals are counted from the shown text: "12.50" gives 2, "7" gives 0, and a text
            // with a decimal comma such as "12,50" gives 0.
            const int dot = cell.text.lastIndexOf(QLatin1Char('.'));
            cell.decimals = dot < 0 ? 0 : int(cell.text.size()) - dot - 1;
        }
        return cell;
    }

    void formatCell(sheet_cell& c, const QString& style) const
    {
        // Text holding CJK characters takes the Asian variants of font name, size and weight, as
        // the writer stores them apart.
        const bool cjk = has_cjk(c.text);
        QString name = st.prop(QStringLiteral("table-cell"), style, QStringLiteral("style:text-properties"),
                               cjk ? QStringLiteral("style:font-name-asian") : QStringLiteral("style:font-name"));
        c.font = st.font_family(name);
        c.size = odf_pt(st.prop(QStringLiteral("table-cell"), style, QStringLiteral("style:text-properties"),
                                cjk ? QStringLiteral("style:font-size-asian") : QStringLiteral("fo:font-size")));
        // A size that odf_pt cannot read is kept as 0, standing for no size.
        if (std::isnan(c.size)) c.size = 0;
        const QString w = st.prop(QStringLiteral("table-cell"), style, QStringLiteral("style:text-properties"),
                                  cjk ? QStringLiteral("style:font-weight-asian") : QStringLiteral("fo:font-weight"));
        // Weight counts as bold when named "bold" or numeric at 600 or more: "700" is bold,
        // "normal" is not.
        c.bold = w == QLatin1String("bold") || w.toInt() >= 600;
        c.align = alignment_word(st.prop(QStringLiteral("table-cell"), style, QStringLiteral("style:paragraph-properties"),
                                         QStringLiteral("fo:text-align")));
        // A fo:border for all sides applies to each side that has no border of its own. A side
        // counts when its value is non-empty and neither "none" nor starting with "0pt" or "0cm":
        // "0.5pt solid #000000" counts, "0pt solid" does not.
        const QString all = st.prop(QStringLiteral("table-cell"), style, CP, QStringLiteral("fo:border"));
        // The order top, right, bottom, left fixes border[] indexes; the borders check relies on
        // it to find a side's opposite as (k + 2) % 4.
        const char* sides[4] = {"top", "right", "bottom", "left"};
        for (int i = 0; i < 4; ++i) {
            QString b = st.prop(QStringLiteral("table-cell"), style, CP, QStringLiteral("fo:border-") + QLatin1String(sides[i]));
            if (b.isEmpty()) b = all;
            c.border[i] = !b.isEmpty() && !b.contains(QLatin1String("none")) && !b.startsWith(QLatin1String("0pt")) &&
                          !b.startsWith(QLatin1String("0cm"));
        }
    }

    void chartFrom(const xml_node* chartRoot, sheet_data& sheet) const
    {
        const xml_node* ch = chartRoot->find(QStringLiteral("chart:chart"));
        if (!ch) return;
        // Chart styles are looked up in the chart's own document, not in the spreadsheet's styles.
        const odf_styles cs({chartRoot});
        sheet_chart out;
        QString cls = ch->attr(QStringLiteral("chart:class"));
        // A class such as "chart:bar" keeps the part after its last ':', giving "bar".
        cls = cls.section(QLatin1Char(':'), -1);
        out.type = cls;
        const xml_node* plot = ch->find(QStringLiteral("chart:plot-area"));
        // A bar chart with chart:vertical "true" draws horizontal bars and is reported as "bar";
        // otherwise as "column". "circle" becomes "pie"; any other class keeps its own name.
        if (cls == QLatin1String("bar")) {
            const QString vertical = plot ? cs.prop(QStringLiteral("chart"), plot->attr(QStringLiteral("chart:style-name")),
                                                    QStringLiteral("style:chart-properties"), QStringLiteral("chart:vertical"))
                                          : QString();
            out.type = vertical == QLatin1String("true") ? QStringLiteral("bar") : QStringLiteral("column");
        }
        if (cls == QLatin1String("circle")) out.type = QStringLiteral("pie");
        if (const xml_node* t = ch->child(QStringLiteral("chart:title"))) out.title = t->all_text().trimmed();
        // Addresses are separated by spaces and empty pieces are skipped, so a missing attribute
        // adds no range.
        auto addRanges = [&](const QString& v) {
            for (const QString& r : v.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out.ranges << normalRange(r);
        };
        if (plot) addRanges(plot->attr(QStringLiteral("table:cell-range-address")));
        for (const xml_node* s : ch->find_all(QStringLiteral("chart:series")))
            addRanges(s->attr(QStringLiteral("chart:values-cell-range-address")) + QLatin1Char(' ') +
                      s->attr(QStringLiteral("chart:label-cell-address")));
        for (const xml_node* c : ch->find_all(QStringLiteral("chart:categories")))
            addRanges(c->attr(QStringLiteral("table:cell-range-address")));
        sheet.charts << out;
    }

    // A draw:object either embeds its chart document inline or names, by xlink:href, a folder of
    // the zip whose content.xml holds it.
    void charts(const xml_node* table, sheet_data& sheet) const
    {
        for (const xml_node* obj : table->find_all(QStringLiteral("draw:object"))) {
            if (const xml_node* inner = obj->child(QStringLiteral("office:document"))) {
                chartFrom(inner, sheet);
                continue;
            }
            // Without a zip package only inline charts can be read.
            if (!src.zip) continue;
            QString href = obj->attr(QStringLiteral("xlink:href"));
            if (href.startsWith(QLatin1String("./"))) href = href.mid(2);
            // "./Object 1" becomes "Object 1/content.xml"; an href holding ".." is skipped, so
            // only folders inside the package are named. A part that cannot be read adds no chart.
            if (href.isEmpty() || href.contains(QLatin1String(".."))) continue;
            QString w; // an object named again counts again
            if (const auto c = src.part(href + QStringLiteral("/content.xml"), &w)) chartFrom(c.get(), sheet);
        }
    }

    sheet_data sheet(const xml_node* t) const
    {
        sheet_data out;
        out.name = t->attr(QStringLiteral("table:name"));
        // The sheet's own columns (a chart's inline table has its own).
        QStringList colStyles;
        // find_all also reaches tables nested below this one; those are skipped by comparing the
        // nearest table ancestor.
        for (const xml_node* c : t->find_all(QStringLiteral("table:table-column"))) {
            if (c->ancestor(QStringLiteral("table:table")) != t) continue;
            // A missing or unreadable repeat count gives 0 and is raised to 1; the total is cut at
            // kMaxCols.
            const int rep = qBound(1, c->attr(QStringLiteral("table:number-columns-repeated"), QStringLiteral("1")).toInt(), kMaxCols);
            for (int i = 0; i < rep && colStyles.size() < kMaxCols; ++i)
                colStyles << c->attr(QStringLiteral("table:default-cell-style-name"));
        }
        // These defaults are what sheet_data::cell returns for a cell of that column that was not
        // kept; a column without a style takes "Default".
        for (const QString& cs : colStyles) {
            sheet_cell d;
            formatCell(d, cs.isEmpty() ? QStringLiteral("Default") : cs);
            out.column_defaults << d;
        }
        int row = 0;
        for (const xml_node* r : t->find_all(QStringLiteral("table:table-row"))) {
            if (r->ancestor(QStringLiteral("table:table")) != t) continue;
            // Rows past kMaxRows are never read, however many the sheet declares.
            if (row >= kMaxRows) break;
            // Each row element may stand for many rows; the count is bounded to 1..kMaxRows, as
            // the columns' are.
            const int rrep = qBound(1, r->attr(QStringLiteral("table:number-rows-repeated"), QStringLiteral("1")).toInt(), kMaxRows);
            const QList<const xml_node*> cells = r->children();
            int col = 0;
            for (const xml_node* c : cells) {
                // Covered cells, hidden under a merge, still take their column so that later cells
                // land in the right one.
                if (c->name != QLatin1String("table:table-cell") && c->name != QLatin1String("table:covered-table-cell")) continue;
                const int crep = qBound(1, c->attr(QStringLiteral("table:number-columns-repeated"), QStringLiteral("1")).toInt(), kMaxCols);
                QString style = c->attr(QStringLiteral("table:style-name"));
                // A cell without a style of its own takes its row's default cell style.
                if (style.isEmpty()) style = r->attr(QStringLiteral("table:default-cell-style-name"));
                const bool hasContent = !c->kids.empty() || c->has_attr(QStringLiteral("office:value-type")) ||
                                        c->has_attr(QStringLiteral("table:formula"));
                // What the cell holds is read once, whatever it is repeated over.
                const sheet_cell content = hasContent ? cellContent(c) : sheet_cell();
                // col advances for every repeat, also for the ones skipped below, so the columns
                // of later cells stay right.
                for (int k = 0; k < crep && col < kMaxCols; ++k, ++col) {
                    // An empty cell without a style of its own shows its
                    // column's default: nothing to keep for it.
                    if (!hasContent && style.isEmpty()) continue;
                    // A cell with content but no style takes its column's default style.
                    const QString cs = style.isEmpty() ? colStyles.value(col) : style;
                    sheet_cell cell = content;
                    formatCell(cell, cs.isEmpty() ? QStringLiteral("Default") : cs);
                    // Copies are cut where the sheet area ends: a row at index 4990 repeated 100
                    // times keeps 10 copies.
                    const int copies = qMin(rrep, kMaxRows - row);
                    // Charged before inserting, so the budget throws before the map grows past it.
                    budget.keep(copies, cell.text.size());
                    for (int rr = 0; rr < copies; ++rr) out.cells.insert({row + rr, col}, cell);
                    const int cs2 = c->attr(QStringLiteral("table:number-columns-spanned"), QStringLiteral("1")).toInt();
                    const int rs2 = c->attr(QStringLiteral("table:number-rows-spanned"), QStringLiteral("1")).toInt();
                    // QRect(x, y, w, h) with x the column and y the row: a cell at column 0
                    // spanning 3 columns gives QRect(0, row, 3, 1). A repeated row records its
                    // merge at its first row only.
                    if (cs2 > 1 || rs2 > 1) out.merges << QRect(col, row, qMax(1, cs2), qMax(1, rs2));
                }
                // Once the columns are full, the rest of the row's cells are ignored.
                if (col >= kMaxCols) break;
            }
            // row advances by the full repeat even past kMaxRows; the check at the top of the loop
            // then ends it.
            row += rrep;
        }
        charts(t, out);
        return out;
    }
};

bool readOds(const office_source& src, workbook& book, QString* why)
{
    // The content part must hold office:spreadsheet; other ODF documents are refused.
    const xml_node* body = src.content->find(QStringLiteral("office:spreadsheet"));
    if (!body) {
        if (why) *why = QStringLiteral("the document is not a spreadsheet");
        return false;
    }
    const odf_styles st(src.odf_roots());
    // One reader for all sheets, so they share one cell budget.
    const ods_reader rd{st, src};
    try {
        for (const xml_node* t : body->children(QStringLiteral("table:table"))) book.sheets << rd.sheet(t);
    } catch (const budget_exceeded& e) {
        // Sheets read before the budget was passed are dropped, leaving no partial workbook.
        book.sheets.clear();
        if (why) *why = e.reason;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- OOXML

int builtinDecimals(int id)
{
    // Built-in format ids 1, 3 and 9 show no decimals, 2, 4 and 10 show two; any other id, 0
    // included, gives -1, meaning not known.
    switch (id) {
    case 1: case 3: case 9: return 0;
    case 2: case 4: case 10: return 2;
    default: return -1;
    }
}

int formatDecimals(const QString& code)
{
    // Only the first section, before any ';', is looked at. Example: "#,##0.00;[Red]-#,##0.00"
    // keeps "#,##0.00", whose dot is followed by two digit places, giving 2.
    const QString first = code.section(QLatin1Char(';'), 0, 0);
    const int dot = first.indexOf(QLatin1Char('.'));
    // Without a dot, a code with a digit place such as "0%" gives 0; one with none, such as "@",
    // gives -1.
    if (dot < 0) return first.contains(QLatin1Char('0')) || first.contains(QLatin1Char('#')) ? 0 : -1;
    int n = 0;
    // Counting stops at the first character after the dot that is neither '0' nor '#'.
    for (int i = dot + 1; i < first.size() && (first[i] == QLatin1Char('0') || first[i] == QLatin1Char('#')); ++i) ++n;
    return n;
}

// The text a string item shows: its runs' texts, without the phonetic
// guides written above them.
QString shownText(const xml_node* item)
{
    QString out;
    // A missing item, such as an inline string cell without x:is, shows nothing.
    if (!item) return out;
    for (const xml_node* t : item->find_all(QStringLiteral("x:t")))
        if (!t->ancestor(QStringLiteral("x:rPh"))) out += t->all_text();
    return out;
}

bool readXlsx(const office_source& src, workbook& book, QString* why)
{
    const QString wbName = QStringLiteral("xl/workbook.xml");
    // The workbook part is required; the reason it cannot be read is passed on through why.
    const auto wb = src.part(wbName, why);
    if (!wb) return false;
    // Relationships of the workbook part by id; a value may hold several lines, of which only the
    // first is used as the target.
    const auto rels = src.relationships(wbName);
    QString w;
    QStringList shared;
    // Shared strings from every related part are appended in order; a cell of type "s" picks one
    // by its position.
    for (const QString& s : src.related(wbName, QStringLiteral("/sharedStrings")))
        if (const auto ss = src.part(s, &w))
            for (const xml_node* si : ss->find_all(QStringLiteral("x:si"))) shared << shownText(si);
    struct xf_info {
        QString font;
        double size = 0;
        bool bold = false;
        QString align;
        bool border[4] = {false, false, false, false};
        int decimals = -1;
    };
    // Cell styles in the order of cellXfs; a cell's s attribute is an index into this list, and an
    // index out of range gives a default xf_info.
    QList<xf_info> xfs;
    for (const QString& s : src.related(wbName, QStringLiteral("/styles"))) {
        const auto styles = src.part(s, &w);
        if (!styles) continue;
        QHash<int, QString> fmts;
        // Custom number formats by id; a custom id takes precedence over the built-in decimals for
        // the same id.
        for (const xml_node* f : styles->find_all(QStringLiteral("x:numFmt")))
            fmts.insert(f->attr(QStringLiteral("numFmtId")).toInt(), f->attr(QStringLiteral("formatCode")));
        const xml_node* fontsNode = styles->find(QStringLiteral("x:fonts"));
        const xml_node* bordersNode = styles->find(QStringLiteral("x:borders"));
        const auto fonts = fontsNode ? fontsNode->children(QStringLiteral("x:font")) : QList<const xml_node*>();
        const auto borders = bordersNode ? bordersNode->children(QStringLiteral("x:border")) : QList<const xml_node*>();
        const xml_node* cellXfs = styles->find(QStringLiteral("x:cellXfs"));
        for (const xml_node* xf : cellXfs ? cellXfs->children(QStringLiteral("x:xf")) : QList<const xml_node*>()) {
            xf_info i;
            // fontId and borderId index the fonts and borders lists; a missing attribute gives 0,
            // the first entry, and an index out of range gives nullptr.
            if (const xml_node* f = fonts.value(xf->attr(QStringLiteral("fontId")).toInt())) {
                if (const xml_node* n = f->child(QStringLiteral("x:name"))) i.font = n->attr(QStringLiteral("val"));
                if (const xml_node* n = f->child(QStringLiteral("x:sz"))) i.size = n->attr(QStringLiteral("val")).toDouble();
                // An x:b without val means bold; with val, yes() decides.
                if (const xml_node* b = f->child(QStringLiteral("x:b")))
                    i.bold = !b->has_attr(QStringLiteral("val")) || yes(b->attr(QStringLiteral("val")));
            }
            if (const xml_node* b = borders.value(xf->attr(QStringLiteral("borderId")).toInt())) {
                const char* sides[4] = {"x:top", "x:right", "x:bottom", "x:left"};
                for (int k = 0; k < 4; ++k) {
                    const xml_node* s2 = b->child(QLatin1String(sides[k]));
                    // x:end and x:start stand in for right and left when those are absent.
                    if (!s2 && k == 1) s2 = b->child(QStringLiteral("x:end"));
                    if (!s2 && k == 3) s2 = b->child(QStringLiteral("x:start"));
                    // A side counts when it has a style other than empty or "none".
                    i.border[k] = s2 && !s2->attr(QStringLiteral("style")).isEmpty() && s2->attr(QStringLiteral("style")) != QLatin1String("none");
                }
            }
            if (const xml_node* a = xf->child(QStringLiteral("x:alignment"))) {
                QString h = a->attr(QStringLiteral("horizontal"));
                // centerContinuous is graded as plain center.
                if (h == QLatin1String("centerContinuous")) h = QStringLiteral("center");
                i.align = alignment_word(h);
            }
            const int fmt = xf->attr(QStringLiteral("numFmtId")).toInt();
            i.decimals = fmts.contains(fmt) ? formatDecimals(fmts.value(fmt)) : builtinDecimals(fmt);
            xfs << i;
        }
    }
    // One budget, with the default limits, over all sheets of the workbook.
    const read_limits lim;
    cell_budget budget{lim};
    for (const xml_node* s : wb->find_all(QStringLiteral("x:sheet"))) {
        sheet_data sheet;
        sheet.name = s->attr(QStringLiteral("name"));
        const QString target = rels.value(s->attr(QStringLiteral("r:id"))).section(QLatin1Char('\n'), 0, 0);
        // A sheet whose target is missing or unreadable is kept with its name and no cells, so
        // sheet_name still sees it.
        const auto ws = target.isEmpty() ? nullptr : src.part(target, &w);
        if (!ws) {
            book.sheets << sheet;
            continue;
        }
        // Shared formulas by index: the formula of the cell that holds its
        // text, and where that cell stands.
        struct shared_formula {
            QString text;
            int row = 0, col = 0;
        };
        // Kept per sheet: shared formula indexes are local to a worksheet.
        QHash<QString, shared_formula> sharedFormulas;
        // Rows and cells may leave out their reference: each follows the one before.
        const xml_node* data = ws->find(QStringLiteral("x:sheetData"));
        // Starting at -1 makes a first row without a reference row 0.
        int row = -1;
        for (const xml_node* r : data ? data->children(QStringLiteral("x:row")) : QList<const xml_node*>()) {
            const int rn = r->attr(QStringLiteral("r")).toInt();
            // Row references count from 1: r="3" gives row index 2.
            row = rn > 0 ? rn - 1 : row + 1;
            // A run of empty rows, read as one: the last of them is where the next row follows.
            if (const QString rows = r->attr(QLatin1String(kRowsAttr)); !rows.isEmpty())
                row = int(qMin<qint64>(qint64(row) + rows.toLongLong() - 1, kMaxRows));
            int col = -1;
            for (const xml_node* c : r->children(QStringLiteral("x:c"))) {
                int cr = 0, cc = 0;
                // The column comes from the cell's reference, "C5" giving 2, else follows the
                // previous cell; the reference's row is not used, the row element decides.
                col = cell_ref(c->attr(QStringLiteral("r")), &cr, &cc) ? cc : col + 1;
                // Cells outside the area are skipped, but col has already advanced, so the ones
                // that follow keep their place.
                if (row >= kMaxRows || col >= kMaxCols) continue;
                sheet_cell cell;
                const QString t = c->attr(QStringLiteral("t"));
                const xml_node* v = c->child(QStringLiteral("x:v"));
                const QString vs = v ? v->all_text() : QString();
                // The value stored with the cell; a formula is not computed,
                // so a formula cell written without one holds nothing.
                if (t == QLatin1String("s")) cell.text = v ? shared.value(vs.toInt()) : QString();
                else if (t == QLatin1String("inlineStr")) cell.text = shownText(c->child(QStringLiteral("x:is")));
                else if (t == QLatin1String("b")) cell.text = vs.isEmpty() ? QString() : vs.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                else if (t == QLatin1String("str") || t == QLatin1String("e")) cell.text = vs;
                else if (!vs.trimmed().isEmpty()) {
                    cell.numeric = true;
                    cell.value = vs.toDouble();
                    cell.text = vs.trimmed();
                }
                // OOXML formulas are stored without '='; one is added so they read like the ODF
                // ones.
                if (const xml_node* f = c->child(QStringLiteral("x:f"))) {
                    QString text = f->all_text();
                    // In a shared formula only the first cell of the group holds the text; the
                    // other cells of the same si hold none and get it shifted by their distance
                    // from that cell. Example: "A2*2" at B2 read again at B5 becomes "A5*2".
                    if (f->attr(QStringLiteral("t")) == QLatin1String("shared")) {
                        const QString si = f->attr(QStringLiteral("si"));
                        const auto known = sharedFormulas.constFind(si);
                        if (!text.isEmpty() && known == sharedFormulas.cend()) sharedFormulas.insert(si, {text, row, col});
                        else if (text.isEmpty() && known != sharedFormulas.cend())
                            text = shifted_formula(known->text, row - known->row, col - known->col);
                    }
                    cell.formula = QLatin1Char('=') + text;
                }
                try {
                    // The budget is charged per kept cell; passing it drops every sheet read so
                    // far and fails the whole workbook.
                    budget.keep(1, cell.text.size());
                } catch (const budget_exceeded& e) {
                    book.sheets.clear();
                    if (why) *why = e.reason;
                    return false;
                }
                const xf_info xi = xfs.value(c->attr(QStringLiteral("s")).toInt());
                cell.font = xi.font;
                cell.size = xi.size;
                cell.bold = xi.bold;
                cell.align = xi.align;
                std::copy(xi.border, xi.border + 4, cell.border);
                cell.decimals = xi.decimals;
                // A second cell at the same row and column replaces the first.
                sheet.cells.insert({row, col}, cell);
            }
        }
        for (const xml_node* m : ws->find_all(QStringLiteral("x:mergeCell"))) {
            QRect r;
            // A ref that range_ref cannot read adds no merge.
            if (range_ref(m->attr(QStringLiteral("ref")), &r)) sheet.merges << r;
        }
        // Charts are found through the sheet's drawing relationships, then each drawing's chart
        // relationships.
        for (const QString& d : src.related(target, QStringLiteral("/drawing")))
            for (const QString& c : src.related(d, QStringLiteral("/chart"))) {
                const auto cs = src.part(c, &w);
                if (!cs) continue;
                sheet_chart ch;
                // The type comes from the first chart element tested, in this order, that is
                // found; a chart with none of them keeps an empty type. A barChart whose barDir is
                // "bar" draws horizontal bars, any other direction counts as "column".
                if (const xml_node* bar = cs->find(QStringLiteral("c:barChart"))) {
                    const xml_node* dir = bar->child(QStringLiteral("c:barDir"));
                    ch.type = dir && dir->attr(QStringLiteral("val")) == QLatin1String("bar") ? QStringLiteral("bar") : QStringLiteral("column");
                } else if (cs->find(QStringLiteral("c:bar3DChart"))) {
                    ch.type = QStringLiteral("column");
                } else if (cs->find(QStringLiteral("c:lineChart"))) {
                    ch.type = QStringLiteral("line");
                } else if (cs->find(QStringLiteral("c:pieChart")) || cs->find(QStringLiteral("c:pie3DChart"))) {
                    ch.type = QStringLiteral("pie");
                } else if (cs->find(QStringLiteral("c:areaChart"))) {
                    ch.type = QStringLiteral("area");
                } else if (cs->find(QStringLiteral("c:scatterChart"))) {
                    ch.type = QStringLiteral("scatter");
                }
                // The chart's own title (an axis has titles too): its text, or
                // the text of the cell it is linked to, as the chart keeps it.
                const xml_node* chart = cs->find(QStringLiteral("c:chart"));
                // Only c:title directly under c:chart is read; a linked title takes its cached
                // point texts, otherwise the texts of its runs, joined and trimmed.
                if (const xml_node* title = chart ? chart->child(QStringLiteral("c:title")) : nullptr) {
                    QStringList ts;
                    const xml_node* tx = title->child(QStringLiteral("c:tx"));
                    if (const xml_node* ref = tx ? tx->child(QStringLiteral("c:strRef")) : nullptr) {
                        if (const xml_node* cache = ref->child(QStringLiteral("c:strCache")))
                            for (const xml_node* pt : cache->children(QStringLiteral("c:pt")))
                                if (const xml_node* v = pt->child(QStringLiteral("c:v"))) ts << v->all_text();
                    } else {
                        for (const xml_node* a : title->find_all(QStringLiteral("a:t"))) ts << a->all_text();
                    }
                    ch.title = ts.join(QString()).trimmed();
                }
                // The cells the series draw on (a title's cell is none of them).
                for (const xml_node* f : cs->find_all(QStringLiteral("c:f")))
                    if (!f->ancestor(QStringLiteral("c:title"))) ch.ranges << normalRange(f->all_text());
                sheet.charts << ch;
            }
        book.sheets << sheet;
    }
    return true;
}

// The tolerance grows with the expected value b: for b = 200 it is 1.000001, so 201 passes and
// 201.1 does not.
bool near(double a, double b) { return std::abs(a - b) <= 1e-6 + 0.005 * std::abs(b); }

// Returns the sheet with the most values, through data_sheet, which need not be the first sheet.
const sheet_data* firstSheet(const workbook& b) { return b.data_sheet(); }

// Column letters are bijective base 26 from a 0-based index: column 27 gives n = 28, last letter
// 'B', then n = 1 gives 'A', so row 0 is named "AB1".
QString cellName(int row, int col)
{
    QString c;
    for (int n = col + 1; n > 0; n = (n - 1) / 26) c.prepend(QChar('A' + (n - 1) % 26));
    return c + QString::number(row + 1);
}

} // namespace

const sheet_cell* sheet_data::cell(int row, int col) const
{
    // Negative indexes, as the borders check asks for above row 0 or left of column 0, give no
    // cell.
    if (row < 0 || col < 0) return nullptr;
    const auto it = cells.find({row, col});
    if (it != cells.end()) return &*it;
    // A cell not kept falls back to its column's default within the sheet area, so an empty cell
    // may still show formatting but never text or a formula.
    return col < column_defaults.size() && row < kMaxRows ? &column_defaults[col] : nullptr;
}

int sheet_data::values() const
{
    int n = 0;
    // Column defaults are not in the map and so never count as values.
    for (const sheet_cell& c : cells)
        if (c.numeric || !c.text.trimmed().isEmpty()) ++n;
    return n;
}

const sheet_data* workbook::data_sheet() const
{
    const sheet_data* best = nullptr;
    int most = -1;
    for (const sheet_data& s : sheets)
        if (const int n = s.values(); n > most) {
            best = &s;
            most = n;
        }
    return best;
}

bool cell_ref(const QString& refIn, int* row, int* col)
{
    // "$A$1": 1 to 3 letters and 1 to 7 digits, each optionally after "$".
    const QString ref = refIn.trimmed();
    const qsizetype n = ref.size();
    qsizetype i = 0;
    if (i < n && ref[i] == QLatin1Char('$')) ++i;
    int c = 0;
    const qsizetype letters = i;
    // Up to four letters are read so that a fourth one can be refused below.
    for (; i < n && i - letters <= 3; ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch >= 'a' && ch <= 'z') c = c * 26 + (ch - 'a' + 1);
        else if (ch >= 'A' && ch <= 'Z') c = c * 26 + (ch - 'A' + 1);
        else break;
    }
    if (i - letters < 1 || i - letters > 3) return false;
    if (i < n && ref[i] == QLatin1Char('$')) ++i;
    int r = 0;
    const qsizetype digits = i;
    // Likewise up to eight digits are read and more than seven refused, which keeps r within an
    // int.
    for (; i < n && i - digits <= 7 && ref[i] >= QLatin1Char('0') && ref[i] <= QLatin1Char('9'); ++i)
        r = r * 10 + (ref[i].unicode() - '0');
    // Trailing characters refuse the reference. Example: "AB12" gives c = 1 * 26 + 2 = 28 and r =
    // 12, so column 27, row 11.
    if (i - digits < 1 || i - digits > 7 || i != n) return false;
    *col = c - 1;
    *row = r - 1;
    // Row digits "0" give row -1 and are refused.
    return *row >= 0;
}

bool range_ref(const QString& ref, QRect* r)
{
    const QStringList p = ref.split(QLatin1Char(':'));
    int r1, c1, r2, c2;
    // A single cell gives a 1 by 1 rectangle; parts after a second ':' are ignored.
    if (!cell_ref(p.value(0), &r1, &c1)) return false;
    if (p.size() < 2) {
        r2 = r1;
        c2 = c1;
    } else if (!cell_ref(p.value(1), &r2, &c2)) {
        return false;
    }
    *r = QRect(QPoint(qMin(c1, c2), qMin(r1, r2)), QPoint(qMax(c1, c2), qMax(r1, r2)));
    return true;
}

QString shifted_formula(const QString& formula, int rows, int cols)
{
    // A reference is 1-3 letters then 1-7 digits, each part optionally after
    // "$", standing as a word of its own; a word right before "(" names a
    // function, and text in quotes is left as it is.
    const auto letter = [](QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')); };
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const auto wordChar = [&](QChar c) { return letter(c) || digit(c) || c == QLatin1Char('_') || c == QLatin1Char('.'); };
    QString out;
    const qsizetype n = formula.size();
    bool quoted = false;
    for (qsizetype i = 0; i < n;) {
        const QChar ch = formula[i];
        // The quote itself is copied; a reference inside quotes is left unshifted.
        if (ch == QLatin1Char('"')) quoted = !quoted;
        // A letter right after a word character belongs to that word and is copied as it is, so
        // the digits of a name such as "LOG10" are not taken for a row.
        if (quoted || (i > 0 && wordChar(formula[i - 1])) || !(letter(ch) || ch == QLatin1Char('$'))) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype j = i;
        const bool colAbs = formula[j] == QLatin1Char('$');
        if (colAbs) ++j;
        const qsizetype l0 = j;
        while (j < n && letter(formula[j])) ++j;
        const qsizetype l1 = j;
        const bool rowAbs = j < n && formula[j] == QLatin1Char('$');
        if (rowAbs) ++j;
        const qsizetype d0 = j;
        while (j < n && digit(formula[j])) ++j;
        int r = 0, c = 0;
        // A reference needs digits, must not run on into a word character or '(' and must pass
        // cell_ref: "LOG10(" is a function, "SUM" has no digits, "A1" is a reference.
        const bool ref = j > d0 && (j == n || !(wordChar(formula[j]) || formula[j] == QLatin1Char('('))) &&
                         cell_ref(formula.mid(l0, l1 - l0) + formula.mid(d0, j - d0), &r, &c);
        if (!ref) { // a name or a function: the word as it stands
            // The word is copied whole; the qMax keeps the loop moving when a lone '$' is followed
            // by no word character.
            qsizetype k = colAbs ? i + 1 : i;
            while (k < n && wordChar(formula[k])) ++k;
            k = qMax(k, i + 1);
            out += formula.mid(i, k - i);
            i = k;
            continue;
        }
        // Absolute parts stay fixed: "$A1+B$1" shifted by 2 rows and 1 column becomes "$A3+C$1".
        if (!colAbs) c += cols;
        if (!rowAbs) r += rows;
        // A reference shifted above row 1 or left of column A becomes "#REF!".
        if (r < 0 || c < 0) {
            out += QStringLiteral("#REF!");
        } else {
            QString letters;
            for (int k = c + 1; k > 0; k = (k - 1) / 26) letters.prepend(QChar('A' + (k - 1) % 26));
            out += (colAbs ? QStringLiteral("$") : QString()) + letters + (rowAbs ? QStringLiteral("$") : QString()) + QString::number(r + 1);
        }
        i = j;
    }
    return out;
}

bool read_workbook(const office_source& src, workbook& book, QString* why)
{
    const bool read = src.is_odf() ? readOds(src, book, why) : readXlsx(src, book, why);
    // Passing the source's overall budget after a successful read fails the read too.
    if (read && src.within_budget(why)) return true;
    // Any failure leaves an empty workbook rather than a partial one.
    book = workbook();
    return false;
}

void add_sheet_checks(check_table& t, const workbook& book)
{
    // Every cell of the range needs a formula using any listed function: "+" matches the
    // character, any other name matches when followed by '(', ignoring case, so "sum" finds
    // "=SUM(B2:B5)". With decimals given, each cell must show that many.
    t.insert(QStringLiteral("formula"), [&book](const answer_item& item) {
        const sheet_data* s = firstSheet(book);
        QRect r;
        if (!s || !range_ref(item.value(QStringLiteral("range")), &r)) return fail(QStringLiteral("no such range"));
        const QStringList functions = item.list(QStringLiteral("function"));
        const QStringList values = item.list(QStringLiteral("values"));
        // The labels column is given as letters; appending "1" lets cell_ref read it, "C" giving
        // column 2. Without it, or when unreadable, labels are in column A.
        const int labelCol = item.has(QStringLiteral("labels")) ? [&] {
            int row, col;
            return cell_ref(item.value(QStringLiteral("labels")) + QStringLiteral("1"), &row, &col) ? col : 0;
        }() : 0;
        int i = 0;
        for (int row = r.top(); row <= r.bottom(); ++row)
            for (int col = r.left(); col <= r.right(); ++col, ++i) {
                const sheet_cell* c = s->cell(row, col);
                const QString at = cellName(row, col);
                if (!c || c->formula.isEmpty()) return fail(QStringLiteral("%1 holds no formula").arg(at));
                bool uses = functions.isEmpty();
                for (const QString& f : functions)
                    uses = uses || (f == QLatin1String("+") ? c->formula.contains(QLatin1Char('+'))
                                                            : c->formula.contains(f + QLatin1Char('('), Qt::CaseInsensitive));
                if (!uses) return fail(QStringLiteral("%1: %2 does not use %3").arg(at, c->formula, functions.join(QStringLiteral(" or "))));
                if (item.has(QStringLiteral("decimals")) && c->decimals != item.value(QStringLiteral("decimals")).toInt())
                    return fail(QStringLiteral("%1 shows %2 decimals").arg(at).arg(c->decimals));
            }
        // Values: "label:value" entries are found by the row's label (its
        // cell in column A, or the labels= column); plain entries in order.
        // A number is the cell's number; any other value is the text the
        // cell shows (a formula that gives a text, "及格").
        i = 0;
        // lastIndexOf lets a label itself hold ':'; a value such as "7" parses as a number and is
        // then compared numerically, so a text cell showing "7" fails it.
        for (const QString& v : values) {
            const int colon = v.lastIndexOf(QLatin1Char(':'));
            const QString wanted = (colon < 0 ? v : v.mid(colon + 1)).trimmed();
            bool number = false;
            const double want = wanted.toDouble(&number);
            const sheet_cell* c = nullptr;
            if (colon < 0) {
                // Plain entries fill the range row by row: in B2:C3 (width 2) the third entry, i =
                // 2, goes to row index 2, column index 1, that is B3.
                const int row = r.top() + i / r.width(), col = r.left() + i % r.width();
                c = s->cell(row, col);
                ++i;
            } else {
                const QString label = v.left(colon).trimmed();
                for (int row = r.top(); row <= r.bottom() && !c; ++row)
                    if (const sheet_cell* l = s->cell(row, labelCol); l && l->text.trimmed() == label) c = s->cell(row, r.left());
                if (!c) return fail(QStringLiteral("no row \"%1\" in the range").arg(label));
            }
            if (!number && (!c || c->text.trimmed() != wanted))
                return fail(QStringLiteral("value \"%1\" where \"%2\" is due").arg(c ? c->text : QString(), wanted));
            if (number && (!c || !c->numeric || !near(c->value, want)))
                return fail(QStringLiteral("value %1 where %2 is due").arg(c ? c->text : QString()).arg(want));
        }
        return pass();
    });
    t.insert(QStringLiteral("merge"), [&book](const answer_item& item) {
        const sheet_data* s = firstSheet(book);
        QRect r;
        if (!s || !range_ref(item.value(QStringLiteral("range")), &r)) return fail(QStringLiteral("no such range"));
        // The merged rectangle must equal the range exactly; a larger or smaller merge over it
        // does not count.
        if (!s->merges.contains(r)) return fail(QStringLiteral("%1 is not merged").arg(item.value(QStringLiteral("range"))));
        // Alignment, font, size and weight are read from the merge's top-left cell; size may
        // differ by up to 0.25 pt.
        const sheet_cell* c = s->cell(r.top(), r.left());
        if (!c) return fail(QStringLiteral("the merged cell is empty"));
        const QString align = alignment_word(item.value(QStringLiteral("align")));
        if (!align.isEmpty() && c->align != align) return fail(QStringLiteral("aligned %1").arg(c->align.isEmpty() ? QStringLiteral("by default") : c->align));
        if (item.has(QStringLiteral("font")) && !same_font(item.value(QStringLiteral("font")), c->font))
            return fail(QStringLiteral("font \"%1\"").arg(c->font));
        if (item.has(QStringLiteral("size")) && std::abs(c->size - item.value(QStringLiteral("size")).toDouble()) > 0.25)
            return fail(QStringLiteral("size %1 pt").arg(c->size));
        if (item.has(QStringLiteral("bold")) && c->bold != yes(item.value(QStringLiteral("bold"))))
            return fail(c->bold ? QStringLiteral("bold") : QStringLiteral("not bold"));
        return pass();
    });
    t.insert(QStringLiteral("sort"), [&book](const answer_item& item) {
        const sheet_data* s = firstSheet(book);
        QRect r;
        if (!s || !range_ref(item.value(QStringLiteral("range")), &r)) return fail(QStringLiteral("no such range"));
        int keyCol = -1;
        // The key column is found by its header in the range's first row; when several match, the
        // last one wins.
        for (int col = r.left(); col <= r.right(); ++col)
            if (const sheet_cell* c = s->cell(r.top(), col); c && c->text.trimmed() == item.value(QStringLiteral("key")))
                keyCol = col;
        if (keyCol < 0) return fail(QStringLiteral("no column \"%1\" in the range's first row").arg(item.value(QStringLiteral("key"))));
        const bool desc = item.value(QStringLiteral("order")).startsWith(QLatin1String("desc"), Qt::CaseInsensitive);
        QList<double> vals;
        // Every row below the header must hold a number in the key column.
        for (int row = r.top() + 1; row <= r.bottom(); ++row) {
            const sheet_cell* c = s->cell(row, keyCol);
            if (!c || !c->numeric) return fail(QStringLiteral("%1 holds no number").arg(cellName(row, keyCol)));
            vals << c->value;
        }
        // Equal neighbours pass in either order; order "desc", in any case, asks for
        // non-increasing values.
        for (int i = 1; i < vals.size(); ++i)
            if (desc ? vals[i] > vals[i - 1] : vals[i] < vals[i - 1])
                return fail(QStringLiteral("%1 is out of order").arg(cellName(r.top() + 1 + i, keyCol)));
        // The rows moved whole: each labelled row still holds its own key
        // value (sorting the key column alone gives a row another's value).
        const int labelCol = item.has(QStringLiteral("labels")) ? [&] {
            int row, col;
            return cell_ref(item.value(QStringLiteral("labels")) + QStringLiteral("1"), &row, &col) ? col : 0;
        }() : 0;
        for (const QString& v : item.list(QStringLiteral("values"))) {
            const int colon = v.lastIndexOf(QLatin1Char(':'));
            const QString label = v.left(colon).trimmed();
            const double want = v.mid(colon + 1).toDouble();
            const sheet_cell* c = nullptr;
            for (int row = r.top() + 1; row <= r.bottom() && !c; ++row)
                if (const sheet_cell* l = s->cell(row, labelCol); l && l->text.trimmed() == label) c = s->cell(row, keyCol);
            // An entry without ':' is refused as naming no row.
            if (colon < 0 || !c) return fail(QStringLiteral("no row \"%1\" in the range").arg(label));
            if (!c->numeric || !near(c->value, want))
                return fail(QStringLiteral("the row of \"%1\" holds %2, not its own %3").arg(label, c->text).arg(want));
        }
        return pass();
    });
    t.insert(QStringLiteral("sheet_name"), [&book](const answer_item& item) {
        QStringList names;
        for (const sheet_data& s : book.sheets) {
            // Names must match exactly, case included; on failure the message lists every sheet's
            // name.
            if (s.name == item.value(QStringLiteral("name"))) return pass();
            names << s.name;
        }
        return fail(QStringLiteral("sheets: %1").arg(names.join(QStringLiteral(", "))));
    });
    t.insert(QStringLiteral("chart"), [&book](const answer_item& item) {
        QString last = QStringLiteral("no chart");
        // The check passes on the first chart of any sheet that meets every given criterion;
        // otherwise it reports why the last chart tried was refused.
        for (const sheet_data& s : book.sheets)
            for (const sheet_chart& c : s.charts) {
                if (item.has(QStringLiteral("type")) && c.type != item.value(QStringLiteral("type")).toLower()) {
                    last = QStringLiteral("a %1 chart").arg(c.type);
                    continue;
                }
                if (item.has(QStringLiteral("title")) && c.title != item.value(QStringLiteral("title"))) {
                    last = QStringLiteral("chart title \"%1\"").arg(c.title);
                    continue;
                }
                // Each source range's column must be drawn on.
                bool sources = true;
                for (const QString& src : item.list(QStringLiteral("source"))) {
                    QRect want;
                    if (!range_ref(src, &want)) continue;
                    bool found = false;
                    for (const QString& have : c.ranges) {
                        QRect h;
                        // A chart range must cover the source's columns and overlap its rows below
                        // the first, so a source given with its header, B1:B6, is met by a chart
                        // drawing on B2:B6. A source that range_ref cannot read is skipped.
                        if (range_ref(have, &h) && h.left() <= want.left() && h.right() >= want.right() &&
                            h.bottom() >= want.top() + 1 && h.top() <= want.bottom())
                            found = true;
                    }
                    sources = sources && found;
                }
                if (!sources) {
                    last = QStringLiteral("the chart draws on %1").arg(c.ranges.join(QStringLiteral(", ")));
                    continue;
                }
                return pass();
            }
        return fail(last);
    });
    t.insert(QStringLiteral("borders"), [&book](const answer_item& item) {
        const sheet_data* s = firstSheet(book);
        QRect r;
        if (!s || !range_ref(item.value(QStringLiteral("range")), &r)) return fail(QStringLiteral("no such range"));
        for (int row = r.top(); row <= r.bottom(); ++row)
            for (int col = r.left(); col <= r.right(); ++col) {
                const sheet_cell* c = s->cell(row, col);
                // A side counts when this cell or its neighbour across it has the line.
                const sheet_cell* nb[4] = {s->cell(row - 1, col), s->cell(row, col + 1), s->cell(row + 1, col), s->cell(row, col - 1)};
                for (int k = 0; k < 4; ++k) {
                    const bool mine = c && c->border[k];
                    // (k + 2) % 4 is the neighbour's side facing this cell: its bottom for this
                    // cell's top, its left for this cell's right.
                    const bool theirs = nb[k] && nb[k]->border[(k + 2) % 4];
                    if (!mine && !theirs) return fail(QStringLiteral("%1 lacks a border").arg(cellName(row, col)));
                }
            }
        return pass();
    });
    // A case-sensitive substring search over the kept cells of every sheet; column defaults hold
    // no text and are never searched.
    auto anyText = [&book](const QString& s) {
        for (const sheet_data& sh : book.sheets)
            for (const sheet_cell& c : sh.cells)
                if (c.text.contains(s)) return true;
        return false;
    };
    // Each listed text must appear somewhere in the workbook; the first one missing fails.
    t.insert(QStringLiteral("text_present"), [anyText](const answer_item& item) {
        for (const QString& s : item.list(QStringLiteral("text")))
            if (!anyText(s)) return fail(QStringLiteral("\"%1\" is not in the workbook").arg(s));
        return pass();
    });
    // Fails on the first listed text still found in any cell.
    t.insert(QStringLiteral("text_absent"), [anyText](const answer_item& item) {
        for (const QString& s : item.list(QStringLiteral("text")))
            if (anyText(s)) return fail(QStringLiteral("\"%1\" is still in the workbook").arg(s));
        return pass();
    });
}
