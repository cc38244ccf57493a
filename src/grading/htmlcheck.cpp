#include "grading/htmlcheck.h"

#include "grading/htmlcost.h"

#include "platform/boundedread.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QDataStream>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <gumbo.h>
#include <litehtml.h>
#include <litehtml/el_before_after.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace htmlcheck {

namespace {

QString squeezed(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!c.isSpace() && c != QChar(0x3000) && c != QChar(0xA0)) out += c;
    return out;
}

QString tag_name(const GumboNode* n)
{
    const GumboElement& el = n->v.element;
    if (el.tag != GUMBO_TAG_UNKNOWN) return QString::fromLatin1(gumbo_normalized_tagname(el.tag));
    GumboStringPiece piece = el.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}



// The browser's own defaults for the properties the checks read; the style
// engine gets them as its master sheet, elements it did not see get them here.
struct ua_default {
    const char* tag;
    const char* property;
    const char* value;
};
constexpr ua_default kUaDefaults[] = {
    {"b", "font-weight", "bold"},       {"strong", "font-weight", "bold"}, {"th", "font-weight", "bold"},
    {"h1", "font-weight", "bold"},      {"h2", "font-weight", "bold"},     {"h3", "font-weight", "bold"},
    {"h4", "font-weight", "bold"},      {"h5", "font-weight", "bold"},     {"h6", "font-weight", "bold"},
    {"i", "font-style", "italic"},      {"em", "font-style", "italic"},    {"cite", "font-style", "italic"},
    {"var", "font-style", "italic"},    {"dfn", "font-style", "italic"},   {"address", "font-style", "italic"},
    {"center", "text-align", "center"}, {"th", "text-align", "center"},
};

// The properties whose specified values the checks read.
const QStringList& style_properties()
{
    static const QStringList list = [] {
        QStringList l{QStringLiteral("text-align"), QStringLiteral("font-weight"), QStringLiteral("font-style"),
                      QStringLiteral("color"),      QStringLiteral("margin-left"), QStringLiteral("margin-right"),
                      QStringLiteral("width"),      QStringLiteral("background-color"),
                      QStringLiteral("background-image")};
        for (const char* side : {"top", "right", "bottom", "left"})
            l << QStringLiteral("border-%1-width").arg(QLatin1String(side))
              << QStringLiteral("border-%1-style").arg(QLatin1String(side));
        return l;
    }();
    return list;
}

// The elements that never have an end tag.
bool is_void(const QString& tag)
{
    static const QStringList list{QStringLiteral("area"), QStringLiteral("base"),  QStringLiteral("br"),
                                  QStringLiteral("col"),  QStringLiteral("embed"), QStringLiteral("hr"),
                                  QStringLiteral("img"),  QStringLiteral("input"), QStringLiteral("link"),
                                  QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("source"),
                                  QStringLiteral("track"), QStringLiteral("wbr")};
    return list.contains(tag);
}

// The elements that end a line of text.
bool ends_line(const QString& tag)
{
    static const QStringList list{QStringLiteral("br"), QStringLiteral("p"),  QStringLiteral("div"),
                                  QStringLiteral("li"), QStringLiteral("tr"), QStringLiteral("hr"),
                                  QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                  QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
                                  QStringLiteral("table"), QStringLiteral("blockquote"), QStringLiteral("pre")};
    return list.contains(tag);
}

// Lengths in pixels the container hands back to the style engine stay within
// this bound (a page may ask for any size; nothing is laid out).
constexpr int kMaxContainerPixels = 1 << 20;

int clamped_pixels(qint64 px) { return int(std::clamp<qint64>(px, -kMaxContainerPixels, kMaxContainerPixels)); }

// A container for litehtml that draws nothing and loads nothing: the page is
// only styled, never laid out, and no other file is read.
class style_only_container : public litehtml::document_container {
public:
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int sizeIn, int, litehtml::font_style, unsigned int,
                                   litehtml::font_metrics* fm) override
    {
        if (fm) {
            const int size = std::clamp(sizeIn, 0, kMaxContainerPixels);
            fm->ascent = size;
            fm->descent = size / 4;
            fm->height = size + size / 4;
            fm->x_height = size / 2;
            fm->draw_spaces = true;
        }
        return 1;
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override
    {
        return clamped_pixels(qint64(std::strlen(text)) * 8);
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override
    {
    }
    int pt_to_px(int pt) const override { return clamped_pixels(qint64(pt) * 96 / 72); }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override
    {
        sz.width = 0;
        sz.height = 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
    void import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) override { text.clear(); }
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, 1024, 768); }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& m) const override
    {
        m.type = litehtml::media_type_screen;
        m.width = m.device_width = 1024;
        m.height = m.device_height = 768;
        m.color = 8;
        m.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "zh";
        culture = "CN";
    }
};

// The element children of a litehtml element, anonymous boxes looked through.
// The engine adds a child "::before" or "::after" to an element a rule for
// that pseudo-element matches (content or not): it stands for no element of
// the page and is passed over.
void element_children(const litehtml::element::ptr& e, std::vector<litehtml::element::ptr>& out, int depth = 0)
{
    for (size_t i = 0; i < e->get_children_count(); ++i) {
        litehtml::element::ptr c = e->get_child(int(i));
        if (!c || std::dynamic_pointer_cast<litehtml::el_before_after_base>(c)) continue;
        const char* t = c->get_tagName();
        if (t && *t) out.push_back(c);
        else if (depth < 8 && c->get_children_count() > 0) element_children(c, out, depth + 1);
    }
}

// Reads a regular file of at most maxBytes without blocking on anything else
// (a FIFO, a device): false with the reason in error otherwise.
bool read_regular(const QString& path, qint64 maxBytes, QByteArray& out, QString& error)
{
    switch (read_regular_file(path, maxBytes, out)) {
    case file_read::ok: return true;
    case file_read::not_regular: error = QStringLiteral("is not a regular file"); break;
    case file_read::too_large: error = QStringLiteral("is larger than %1 bytes").arg(maxBytes); break;
    case file_read::missing:
    case file_read::failed: error = QStringLiteral("cannot be read"); break;
    }
    return false;
}

// The start tags of a page (UTF-8), counted as the parser finds them: a "<"
// followed by a letter. As many or more than the elements they open (the
// text of <script>, <style> and comments is counted too).
qsizetype start_tags(const QByteArray& utf8)
{
    qsizetype n = 0;
    for (qsizetype i = utf8.indexOf('<'); i >= 0 && i + 1 < utf8.size(); i = utf8.indexOf('<', i + 1)) {
        const char c = utf8[i + 1];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++n;
    }
    return n;
}

// True when the page names its character set (a byte-order mark or a meta
// charset within the first 1024 bytes, where a browser looks for it).
bool charset_declared(const QByteArray& raw)
{
    if (raw.startsWith("\xEF\xBB\xBF") || raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) return true;
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*="),
                                         QRegularExpression::CaseInsensitiveOption);
    return meta.match(QString::fromLatin1(raw.left(1024))).hasMatch();
}

// The page's text: its declared charset; undeclared, UTF-8 when the bytes are
// valid UTF-8, else GB18030 (what a browser in a Chinese locale shows).
QString page_text(const QByteArray& raw)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(raw);
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(raw);
    if (decoder.hasError() && !charset_declared(raw)) {
        QStringDecoder gb("GB18030");
        if (gb.isValid()) text = gb.decode(raw);
    }
    return text;
}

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

// How much longer the longhands may make a page's style text in all (in
// characters): a page of many short shorthands is refused beyond it, as too
// costly to style.
constexpr qint64 kMaxLonghandGrowth = kMaxPageBytes / 4;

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

// Style text whose @media rules the style engine can read: one whose media
// query list has unbalanced parentheses (the engine reads past the end of
// "(" and throws) matches nothing, as a malformed query in a browser.
QString media_checked(const QString& css)
{
    static const QRegularExpression media(QStringLiteral("@media([^{};]*)\\{"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = media.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (parentheses_balanced(m.capturedView(1))) continue;
        out += css.mid(from, m.capturedStart(1) - from) + QStringLiteral(" not all ");
        from = m.capturedEnd(1);
    }
    return from == 0 ? css : out + css.mid(from);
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

// Where the prelude of the rule that begins at i ends: at its block's "{",
// a "}" or (an at-rule's) a ";", outside comments and quotes; else at the end.
qsizetype prelude_end(const QString& css, qsizetype i)
{
    const bool at = css[i] == QLatin1Char('@');
    while (i < css.size()) {
        const qsizetype past = skipped(css, i);
        if (past != i) {
            i = past;
            continue;
        }
        const QChar e = css[i];
        if (e == QLatin1Char('{') || e == QLatin1Char('}') || (at && e == QLatin1Char(';'))) break;
        ++i;
    }
    return i;
}

// Where the block that opens at i ends: past its "}", else at the end.
qsizetype block_end(const QString& css, qsizetype i)
{
    int depth = 0;
    for (; i < css.size(); ++i) {
        const qsizetype past = skipped(css, i);
        if (past != i) i = past - 1;
        else if (css[i] == QLatin1Char('{')) ++depth;
        else if (css[i] == QLatin1Char('}') && --depth == 0) return i + 1;
    }
    return css.size();
}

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
bool valid_selector(const QString& s, bool relative = false, bool elements = true, int depth = 0)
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
                if (!valid_selector(inner, p.name == QLatin1String("has"), false, depth + 1)) return false;
        }
    }
    return true;
}

// A rule's selector list without its selectors for pseudo-elements; "" when
// none is left, or when a selector of the list is not one a browser reads.
QString without_pseudo_selectors(const QString& prelude)
{
    const QStringList list = selector_list(prelude);
    QStringList kept;
    for (const QString& selector : list) {
        if (!valid_selector(selector)) return {};
        if (!has_pseudo_element(selector)) kept << selector;
    }
    return kept.size() == list.size() ? prelude : kept.join(QLatin1Char(','));
}

// Style text without its rules for pseudo-elements: a selector list keeps
// its other selectors, a rule left without any goes with its block, inside
// @media and the like too. The engine builds a box for each element such a
// rule matches, with the text of its content, and no check reads them: a
// page of many elements and one rule with a long content would exhaust the
// checker's memory. A rule whose list holds a selector a browser does not
// read goes whole (valid_selector). One pass with a stack of open blocks,
// however deep they nest.
QString without_pseudo_elements(const QString& css)
{
    static const QRegularExpression groups(QStringLiteral("^@(media|supports|document|-moz-document|layer|container)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(css.size());
    QList<bool> open{true}; // each open block: true when it holds rules (the sheet, @media), false for declarations
    qsizetype i = 0;
    while (i < css.size()) {
        const QChar c = css[i];
        if (!open.last()) { // declarations, copied as they stand
            const qsizetype end = skipped(css, i);
            if (end != i) {
                out += QStringView(css).mid(i, end - i);
                i = end;
                continue;
            }
            if (c == QLatin1Char('{')) open << false;
            else if (c == QLatin1Char('}') && open.size() > 1) open.removeLast();
            out += c;
            ++i;
            continue;
        }
        if (c.isSpace() || c == QLatin1Char('}')) {
            if (c == QLatin1Char('}') && open.size() > 1) open.removeLast();
            out += c;
            ++i;
            continue;
        }
        const bool at = c == QLatin1Char('@');
        const qsizetype end = prelude_end(css, i);
        const QString prelude = css.mid(i, end - i);
        if (end == css.size() || css[end] != QLatin1Char('{')) { // no block follows
            out += prelude;
            i = end;
            if (end < css.size() && css[end] == QLatin1Char(';')) {
                out += QLatin1Char(';');
                ++i;
            }
            continue;
        }
        const QString selectors = at || prelude.trimmed().isEmpty() ? prelude : without_pseudo_selectors(prelude);
        if (selectors.trimmed().isEmpty() && !prelude.trimmed().isEmpty()) { // the rule goes, with its block
            i = block_end(css, end);
            continue;
        }
        out += selectors + QLatin1Char('{');
        open << (at && groups.match(prelude).hasMatch());
        i = end + 1;
    }
    return out;
}

// Style text as the style engine gets it (room: as for longhands).
QString for_engine(const QString& css, qint64& room)
{
    return longhands(media_checked(without_pseudo_elements(without_display(css))), room);
}

// The cascade layers of a page's style sheets (@layer), each by a number, 0
// the rules of no layer. A layer's sublayers rank below its own rules, layers
// named earlier below those named later, and every layer below the rules of
// none; ranks() gives each layer its place in that order.
class layer_order {
public:
    // The sublayer name of parent (a new one when first named).
    int named(int parent, const QString& name)
    {
        const auto key = qMakePair(parent, name);
        auto it = m_byName.constFind(key);
        if (it != m_byName.cend()) return it.value();
        return m_byName.insert(key, added(parent)).value();
    }
    // A layer without a name: a new one each time.
    int anonymous(int parent) { return added(parent); }
    // The layer a dotted name ("a.b") names under parent; -1 for a name that is
    // no list of identifiers.
    int dotted(int parent, const QString& name)
    {
        if (!valid(name)) return -1;
        for (const QString& part : name.trimmed().split(QLatin1Char('.'))) parent = named(parent, part);
        return parent;
    }
    static bool valid(const QString& name)
    {
        static const QRegularExpression ident(
            QStringLiteral("^(-?[_a-zA-Z\\x{80}-\\x{10FFFF}]|--)[-_a-zA-Z0-9\\x{80}-\\x{10FFFF}]*$"));
        const QStringList parts = name.trimmed().split(QLatin1Char('.'));
        return std::all_of(parts.cbegin(), parts.cend(), [](const QString& p) { return ident.match(p).hasMatch(); });
    }
    QList<int> ranks() const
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

private:
    int added(int parent)
    {
        m_children.append(QList<int>());
        m_children[parent].append(int(m_children.size() - 1));
        return int(m_children.size() - 1);
    }
    QList<QList<int>> m_children{{}};
    QHash<QPair<int, QString>, int> m_byName;
};

// A piece of style text the style engine parses on its own: its layer, the
// media query list of its innermost @media block (an index into the page's
// lists; -1 for none) and its rules.
struct sheet_chunk {
    int layer = 0;
    int media = -1;
    QString text;
};

// Style text split by the cascade layers of its rules: the rules of each
// @layer block apart from those around it (an @media block around them kept as
// the chunk's media), the layers registered in order as they are named (also
// by "@layer a, b;"). A layer block whose name is no list of identifiers is
// dropped, as a browser drops it. Text without @layer is one chunk as it
// stands. The chunks together are never longer than the text; media: the
// media query lists of the page, each @media block's added once.
QList<sheet_chunk> layer_chunks(const QString& css, layer_order& layers, QStringList& media)
{
    if (!css.contains(QLatin1String("@layer"), Qt::CaseInsensitive)) return {{0, -1, css}};
    static const QRegularExpression layerRule(QStringLiteral("^@layer(?![-_a-zA-Z0-9\\x{80}-\\x{10FFFF}\\\\])"),
                                              QRegularExpression::CaseInsensitiveOption);
    QList<sheet_chunk> chunks;
    QList<sheet_chunk> open{{0, -1, QString()}}; // the sheet and each @media or @layer block open
    const auto flush = [&] {
        sheet_chunk& c = open.last();
        if (!c.text.trimmed().isEmpty()) chunks << c;
        c.text.clear();
    };
    qsizetype i = 0;
    while (i < css.size()) {
        const QChar c = css[i];
        if (c.isSpace() || (c == QLatin1Char('}') && open.size() == 1)) {
            open.last().text += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('}')) {
            flush();
            open.removeLast();
            ++i;
            continue;
        }
        const bool at = c == QLatin1Char('@');
        const qsizetype end = prelude_end(css, i);
        const QString prelude = css.mid(i, end - i);
        const bool layer = at && layerRule.match(prelude).hasMatch();
        const bool block = end < css.size() && css[end] == QLatin1Char('{');
        if (layer && !block) { // "@layer a, b;": the order of layers (none when a name is not one)
            const QStringList names = prelude.mid(6).split(QLatin1Char(','));
            if (std::all_of(names.cbegin(), names.cend(), layer_order::valid))
                for (const QString& name : names) layers.dotted(open.last().layer, name);
            i = end < css.size() && css[end] == QLatin1Char(';') ? end + 1 : end;
            continue;
        }
        if (layer) {
            const QString name = prelude.mid(6).trimmed();
            const int id = name.isEmpty() ? layers.anonymous(open.last().layer) : layers.dotted(open.last().layer, name);
            if (id < 0) {
                i = block_end(css, end);
                continue;
            }
            flush();
            open.append({id, open.last().media, QString()});
            i = end + 1;
            continue;
        }
        if (at && prelude.startsWith(QLatin1String("@media")) && block) { // (as the engine reads it)
            flush();
            // (one the engine cannot read matches nothing, as in media_checked)
            const QString list = prelude.mid(6).trimmed();
            media << (parentheses_balanced(list) ? list : QStringLiteral("not all"));
            open.append({open.last().layer, int(media.size() - 1), QString()});
            i = end + 1;
            continue;
        }
        // Any other rule, with its block, as it stands.
        const qsizetype past = block ? block_end(css, end) : std::min(end + (end < css.size() && css[end] == QLatin1Char(';')), css.size());
        open.last().text += QStringView(css).mid(i, past - i);
        i = past;
    }
    while (!open.isEmpty()) {
        flush();
        open.removeLast();
    }
    return chunks;
}

// Style sheets a page links or imports: at most this many references (links
// and @import rules, whatever they lead to) and kMaxPageBytes read in all; a
// page over either bound has style sheets too costly to apply.
constexpr int kMaxSheets = 32;

struct sheet_reads {
    QString folder; // the web folder: no sheet is read from outside it
    int references = 0;
    qint64 bytes = 0;
    bool over = false;
};

// The file an address names, resolved against base (the page's address, its
// base element's or the importing sheet's): the canonical path of an existing
// file inside the web folder, else "".
QString file_inside(const QString& folder, const QUrl& base, const QString& href)
{
    const QUrl relative = address(href);
    if (relative.path().isEmpty()) return {};
    const QUrl url = base.resolved(relative);
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    if (path.isEmpty()) return {};
    const QString real = QFileInfo(paths::resolve(QDir::cleanPath(path))).canonicalFilePath();
    if (real.isEmpty() || !paths::is_inside(real, folder) || !QFileInfo(real).isFile()) return {};
    return real;
}

// A style sheet file's text: in the character set of its byte-order mark or
// its @charset rule, else read as an undeclared page.
QString sheet_text(const QByteArray& raw)
{
    static const QRegularExpression charset(QStringLiteral("^@charset \"([A-Za-z0-9_.:-]+)\";"));
    const auto m = charset.match(QString::fromLatin1(raw.left(64)));
    if (m.hasMatch() && !QStringConverter::encodingForData(raw)) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(raw);
            if (!decoder.hasError()) return text;
        }
    }
    return page_text(raw);
}

// Style text whose blocks all close within it, as each sheet's do in a
// browser: a "}" that closes nothing is dropped, blocks left open are closed
// at its end. An imported sheet stands inside another's text.
QString balanced(const QString& css)
{
    QString out;
    out.reserve(css.size() + 8);
    int depth = 0;
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css[i];
        if (is_quote(c)) {
            const qsizetype end = quoted_end(css, i);
            out += css.mid(i, end - i);
            if (end == css.size() && (end - i < 2 || css[end - 1] != c)) out += c; // a string open at the end
            i = end - 1;
            continue;
        }
        if (c == QLatin1Char('{')) ++depth;
        else if (c == QLatin1Char('}') && depth == 0) continue;
        else if (c == QLatin1Char('}')) --depth;
        out += c;
    }
    return out + QLatin1Char('\n') + QString(depth, QLatin1Char('}'));
}

QString with_imports(const QString& css, const QUrl& base, sheet_reads& reads, const QStringList& chain);

// The text of the style sheet that href names (resolved against the folder
// base), with what it imports; "" for one a browser could not load here: not
// in the web folder, not a regular file, or one that imports itself on the way
// (chain: the sheets that import it).
QString linked_sheet(const QUrl& base, const QString& href, sheet_reads& reads, QStringList chain)
{
    if (++reads.references > kMaxSheets) {
        reads.over = true;
        return {};
    }
    const QString path = file_inside(reads.folder, base, href);
    if (path.isEmpty() || chain.contains(path)) return {};
    QByteArray raw;
    switch (read_regular_file(path, kMaxPageBytes - reads.bytes, raw)) {
    case file_read::ok: break;
    case file_read::too_large: reads.over = true; return {};
    default: return {};
    }
    reads.bytes += raw.size();
    chain << path;
    return with_imports(sheet_text(raw), QUrl::fromLocalFile(path), reads, chain);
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

// Style text (its comments taken out) with the sheets its @import rules name
// in their place, each inside an @media block when the rule names media. A
// browser honours @import only before any other rule; addresses are resolved
// against the folder base (the page's, or the importing sheet's).
QString with_imports(const QString& cssIn, const QUrl& base, sheet_reads& reads, const QStringList& chain)
{
    static const QRegularExpression comment(QStringLiteral("/\\*.*?(\\*/|$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression import(
        QStringLiteral("^@import\\s*(?:url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\"')\\s]*))\\s*\\)|\"([^\"]*)\"|'([^']*)')(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString css = cssIn;
    css.remove(comment);
    QString out;
    qsizetype i = 0;
    while (!reads.over) {
        while (i < css.size() && css[i].isSpace()) ++i;
        const QStringView rest = QStringView(css).mid(i);
        if (rest.startsWith(u"<!--") || rest.startsWith(u"-->")) {
            i += rest.startsWith(u"<!--") ? 4 : 3;
            continue;
        }
        const bool isImport = rest.startsWith(u"@import", Qt::CaseInsensitive);
        if (!isImport && !rest.startsWith(u"@charset", Qt::CaseInsensitive)) break;
        const qsizetype end = declaration_end(css, i);
        if (end < css.size() && css[end] != QLatin1Char(';')) break; // a block follows: not such a rule
        const auto m = import.match(css.mid(i, end - i));
        i = end + 1;
        if (!isImport || !m.hasMatch()) continue;
        QString href;
        for (int g = 1; g <= 5; ++g)
            if (m.capturedStart(g) >= 0) href = css_unescaped(m.captured(g));
        const QString sheet = linked_sheet(base, href, reads, chain);
        QString media = m.captured(6).trimmed();
        if (sheet.isEmpty()) continue;
        // "layer" or "layer(name)" before the media: the sheet's rules go into that cascade layer.
        static const QRegularExpression layer(QStringLiteral("^layer(?:\\(([^()]*)\\))?(?=\\s|$)"),
                                              QRegularExpression::CaseInsensitiveOption);
        QString text = balanced(sheet);
        if (const auto l = layer.match(media); l.hasMatch()) {
            text = QStringLiteral("@layer %1 {\n%2\n}").arg(l.captured(1), text);
            media = media.mid(l.capturedLength()).trimmed();
        }
        out += media.isEmpty() ? text + QLatin1Char('\n') : QStringLiteral("@media %1 {\n%2\n}\n").arg(media, text);
    }
    return out + css.mid(i);
}

// True for a style sheet type a browser reads as CSS: none, or "text/css" in
// any letter case (nothing else: not "text/less", not "text/css; charset=utf-8").
bool is_css_type(const QString& type) { return type.isEmpty() || type.compare(QLatin1String("text/css"), Qt::CaseInsensitive) == 0; }

// True when a style sheet with these attributes applies: one without a title,
// or one of the preferred set, whose title is the first one met (preferred:
// that title, set by the first titled sheet).
bool in_preferred_set(const QMap<QString, QString>& attrs, QString& preferred)
{
    const QString title = attrs.value(QStringLiteral("title"));
    if (title.isEmpty()) return true;
    if (preferred.isNull()) preferred = title;
    return title == preferred;
}

// True when a browser loads the link as a style sheet: "stylesheet" among its
// rel keywords (any letter case) without "alternate", an address, no type or
// the type text/css, and not disabled.
bool is_sheet_link(const QMap<QString, QString>& attrs)
{
    if (attrs.contains(QStringLiteral("disabled"))) return false;
    const QStringList rel = attrs.value(QStringLiteral("rel")).toLower().simplified().split(QLatin1Char(' '));
    const QString type = attrs.value(QStringLiteral("type")).trimmed().toLower();
    return rel.contains(QLatin1String("stylesheet")) && !rel.contains(QLatin1String("alternate")) &&
           !attrs.value(QStringLiteral("href")).trimmed().isEmpty() && is_css_type(type);
}

int length_px(const QString& valueIn)
{
    const QString v = valueIn.trimmed().toLower();
    if (v == QLatin1String("thin")) return 1;
    if (v == QLatin1String("medium")) return 3;
    if (v == QLatin1String("thick")) return 5;
    static const QRegularExpression len(QStringLiteral("^(\\d+(?:\\.\\d+)?|\\.\\d+)(px|pt)?$"));
    const auto m = len.match(v);
    if (!m.hasMatch()) return 0;
    double d = m.captured(1).toDouble();
    if (m.captured(2) == QLatin1String("pt")) d = d * 96.0 / 72.0;
    if (d > 0 && d < 1) return 1; // a hairline is drawn one pixel wide
    return int(std::lround(std::min(d, 1e6)));
}

} // namespace

bool same_text(const QString& a, const QString& b) { return squeezed(a) == squeezed(b); }

QUrl address(const QString& href)
{
    QString h = href.trimmed();
    h.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QUrl(h);
}


namespace {
const char kPageMagic[] = "qorvex page 2";
}

QByteArray page::to_bytes() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << QByteArray(kPageMagic) << m_ok << m_error << m_folder << m_pageDir << qint32(m_nodes.size());
    for (const node& n : m_nodes)
        s << n.tag << n.attrs << n.text << qint32(n.parent) << n.children << n.styled << n.css << n.inert;
    return out;
}

page page::from_bytes(const QByteArray& bytes)
{
    page p;
    QDataStream s(bytes);
    QByteArray magic;
    qint32 count = 0;
    s >> magic >> p.m_ok >> p.m_error >> p.m_folder >> p.m_pageDir >> count;
    if (magic != kPageMagic || s.status() != QDataStream::Ok || count < 0 || count > 16 * kMaxTags) return page();
    p.m_nodes.resize(count);
    for (qint32 i = 0; i < count; ++i) {
        node& n = p.m_nodes[i];
        qint32 parent = -1;
        s >> n.tag >> n.attrs >> n.text >> parent >> n.children >> n.styled >> n.css >> n.inert;
        n.parent = parent;
        // A tree in document order: parents before, children after the node.
        bool sound = s.status() == QDataStream::Ok && parent >= -1 && parent < i && (parent >= 0 || i == 0);
        for (int c : n.children) sound = sound && c > i && c < count;
        if (!sound) return page();
    }
    if (!s.atEnd()) return page();
    return p;
}

page page::load_here(const QString& folderIn, const QString& file)
{
    page p;
    const QString folder = QFileInfo(paths::resolve(folderIn)).canonicalFilePath();
    if (folder.isEmpty()) {
        p.m_error = QStringLiteral("web folder %1 is missing").arg(folderIn);
        return p;
    }
    p.m_folder = folder;
    const QString path = paths::resolve(folder + QLatin1Char('/') + file);
    const QFileInfo fi(path);
    const QString real = fi.canonicalFilePath();
    if (real.isEmpty() || !fi.isFile()) {
        p.m_error = QStringLiteral("%1 is missing").arg(file);
        return p;
    }
    if (!paths::is_inside(real, folder)) {
        p.m_error = QStringLiteral("%1 lies outside the web folder").arg(file);
        return p;
    }
    QByteArray raw;
    QString why;
    if (!read_regular(real, kMaxPageBytes, raw, why)) {
        p.m_error = file + QLatin1Char(' ') + why;
        return p;
    }
    p.m_pageDir = QFileInfo(real).absolutePath();

    // gumbo reads UTF-8.
    const QByteArray utf8 = page_text(raw).toUtf8();
    if (start_tags(utf8) > kMaxTags) {
        p.m_error = QStringLiteral("%1 has more than %2 tags").arg(file).arg(kMaxTags);
        return p;
    }

    // Parse errors are not kept: gumbo copies the whole stack of open elements
    // into each one, so a page of deeply nested unclosed tags would cost memory
    // and time with the square of its depth. The tree is the same either way.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* out = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!out) {
        p.m_error = QStringLiteral("%1 cannot be parsed").arg(file);
        return p;
    }
    // Copy the tree, depth first with an explicit stack, into our nodes.
    struct item {
        const GumboNode* node;
        int parent;
        int depth;
    };
    QList<item> stack{{out->root, -1, 0}};
    int elements = 0;
    while (!stack.isEmpty()) {
        const item it = stack.takeLast();
        node n;
        n.parent = it.parent;
        if (it.node->type == GUMBO_NODE_ELEMENT || it.node->type == GUMBO_NODE_TEMPLATE) {
            if (++elements > kMaxElements) break;
            n.tag = tag_name(it.node);
            n.inert = it.node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML;
            const GumboVector& attrs = it.node->v.element.attributes;
            for (unsigned i = 0; i < attrs.length; ++i) {
                const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
                n.attrs.insert(QString::fromUtf8(a->name).toLower(), QString::fromUtf8(a->value));
            }
        } else if (it.node->type == GUMBO_NODE_TEXT || it.node->type == GUMBO_NODE_WHITESPACE ||
                   it.node->type == GUMBO_NODE_CDATA) {
            n.tag = QStringLiteral("#text");
            n.text = QString::fromUtf8(it.node->v.text.text);
        } else {
            continue; // comments
        }
        const int index = int(p.m_nodes.size());
        p.m_nodes.append(n);
        if (it.parent >= 0) p.m_nodes[it.parent].children.append(index);
        // A template's content is no part of the document: a browser shows
        // none of its elements and applies none of its style sheets. Nor is
        // a noscript element's in a browser that runs scripts: it reads that
        // content as text and shows none of it.
        if (n.tag == QLatin1String("#text") || it.depth >= kMaxDepth || it.node->type == GUMBO_NODE_TEMPLATE ||
            (n.tag == QLatin1String("noscript") && !n.inert))
            continue;
        const GumboVector& children = it.node->v.element.children;
        for (unsigned i = children.length; i-- > 0;)
            stack.append({static_cast<const GumboNode*>(children.data[i]), index, it.depth + 1});
    }
    gumbo_destroy_output(&options, out);
    if (elements > kMaxElements) {
        // (formatting elements the parser opens again in every paragraph)
        p.m_error = QStringLiteral("%1 has more than %2 elements").arg(file).arg(kMaxElements);
        p.m_nodes.clear();
        return p;
    }
    if (!p.compute_styles()) {
        p.m_error = QStringLiteral("%1 has style sheets too costly to apply: %2").arg(file, p.m_error);
        p.m_nodes.clear();
        return p;
    }
    p.m_ok = true;
    return p;
}

bool page::compute_styles()
{
    if (m_nodes.isEmpty()) return true;
    // The style sheets in document order: each <style> block and each linked
    // sheet, with the sheets they import in place of their @import rules, as
    // the engine gets them: split by their cascade layers. What the engine
    // would spend on them is counted before it sees them (see htmlcost.h).
    const auto longhands_over = [this] {
        m_error = QStringLiteral("background and border shorthands that lengthen the style text by more than %1 characters")
                      .arg(kMaxLonghandGrowth);
        return false;
    };
    QSet<int> sheetNodes;
    sheet_reads reads{m_folder};
    const QUrl base = base_url();
    QList<sheet_chunk> chunks;
    layer_order layers;
    QStringList mediaLists; // of the chunks
    QString preferred; // the title of the preferred set of style sheets: the first title met
    style_elements counted;
    QHash<int, int> elementOf; // node -> its index in counted
    qint64 room = kMaxLonghandGrowth;
    for (int i = 0; i < m_nodes.size(); ++i) {
        const node& n = m_nodes[i];
        if (n.tag == QLatin1String("#text")) continue;
        elementOf.insert(i, int(counted.list.size()));
        counted.add(n.tag, n.attrs.value(QStringLiteral("id")), n.attrs.value(QStringLiteral("class")),
                    elementOf.value(n.parent, -1));
        QString sheet;
        if (n.tag == QLatin1String("style") && is_css_type(n.attrs.value(QStringLiteral("type")))) {
            if (!in_preferred_set(n.attrs, preferred)) continue;
            for (int c : n.children) sheet += m_nodes[c].text;
            sheet = with_imports(sheet, base, reads, {});
        } else if (n.tag == QLatin1String("link") && !n.inert && is_sheet_link(n.attrs)) {
            if (!in_preferred_set(n.attrs, preferred)) continue;
            sheet = linked_sheet(base, n.attrs.value(QStringLiteral("href")), reads, {});
        } else {
            continue;
        }
        if (reads.over) {
            m_error = QStringLiteral("more than %1 style sheet references or %2 bytes of linked sheets")
                          .arg(kMaxSheets)
                          .arg(kMaxPageBytes);
            return false;
        }
        // The engine reads no media attribute: the sheet goes inside @media.
        static const QRegularExpression blocks(QStringLiteral("[{};]"));
        const QString media = n.attrs.value(QStringLiteral("media")).trimmed();
        if (media.contains(blocks)) sheet.clear(); // no media query list
        else if (!media.isEmpty()) sheet = QStringLiteral("@media %1 {\n%2\n}").arg(media, balanced(sheet));
        sheet = for_engine(sheet, room);
        if (room < 0) return longhands_over();
        sheetNodes.insert(i);
        chunks << layer_chunks(sheet, layers, mediaLists);
    }
    QStringList sheets;
    for (const sheet_chunk& c : chunks) sheets << c.text;
    if (!style_within_bounds(sheets, counted, &m_error)) return false;
    // The style engine gets the tree as parsed, without its text (a page of
    // many words would make many engine objects) and without style sheets: a
    // sheet's element is an empty <style> element (a link's too: the engine
    // reads no file). The engine parses it again with gumbo; its elements are
    // paired with ours tag by tag, and a subtree where the two differ stays
    // unstyled. The sheets are applied to its elements afterwards (below).
    const auto engineTag = [&](int i) { return sheetNodes.contains(i) ? QStringLiteral("style") : m_nodes[i].tag; };
    QHash<int, std::string> inlineStyle; // node -> its style attribute as the engine gets it
    QString html;
    struct step {
        int node;
        bool close;
    };
    QList<step> stack{{0, false}};
    while (!stack.isEmpty()) {
        const step st = stack.takeLast();
        const node& n = m_nodes[st.node];
        if (st.close) {
            html += QStringLiteral("</") + n.tag + QLatin1Char('>');
            continue;
        }
        if (n.tag == QLatin1String("#text")) continue;
        const bool sheet = sheetNodes.contains(st.node);
        html += QLatin1Char('<') + engineTag(st.node);
        static const QRegularExpression plainName(QStringLiteral("^[a-z_:][a-z0-9_:.-]*$"));
        for (auto a = n.attrs.cbegin(); a != n.attrs.cend(); ++a) {
            if (!plainName.match(a.key()).hasMatch()) continue;
            if (sheet && n.tag != QLatin1String("style")) continue;
            if (a.key() == QLatin1String("style")) {
                inlineStyle.insert(st.node, for_engine(a.value(), room).toStdString());
                continue;
            }
            QString v = a.value();
            v.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"));
            html += QLatin1Char(' ') + a.key() + QStringLiteral("=\"") + v + QLatin1Char('"');
        }
        html += QLatin1Char('>');
        if (sheet) {
            html += QStringLiteral("</style>");
            continue;
        }
        if (is_void(n.tag)) continue;
        stack.append({st.node, true});
        for (qsizetype c = n.children.size(); c-- > 0;) stack.append({n.children[c], false});
    }
    if (room < 0) return longhands_over();

    QByteArray master;
    for (const ua_default& d : kUaDefaults)
        master += QByteArray(d.tag) + " { " + d.property + ": " + d.value + " }\n";
    style_only_container container;
    litehtml::context context;
    context.load_master_stylesheet(master.constData());
    litehtml::document::ptr doc = litehtml::document::createFromUTF8(html.toUtf8().constData(), &container, &context);
    if (!doc || !doc->root()) return true;

    // The page's style sheets as one sheet of the engine, each chunk parsed on
    // its own. The engine ranks rules by specificity, then order; the first
    // part of a specificity, never set by a selector, takes the rank of the
    // rule's cascade layer, so that a later layer wins over an earlier one and
    // the rules of no layer over all, whatever their selectors.
    const QList<int> rank = layers.ranks();
    litehtml::media_features features;
    container.get_media_features(features);
    litehtml::css author;
    std::vector<litehtml::media_query_list::ptr> media(size_t(mediaLists.size()));
    for (const sheet_chunk& c : chunks) {
        const size_t before = author.selectors().size();
        if (c.media >= 0 && !media[size_t(c.media)])
            media[size_t(c.media)] = litehtml::media_query_list::create_from_string(mediaLists[c.media].toStdString(), doc);
        author.parse_stylesheet(c.text.toUtf8().constData(), "", doc, c.media < 0 ? nullptr : media[size_t(c.media)]);
        for (size_t k = before; k < author.selectors().size(); ++k) {
            const litehtml::css_selector::ptr& selector = author.selectors()[k];
            selector->m_specificity.a = rank[c.layer];
            if (selector->m_media_query) selector->m_media_query->apply_media_features(features);
        }
    }
    author.sort_selectors();
    doc->root()->apply_stylesheet(author);

    QList<QPair<int, litehtml::element::ptr>> pairs{{0, doc->root()}};
    while (!pairs.isEmpty()) {
        const auto [i, el] = pairs.takeLast();
        node& n = m_nodes[i];
        if (QString::fromUtf8(el->get_tagName()) != engineTag(i)) continue;
        // The style attribute over the sheets, as the engine itself adds it.
        if (inlineStyle.contains(i)) el->add_style(inlineStyle.value(i), "");
        n.styled = true;
        for (const QString& prop : style_properties()) {
            const char* v = el->get_style_property(prop.toLatin1().constData(), false, "");
            if (v && *v) n.css.insert(prop, QString::fromUtf8(v).trimmed());
        }
        std::vector<litehtml::element::ptr> theirs;
        element_children(el, theirs);
        size_t k = 0;
        for (int c : n.children) {
            if (m_nodes[c].tag == QLatin1String("#text")) continue;
            const bool same = k < theirs.size() && QString::fromUtf8(theirs[k]->get_tagName()) == engineTag(c);
            // The engine leaves out a template (its parser makes it a node of
            // another kind): the pairing passes it over.
            if (!same && m_nodes[c].tag == QLatin1String("template")) continue;
            if (!same) break;
            pairs.append({c, theirs[k++]});
        }
    }
    return true;
}

QString page::title() const
{
    const int t = first_in_effect(QStringLiteral("title"));
    return t < 0 ? QString() : text(t);
}

int page::first_in_effect(const QString& tag, const QString& attribute) const
{
    for (int e : elements(tag))
        if (!m_nodes[e].inert && (attribute.isEmpty() || m_nodes[e].attrs.contains(attribute))) return e;
    return -1;
}

QUrl page::base_url() const
{
    // The first base element with an address, resolved against the page's folder.
    const QUrl folder = QUrl::fromLocalFile(m_pageDir + QLatin1Char('/'));
    const int b = first_in_effect(QStringLiteral("base"), QStringLiteral("href"));
    if (b < 0) return folder;
    const QUrl own = address(attr(b, QStringLiteral("href")));
    return own.isValid() ? folder.resolved(own) : folder;
}

QList<int> page::elements(const QString& tagName) const
{
    QList<int> out;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].tag != QLatin1String("#text") && (tagName.isEmpty() || m_nodes[i].tag == tagName)) out << i;
    return out;
}

QString page::text(int e) const
{
    if (e < 0 || e >= m_nodes.size()) return {};
    QString out;
    QList<int> stack{e};
    while (!stack.isEmpty()) {
        const int i = stack.takeLast();
        const node& n = m_nodes[i];
        if (n.tag == QLatin1String("#text")) out += n.text;
        else if (n.tag == QLatin1String("br")) out += QLatin1Char(' ');
        else if (i != e && (n.tag == QLatin1String("script") || n.tag == QLatin1String("style"))) continue;
        for (qsizetype c = n.children.size(); c-- > 0;) stack.append(n.children[c]);
    }
    return out.simplified();
}

QStringList page::lines(int e) const
{
    // A line ends at a line break and where a block begins or ends.
    QStringList out{QString()};
    struct step {
        int node;
        bool close;
    };
    QList<step> stack{{e, false}};
    while (!stack.isEmpty()) {
        const step st = stack.takeLast();
        const node& n = m_nodes[st.node];
        if (st.close) {
            out << QString();
            continue;
        }
        if (n.tag == QLatin1String("#text")) {
            out.last() += n.text;
            continue;
        }
        if (st.node != e && (n.tag == QLatin1String("script") || n.tag == QLatin1String("style"))) continue;
        if (st.node != e && ends_line(n.tag)) {
            out << QString();
            stack.append({st.node, true});
        }
        for (qsizetype c = n.children.size(); c-- > 0;) stack.append({n.children[c], false});
    }
    QStringList lines;
    for (const QString& l : out)
        if (!l.simplified().isEmpty()) lines << l.simplified();
    return lines;
}

QString page::style(int e, const QString& property) const
{
    qint64 room = kMaxLonghandGrowth;
    const QStringList decls = for_engine(attr(e, QStringLiteral("style")), room).split(QLatin1Char(';'));
    QString value;
    for (const QString& d : decls) {
        const qsizetype colon = d.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        if (d.left(colon).trimmed().toLower() == property) value = d.mid(colon + 1).trimmed();
    }
    static const QRegularExpression important(QStringLiteral("\\s*!important$"));
    value.remove(important);
    return value;
}

int page::find(const QStringList& tags, const QString& wanted) const
{
    int found = -1;
    const QString want = squeezed(wanted);
    for (int i = 0; i < m_nodes.size(); ++i) {
        const node& n = m_nodes[i];
        if (n.tag == QLatin1String("#text") || (!tags.isEmpty() && !tags.contains(n.tag))) continue;
        if (squeezed(text(i)) != want) continue;
        // Prefer the innermost: a later element inside the one found.
        if (found < 0 || inherited(i, [&](int a) { return a == found; })) found = i;
        else if (found >= 0) break;
    }
    if (found >= 0 || want.isEmpty()) return found;
    for (int i = 0; i < m_nodes.size(); ++i) {
        const node& n = m_nodes[i];
        if (n.tag == QLatin1String("#text") || (!tags.isEmpty() && !tags.contains(n.tag))) continue;
        if (!squeezed(text(i)).contains(want)) continue;
        bool hit = false;
        for (const QString& line : lines(i)) hit = hit || squeezed(line) == want;
        if (!hit) continue;
        if (found < 0 || inherited(i, [&](int a) { return a == found; })) found = i;
        else break;
    }
    return found;
}

int page::next(const QString& tagName, int e) const
{
    for (int i = e + 1; i < m_nodes.size(); ++i)
        if (m_nodes[i].tag == tagName) return i;
    return -1;
}

bool page::inherited(int e, const std::function<bool(int)>& test) const
{
    for (int i = e; i >= 0 && i < m_nodes.size(); i = m_nodes[i].parent)
        if (test(i)) return true;
    return false;
}

QString page::specified(int e, const QString& property) const
{
    if (e < 0 || e >= m_nodes.size()) return {};
    const node& n = m_nodes[e];
    if (n.styled) return n.css.value(property);
    const QString own = style(e, property);
    if (!own.isEmpty()) return own;
    for (const ua_default& d : kUaDefaults)
        if (n.tag == QLatin1String(d.tag) && property == QLatin1String(d.property)) return QString::fromLatin1(d.value);
    return {};
}

QString page::alignment(int e) const
{
    for (int i = e; i >= 0 && i < m_nodes.size(); i = m_nodes[i].parent) {
        QString a = specified(i, QStringLiteral("text-align")).toLower();
        if (a.isEmpty()) a = attr(i, QStringLiteral("align")).trimmed().toLower();
        if (a.isEmpty() || a == QLatin1String("inherit")) continue;
        if (a == QLatin1String("middle") || a.endsWith(QLatin1String("center"))) return QStringLiteral("center");
        if (a == QLatin1String("start") || a == QLatin1String("initial")) return QStringLiteral("left");
        if (a == QLatin1String("end")) return QStringLiteral("right");
        return a;
    }
    return QStringLiteral("left");
}

bool page::bold(int e) const
{
    for (int i = e; i >= 0 && i < m_nodes.size(); i = m_nodes[i].parent) {
        const QString w = specified(i, QStringLiteral("font-weight")).toLower();
        if (w.isEmpty() || w == QLatin1String("inherit")) continue;
        return w == QLatin1String("bold") || w == QLatin1String("bolder") || w.toInt() >= 600;
    }
    return false;
}

bool page::italic(int e) const
{
    for (int i = e; i >= 0 && i < m_nodes.size(); i = m_nodes[i].parent) {
        const QString s = specified(i, QStringLiteral("font-style")).toLower();
        if (s.isEmpty() || s == QLatin1String("inherit")) continue;
        return s == QLatin1String("italic") || s.startsWith(QLatin1String("oblique"));
    }
    return false;
}

QString page::color(int e) const
{
    for (int i = e; i >= 0 && i < m_nodes.size(); i = m_nodes[i].parent) {
        QString c = specified(i, QStringLiteral("color"));
        if (c.isEmpty() && !m_nodes[i].styled && m_nodes[i].tag == QLatin1String("font"))
            c = attr(i, QStringLiteral("color"));
        if (c.isEmpty() || c.compare(QLatin1String("inherit"), Qt::CaseInsensitive) == 0 ||
            c.compare(QLatin1String("currentcolor"), Qt::CaseInsensitive) == 0)
            continue;
        return c;
    }
    return {};
}

int page::border_width(int e, const QString& side) const
{
    QString st = specified(e, QStringLiteral("border-%1-style").arg(side)).trimmed().toLower();
    QString w = specified(e, QStringLiteral("border-%1-width").arg(side));
    // A table's border attribute draws an outset frame of its width (1 when
    // it is no number), as a hint that style rules for the border override.
    const QString frame = attr(e, QStringLiteral("border")).trimmed();
    if (st.isEmpty() && tag(e) == QLatin1String("table") && m_nodes.value(e).attrs.contains(QStringLiteral("border"))) {
        st = QStringLiteral("outset");
        bool number = false;
        const int n = frame.toInt(&number);
        if (w.isEmpty() || w.trimmed() == frame) w = QString::number(number && n >= 0 ? n : 1);
    }
    if (st.isEmpty() || st == QLatin1String("none") || st == QLatin1String("hidden")) return 0;
    return w.isEmpty() ? 3 : length_px(w); // a border without a width is "medium"
}

QString page::background_color() const
{
    // The root's background is the canvas's; a root without one takes the body's.
    auto own = [this](const QString& tag, QString& color) {
        const QList<int> e = elements(tag);
        if (e.isEmpty()) return false;
        // (bgcolor only where no rule sets the colour: "background: none" takes it away)
        color = specified(e.first(), QStringLiteral("background-color")).trimmed();
        if (color.isEmpty() && tag == QLatin1String("body")) color = attr(e.first(), QStringLiteral("bgcolor")).trimmed();
        if (color.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0) color.clear();
        const QString image = specified(e.first(), QStringLiteral("background-image")).trimmed().toLower();
        return !color.isEmpty() || (!image.isEmpty() && image != QLatin1String("none"));
    };
    QString color;
    if (own(QStringLiteral("html"), color)) return color;
    own(QStringLiteral("body"), color);
    return color;
}

int page::pixels(int e, const QString& attribute, const QString& property) const
{
    static const QRegularExpression px(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*(px)?\\s*$"));
    QString v = specified(e, property);
    if (v.isEmpty()) v = attr(e, attribute);
    const auto m = px.match(v);
    return m.hasMatch() ? qRound(std::min(m.captured(1).toDouble(), 1e6)) : -1;
}

QString page::local_file(const QString& href) const { return file_inside(m_folder, base_url(), href); }

QString page::folder_file(const QString& name) const
{
    return file_inside(m_folder, QUrl::fromLocalFile(m_pageDir + QLatin1Char('/')), name);
}

QString page::target(int a) const
{
    // The link's own target, even an empty one; else the first base element's that has one.
    if (m_nodes.value(a).attrs.contains(QStringLiteral("target"))) return attr(a, QStringLiteral("target"));
    const int b = first_in_effect(QStringLiteral("base"), QStringLiteral("target"));
    return b < 0 ? QString() : attr(b, QStringLiteral("target"));
}

QList<QStringList> page::table_rows(int table) const
{
    QList<QStringList> rows;
    for (const QList<int>& cells : table_cells(table)) {
        QStringList texts;
        for (int c : cells) texts << text(c);
        rows << texts;
    }
    return rows;
}

QList<QList<int>> page::table_cells(int table) const
{
    QList<QList<int>> rows;
    QList<int> stack{table};
    // Rows directly in the table or in its head/body/foot, not in inner tables.
    QList<int> trs;
    while (!stack.isEmpty()) {
        const int i = stack.takeFirst();
        for (int c : m_nodes.value(i).children) {
            const QString t = m_nodes[c].tag;
            if (t == QLatin1String("tr")) trs << c;
            else if (t == QLatin1String("thead") || t == QLatin1String("tbody") || t == QLatin1String("tfoot"))
                stack << c;
        }
    }
    std::sort(trs.begin(), trs.end());
    for (int tr : trs) {
        QList<int> cells;
        for (int c : m_nodes[tr].children)
            if (m_nodes[c].tag == QLatin1String("td") || m_nodes[c].tag == QLatin1String("th")) cells << c;
        rows << cells;
    }
    return rows;
}

} // namespace htmlcheck
