#include "grading/stylesheet.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>

namespace htmlcheck {

namespace {

// Style text without its display declarations. The style engine builds table
// boxes as it styles the document, and display values it does not expect there
// (a table cell as the root element, table parts inside others) make it read
// through a missing parent or work without end. No check reads the layout, so
// no display value reaches it. Comments go first, so none hides a declaration.
QString without_display(const QString& css)
{
    static const QRegularExpression comment(QStringLiteral("/\\*.*?(\\*/|$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression display(QStringLiteral("(^|[{;])\\s*display\\s*:[^;{}]*"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString s = css;
    s.remove(comment);
    s.replace(display, QStringLiteral("\\1"));
    return s;
}

// Where the quoted text that begins at from (with its quote) ends: after its
// closing quote, else at the end of its line, where a style sheet's text ends it.
qsizetype quoted_end(const QString& css, qsizetype from)
{
    const QChar quote = css[from];
    for (qsizetype i = from + 1; i < css.size(); ++i) {
        if (css[i] == QLatin1Char('\\')) ++i;
        else if (css[i] == quote) return i + 1;
        else if (css[i] == QLatin1Char('\n')) return i;
    }
    return css.size();
}

bool is_quote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// The end of a declaration or statement that begins at from: the next ";",
// "{" or "}" outside quotes (as the style engine splits declarations); the
// text's size when none follows.
qsizetype declaration_end(const QString& css, qsizetype from)
{
    for (qsizetype i = from; i < css.size(); ++i) {
        if (is_quote(css[i])) i = quoted_end(css, i) - 1;
        else if (css[i] == QLatin1Char('{') || css[i] == QLatin1Char('}') || css[i] == QLatin1Char(';')) return i;
    }
    return css.size();
}

// The parts of a declaration value, apart where blanks separate them, each
// of separators a part of its own; quoted text and parentheses stay whole.
QStringList value_parts(const QString& value, QLatin1String separators = {})
{
    QStringList parts;
    QString part;
    int depth = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (is_quote(c)) {
            const qsizetype end = quoted_end(value, i);
            part += value.mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c.isSpace() || separators.contains(c))) {
            if (!part.isEmpty()) parts << part;
            part.clear();
            if (!c.isSpace()) parts << QString(c);
            continue;
        }
        part += c;
    }
    if (!part.isEmpty()) parts << part;
    return parts;
}

// A length or number (lower case): "0", "2px", "-1.5em", "50%", calc().
bool is_length(const QString& p)
{
    if (p.isEmpty()) return false;
    const QChar c = p[0];
    if (c.isDigit() || c == QLatin1Char('.')) return true;
    if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && p.size() > 1 && (p[1].isDigit() || p[1] == QLatin1Char('.')))
        return true;
    static const QRegularExpression math(QStringLiteral("^(calc|min|max|clamp)\\("));
    return math.match(p).hasMatch();
}

// A colour (lower case): "#rgb", "#rrggbb" (with alpha too), a colour
// function, or a word, a colour name as far as a shorthand can tell once its
// other keywords are taken out.
bool is_color(const QString& p)
{
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$"));
    static const QRegularExpression function(
        QStringLiteral("^(rgba?|hsla?|hwb|lab|lch|oklab|oklch|color|color-mix)\\(.*\\)$"));
    static const QRegularExpression word(QStringLiteral("^[a-z][a-z0-9-]*$"));
    return hex.match(p).hasMatch() || function.match(p).hasMatch() || word.match(p).hasMatch();
}

// What became of a shorthand written out as longhands.
enum class shorthand {
    expanded, // into the longhands given
    invalid,  // a browser rejects the declaration
    kept,     // left to the style engine (a custom property in it)
};

// The colour and images of a background shorthand, as a browser reads it:
// colour, images (none among them), repeat, position, size, attachment and
// boxes in any order, the colour in the last layer only. What the shorthand
// leaves out is reset: no colour ("transparent"), no image ("none").
shorthand background_longhands(const QString& value, QString& color, QString& image)
{
    const QString v = value.trimmed().toLower();
    if (v.contains(QLatin1String("var("))) return shorthand::kept;
    if (v == QLatin1String("inherit")) {
        color = image = v;
        return shorthand::expanded;
    }
    color.clear();
    QStringList images;
    QString layer; // the image of the layer being read
    static const QStringList keywords{
        QStringLiteral("left"),        QStringLiteral("right"),       QStringLiteral("top"),
        QStringLiteral("bottom"),      QStringLiteral("center"),      QStringLiteral("cover"),
        QStringLiteral("contain"),     QStringLiteral("auto"),        QStringLiteral("repeat"),
        QStringLiteral("repeat-x"),    QStringLiteral("repeat-y"),    QStringLiteral("no-repeat"),
        QStringLiteral("space"),       QStringLiteral("round"),       QStringLiteral("scroll"),
        QStringLiteral("fixed"),       QStringLiteral("local"),       QStringLiteral("border-box"),
        QStringLiteral("padding-box"), QStringLiteral("content-box"), QStringLiteral("text"),
        QStringLiteral("initial"),     QStringLiteral("unset"),       QStringLiteral("revert"),
        QStringLiteral("revert-layer")};
    static const QRegularExpression imageFunction(QStringLiteral(
        "^(url|image|image-set|-webkit-image-set|cross-fade|element|(-webkit-|-moz-)?(repeating-)?(linear|radial|conic)-gradient)\\("));
    const QStringList parts = value_parts(value.trimmed(), QLatin1String(",/"));
    if (parts.isEmpty()) return shorthand::invalid;
    for (const QString& part : parts) {
        const QString p = part.toLower();
        if (p == QLatin1String(",")) {
            if (!color.isEmpty()) return shorthand::invalid; // a colour only in the last layer
            images << (layer.isEmpty() ? QStringLiteral("none") : layer);
            layer.clear();
        } else if (p == QLatin1String("/") || keywords.contains(p) || is_length(p)) {
            // position, size, repeat, attachment, boxes: not read
        } else if (p == QLatin1String("none") || imageFunction.match(p).hasMatch()) {
            if (!layer.isEmpty()) return shorthand::invalid;
            layer = part;
        } else if (is_color(p) && color.isEmpty()) {
            color = part;
        } else {
            return shorthand::invalid;
        }
    }
    images << (layer.isEmpty() ? QStringLiteral("none") : layer);
    if (color.isEmpty()) color = QStringLiteral("transparent");
    image = images.count(QStringLiteral("none")) == images.size() ? QStringLiteral("none") : images.join(QStringLiteral(", "));
    return shorthand::expanded;
}

// The width and style of a border shorthand, as a browser reads it: width,
// style and colour each at most once, in any order. What it leaves out is
// reset: the width to "medium", the style to "none". (No check reads the
// colour.)
shorthand border_longhands(const QString& value, QString& width, QString& style)
{
    const QString v = value.trimmed().toLower();
    if (v.contains(QLatin1String("var("))) return shorthand::kept;
    width.clear();
    style.clear();
    QString color;
    if (v == QLatin1String("inherit")) {
        width = style = v;
        return shorthand::expanded;
    }
    static const QStringList styles{QStringLiteral("none"),   QStringLiteral("hidden"), QStringLiteral("dotted"),
                                    QStringLiteral("dashed"), QStringLiteral("solid"),  QStringLiteral("double"),
                                    QStringLiteral("groove"), QStringLiteral("ridge"),  QStringLiteral("inset"),
                                    QStringLiteral("outset")};
    static const QStringList widths{QStringLiteral("thin"), QStringLiteral("medium"), QStringLiteral("thick")};
    static const QStringList resets{QStringLiteral("initial"), QStringLiteral("unset"), QStringLiteral("revert"),
                                    QStringLiteral("revert-layer")};
    QStringList parts = value_parts(value.trimmed());
    if (parts.isEmpty()) return shorthand::invalid;
    if (parts.size() == 1 && resets.contains(v)) parts.clear();
    for (const QString& part : parts) {
        const QString p = part.toLower();
        QString& slot = widths.contains(p) || is_length(p) ? width : styles.contains(p) ? style : color;
        if (!slot.isEmpty() || (&slot == &color && !is_color(p))) return shorthand::invalid;
        slot = part;
    }
    if (width.isEmpty()) width = QStringLiteral("medium");
    if (style.isEmpty()) style = QStringLiteral("none");
    return shorthand::expanded;
}

// One background or border shorthand declaration (property: value) written
// out as its longhands; "" when a browser rejects it. Written short and
// without blanks: the style engine makes an object of every word of a style
// sheet, and its work grows with the text.
QString expanded(const QString& property, const QString& value, const QString& declaration)
{
    QString v = value;
    static const QRegularExpression important(QStringLiteral("!\\s*important\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const bool isImportant = v.contains(important);
    v.remove(important);
    const QString tail = isImportant ? QStringLiteral("!important") : QString();
    QStringList out;
    shorthand result;
    if (property == QLatin1String("background")) {
        QString color, image;
        result = background_longhands(v, color, image);
        out << QStringLiteral("background-color:") + color + tail << QStringLiteral("background-image:") + image + tail;
    } else {
        QString width, style;
        result = border_longhands(v, width, style);
        // "border-width" for all four sides, unless the width has blanks
        // (calc()), which the engine would take for one width per side.
        QStringList sides{property.mid(6)};
        if (property == QLatin1String("border") && width.contains(QLatin1Char(' ')))
            sides = QStringList{QStringLiteral("-top"), QStringLiteral("-right"), QStringLiteral("-bottom"),
                                QStringLiteral("-left")};
        for (const QString& side : sides)
            out << QStringLiteral("border%1-width:%2%3").arg(side, width, tail)
                << QStringLiteral("border%1-style:%2%3").arg(side, style, tail);
    }
    switch (result) {
    case shorthand::expanded: return out.join(QLatin1Char(';'));
    case shorthand::kept: return declaration;
    case shorthand::invalid: break;
    }
    return {};
}

// Style text with its background and border shorthands written out as the
// longhands a browser makes of them. The style engine reads these shorthands
// by position and keeps what they leave out: "background: #cef none" gave the
// colour "none", and "border: solid" kept the width of a border attribute.
// room: how much longer the text may grow; below 0 when it grew more.
QString longhands(const QString& css, qint64& room)
{
    static const QStringList properties{QStringLiteral("background"), QStringLiteral("border"),
                                        QStringLiteral("border-top"), QStringLiteral("border-right"),
                                        QStringLiteral("border-bottom"), QStringLiteral("border-left")};
    QString out;
    out.reserve(css.size());
    bool start = true; // a declaration may begin here: at the start, after "{" or ";"
    qsizetype i = 0;
    while (i < css.size()) {
        if (start) {
            start = false;
            qsizetype name = i;
            while (name < css.size() && css[name].isSpace()) ++name;
            qsizetype colon = name;
            while (colon < css.size() && (css[colon].isLetterOrNumber() || css[colon] == QLatin1Char('-'))) ++colon;
            const QString property = css.mid(name, colon - name).toLower();
            while (colon < css.size() && css[colon].isSpace()) ++colon;
            if (colon < css.size() && css[colon] == QLatin1Char(':') && properties.contains(property)) {
                const qsizetype end = declaration_end(css, colon + 1);
                if (end == css.size() || css[end] != QLatin1Char('{')) { // else a selector ("border:hover {")
                    const QString longer = expanded(property, css.mid(colon + 1, end - colon - 1), css.mid(name, end - name));
                    room -= std::max<qint64>(0, longer.size() - (end - name));
                    if (room < 0) return {};
                    out += css.mid(i, name - i) + longer;
                    i = end;
                    continue;
                }
            }
        }
        const QChar c = css[i];
        if (is_quote(c)) { // quoted text as it stands
            const qsizetype end = quoted_end(css, i);
            out += css.mid(i, end - i);
            i = end;
            continue;
        }
        out += c;
        ++i;
        start = c == QLatin1Char('{') || c == QLatin1Char(';');
    }
    return out;
}

// True when every "(" of a media query list closes, none before it opens.
bool parentheses_balanced(QStringView list)
{
    int depth = 0;
    for (QChar c : list)
        if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')') && --depth < 0) break;
    return depth == 0;
}

// Where the comment or quoted text that begins at i ends; i when none begins there.
qsizetype skipped(const QString& css, qsizetype i)
{
    if (is_quote(css[i])) return quoted_end(css, i);
    if (css[i] == QLatin1Char('/') && i + 1 < css.size() && css[i + 1] == QLatin1Char('*')) {
        const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? css.size() : end + 2;
    }
    return i;
}

bool selector_read(const QString& s, bool relative = false, bool elements = true, int depth = 0);

// A selector list split at its commas (outside parentheses, brackets and quotes).
QStringList selector_list(const QString& prelude)
{
    QStringList list;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < prelude.size(); ++i) {
        const qsizetype end = skipped(prelude, i);
        const QChar c = prelude[i];
        if (end != i) i = end - 1;
        else if (c == QLatin1Char('\\')) ++i;
        else if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            list << prelude.mid(from, i - from);
            from = i + 1;
        }
    }
    list << prelude.mid(from);
    return list;
}

// A pseudo-class or pseudo-element of a selector: its name (lower case),
// whether it is a pseudo-element ("::x", or the old one-colon forms of
// before, after, first-line and first-letter), and the text in its
// parentheses when it takes some.
struct pseudo_part {
    QString name;
    bool element = false;
    bool function = false;
    bool escaped = false; // its name holds an escape (not read here)
    QString argument;
};

// The pseudo-classes and pseudo-elements of a selector (outside the
// parentheses of one), in order; false when its combinators do not stand
// between compounds (the selector empty, a combinator first, last or after
// another; first is allowed in a relative selector, as in :has()).
bool selector_parts(const QString& s, QList<pseudo_part>& parts, bool relative = false)
{
    static const QStringList old{QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("first-line"),
                                 QStringLiteral("first-letter")};
    bool wanted = true; // a compound must follow: at the start and after a combinator
    bool first = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const qsizetype end = skipped(s, i);
        if (end != i) { // a string (in an attribute test) or a comment
            i = end - 1;
            if (s[i] != QLatin1Char('/')) wanted = first = false;
            continue;
        }
        if (c.isSpace()) continue;
        if (c == QLatin1Char('>') || c == QLatin1Char('+') || c == QLatin1Char('~')) {
            if (wanted && !(relative && first)) return false;
            wanted = true;
            first = false;
            continue;
        }
        wanted = first = false;
        if (c == QLatin1Char('\\')) {
            ++i; // an escaped character
        } else if (c == QLatin1Char('[')) {
            for (++i; i < s.size() && s[i] != QLatin1Char(']'); ++i) i = std::max(i, skipped(s, i) - 1);
        } else if (c == QLatin1Char(':')) {
            pseudo_part part;
            const bool two = i + 1 < s.size() && s[i + 1] == QLatin1Char(':');
            qsizetype name = i + (two ? 2 : 1);
            qsizetype nameEnd = name;
            while (nameEnd < s.size() && (s[nameEnd].isLetterOrNumber() || s[nameEnd] == QLatin1Char('-') ||
                                          s[nameEnd] == QLatin1Char('_') || s[nameEnd].unicode() >= 0x80))
                ++nameEnd;
            part.name = s.mid(name, nameEnd - name).toLower();
            part.escaped = nameEnd < s.size() && s[nameEnd] == QLatin1Char('\\');
            part.element = two || old.contains(part.name);
            i = nameEnd - 1;
            if (nameEnd < s.size() && s[nameEnd] == QLatin1Char('(')) {
                int depth = 0;
                qsizetype close = nameEnd;
                for (; close < s.size(); ++close) {
                    const qsizetype past = skipped(s, close);
                    if (past != close) close = past - 1;
                    else if (s[close] == QLatin1Char('\\')) ++close;
                    else if (s[close] == QLatin1Char('(')) ++depth;
                    else if (s[close] == QLatin1Char(')') && --depth == 0) break;
                }
                part.function = true;
                part.argument = s.mid(nameEnd + 1, close - nameEnd - 1);
                i = close;
            }
            parts << part;
        }
    }
    return !wanted;
}

// True when a selector names a pseudo-element.
bool has_pseudo_element(const QString& s)
{
    QList<pseudo_part> parts;
    selector_parts(s, parts);
    return std::any_of(parts.cbegin(), parts.cend(), [](const pseudo_part& p) { return p.element; });
}

// True when a browser reads the selector: its combinators between compounds
// and every pseudo-class and pseudo-element one it knows (a browser drops a
// whole rule whose selector list holds one it does not). Prefixed
// pseudo-elements "::-webkit-…" are read (and match nothing); those of other
// browsers ("::-moz-placeholder", ":-ms-input-placeholder") are not. The
// selectors in :not() and :has() must be read too (not those of :is() and
// :where(), which forgive); pseudo-elements are not allowed there. Beyond a
// nesting of parentheses that no page writes (the cost bounds refuse such a
// selector) the rest is taken as read.
bool nth_read(const pseudo_part& p, int depth);

bool selector_read(const QString& s, bool relative, bool elements, int depth)
{
    static const QSet<QString> classes{
        "active", "any-link", "autofill", "checked", "default", "defined", "disabled", "empty", "enabled", "first",
        "first-child", "first-of-type", "focus", "focus-visible", "focus-within", "fullscreen", "future", "host",
        "hover", "in-range", "indeterminate", "invalid", "last-child", "last-of-type", "left", "link", "modal",
        "only-child", "only-of-type", "open", "optional", "out-of-range", "past", "paused", "picture-in-picture",
        "placeholder-shown", "playing", "popover-open", "read-only", "read-write", "required", "right", "root",
        "scope", "target", "user-invalid", "user-valid", "valid", "visited", "xr-overlay", "-webkit-any-link",
        "-webkit-autofill", "-webkit-drag", "-webkit-full-page-media", "-webkit-full-screen",
        "-webkit-full-screen-ancestor", "-webkit-full-screen-document", "-webkit-full-screen-controls-hidden",
        // scrollbar parts' states
        "horizontal", "vertical", "decrement", "increment", "start", "end", "double-button", "single-button",
        "no-button", "corner-present", "window-inactive"};
    static const QSet<QString> classFunctions{"not", "is", "where", "has", "nth-child", "nth-last-child",
                                               "nth-of-type", "nth-last-of-type", "lang", "dir", "host",
                                               "host-context", "state", "-webkit-any"};
    static const QSet<QString> elementNames{
        "after", "before", "first-letter", "first-line", "selection", "marker", "placeholder", "backdrop",
        "file-selector-button", "cue", "target-text", "spelling-error", "grammar-error", "view-transition",
        "details-content", "search-text", "scroll-marker", "scroll-marker-group", "column", "checkmark",
        "picker-icon"};
    static const QSet<QString> elementFunctions{"cue", "part", "slotted", "highlight", "view-transition-group",
                                                 "view-transition-image-pair", "view-transition-old",
                                                 "view-transition-new", "picker", "scroll-button"};
    QList<pseudo_part> parts;
    if (!selector_parts(s, parts, relative)) return false;
    for (const pseudo_part& p : parts) {
        if (p.escaped) continue;
        if (p.element) {
            if (!elements) return false;
            if (!p.name.startsWith(QLatin1String("-webkit-")) &&
                !(p.function ? elementFunctions : elementNames).contains(p.name))
                return false;
            continue;
        }
        if (!(p.function ? classFunctions : classes).contains(p.name)) return false;
        if ((p.name == QLatin1String("not") || p.name == QLatin1String("has")) && depth < kMaxSelectorCompounds) {
            for (const QString& inner : selector_list(p.argument))
                if (!selector_read(inner, p.name == QLatin1String("has"), false, depth + 1)) return false;
        }
        if (p.name.startsWith(QLatin1String("nth-")) && !nth_read(p, depth)) return false;
    }
    return true;
}

// True when a browser reads the argument of :nth-child() and the like: An+B
// ("odd", "even", "2n+1", "-n + 3", "4"), for :nth-child() and
// :nth-last-child() with "of" and a list of selectors it reads (no
// pseudo-elements there; the list does not forgive).
bool nth_read(const pseudo_part& p, int depth)
{
    static const QRegularExpression anb(QStringLiteral("^\\s*(odd|even|[+-]?\\d*n(\\s*[+-]\\s*\\d+)?|[+-]?\\d+)\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression of(QStringLiteral("^(.*?)\\s+of\\s+(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString step = p.argument;
    const bool child = p.name == QLatin1String("nth-child") || p.name == QLatin1String("nth-last-child");
    if (const auto m = of.match(p.argument); child && m.hasMatch()) {
        step = m.captured(1);
        if (depth < kMaxSelectorCompounds)
            for (const QString& inner : selector_list(m.captured(2)))
                if (!selector_read(inner, false, false, depth + 1)) return false;
    }
    return anb.match(step).hasMatch();
}

// A rule's selector list without its selectors for pseudo-elements; "" when
// none is left, or when a selector of the list is not one a browser reads.
QString without_pseudo_selectors(const QString& prelude)
{
    const QStringList list = selector_list(prelude);
    QStringList kept;
    for (const QString& selector : list) {
        if (!selector_read(selector)) return {};
        if (!has_pseudo_element(selector)) kept << selector;
    }
    return kept.size() == list.size() ? prelude : kept.join(QLatin1Char(','));
}

// A CSS string or url() token's value: "\\" and one to six hex digits (and a
// blank after them) stand for that character, "\\" and a line end for
// nothing, "\\" and any other character for that character.
QString css_unescaped(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\')) {
            out += s[i];
            continue;
        }
        if (++i == s.size()) break;
        const auto isHex = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
        qsizetype hex = 0;
        while (hex < 6 && i + hex < s.size() && isHex(s[i + hex])) ++hex;
        if (hex == 0) {
            if (s[i] != QLatin1Char('\n')) out += s[i];
            continue;
        }
        const uint c = s.mid(i, hex).toUInt(nullptr, 16);
        out += c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? QString(QChar::ReplacementCharacter)
                                                                      : QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        i += hex;
        if (i < s.size() && s[i].isSpace()) continue; // the blank that ends the escape
        --i;
    }
    return out;
}

// The group rules: their blocks hold rules, not declarations.
bool is_group(const QString& name)
{
    static const QStringList groups{QStringLiteral("media"), QStringLiteral("supports"), QStringLiteral("layer"),
                                    QStringLiteral("container"), QStringLiteral("document"),
                                    QStringLiteral("-moz-document")};
    return groups.contains(name);
}


// Reads a sheet's text in one pass, every group open on a stack of its own
// (a sheet nested however deep costs no recursion).
class sheet_reader {
public:
    explicit sheet_reader(const QString& text) : m_s(text) {}

    QList<css_rule> rules()
    {
        QList<css_rule> out;
        int open = 0; // groups open
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            if (c.isSpace()) {
                ++m_i;
            } else if (comment_end() != m_i) {
                m_i = comment_end();
            } else if (open == 0 && (QStringView(m_s).mid(m_i).startsWith(u"<!--") || QStringView(m_s).mid(m_i).startsWith(u"-->"))) {
                m_i += m_s[m_i] == QLatin1Char('<') ? 4 : 3; // the markers an old page hides its sheet in
            } else if (c == QLatin1Char('}')) {
                ++m_i;
                out << css_rule{open > 0 ? css_rule::kind::close : css_rule::kind::stray, {}, {}, {}};
                if (open > 0) --open;
            } else if (c == QLatin1Char('@')) {
                css_rule r = at_rule();
                if (r.type == css_rule::kind::open) ++open;
                out << r;
            } else {
                css_rule r;
                r.prelude = until(QLatin1String("{}"), false).trimmed();
                if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('{')) {
                    ++m_i;
                    r.block = block_text();
                    out << r;
                } // (text without a block is no rule: dropped, as a browser drops it)
            }
        }
        for (; open > 0; --open) out << css_rule{css_rule::kind::close, {}, {}, {}};
        return out;
    }

private:
    // Where a comment that begins at m_i ends; m_i when none begins there.
    qsizetype comment_end() const
    {
        if (m_s[m_i] != QLatin1Char('/') || m_i + 1 >= m_s.size() || m_s[m_i + 1] != QLatin1Char('*')) return m_i;
        const qsizetype end = m_s.indexOf(QLatin1String("*/"), m_i + 2);
        return end < 0 ? m_s.size() : end + 2;
    }

    // Copies one string, an escape or a comment at m_i into out (a string
    // open at the sheet's end closed, a comment as blank or nothing); false
    // when none begins there.
    bool token(QString& out, bool commentBlank)
    {
        const QChar c = m_s[m_i];
        if (const qsizetype end = comment_end(); end != m_i) {
            if (commentBlank) out += QLatin1Char(' ');
            m_i = end;
            return true;
        }
        if (is_quote(c)) {
            const qsizetype end = quoted_end(m_s, m_i);
            out += QStringView(m_s).mid(m_i, end - m_i);
            if (end == m_s.size() && (end - m_i < 2 || m_s[end - 1] != c)) out += c;
            m_i = end;
            return true;
        }
        if (c == QLatin1Char('\\') && m_i + 1 < m_s.size()) {
            out += QStringView(m_s).mid(m_i, 2);
            m_i += 2;
            return true;
        }
        return false;
    }

    // The text from m_i up to one of stops (not taken) or the end.
    QString until(QLatin1String stops, bool commentBlank)
    {
        QString out;
        while (m_i < m_s.size()) {
            if (token(out, commentBlank)) continue;
            if (stops.contains(m_s[m_i])) break;
            out += m_s[m_i++];
        }
        return out;
    }

    // The text of the block whose "{" was just read, up to its "}" (taken)
    // or the end; blocks inside it kept whole.
    QString block_text()
    {
        QString out;
        int depth = 1;
        while (m_i < m_s.size()) {
            if (token(out, true)) continue;
            const QChar c = m_s[m_i++];
            if (c == QLatin1Char('{')) ++depth;
            else if (c == QLatin1Char('}') && --depth == 0) return out;
            out += c;
        }
        return out;
    }

    css_rule at_rule()
    {
        css_rule r;
        ++m_i; // "@"
        while (m_i < m_s.size() && (css_name_char(m_s[m_i]) || m_s[m_i] == QLatin1Char('\\'))) {
            if (m_s[m_i] == QLatin1Char('\\') && m_i + 1 < m_s.size()) r.name += m_s[m_i++];
            r.name += m_s[m_i++];
        }
        r.name = r.name.toLower();
        r.prelude = until(QLatin1String("{};"), true).trimmed();
        if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('{')) {
            ++m_i;
            if (is_group(r.name)) {
                r.type = css_rule::kind::open;
            } else {
                r.type = css_rule::kind::block;
                r.block = block_text();
            }
        } else {
            r.type = css_rule::kind::statement;
            if (m_i < m_s.size() && m_s[m_i] == QLatin1Char(';')) ++m_i;
        }
        return r;
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

// The at-rules a browser knows, which end the @import rules at the start of
// a sheet (with the style rules whose selectors it reads).
bool known_at_rule(const QString& name)
{
    static const QSet<QString> known{"media", "supports", "layer", "container", "font-face", "page", "keyframes",
                                     "-webkit-keyframes", "namespace", "property", "counter-style",
                                     "font-feature-values", "font-palette-values", "scope", "starting-style",
                                     "view-transition", "position-try"};
    return known.contains(name);
}

// The condition of one @supports test in parentheses: a declaration.
bool declaration_supported(const QString& declaration)
{
    const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    const QString property = declaration.left(colon).trimmed().toLower();
    QString value = declaration.mid(colon + 1).trimmed().toLower();
    static const QRegularExpression important(QStringLiteral("\\s*!\\s*important$"));
    value.remove(important);
    if (value.isEmpty() || !parentheses_balanced(value)) return false;
    static const QRegularExpression custom(QStringLiteral("^--[-_a-z0-9\\x{80}-\\x{10FFFF}]+$"));
    if (custom.match(property).hasMatch()) return true;
    static const QSet<QString> properties{
        "align-content", "align-items", "align-self", "animation", "appearance", "aspect-ratio", "backdrop-filter",
        "background", "background-attachment", "background-clip", "background-color", "background-image",
        "background-position", "background-repeat", "background-size", "border", "border-bottom", "border-collapse",
        "border-color", "border-left", "border-radius", "border-right", "border-spacing", "border-style", "border-top",
        "border-width", "bottom", "box-shadow", "box-sizing", "caption-side", "clear", "clip-path", "color",
        "column-count", "column-gap", "columns", "container-type", "content", "cursor", "direction", "display",
        "filter", "flex", "flex-basis", "flex-direction", "flex-flow", "flex-grow", "flex-shrink", "flex-wrap", "float",
        "font", "font-family", "font-size", "font-style", "font-variant", "font-weight", "gap", "grid",
        "grid-area", "grid-column", "grid-row", "grid-template", "grid-template-areas", "grid-template-columns",
        "grid-template-rows", "height", "hyphens", "inset", "isolation", "justify-content", "justify-items",
        "justify-self", "left", "letter-spacing", "line-height", "list-style", "list-style-type", "margin",
        "margin-block", "margin-bottom", "margin-inline", "margin-left", "margin-right", "margin-top", "mask",
        "max-height", "max-width", "min-height", "min-width", "mix-blend-mode", "object-fit", "object-position",
        "opacity", "order", "outline", "overflow", "overflow-wrap", "overflow-x", "overflow-y", "overscroll-behavior",
        "padding", "padding-bottom", "padding-left", "padding-right", "padding-top", "place-items", "pointer-events",
        "position", "resize", "right", "row-gap", "scroll-behavior", "scroll-snap-type", "scrollbar-color",
        "scrollbar-gutter", "scrollbar-width", "table-layout", "text-align", "text-decoration", "text-indent",
        "text-overflow", "text-shadow", "text-transform", "text-wrap", "top", "touch-action", "transform",
        "transition", "translate", "rotate", "scale", "user-select", "vertical-align", "visibility", "white-space",
        "width", "will-change", "word-break", "word-spacing", "writing-mode", "z-index", "-webkit-appearance",
        "-webkit-line-clamp", "-webkit-text-stroke", "-webkit-box-orient", "-webkit-user-select",
        "-webkit-background-clip", "-webkit-text-fill-color", "-webkit-mask", "-webkit-font-smoothing"};
    if (!properties.contains(property)) return false;
    static const QHash<QString, QStringList> keywords{
        {QStringLiteral("display"),
         QStringLiteral("none block inline inline-block flex inline-flex grid inline-grid flow-root contents table "
                        "table-row table-cell table-caption table-column table-column-group table-header-group "
                        "table-footer-group table-row-group inline-table list-item run-in ruby math -webkit-box "
                        "-webkit-inline-box block flow inline flow-root")
             .split(QLatin1Char(' '))},
        {QStringLiteral("position"), QStringLiteral("static relative absolute fixed sticky -webkit-sticky").split(QLatin1Char(' '))},
        {QStringLiteral("text-align"),
         QStringLiteral("left right center justify start end match-parent -webkit-center -webkit-left -webkit-right")
             .split(QLatin1Char(' '))}};
    static const QStringList wide{QStringLiteral("inherit"), QStringLiteral("initial"), QStringLiteral("unset"),
                                  QStringLiteral("revert"), QStringLiteral("revert-layer")};
    if (wide.contains(value) || !keywords.contains(property)) return true;
    const QStringList words = value.simplified().split(QLatin1Char(' '));
    const QStringList& known = keywords[property];
    return std::all_of(words.cbegin(), words.cend(), [&](const QString& w) { return known.contains(w); }) &&
           (property == QLatin1String("display") ? words.size() <= 2 : words.size() == 1);
}

// A reader of an @supports condition, in the grammar a browser reads:
// "not" one test, or tests joined all by "and" or all by "or"; a test is a
// condition or a declaration in parentheses, or selector(…).
class supports_reader {
public:
    explicit supports_reader(const QString& text) : m_s(text) {}
    // false for a condition a browser does not read (it drops the rule)
    bool read(bool& holds)
    {
        if (!condition(holds, 0)) return false;
        blanks();
        return m_i == m_s.size();
    }

private:
    void blanks()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace()) ++m_i;
    }
    QString word()
    {
        const qsizetype from = m_i;
        while (m_i < m_s.size() && (css_name_char(m_s[m_i]))) ++m_i;
        return m_s.mid(from, m_i - from).toLower();
    }
    // The text in the parentheses that open at m_i (taken); false when they do not close.
    bool parenthesised(QString& inner)
    {
        int depth = 0;
        const qsizetype from = m_i;
        for (; m_i < m_s.size(); ++m_i) {
            if (is_quote(m_s[m_i])) {
                m_i = quoted_end(m_s, m_i) - 1;
            } else if (m_s[m_i] == QLatin1Char('(')) {
                ++depth;
            } else if (m_s[m_i] == QLatin1Char(')') && --depth == 0) {
                inner = m_s.mid(from + 1, m_i - from - 1);
                ++m_i;
                return true;
            }
        }
        return false;
    }
    bool test(bool& holds, int depth)
    {
        blanks();
        if (m_i >= m_s.size()) return false;
        if (m_s[m_i] == QLatin1Char('(')) {
            QString inner;
            if (!parenthesised(inner)) return false;
            supports_reader nested(inner);
            if (depth < 32 && nested.read(holds)) return true;
            holds = declaration_supported(inner); // a declaration, or something unknown: false
            return true;
        }
        const QString function = word();
        if (function.isEmpty() || m_i >= m_s.size() || m_s[m_i] != QLatin1Char('(')) return false;
        QString inner;
        if (!parenthesised(inner)) return false;
        holds = function == QLatin1String("selector") && selector_read(inner.trimmed());
        return true;
    }
    bool condition(bool& holds, int depth)
    {
        blanks();
        const qsizetype start = m_i;
        if (word() == QLatin1String("not")) {
            if (!test(holds, depth + 1)) return false;
            holds = !holds;
            return true;
        }
        m_i = start;
        if (!test(holds, depth + 1)) return false;
        QString joiner;
        while (true) {
            blanks();
            const qsizetype at = m_i;
            const QString w = word();
            if (w != QLatin1String("and") && w != QLatin1String("or")) {
                m_i = at;
                return true;
            }
            if (!joiner.isEmpty() && w != joiner) return false; // "a and b or c" is no condition
            joiner = w;
            bool next = false;
            if (!test(next, depth + 1)) return false;
            holds = w == QLatin1String("and") ? holds && next : holds || next;
        }
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

// The media query list of an @media rule as the style engine can read it:
// one with unbalanced parentheses (the engine reads past the end of "(" and
// throws) matches nothing, as a malformed query in a browser.
bool media_holds(const QString& list, const media_test& screen)
{
    return parentheses_balanced(list) && screen(list);
}

// A walk over a sheet's rules: each group that holds on the screen entered,
// each that does not passed over with all it holds; layers named as a
// browser names them. The visitor gets each style rule that applies with its
// context, each @media group entered (and left), each stray "}".
struct sheet_visitor {
    virtual ~sheet_visitor() = default;
    virtual void style(const css_rule& rule, const rule_context& context) = 0;
    virtual void media(const QString&, bool /*enter*/) {}
    virtual void stray(const rule_context&) {}
};

void walk(const QList<css_rule>& sheet, layer_order& layers, const media_test& screen, sheet_visitor& visitor)
{
    // The context of the rules at hand, and for each group open what it
    // added to it (kept once, however deep the groups nest).
    struct group {
        int layer = 0;      // the layer around the group
        bool media = false; // an @media group (the visitor entered it)
        bool supports = false;
    };
    rule_context here;
    QList<group> open;
    int skipped = 0; // groups open inside one passed over
    for (const css_rule& r : sheet) {
        if (skipped > 0) {
            if (r.type == css_rule::kind::open) ++skipped;
            else if (r.type == css_rule::kind::close) --skipped;
            continue;
        }
        switch (r.type) {
        case css_rule::kind::style:
            visitor.style(r, here);
            break;
        case css_rule::kind::stray:
            visitor.stray(here);
            break;
        case css_rule::kind::statement:
            if (r.name == QLatin1String("layer")) { // "@layer a, b;": the order of layers (none when a name is not one)
                const QStringList names = r.prelude.split(QLatin1Char(','));
                if (std::all_of(names.cbegin(), names.cend(), layer_order::valid))
                    for (const QString& name : names) layers.dotted(here.layer, name);
            }
            break;
        case css_rule::kind::block:
            break; // @font-face, @page and the like: nothing the checks read
        case css_rule::kind::close:
            if (!open.isEmpty()) {
                const group g = open.takeLast();
                if (g.media) {
                    visitor.media(QString(), false);
                    here.media.removeLast();
                }
                if (g.supports) here.supports.removeLast();
                here.layer = g.layer;
            }
            break;
        case css_rule::kind::open: {
            group g{here.layer, false, false};
            bool holds = true;
            int layer = here.layer;
            if (r.name == QLatin1String("media")) {
                holds = media_holds(r.prelude, screen);
                g.media = true;
            } else if (r.name == QLatin1String("supports")) {
                supports_reader reader(r.prelude);
                holds = reader.read(holds) && holds;
                g.supports = true;
            } else if (r.name == QLatin1String("layer")) {
                layer = r.prelude.isEmpty() ? layers.anonymous(here.layer) : layers.dotted(here.layer, r.prelude);
                holds = layer >= 0;
            } else {
                holds = false; // @container, @document: conditions a page on its own does not meet here
            }
            if (!holds) {
                skipped = 1;
                break;
            }
            if (g.media) {
                visitor.media(r.prelude, true);
                here.media << r.prelude;
            }
            if (g.supports) here.supports << r.prelude;
            here.layer = layer;
            open << g;
            break;
        }
        }
    }
}

css_rule opened(const QString& name, const QString& prelude)
{
    css_rule r;
    r.type = css_rule::kind::open;
    r.name = name;
    r.prelude = prelude;
    return r;
}

const css_rule kClose{css_rule::kind::close, {}, {}, {}};

} // namespace

QList<css_rule> read_sheet(const QString& text)
{
    QList<css_rule> rules = sheet_reader(text).rules();
    // The @import rules a browser honours: at the start; a rule it reads
    // (but @charset and "@layer a, b;") ends them.
    bool allowed = true;
    QList<css_rule> out;
    out.reserve(rules.size());
    for (css_rule& r : rules) {
        const bool at = r.type != css_rule::kind::style && r.type != css_rule::kind::stray;
        if (at && r.name == QLatin1String("import")) {
            if (allowed && r.type == css_rule::kind::statement) out << r;
            continue;
        }
        if (r.type == css_rule::kind::style) {
            const QStringList list = selector_list(r.prelude);
            // (a rule a browser drops ends nothing)
            if (std::all_of(list.cbegin(), list.cend(), [](const QString& s) { return selector_read(s); })) allowed = false;
        } else if (r.type == css_rule::kind::stray) {
            allowed = false; // (the start of a rule to a browser)
        } else if (r.type != css_rule::kind::close && known_at_rule(r.name) &&
                   !(r.name == QLatin1String("layer") && r.type == css_rule::kind::statement)) {
            allowed = false;
        }
        out << r;
    }
    return out;
}

bool import_of(const css_rule& rule, css_import& out)
{
    static const QRegularExpression import(
        QStringLiteral("^(?:url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\"')\\s]*))\\s*\\)|\"([^\"]*)\"|'([^']*)')(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = import.match(rule.prelude);
    if (!m.hasMatch()) return false;
    out = css_import();
    for (int g = 1; g <= 5; ++g)
        if (m.capturedStart(g) >= 0) out.href = css_unescaped(m.captured(g));
    QString rest = m.captured(6).trimmed();
    static const QRegularExpression layer(QStringLiteral("^layer(?:\\(([^()]*)\\))?(?=\\s|$|supports\\()"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const auto l = layer.match(rest); l.hasMatch()) {
        out.layered = true;
        out.layer = l.captured(1).trimmed();
        if (l.capturedStart(1) >= 0 && !layer_order::valid(out.layer)) return false;
        rest = rest.mid(l.capturedLength()).trimmed();
    }
    static const QRegularExpression supports(QStringLiteral("^supports\\("), QRegularExpression::CaseInsensitiveOption);
    if (supports.match(rest).hasMatch()) {
        int depth = 0;
        qsizetype i = 8;
        for (; i < rest.size(); ++i) {
            if (rest[i] == QLatin1Char('(')) ++depth;
            else if (rest[i] == QLatin1Char(')') && --depth == 0) break;
        }
        if (i >= rest.size()) return false;
        out.supports = rest.mid(9, i - 9).trimmed();
        // "supports(display: grid)": a declaration on its own is one test
        if (!out.supports.startsWith(QLatin1Char('(')) && !out.supports.contains(QLatin1Char('(')))
            out.supports = QLatin1Char('(') + out.supports + QLatin1Char(')');
        rest = rest.mid(i + 1).trimmed();
    }
    out.media = rest;
    return true;
}

QList<css_rule> imported_rules(const css_import& import, const QList<css_rule>& sheet)
{
    QList<css_rule> out;
    int groups = 0;
    if (!import.supports.isEmpty()) out << opened(QStringLiteral("supports"), import.supports), ++groups;
    if (!import.media.isEmpty()) out << opened(QStringLiteral("media"), import.media), ++groups;
    if (import.layered) out << opened(QStringLiteral("layer"), import.layer), ++groups;
    for (const css_rule& r : sheet)
        if (r.type != css_rule::kind::stray) out << r; // (each sheet's blocks close within it)
    for (; groups > 0; --groups) out << kClose;
    return out;
}

QList<css_rule> within_media(const QString& list, const QList<css_rule>& sheet)
{
    css_import import;
    import.media = list;
    return imported_rules(import, sheet);
}

bool supports_holds(const QString& condition)
{
    bool holds = false;
    supports_reader reader(condition);
    return reader.read(holds) && holds;
}

bool valid_selector(const QString& selector) { return selector_read(selector); }

int layer_order::named(int parent, const QString& name)
{
    const auto key = qMakePair(parent, name);
    auto it = m_byName.constFind(key);
    if (it != m_byName.cend()) return it.value();
    return m_byName.insert(key, added(parent)).value();
}

int layer_order::dotted(int parent, const QString& name)
{
    if (!valid(name)) return -1;
    for (const QString& part : name.trimmed().split(QLatin1Char('.'))) parent = named(parent, part);
    return parent;
}

bool layer_order::valid(const QString& name)
{
    static const QRegularExpression ident(
        QStringLiteral("^(-?[_a-zA-Z\\x{80}-\\x{10FFFF}]|--)[-_a-zA-Z0-9\\x{80}-\\x{10FFFF}]*$"));
    const QStringList parts = name.trimmed().split(QLatin1Char('.'));
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString& p) { return ident.match(p).hasMatch(); });
}

QList<int> layer_order::ranks() const
{
    QList<int> rank(m_children.size());
    int next = 0;
    QList<QPair<int, int>> stack{{0, 0}}; // layer, its next sublayer
    while (!stack.isEmpty()) {
        const auto [layer, k] = stack.last();
        if (k < m_children[layer].size()) {
            ++stack.last().second;
            stack.append({m_children[layer][k], 0});
            continue;
        }
        rank[layer] = next++;
        stack.removeLast();
    }
    return rank;
}

int layer_order::added(int parent)
{
    m_children.append(QList<int>());
    m_children[parent].append(int(m_children.size() - 1));
    return int(m_children.size() - 1);
}

QList<placed_rule> applying_rules(const QList<css_rule>& sheet, layer_order& layers, const media_test& screen)
{
    struct collector : sheet_visitor {
        QList<placed_rule> rules;
        void style(const css_rule& rule, const rule_context& context) override
        {
            const QStringList list = selector_list(rule.prelude);
            if (std::all_of(list.cbegin(), list.cend(), [](const QString& s) { return selector_read(s); }))
                rules << placed_rule{rule.prelude, rule.block, context};
        }
    } c;
    walk(sheet, layers, screen, c);
    return c.rules;
}

QString engine_declarations(const QString& declarations, qint64& room)
{
    return longhands(without_display(declarations), room);
}

void engine_chunks(const QList<css_rule>& sheet, layer_order& layers, const media_test& screen, qint64& room,
                   QList<sheet_chunk>& chunks)
{
    const bool layered = std::any_of(sheet.cbegin(), sheet.cend(), [](const css_rule& r) {
        return r.type != css_rule::kind::style && r.name == QLatin1String("layer");
    });
    // Without layers the sheet is one piece, its @media blocks written as
    // they stand (the engine reads them, and pays for their nesting); with
    // layers each piece holds the rules of one layer, the @media blocks
    // around them left out (each holds: a rule under one that does not is
    // not walked).
    struct writer : sheet_visitor {
        QList<sheet_chunk>& chunks;
        qint64& room;
        bool layered;
        sheet_chunk current;
        writer(QList<sheet_chunk>& c, qint64& r, bool l) : chunks(c), room(r), layered(l) {}
        void to(int layer)
        {
            if (layer == current.layer) return;
            flush();
            current.layer = layer;
        }
        void flush()
        {
            if (!current.text.trimmed().isEmpty()) chunks << current;
            current.text.clear();
        }
        void style(const css_rule& rule, const rule_context& context) override
        {
            if (room < 0) return;
            const QString selectors = without_pseudo_selectors(rule.prelude);
            if (selectors.trimmed().isEmpty()) return;
            const QString declarations = engine_declarations(rule.block, room);
            to(context.layer);
            current.text += selectors + QLatin1Char('{') + declarations + QLatin1String("}\n");
        }
        void media(const QString& list, bool enter) override
        {
            if (layered) return;
            current.text += enter ? QStringLiteral("@media %1{\n").arg(list) : QStringLiteral("}\n");
        }
        void stray(const rule_context& context) override
        {
            to(context.layer);
            current.text += QLatin1Char('}');
        }
    } w(chunks, room, layered);
    walk(sheet, layers, screen, w);
    w.flush();
}

bool css_name_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

} // namespace htmlcheck
