#include "grading/htmlcheck.h"

#include "grading/htmlcost.h"
#include "grading/stylesheet.h"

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

QList<css_rule> with_imports(const QString& css, const QUrl& base, sheet_reads& reads, const QStringList& chain);

// The rules of the style sheet that href names (resolved against the folder
// base), with what it imports; none for one a browser could not load here:
// not in the web folder, not a regular file, or one that imports itself on
// the way (chain: the sheets that import it).
QList<css_rule> linked_sheet(const QUrl& base, const QString& href, sheet_reads& reads, QStringList chain)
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

// A sheet's rules with the rules of the sheets its @import rules name in
// their place, inside the groups of the import's conditions; addresses are
// resolved against the folder base (the page's, or the importing sheet's).
QList<css_rule> with_imports(const QString& css, const QUrl& base, sheet_reads& reads, const QStringList& chain)
{
    QList<css_rule> out;
    for (const css_rule& r : read_sheet(css)) {
        if (reads.over) break;
        css_import import;
        if (r.type != css_rule::kind::statement || r.name != QLatin1String("import")) out << r;
        else if (import_of(r, import)) out << imported_rules(import, linked_sheet(base, import.href, reads, chain));
    }
    return out;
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

// What styling a page gathers on the way: its sheets' rules and elements as
// the style bounds count them, the engine's own pieces of text.
struct page::styling {
    QSet<int> sheetNodes;               // the <style> and <link> elements whose sheets apply
    QList<QList<css_rule>> sheets;      // their rules, in document order, imports in place
    style_elements counted;
    qint64 room = kMaxLonghandGrowth;   // how much longer the shorthands may still make the text
    QList<sheet_chunk> chunks;          // the sheets as the engine parses them
    QList<int> rank;                    // each layer's rank
    QHash<int, std::string> inlineStyle; // node -> its style attribute as the engine gets it
};

namespace {

QString longhands_over()
{
    return QStringLiteral("background and border shorthands that lengthen the style text by more than %1 characters")
        .arg(kMaxLonghandGrowth);
}

// Whether media query lists hold on the screen the container describes, as
// the engine reads them (each list once).
class screen_media {
public:
    bool operator()(const QString& list)
    {
        auto it = m_known.constFind(list);
        if (it != m_known.cend()) return it.value();
        if (!m_doc) { // (a document for the lengths of the queries, made for a page that has some)
            m_doc = litehtml::document::createFromUTF8("<html></html>", &m_container, &m_context);
            m_container.get_media_features(m_features);
        }
        const auto queries = litehtml::media_query_list::create_from_string(list.toStdString(), m_doc);
        if (queries) queries->apply_media_features(m_features);
        return m_known.insert(list, queries && queries->is_used()).value();
    }

private:
    style_only_container m_container;
    litehtml::context m_context;
    litehtml::document::ptr m_doc;
    litehtml::media_features m_features;
    QHash<QString, bool> m_known;
};

} // namespace

bool page::read_sheets(styling& s)
{
    // The style sheets in document order: each <style> block and each linked
    // sheet, with the sheets they import in place of their @import rules.
    sheet_reads reads{m_folder};
    const QUrl base = base_url();
    QString preferred; // the title of the preferred set of style sheets: the first title met
    QHash<int, int> elementOf; // node -> its index in counted
    for (int i = 0; i < m_nodes.size(); ++i) {
        const node& n = m_nodes[i];
        if (n.tag == QLatin1String("#text")) continue;
        elementOf.insert(i, int(s.counted.list.size()));
        s.counted.add(n.tag, n.attrs.value(QStringLiteral("id")), n.attrs.value(QStringLiteral("class")),
                      elementOf.value(n.parent, -1));
        QList<css_rule> sheet;
        if (n.tag == QLatin1String("style") && is_css_type(n.attrs.value(QStringLiteral("type")))) {
            if (!in_preferred_set(n.attrs, preferred)) continue;
            QString text;
            for (int c : n.children) text += m_nodes[c].text;
            sheet = with_imports(text, base, reads, {});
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
        // The sheet of an element with a media attribute applies under it.
        static const QRegularExpression blocks(QStringLiteral("[{};]"));
        const QString media = n.attrs.value(QStringLiteral("media")).trimmed();
        if (media.contains(blocks)) sheet.clear(); // no media query list
        else if (!media.isEmpty()) sheet = within_media(media, sheet);
        s.sheetNodes.insert(i);
        s.sheets << sheet;
    }
    return true;
}

bool page::engine_sheets(styling& s)
{
    // The sheets as the engine gets them, split by their cascade layers.
    // What the engine would spend on them is counted before it sees them
    // (see htmlcost.h).
    screen_media screen;
    const media_test holds = [&screen](const QString& list) { return screen(list); };
    layer_order layers;
    for (const QList<css_rule>& sheet : s.sheets) {
        engine_chunks(sheet, layers, holds, s.room, s.chunks);
        if (s.room < 0) {
            m_error = longhands_over();
            return false;
        }
    }
    s.rank = layers.ranks();
    QStringList texts;
    for (const sheet_chunk& c : s.chunks) texts << c.text;
    return style_within_bounds(texts, s.counted, &m_error);
}

QString page::engine_tag(const styling& s, int i) const
{
    return s.sheetNodes.contains(i) ? QStringLiteral("style") : m_nodes[i].tag;
}

QString page::engine_html(styling& s) const
{
    // The tree as parsed, without its text (a page of many words would make
    // many engine objects) and without style sheets: a sheet's element is an
    // empty <style> element (a link's too: the engine reads no file). The
    // engine parses it again with gumbo; its elements are paired with ours
    // tag by tag (read_engine_styles). The style attributes are kept apart,
    // as the engine gets them.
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
        const bool sheet = s.sheetNodes.contains(st.node);
        html += QLatin1Char('<') + engine_tag(s, st.node);
        static const QRegularExpression plainName(QStringLiteral("^[a-z_:][a-z0-9_:.-]*$"));
        for (auto a = n.attrs.cbegin(); a != n.attrs.cend(); ++a) {
            if (!plainName.match(a.key()).hasMatch()) continue;
            if (sheet && n.tag != QLatin1String("style")) continue;
            if (a.key() == QLatin1String("style")) {
                s.inlineStyle.insert(st.node, engine_declarations(a.value(), s.room).toStdString());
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
    return html;
}

void page::read_engine_styles(const styling& s, const std::shared_ptr<litehtml::element>& root)
{
    QList<QPair<int, litehtml::element::ptr>> pairs{{0, root}};
    while (!pairs.isEmpty()) {
        const auto [i, el] = pairs.takeLast();
        node& n = m_nodes[i];
        if (QString::fromUtf8(el->get_tagName()) != engine_tag(s, i)) continue;
        // The style attribute over the sheets, as the engine itself adds it.
        if (s.inlineStyle.contains(i)) el->add_style(s.inlineStyle.value(i), "");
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
            const bool same = k < theirs.size() && QString::fromUtf8(theirs[k]->get_tagName()) == engine_tag(s, c);
            // The engine leaves out a template (its parser makes it a node of
            // another kind): the pairing passes it over.
            if (!same && m_nodes[c].tag == QLatin1String("template")) continue;
            if (!same) break;
            pairs.append({c, theirs[k++]});
        }
    }
}

bool page::compute_styles()
{
    if (m_nodes.isEmpty()) return true;
    styling s;
    if (!read_sheets(s) || !engine_sheets(s)) return false;
    const QString html = engine_html(s);
    if (s.room < 0) {
        m_error = longhands_over();
        return false;
    }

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
    litehtml::media_features features;
    container.get_media_features(features);
    litehtml::css author;
    for (const sheet_chunk& c : s.chunks) {
        const size_t before = author.selectors().size();
        author.parse_stylesheet(c.text.toUtf8().constData(), "", doc, nullptr);
        for (size_t k = before; k < author.selectors().size(); ++k) {
            const litehtml::css_selector::ptr& selector = author.selectors()[k];
            selector->m_specificity.a = s.rank[c.layer];
            if (selector->m_media_query) selector->m_media_query->apply_media_features(features);
        }
    }
    author.sort_selectors();
    doc->root()->apply_stylesheet(author);
    read_engine_styles(s, doc->root());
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
    const QStringList decls = engine_declarations(attr(e, QStringLiteral("style")), room).split(QLatin1Char(';'));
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
