#include "grading/htmlcheck.h"

#include "platform/paths.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <gumbo.h>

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

// Parses a colour as written in a page: "#rgb", "#rrggbb", "rrggbb", a colour
// name, "rgb(r, g, b)".
QColor parse_color(const QString& textIn)
{
    const QString text = textIn.trimmed().toLower();
    static const QRegularExpression rgb(QStringLiteral("^rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
    const auto m = rgb.match(text);
    if (m.hasMatch()) return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    static const QRegularExpression bareHex(QStringLiteral("^[0-9a-f]{6}$"));
    if (bareHex.match(text).hasMatch()) return QColor(QLatin1Char('#') + text);
    return QColor::fromString(text);
}

} // namespace

bool same_text(const QString& a, const QString& b) { return squeezed(a) == squeezed(b); }

bool same_color(const QString& a, const QString& b)
{
    const QColor ca = parse_color(a), cb = parse_color(b);
    return ca.isValid() && cb.isValid() && ca.rgb() == cb.rgb();
}

page page::load(const QString& folderIn, const QString& file)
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
    if (fi.size() > kMaxPageBytes) {
        p.m_error = QStringLiteral("%1 is larger than %2 bytes").arg(file).arg(kMaxPageBytes);
        return p;
    }
    QFile f(real);
    if (!f.open(QIODevice::ReadOnly)) {
        p.m_error = QStringLiteral("%1 cannot be read").arg(file);
        return p;
    }
    const QByteArray raw = f.read(kMaxPageBytes + 1);
    if (raw.size() > kMaxPageBytes) {
        p.m_error = QStringLiteral("%1 is larger than %2 bytes").arg(file).arg(kMaxPageBytes);
        return p;
    }
    if (raw.count('<') > kMaxTags) {
        p.m_error = QStringLiteral("%1 has more than %2 tags").arg(file).arg(kMaxTags);
        return p;
    }
    p.m_pageDir = QFileInfo(real).absolutePath();

    // The page's own charset (meta or byte-order mark), else UTF-8; gumbo reads UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(raw);
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    const QByteArray utf8 = QString(decoder.decode(raw)).toUtf8();

    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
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
    while (!stack.isEmpty()) {
        const item it = stack.takeLast();
        node n;
        n.parent = it.parent;
        if (it.node->type == GUMBO_NODE_ELEMENT || it.node->type == GUMBO_NODE_TEMPLATE) {
            n.tag = tag_name(it.node);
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
        if (n.tag == QLatin1String("#text") || it.depth >= kMaxDepth) continue;
        const GumboVector& children = it.node->v.element.children;
        for (unsigned i = children.length; i-- > 0;)
            stack.append({static_cast<const GumboNode*>(children.data[i]), index, it.depth + 1});
    }
    gumbo_destroy_output(&kGumboDefaultOptions, out);
    p.m_ok = true;
    return p;
}

QString page::title() const
{
    const QList<int> t = elements(QStringLiteral("title"));
    return t.isEmpty() ? QString() : text(t.first());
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

QString page::style(int e, const QString& property) const
{
    const QStringList decls = attr(e, QStringLiteral("style")).split(QLatin1Char(';'));
    QString value;
    for (const QString& d : decls) {
        const qsizetype colon = d.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        if (d.left(colon).trimmed().toLower() == property) value = d.mid(colon + 1).trimmed();
    }
    value.remove(QRegularExpression(QStringLiteral("\\s*!important$")));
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

QString page::alignment(int e) const
{
    for (int i = e; i >= 0 && i < m_nodes.size(); i = m_nodes[i].parent) {
        if (m_nodes[i].tag == QLatin1String("center")) return QStringLiteral("center");
        QString a = style(i, QStringLiteral("text-align")).toLower();
        if (a.isEmpty()) a = attr(i, QStringLiteral("align")).trimmed().toLower();
        if (a == QLatin1String("middle")) a = QStringLiteral("center");
        if (!a.isEmpty()) return a;
    }
    return QStringLiteral("left");
}

bool page::bold(int e) const
{
    return inherited(e, [&](int i) {
        const QString t = m_nodes[i].tag;
        if (t == QLatin1String("b") || t == QLatin1String("strong")) return true;
        const QString w = style(i, QStringLiteral("font-weight")).toLower();
        if (w == QLatin1String("bold") || w == QLatin1String("bolder") || w.toInt() >= 600) return true;
        return !css_rule(t, QStringLiteral("font-weight")).isEmpty() &&
               css_rule(t, QStringLiteral("font-weight")).toLower().startsWith(QLatin1String("bold"));
    });
}

bool page::italic(int e) const
{
    return inherited(e, [&](int i) {
        const QString t = m_nodes[i].tag;
        if (t == QLatin1String("i") || t == QLatin1String("em") || t == QLatin1String("cite")) return true;
        const QString s = style(i, QStringLiteral("font-style")).toLower();
        return s == QLatin1String("italic") || s == QLatin1String("oblique");
    });
}

QString page::color(int e) const
{
    for (int i = e; i >= 0 && i < m_nodes.size(); i = m_nodes[i].parent) {
        QString c = style(i, QStringLiteral("color"));
        if (c.isEmpty() && m_nodes[i].tag == QLatin1String("font")) c = attr(i, QStringLiteral("color"));
        if (!c.isEmpty()) return c;
    }
    return {};
}

QString page::css_rule(const QString& selector, const QString& property) const
{
    // Simple rules of the page's style sheets: "selector { property: value }".
    QString value;
    for (int s : elements(QStringLiteral("style"))) {
        static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
        auto it = rule.globalMatch(text(s));
        while (it.hasNext()) {
            const auto m = it.next();
            const QStringList selectors = m.captured(1).split(QLatin1Char(','));
            bool hit = false;
            for (const QString& sel : selectors) hit = hit || sel.trimmed().toLower() == selector;
            if (!hit) continue;
            for (const QString& d : m.captured(2).split(QLatin1Char(';'))) {
                const qsizetype colon = d.indexOf(QLatin1Char(':'));
                if (colon >= 0 && d.left(colon).trimmed().toLower() == property) value = d.mid(colon + 1).trimmed();
            }
        }
    }
    return value;
}

QString page::background_color() const
{
    const QList<int> body = elements(QStringLiteral("body"));
    const int b = body.isEmpty() ? -1 : body.first();
    QString c = style(b, QStringLiteral("background-color"));
    if (c.isEmpty()) {
        const QString bg = style(b, QStringLiteral("background"));
        if (!bg.isEmpty() && !bg.contains(QLatin1String("url("))) c = bg.section(QLatin1Char(' '), 0, 0);
    }
    if (c.isEmpty()) c = attr(b, QStringLiteral("bgcolor"));
    if (c.isEmpty()) c = css_rule(QStringLiteral("body"), QStringLiteral("background-color"));
    if (c.isEmpty()) c = css_rule(QStringLiteral("body"), QStringLiteral("background")).section(QLatin1Char(' '), 0, 0);
    return c.trimmed();
}

QString page::background_image() const
{
    const QList<int> body = elements(QStringLiteral("body"));
    const int b = body.isEmpty() ? -1 : body.first();
    static const QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?([^'\")]+)['\"]?\\s*\\)"));
    for (const QString& decl :
         {style(b, QStringLiteral("background-image")), style(b, QStringLiteral("background")),
          css_rule(QStringLiteral("body"), QStringLiteral("background-image")),
          css_rule(QStringLiteral("body"), QStringLiteral("background"))}) {
        const auto m = url.match(decl);
        if (m.hasMatch()) return m.captured(1).trimmed();
    }
    return attr(b, QStringLiteral("background")).trimmed();
}

int page::pixels(int e, const QString& attribute, const QString& property) const
{
    static const QRegularExpression px(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*(px)?\\s*$"));
    for (const QString& v : {style(e, property), attr(e, attribute)}) {
        const auto m = px.match(v);
        if (m.hasMatch()) return qRound(m.captured(1).toDouble());
    }
    return -1;
}

QString page::local_file(const QString& hrefIn) const
{
    const QString href = hrefIn.trimmed();
    if (href.isEmpty()) return {};
    const QUrl url(href);
    QString rel;
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) rel = url.toLocalFile();
    else if (url.scheme().isEmpty()) rel = QUrl::fromPercentEncoding(url.path().toUtf8());
    else return {};
    if (rel.isEmpty()) return {};
    const QString path = QDir::isAbsolutePath(rel) ? rel : m_pageDir + QLatin1Char('/') + rel;
    const QString real = QFileInfo(paths::resolve(QDir::cleanPath(path))).canonicalFilePath();
    if (real.isEmpty() || !paths::is_inside(real, m_folder) || !QFileInfo(real).isFile()) return {};
    return real;
}

QList<QStringList> page::table_rows(int table) const
{
    QList<QStringList> rows;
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
        QStringList cells;
        for (int c : m_nodes[tr].children)
            if (m_nodes[c].tag == QLatin1String("td") || m_nodes[c].tag == QLatin1String("th")) cells << text(c);
        rows << cells;
    }
    return rows;
}

} // namespace htmlcheck
