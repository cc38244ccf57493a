#include "grading/htmlcost.h"

#include "grading/htmlcheck.h"

#include <QSet>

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
// - Matching: a selector of k compounds tries, for each element, up to
//   C(depth, k - 1) chains of ancestors, and each class test walks the
//   element's classes (a few ns each).
constexpr double kMaxMatchWork = 2e7;
// - Applying: each element a selector may match gets a record and every
//   declaration of the rule (about 350 ns and 40 bytes each).
constexpr double kMaxApplyWork = 1e6;
// - At-rule blocks inside at-rule blocks.
constexpr int kMaxAtRuleNesting = 16;

struct sheet_cost {
    double pieces = 0, parsed = 0, compounds = 0, match = 0, apply = 0;
    QString over; // the bound passed, empty while within all
};

bool name_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c.unicode() >= 0x80; }

// A name a selector can narrow by: letters, digits, "-", "_" and characters
// beyond ASCII only (anything else, an escape above all, may mean more).
bool plain_name(const QString& s) { return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), name_char); }

// The most elements a compound selector can match: only its type, id and
// classes narrow it (what stands in brackets and parentheses is left out).
double candidates(QStringView compound, const style_elements& page)
{
    QString plain;
    int nest = 0;
    for (QChar c : compound) {
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++nest;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']')) nest = std::max(0, nest - 1);
        else if (nest == 0) plain += c;
    }
    double n = page.elements;
    const auto narrow = [&n](const QHash<QString, double>& counts, const QString& name) {
        if (plain_name(name)) n = std::min(n, counts.value(name.toLower()));
    };
    static const QString marks = QStringLiteral(".#:");
    qsizetype i = 0;
    while (i < plain.size() && !marks.contains(plain[i])) ++i;
    narrow(page.tags, plain.left(i));
    while (i < plain.size()) {
        const QChar kind = plain[i];
        qsizetype j = i + 1;
        while (j < plain.size() && !marks.contains(plain[j])) ++j;
        const QString name = plain.mid(i + 1, j - i - 1);
        if (kind == QLatin1Char('.')) narrow(page.classes, name);
        else if (kind == QLatin1Char('#')) narrow(page.ids, name);
        i = j;
    }
    return n;
}

// C(n, k), stopped once it passes 1e12.
double chains(int n, qsizetype k)
{
    double c = 1;
    for (qsizetype j = 1; j <= k && c < 1e12; ++j) c = c * double(n - j + 1) / double(j);
    return std::max(1.0, c);
}

// Counts one rule: its selector list and the number of its declarations.
// Selectors are split at commas, compounds at combinators (blanks, ">", "+",
// "~"), both outside brackets and parentheses; every parenthesis counts as a
// compound too (":not()" nests a selector that is parsed the same way).
void count_rule(QStringView list, double declarations, const style_elements& page, sheet_cost& cost)
{
    int nest = 0, compounds = 0;
    qsizetype part = -1, last = -1, lastEnd = -1;
    const auto endPart = [&](qsizetype i) {
        if (part < 0) return;
        ++compounds;
        last = part;
        lastEnd = i;
        part = -1;
    };
    const auto endSelector = [&](qsizetype i) {
        endPart(i);
        if (compounds > 0) {
            if (compounds > kMaxSelectorCompounds && cost.over.isEmpty())
                cost.over = QStringLiteral("a selector of more than %1 compounds").arg(kMaxSelectorCompounds);
            cost.compounds += compounds;
            cost.match += page.class_work * chains(page.depth, compounds - 1);
            cost.apply += candidates(list.mid(last, lastEnd - last), page) * (1 + declarations);
        }
        compounds = 0;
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

void style_elements::add(const QString& tag, const QString& id, const QString& classList, int d)
{
    ++elements;
    depth = std::max(depth, d);
    tags[tag] += 1;
    // Split at ASCII blanks and at every blank (Unicode's too): each name
    // either way is counted once for the element; the engine walks the whole
    // list, repeated names included.
    const QString lower = classList.toLower();
    QSet<QStringView> names;
    const auto split = [&](auto blank) {
        qsizetype count = 0, start = -1;
        for (qsizetype i = 0; i <= lower.size(); ++i) {
            if (i < lower.size() && !blank(lower[i])) {
                if (start < 0) start = i;
            } else if (start >= 0) {
                names.insert(QStringView(lower).mid(start, i - start));
                ++count;
                start = -1;
            }
        }
        return count;
    };
    const qsizetype byAscii = split([](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
               c == QLatin1Char('\r');
    });
    const qsizetype byAny = split([](QChar c) { return c.isSpace(); });
    class_work += 1 + double(std::max(byAscii, byAny));
    for (QStringView name : names) classes[name.toString()] += 1;
    const QString ownId = id.toLower();
    if (!ownId.isEmpty()) ids[ownId] += 1;
    if (ownId.trimmed() != ownId && !ownId.trimmed().isEmpty()) ids[ownId.trimmed()] += 1;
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
        cost.over = QStringLiteral("selectors that would try more than %1 ancestor chains").arg(qint64(kMaxMatchWork));
    if (cost.over.isEmpty() && cost.apply > kMaxApplyWork)
        cost.over = QStringLiteral("rules that would apply more than %1 declarations").arg(qint64(kMaxApplyWork));
    if (why) *why = cost.over;
    return cost.over.isEmpty();
}

} // namespace htmlcheck
