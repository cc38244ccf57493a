#include "grading/htmlcost.h"
#include "grading/stylesheet.h"

#include "grading/htmlcheck.h"

#include <algorithm>

namespace htmlcheck {

namespace {

// The bounds, each far above what an editor or a hand writes, and what one
// unit costs the engine (measured: an 8-core machine, no other load).
// - Text pieces of the <style> elements: the engine keeps a text element for
//   every word, every blank and every character beyond ASCII of them
//   (about 3 us and 350 bytes each).
constexpr double kMaxSheetPieces = 100000;
// - Characters the sheet parser copies and reads: once for a sound sheet, but
//   a "}" with no rule before it makes it read the rest of the sheet again,
//   and a block nested in an at-rule is read once more per level.
constexpr double kMaxSheetParse = 8e6;
// - Compounds of all selectors (about 200 bytes each).
constexpr double kMaxAllCompounds = 50000;
// - Matching: the compound tests the engine makes on this page (see
//   match_cost), and the steps this count takes itself. A counted step took
//   8 to 37 ns (sound pages 8 to 35 ns with the rest of their styling, a
//   sibling walk over rows 37 ns), so a page at the bound takes at most some
//   19 s of processor time, a third of the checker's limit.
constexpr double kMaxMatchWork = 5e8;
// - Applying: each element a selector may match gets a record and every
//   declaration of the rule (about 350 ns and 40 bytes each).
constexpr double kMaxApplyWork = 1e6;
// - At-rule blocks inside at-rule blocks.
constexpr int kMaxAtRuleNesting = 16;

struct sheet_cost {
    double pieces = 0, parsed = 0, compounds = 0, match = 0, apply = 0;
    QString over; // the bound passed, empty while within all
};


// Two tags alike: most differ in their length or first letter, seen before
// the comparison is called (this count compares at every element).
bool same_tag(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.isEmpty() || a.front() == b.front()) && a == b;
}

// A name a selector can narrow by: letters, digits, "-", "_" and characters
// beyond ASCII only (anything else, an escape above all, may mean more).
bool plain_name(const QString& s) { return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), css_name_char); }

// A compound selector as far as it narrows the elements it matches: its type,
// ids and classes. Everything else (attribute tests, pseudo-classes, escapes,
// anything this reading does not know) is a test that may pass.
struct compound {
    QString tag;                 // lower case; empty when any tag may match
    QString exactTag;            // as written; empty for "*" or none
    QStringList ids, classes;    // plain names as written
    QStringList idsLow, classesLow;
    int tests = 0;               // attribute tests and pseudo-classes
    int siblingTests = 0;        // pseudo-classes that walk the siblings (":nth-child()"), in arguments too
    int childTests = 0;          // and the children (":empty")
    bool sure = true;            // nothing but plain names: a match is certain
    // The characters the engine reads at each element it tests the compound
    // on: each test's whole text (an attribute test's name and value, a
    // pseudo-class's name and argument, which it copies and parses again at
    // every element). It tests the parts in their order after the type: the
    // tests written before the first name are read wherever the type fits,
    // the later ones only where that name (the gate) fits too.
    double headReads = 0, tailReads = 0;
    QString gate;                // the first name, lower case, when plain; else empty
    bool gateIsId = false;
    // This count's own steps per element: a step, and one per name it
    // looks up; a name is read whole at each lookup, a step more per 16 of
    // its characters (longSteps).
    double ownSteps = 1, longSteps = 0;

    explicit compound(QStringView text)
    {
        QString plain;
        std::vector<qsizetype> at;                    // where each character of plain stands in text
        std::vector<std::pair<qsizetype, qsizetype>> reads; // each test: where it starts, its length
        qsizetype open = 0;                           // where the outer bracket opened
        int nest = 0;
        for (qsizetype k = 0; k < text.size(); ++k) {
            const QChar c = text[k];
            if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('\'')) sure = false;
            if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
                if (nest++ == 0) {
                    open = k;
                    if (c == QLatin1Char('[')) ++tests;
                }
            } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
                if (nest > 0 && --nest == 0 && text[open] == QLatin1Char('[')) reads.emplace_back(open, k + 1 - open);
            } else if (nest == 0) {
                plain += c;
                at.push_back(k);
            }
        }
        if (nest > 0 && text[open] == QLatin1Char('[')) reads.emplace_back(open, text.size() - open);
        // Pseudo-classes that walk siblings or children, also inside another's
        // argument (":not(:nth-child(2n))" walks them at every element too).
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k] != QLatin1Char(':')) continue;
            qsizetype e = k + 1;
            while (e < text.size() && (text[e].isLetter() || text[e] == QLatin1Char('-'))) ++e;
            const QString pseudo = text.mid(k + 1, e - k - 1).toString().toLower();
            if (pseudo.contains(QLatin1String("child")) || pseudo.contains(QLatin1String("of-type"))) ++siblingTests;
            else if (pseudo == QLatin1String("empty")) ++childTests;
        }
        static const QString marks = QStringLiteral(".#:");
        qsizetype i = 0;
        while (i < plain.size() && !marks.contains(plain[i])) ++i;
        const QString type = plain.left(i);
        if (plain_name(type)) {
            tag = type.toLower();
            exactTag = type;
        } else if (type != QLatin1String("*") && !type.isEmpty()) {
            sure = false;
        }
        qsizetype gateAt = text.size(); // where the first name stands; the end while none
        while (i < plain.size()) {
            const QChar kind = plain[i];
            qsizetype j = i + 1;
            while (j < plain.size() && !marks.contains(plain[j])) ++j;
            const QString name = plain.mid(i + 1, j - i - 1);
            const qsizetype from = at[size_t(i)];
            if (kind == QLatin1Char(':')) {
                ++tests;
                // up to the next part: the argument with it
                reads.emplace_back(from, (j < plain.size() ? at[size_t(j)] : text.size()) - from);
            } else {
                if (gateAt == text.size()) {
                    gateAt = from;
                    if (plain_name(name)) {
                        gate = name.toLower();
                        gateIsId = kind == QLatin1Char('#');
                    }
                }
                if (!plain_name(name)) {
                    sure = false;
                } else {
                    longSteps += double(name.size() / 16);
                    ownSteps += 1 + double(name.size() / 16);
                    (kind == QLatin1Char('.') ? classes : ids) << name;
                    (kind == QLatin1Char('.') ? classesLow : idsLow) << name.toLower();
                }
            }
            i = j;
        }
        for (const auto& [where, length] : reads) (gate.isEmpty() || where < gateAt ? headReads : tailReads) += double(length);
        if (tests > 0) sure = false;
        if (!sure) exactTag.clear();
    }

    // False only when the element certainly fails the compound, in the
    // engine's reading or in any reading of names without regard to case.
    bool may_match(const style_elements::element& e) const
    {
        if (!tag.isEmpty() && !same_tag(tag, e.tag)) return false;
        for (const QString& id : idsLow)
            if (!e.mayIds.contains(id)) return false;
        for (const QString& c : classesLow)
            if (!e.mayClasses.contains(c)) return false;
        return true;
    }

    // True only when the element certainly matches the compound.
    bool sure_match(const style_elements::element& e) const
    {
        if (!sure || (!exactTag.isEmpty() && exactTag != e.tag)) return false;
        for (const QString& id : ids)
            if (id != e.id) return false;
        for (const QString& c : classes)
            if (!e.exactClasses.contains(c)) return false;
        return true;
    }

    // What one test of the compound on the element costs the engine: the
    // type, every class test walking the element's classes, every other
    // test one step and a step per character it reads, a walk over the
    // element's siblings (":nth-child()" counts them) or children (":empty").
    double work(const style_elements& page, const style_elements::element& e) const
    {
        const double siblings = e.parent >= 0 ? page.list[size_t(e.parent)].children : 1;
        return 1 + e.classWalk * double(classes.size()) + double(tests) + reads(e) + double(siblingTests) * siblings +
               double(childTests) * double(e.children);
    }

    // The characters of the tests read on the element (see headReads).
    double reads(const style_elements::element& e) const
    {
        if (headReads + tailReads == 0 || (!tag.isEmpty() && !same_tag(tag, e.tag))) return 0;
        const bool gateFits = tailReads > 0 && (gateIsId ? e.mayIds.contains(gate) : e.mayClasses.contains(gate));
        return headReads + (gateFits ? tailReads : 0);
    }

    // The work of testing the compound on every element of the page: the
    // sum of work() over them, from the page's totals but for the reads.
    double work_on_all(const style_elements& page) const
    {
        double read = 0;
        if (headReads + tailReads > 0)
            for (const style_elements::element& e : page.list) read += reads(e);
        return double(page.list.size()) * double(1 + tests) + page.classWalks * double(classes.size()) + read +
               double(siblingTests) * page.siblings + double(childTests) * page.children;
    }
};

// One selector's work on the page, as the engine does it. For each element
// x it tests the last compound; where that passes, the compounds before it
// are tested the same way on the elements the combinator names, each
// candidate in turn until one matches, with no memory of earlier tries:
// a descendant combinator tries x's ancestors from the parent up, a child
// combinator the parent, "+" the element before x, "~" the elements before
// x from the first. So with R_j(x) the work of testing compounds 0..j at x:
//   R_j(x) = w_j(x) + [compound j may match x] * (sum of R_{j-1} over the
//            candidates, up to and including the first that surely matches)
// (w_j: one compound test; "+" and "~" also walk the siblings before x).
// This is the engine's work where every test is certain and more where one
// may pass; it is counted level by level over all elements, with "may
// match" and "surely matches" carried along. The elements the whole selector
// may match give the declarations it would apply.
struct match_count {
    double work = 0;    // the engine's
    double steps = 0;   // this count's own
    double matched = 0; // elements the selector may match
};

match_count match_cost(const std::vector<compound>& parts, const QList<QChar>& combinators, const style_elements& page)
{
    const std::vector<style_elements::element>& list = page.list;
    const size_t n = list.size();
    match_count out;
    // Where the last compound fits no element, its tests are all there is.
    const compound& last = parts.back();
    out.steps += double(n) * (1 + last.longSteps);
    const quint32 key = style_elements::tag_key(last.tag);
    bool fits = false;
    for (size_t i = 0; i < n && !fits; ++i)
        fits = (last.tag.isEmpty() || page.tagKeys[i] == key) && last.may_match(list[i]);
    if (!fits) {
        out.work = last.work_on_all(page);
        return out;
    }
    struct level {
        std::vector<double> r;
        std::vector<char> may, sure;
    };
    level prev, cur;
    // Over the candidates of an element: the work up to the first sure
    // match, whether any may match and whether one surely does.
    std::vector<double> reach(n);
    std::vector<char> reachMay(n), reachSure(n);
    for (size_t j = 0; j < parts.size(); ++j) {
        const compound& c = parts[j];
        const QChar comb = j > 0 ? combinators[qsizetype(j - 1)] : QChar();
        if (j > 0) {
            for (size_t i = 0; i < n; ++i) {
                const style_elements::element& e = list[i];
                const int from = comb == QLatin1Char(' ') || comb == QLatin1Char('>') ? e.parent : e.previous;
                if (from < 0) {
                    reach[i] = 0;
                    reachMay[i] = reachSure[i] = 0;
                } else if (comb == QLatin1Char('>') || comb == QLatin1Char('+')) {
                    reach[i] = prev.r[size_t(from)];
                    reachMay[i] = prev.may[size_t(from)];
                    reachSure[i] = prev.sure[size_t(from)];
                } else {
                    // The candidates of from and from itself: for " " from
                    // is the parent, whose candidates are its ancestors; for
                    // "~" the walk runs from the first sibling, so from is
                    // added last and only while no earlier one surely matched.
                    const size_t f = size_t(from);
                    const bool upward = comb == QLatin1Char(' ');
                    const bool stopped = upward ? prev.sure[f] : reachSure[f];
                    reach[i] = upward ? prev.r[f] + (stopped ? 0 : reach[f]) : reach[f] + (stopped ? 0 : prev.r[f]);
                    reachMay[i] = prev.may[f] || reachMay[f];
                    reachSure[i] = prev.sure[f] || reachSure[f];
                }
            }
            out.steps += double(n);
        }
        cur.r.assign(n, 0);
        cur.may.assign(n, 0);
        cur.sure.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const style_elements::element& e = list[i];
            const bool may = c.may_match(e);
            cur.r[i] = c.work(page, e);
            if (!may) continue;
            if (j == 0) {
                cur.may[i] = 1;
                cur.sure[i] = c.sure_match(e);
                continue;
            }
            if (e.parent < 0) continue; // no match without a parent
            cur.r[i] += reach[i] + (comb == QLatin1Char('+') || comb == QLatin1Char('~') ? e.index : 0);
            cur.may[i] = reachMay[i];
            cur.sure[i] = reachSure[i] && c.sure_match(e);
        }
        out.steps += double(n) * c.ownSteps;
        std::swap(prev, cur);
    }
    for (size_t i = 0; i < n; ++i) {
        out.work += prev.r[i];
        out.matched += prev.may[i];
    }
    return out;
}

// Counts one rule: its selector list and the number of its declarations.
// Selectors are split at commas, compounds at combinators (blanks, ">", "+",
// "~"), both outside brackets and parentheses; every parenthesis counts as a
// compound too (":not()" nests a selector that is parsed the same way).
void count_rule(QStringView list, double declarations, const style_elements& page, sheet_cost& cost)
{
    int nest = 0, compounds = 0;
    qsizetype part = -1;
    std::vector<compound> parts;
    QList<QChar> combinators;
    QChar comb; // the combinator after the last part
    bool pseudo = false;
    const auto endPart = [&](qsizetype i) {
        if (part < 0) return;
        ++compounds;
        if (!parts.empty()) combinators << (comb.isNull() ? QLatin1Char(' ') : comb);
        parts.emplace_back(list.mid(part, i - part));
        pseudo = pseudo || parts.back().tests > 0;
        comb = QChar();
        part = -1;
    };
    const auto endSelector = [&](qsizetype i) {
        endPart(i);
        if (compounds > kMaxSelectorCompounds && cost.over.isEmpty())
            cost.over = QStringLiteral("a selector of more than %1 compounds").arg(kMaxSelectorCompounds);
        cost.compounds += compounds;
        if (!parts.empty() && cost.over.isEmpty()) {
            // This count first walks every element looking up the last
            // compound's names: that walk is charged before it is made.
            const double steps = double(page.list.size()) * (1 + parts.back().longSteps);
            if (cost.match + steps > kMaxMatchWork) {
                cost.match += steps;
            } else {
                const match_count m = match_cost(parts, combinators, page);
                // A match with a pseudo-class is tested once more, with it.
                cost.match += m.steps + m.work * (pseudo ? 2 : 1);
                cost.apply += m.matched * (1 + declarations);
            }
        }
        compounds = 0;
        parts.clear();
        combinators.clear();
        comb = QChar();
        pseudo = false;
    };
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++nest;
            if (c == QLatin1Char('(')) ++compounds;
        } else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && nest > 0) {
            --nest;
        }
        if (nest == 0 && c == QLatin1Char(',')) {
            endSelector(i);
        } else if (nest == 0 && (c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('+') || c == QLatin1Char('~'))) {
            endPart(i);
            if (!c.isSpace()) comb = c;
        } else if (part < 0) {
            part = i;
        }
    }
    endSelector(list.size());
}

qsizetype skip_blanks(QStringView s, qsizetype i, qsizetype end)
{
    while (i < end && s[i].isSpace()) ++i;
    return i;
}

qsizetype find(QStringView s, QChar c, qsizetype from, qsizetype end)
{
    const qsizetype i = s.indexOf(c, from);
    return i < 0 || i >= end ? -1 : i;
}

// Follows the engine's sheet parser over s[begin, end) without its copies.
// It looks for the next "{" and "}" with no regard to strings: the text up to
// "{" is the selector list, the text up to "}" the declarations, and a "}"
// before the "{" makes the declarations the rest of the sheet. An at-rule
// runs to ";" or its balanced block, which is parsed as a sheet of its own.
// Every character it copies is counted before it is looked at, so this walk
// stops as soon as the parser's work passes its bound.
void follow_sheet(QStringView s, qsizetype begin, qsizetype end, int nesting, const style_elements& page, sheet_cost& cost)
{
    if (nesting > kMaxAtRuleNesting) {
        cost.over = QStringLiteral("at-rules nested more than %1 deep").arg(kMaxAtRuleNesting);
        return;
    }
    const auto overParse = [&cost] {
        if (cost.parsed <= kMaxSheetParse) return false;
        cost.over = QStringLiteral("style sheets that make the parser read more than %1 characters").arg(qint64(kMaxSheetParse));
        return true;
    };
    qsizetype pos = skip_blanks(s, begin, end);
    while (pos < end && cost.over.isEmpty()) {
        while (pos < end && s[pos] == QLatin1Char('@')) {
            const qsizetype start = pos;
            qsizetype stop = pos;
            while (stop < end && s[stop] != QLatin1Char('{') && s[stop] != QLatin1Char(';')) ++stop;
            const qsizetype open = stop < end && s[stop] == QLatin1Char('{') ? stop : -1;
            qsizetype close = -1;
            if (open >= 0) {
                int depth = 0;
                for (; stop < end; ++stop) {
                    if (s[stop] == QLatin1Char('{')) ++depth;
                    else if (s[stop] == QLatin1Char('}') && --depth == 0) break;
                }
                if (stop < end) close = stop;
            }
            cost.parsed += double(std::min(stop + 1, end) - start);
            if (overParse()) return;
            if (open >= 0) follow_sheet(s, open + 1, close >= 0 ? close : end, nesting + 1, page, cost);
            if (!cost.over.isEmpty()) return;
            pos = stop < end ? skip_blanks(s, stop + 1, end) : end;
        }
        if (pos >= end) break;
        const qsizetype open = find(s, QLatin1Char('{'), pos, end);
        const qsizetype close = find(s, QLatin1Char('}'), pos, end);
        if (open < 0 || close < 0) break;
        const qsizetype declEnd = close > open ? close : end;
        cost.parsed += double(open - pos) + double(declEnd - open - 1);
        if (overParse()) return;
        const QStringView block = s.mid(open + 1, declEnd - open - 1);
        count_rule(s.mid(pos, open - pos), double(block.count(QLatin1Char(':'))), page, cost);
        pos = skip_blanks(s, close + 1, end);
    }
}

// The engine's text elements for a sheet: words of ASCII, blanks, and
// every other character on its own (at most).
double text_pieces(const QString& sheet)
{
    double pieces = 0;
    bool inWord = false;
    for (QChar c : sheet) {
        const bool own = c.isSpace() || c.unicode() >= 0x80;
        if (own || !inWord) ++pieces;
        inWord = !own;
    }
    return pieces;
}

} // namespace

quint32 style_elements::tag_key(const QString& tag)
{
    return quint32(std::min<qsizetype>(tag.size(), 0xffff)) << 16 | (tag.isEmpty() ? 0u : tag.front().unicode());
}

void style_elements::add(const QString& tagName, const QString& id, const QString& classList, int parent)
{
    const int self = int(list.size());
    element e;
    e.parent = parent;
    e.tag = tagName;
    e.id = id;
    e.mayIds << id.toLower() << id.toLower().trimmed();
    int& last = parent >= 0 ? m_lastChild[size_t(parent)] : m_lastRoot;
    e.previous = last;
    e.index = last >= 0 ? list[size_t(last)].index + 1 : 0;
    last = self;
    if (parent >= 0) {
        // a parent of c children had c siblings counted for each of them: now c + 1
        siblings += 2 * double(list[size_t(parent)].children++) + 1;
        ++children;
    } else {
        ++siblings;
    }
    // Split at ASCII blanks and at every blank (Unicode's too): a name either
    // way may be a class; the engine walks the whole list, repeated names
    // included.
    const auto split = [&](auto blank) {
        QStringList names;
        qsizetype start = -1;
        for (qsizetype i = 0; i <= classList.size(); ++i) {
            if (i < classList.size() && !blank(classList[i])) {
                if (start < 0) start = i;
            } else if (start >= 0) {
                names << classList.mid(start, i - start);
                start = -1;
            }
        }
        return names;
    };
    const QStringList byAscii = split([](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
               c == QLatin1Char('\r');
    });
    const QStringList byAny = split([](QChar c) { return c.isSpace(); });
    e.classWalk = double(std::max(byAscii.size(), byAny.size()));
    classWalks += e.classWalk;
    for (const QString& name : byAscii + byAny) e.mayClasses.insert(name.toLower());
    if (byAscii == byAny) e.exactClasses = QSet<QString>(byAny.cbegin(), byAny.cend());
    tagKeys.push_back(tag_key(e.tag));
    list.push_back(std::move(e));
    m_lastChild.push_back(-1);
}

bool style_within_bounds(const QStringList& sheets, const style_elements& page, QString* why)
{
    sheet_cost cost;
    for (const QString& sheet : sheets) {
        cost.pieces += text_pieces(sheet);
        if (cost.pieces > kMaxSheetPieces) {
            cost.over = QStringLiteral("style sheets of more than %1 words").arg(qint64(kMaxSheetPieces));
            break;
        }
    }
    for (const QString& sheet : sheets) {
        if (!cost.over.isEmpty()) break;
        follow_sheet(sheet, 0, sheet.size(), 0, page, cost);
    }
    if (cost.over.isEmpty() && cost.compounds > kMaxAllCompounds)
        cost.over = QStringLiteral("selectors of more than %1 compounds in all").arg(qint64(kMaxAllCompounds));
    if (cost.over.isEmpty() && cost.match > kMaxMatchWork)
        cost.over = QStringLiteral("selectors whose matching takes more than %1 steps").arg(qint64(kMaxMatchWork));
    if (cost.over.isEmpty() && cost.apply > kMaxApplyWork)
        cost.over = QStringLiteral("rules that would apply more than %1 declarations").arg(qint64(kMaxApplyWork));
    if (why) *why = cost.over;
    return cost.over.isEmpty();
}

} // namespace htmlcheck
