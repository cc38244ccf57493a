/*
 * Reads XML from files and zip packages into xml_node trees within strict limits, and answers
 * simple queries on the trees. The bytes first pass through bounded_stream, which checks a part's
 * size, the package total, the longest stretch between angle brackets and the attributes of each
 * tag before QXmlStreamReader sees them. parseStream then builds the nodes: it maps known
 * namespace URIs to fixed prefixes, shares names through name_pool, charges an estimated memory
 * cost and the text length to a read_usage, and folds runs of empty spreadsheet rows into one.
 * zip_package holds the whole package in memory, inflates a part only when asked, and sums the
 * usage of all its parts, so charge() can add the cost of repeated requests. read_bounded opens a
 * file without blocking and reads it only when it is a regular file within the size limit.
 */
#include "package.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

QString prefixFor(QStringView uri)
{
    // Built once on first use; a URI outside the table gives an empty prefix, and the element
    // keeps the qualified name the document wrote.
    static const QHash<QString, QString> known = [] {
        const QString odf = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:");
        const QString ooxml = QStringLiteral("http://schemas.openxmlformats.org/");
        return QHash<QString, QString>{
            {odf + QStringLiteral("office:1.0"), QStringLiteral("office")},
            {odf + QStringLiteral("style:1.0"), QStringLiteral("style")},
            {odf + QStringLiteral("text:1.0"), QStringLiteral("text")},
            {odf + QStringLiteral("table:1.0"), QStringLiteral("table")},
            {odf + QStringLiteral("drawing:1.0"), QStringLiteral("draw")},
            {odf + QStringLiteral("xsl-fo-compatible:1.0"), QStringLiteral("fo")},
            {odf + QStringLiteral("svg-compatible:1.0"), QStringLiteral("svg")},
            {odf + QStringLiteral("presentation:1.0"), QStringLiteral("presentation")},
            {odf + QStringLiteral("chart:1.0"), QStringLiteral("chart")},
            {odf + QStringLiteral("smil-compatible:1.0"), QStringLiteral("smil")},
            {odf + QStringLiteral("animation:1.0"), QStringLiteral("anim")},
            {odf + QStringLiteral("datastyle:1.0"), QStringLiteral("number")},
            {odf + QStringLiteral("meta:1.0"), QStringLiteral("meta")},
            {odf + QStringLiteral("of:1.2"), QStringLiteral("of")},
            {QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("xlink")},
            {QStringLiteral("urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"),
             QStringLiteral("loext")},
            {ooxml + QStringLiteral("wordprocessingml/2006/main"), QStringLiteral("w")},
            {ooxml + QStringLiteral("officeDocument/2006/relationships"), QStringLiteral("r")},
            {ooxml + QStringLiteral("drawingml/2006/main"), QStringLiteral("a")},
            {ooxml + QStringLiteral("presentationml/2006/main"), QStringLiteral("p")},
            {ooxml + QStringLiteral("drawingml/2006/chart"), QStringLiteral("c")},
            {ooxml + QStringLiteral("spreadsheetml/2006/main"), QStringLiteral("x")},
            {ooxml + QStringLiteral("drawingml/2006/spreadsheetDrawing"), QStringLiteral("xdr")},
            {ooxml + QStringLiteral("package/2006/relationships"), QStringLiteral("rel")},
        };
    }();
    return known.value(uri.toString());
}

// The blanks an ODF blank run stands for (1 when not given or unreadable).
int blankRun(const xml_node* n)
{
    // A missing count reads as 1, as does anything non-numeric or below 1; large counts are capped
    // at kMaxBlankRun.
    return qBound(1, n->attr(QStringLiteral("text:c"), QStringLiteral("1")).toInt(), kMaxBlankRun);
}

// Names repeat throughout a document: one shared copy of each, built in a
// reused buffer (no allocation per element once a name was seen).
struct name_pool {
    QHash<QString, QString> names;
    // Searched linearly on each element; each new URI is looked up in the known table only once.
    std::vector<std::pair<QString, QString>> prefixes; // namespace URI -> fixed prefix ("" unknown)
    QString buf;

    QString get(QStringView uri, QStringView local, QStringView qualified)
    {
        buf.clear();
        if (uri.isEmpty()) {
            buf.append(qualified);
        } else {
            const QString* p = nullptr;
            // Each URI is added only once, so at most one entry matches.
            for (const auto& e : prefixes)
                if (e.first == uri) p = &e.second;
            if (!p) {
                prefixes.emplace_back(uri.toString(), prefixFor(uri));
                p = &prefixes.back().second;
            }
            // An unknown namespace keeps the prefix the document wrote, so "foo:bar" stays as
            // written.
            if (p->isEmpty()) buf.append(qualified);
            else buf.append(*p).append(QLatin1Char(':')).append(local);
        }
        const auto it = names.constFind(buf);
        if (it != names.constEnd()) return *it;
        // The stored key must own its characters, because buf is cleared and refilled on the next
        // call.
        const QString n(buf.constData(), buf.size()); // a copy of its own, not the buffer
        names.insert(n, n);
        return n;
    }
    // Shares a name that needs no namespace mapping, such as "#text" or the row-count attribute.
    QString get(const QString& n)
    {
        const auto it = names.constFind(n);
        if (it != names.constEnd()) return *it;
        names.insert(n, n);
        return n;
    }
};

// What an element costs in memory, roughly: the node, its place in its
// parent's list, its attributes and their values (names are shared).
qint64 nodeCost(const xml_node& n)
{
    // Text and attribute values are counted at two bytes a character, as QString stores UTF-16.
    qint64 c = qint64(sizeof(xml_node)) + 48 + qint64(n.text.size()) * 2;
    for (const auto& a : n.attrs) c += qint64(sizeof(a)) + 24 + qint64(a.second.size()) * 2;
    return c;
}

// The bytes of one part as they are pulled, bounded as they pass: the part's
// size, the package's total (when given) and, for XML, the longest stretch
// between two angle brackets, that is one tag or one text between tags,
// which the parser holds whole in memory before it hands it on. A bound that
// is hit ends the stream with why set; nothing of the part is kept here.
class bounded_stream : public QIODevice {
public:
    bounded_stream(QIODevice* source, const QString& what, const read_limits& lim, qint64* packageRead)
        : m_src(source), m_what(what), m_lim(lim), m_total(packageRead)
    {
        // Opened at construction so the parser can read from it at once.
        open(QIODevice::ReadOnly);
    }
    // The source is read forward only, as an inflating zip entry cannot seek back.
    bool isSequential() const override { return true; }
    QString why;
    bool bound = false; // why names a limit the part passed (not damage)

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // Once a reason is set the stream reports no more data, so the parser stops and
        // parseStream puts this reason before its own error.
        if (!why.isEmpty()) return 0;
        const qint64 n = m_src->read(data, max);
        if (n < 0) {
            why = QStringLiteral("%1 is corrupt").arg(m_what);
            return 0;
        }
        m_read += n;
        // m_total is shared by all parts of one package, so the total is refused in whichever part
        // takes the sum over it.
        if (m_total) *m_total += n;
        // The reason names this part and the limit it passed: its own size,
        // or the sum of the parts read, which this part took past it.
        if (m_read > m_lim.part_bytes) {
            why = QStringLiteral("%1 inflates beyond %2 MB, the size limit of one part").arg(m_what).arg(m_lim.part_bytes / (1024 * 1024));
            bound = true;
            return 0;
        }
        if (m_total && *m_total > m_lim.total_bytes) {
            why = QStringLiteral("%1 takes the parts read beyond %2 MB, the size limit of all parts read from one document")
                      .arg(m_what)
                      .arg(m_lim.total_bytes / (1024 * 1024));
            bound = true;
            return 0;
        }
        for (qint64 i = 0; i < n; ++i) {
            const char c = data[i];
            // m_run and m_at persist across calls, so a tag split between two reads still counts
            // as one. Worked, with run_bytes of 4: "<a>hello<" stops at the 'o', the fifth byte
            // since '>'.
            if (c == '<' || c == '>') m_run = 0;
            else if (++m_run > m_lim.run_bytes) {
                why = QStringLiteral("%1 holds a tag or a text longer than %2 MB").arg(m_what).arg(m_lim.run_bytes / (1024 * 1024));
                bound = true;
                return 0;
            }
            // Attributes are counted by their "=" outside quoted values in
            // the start tags of elements (comments, declarations and end
            // tags are passed over).
            switch (m_at) {
            case outside:
                if (c == '<') m_at = tag_opening;
                break;
            case tag_opening:
                // The byte after '<' decides: '!', '?' or '/' opens a comment, CDATA, declaration,
                // instruction or end tag, whose contents are skipped, and "<>" goes straight back
                // outside.
                m_at = c == '!' || c == '?' || c == '/' ? other_tag : c == '>' ? outside : in_tag;
                m_attributes = 0;
                break;
            case in_tag:
                // A quoted value hides any '=' and '>' inside it, so href="a=b" counts as one
                // attribute.
                if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_at = in_value;
                } else if (c == '>') {
                    m_at = outside;
                } else if (c == '=' && ++m_attributes > m_lim.tag_attributes) {
                    why = QStringLiteral("%1 has an element with more than %2 attributes").arg(m_what).arg(m_lim.tag_attributes);
                    bound = true;
                    return 0;
                }
                break;
            case in_value:
                if (c == m_quote) m_at = in_tag;
                break;
            case other_tag:
                if (c == '>') m_at = outside;
                break;
            }
        }
        // The whole chunk is handed on when no limit was passed in it.
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_src;
    QString m_what;
    const read_limits& m_lim;
    qint64* m_total;
    qint64 m_read = 0, m_run = 0;
    enum { outside, tag_opening, in_tag, in_value, other_tag } m_at = outside;
    char m_quote = 0;
    int m_attributes = 0;
};

// Depth-first in document order; only descendants are tested, never the node itself, and matches
// nested inside a match are collected too.
void collect(const xml_node* n, const QString& name, QList<const xml_node*>& out)
{
    for (const auto& k : n->kids) {
        if (k->name == name) out << k.get();
        collect(k.get(), name, out);
    }
}

void textOf(const xml_node* n, QString& out)
{
    // The text node carries the characters; the ODF and Word markers for blanks, tabs and line
    // breaks stand for their characters and their children are not visited.
    if (n->name == QLatin1String("#text")) {
        out += n->text;
        return;
    }
    if (n->name == QLatin1String("text:s")) {
        out += QString(blankRun(n), QLatin1Char(' '));
        return;
    }
    if (n->name == QLatin1String("text:tab") || n->name == QLatin1String("w:tab")) {
        out += QLatin1Char('\t');
        return;
    }
    if (n->name == QLatin1String("text:line-break") || n->name == QLatin1String("w:br")) {
        out += QLatin1Char('\n');
        return;
    }
    // Only the text runs of Word documents carry text; instructions do not.
    if (n->name == QLatin1String("w:instrText") || n->name == QLatin1String("w:delText")) return;
    for (const auto& k : n->kids) textOf(k.get(), out);
}

} // namespace

const xml_node* xml_node::child(const QString& n) const
{
    // Fewer than 32 children are scanned directly; from 32 on, an index of each name's first child
    // is built on the first call and kept, so later lookups on a wide node cost one hash lookup.
    // The tree must not gain children after that first call, or the index misses them.
    constexpr size_t kIndexFrom = 32;
    if (kids.size() < kIndexFrom) {
        for (const auto& k : kids)
            if (k->name == n) return k.get();
        return nullptr;
    }
    if (!first_child) {
        first_child = std::make_unique<QHash<QString, const xml_node*>>();
        for (const auto& k : kids)
            if (!first_child->contains(k->name)) first_child->insert(k->name, k.get());
    }
    return first_child->value(n);
}

QList<const xml_node*> xml_node::children(const QString& n) const
{
    QList<const xml_node*> out;
    for (const auto& k : kids)
        if (n.isEmpty() ? k->name != QLatin1String("#text") : k->name == n) out << k.get();
    return out;
}

QList<const xml_node*> xml_node::find_all(const QString& n) const
{
    QList<const xml_node*> out;
    collect(this, n, out);
    return out;
}

const xml_node* xml_node::find(const QString& n) const
{
    // Searches a child's whole subtree before its later siblings, so the result is the first match
    // in document order.
    for (const auto& k : kids) {
        if (k->name == n) return k.get();
        if (const xml_node* f = k->find(n)) return f;
    }
    return nullptr;
}

QString xml_node::all_text() const
{
    QString out;
    textOf(this, out);
    return out;
}

const xml_node* xml_node::ancestor(const QString& n) const
{
    // The search starts at the parent, so a node is never its own ancestor.
    for (const xml_node* p = parent; p; p = p->parent)
        if (p->name == n) return p;
    return nullptr;
}

namespace {

QString memoryLimitText(const read_limits& lim)
{
    return QStringLiteral("the document expands beyond the memory limit of %1 MB").arg(lim.node_bytes / (1024 * 1024));
}

QString textLimitText(const read_limits& lim)
{
    return QStringLiteral("the document holds more than %1 characters of text").arg(lim.text_chars);
}

// An empty spreadsheet row without attributes holds nothing but its place
// (rows without a number follow the one before): a run of them is kept as
// one element that counts the rows it stands for, so that a sheet of a
// million such rows costs no more memory than one.
bool emptyRow(const xml_node& n)
{
    // A row with a number, a style or any other attribute is kept as it is, since folding it would
    // lose those attributes.
    return n.kids.empty() && n.name == QLatin1String("x:row") &&
           (n.attrs.empty() || (n.attrs.size() == 1 && n.attrs.front().first == QLatin1String(kRowsAttr)));
}

// Parses what in delivers; a bound that stopped the stream is the reason.
// bound, when given, tells whether the reason is a limit the part passed
// (size, nesting, elements, memory, text) rather than damage.
std::unique_ptr<xml_node> parseStream(bounded_stream& in, const read_limits& lim, QString* why, read_usage* usage,
                                      bool* bound = nullptr)
{
    if (bound) *bound = false;
    auto refuse = [&](const QString& reason, bool isBound = false) {
        if (why) *why = in.why.isEmpty() ? reason : in.why;
        if (bound) *bound = in.why.isEmpty() ? isBound : in.bound;
        return std::unique_ptr<xml_node>();
    };
    read_usage local;
    // Usage adds to the caller's counter, so in a package each part adds to the totals of every
    // part read before it.
    read_usage& used = usage ? *usage : local;
    const QString overMemory = memoryLimitText(lim), overText = textLimitText(lim);
    name_pool pool;
    QXmlStreamReader x(&in);
    auto root = std::make_unique<xml_node>();
    root->name = QStringLiteral("#document");
    xml_node* cur = root.get();
    int depth = 0, nodes = 0;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::DTD:
            // Documents with a DTD or an entity reference are refused rather than parsed.
            return refuse(QStringLiteral("the document declares a document type"));
        case QXmlStreamReader::EntityReference:
            return refuse(QStringLiteral("the document uses an undeclared entity"));
        case QXmlStreamReader::StartElement: {
            // Depth counts the open elements, so the document element stands at depth 1.
            if (++depth > lim.xml_depth) return refuse(QStringLiteral("the document is nested too deeply"), true);
            if (++nodes > lim.xml_nodes) return refuse(QStringLiteral("the document has too many elements"), true);
            auto n = std::make_unique<xml_node>();
            n->name = pool.get(x.namespaceUri(), x.name(), x.qualifiedName());
            const QXmlStreamAttributes attrs = x.attributes();
            qint64 values = 0; // what the attribute values would take, before any is copied
            for (const QXmlStreamAttribute& a : attrs) values += a.value().size() * 2;
            // This test covers only the values; the node's full cost is added after the copy and
            // tested again.
            if (used.node_bytes + values > lim.node_bytes) return refuse(overMemory, true);
            n->attrs.reserve(attrs.size());
            for (const QXmlStreamAttribute& a : attrs)
                n->attrs.emplace_back(pool.get(a.namespaceUri(), a.name(), a.qualifiedName()),
                                      a.value().toString());
            // A blank run counts toward the text by the blanks all_text() will expand it to, not
            // by its markup.
            if (n->name == QLatin1String("text:s")) used.text_chars += blankRun(n.get());
            used.node_bytes += nodeCost(*n);
            if (used.node_bytes > lim.node_bytes) return refuse(overMemory, true);
            if (used.text_chars > lim.text_chars) return refuse(overText, true);
            n->parent = cur;
            xml_node* raw = n.get();
            cur->kids.push_back(std::move(n));
            // The new element becomes current, and its children and text attach to it until its
            // end tag.
            cur = raw;
            break;
        }
        case QXmlStreamReader::EndElement: {
            --depth;
            const xml_node* done = cur;
            // Back to the parent; parent is stored as a const pointer, but every node here was
            // created writable by this function.
            cur = const_cast<xml_node*>(cur->parent);
            const size_t kids = cur->kids.size();
            // The finished element is always its parent's last child here. Worked: three empty
            // rows leave one row counting 3, as the second folds into the first to make 2 and the
            // third raises that to 3.
            if (done->attrs.empty() && emptyRow(*done) && kids >= 2 && emptyRow(*cur->kids[kids - 2])) {
                // One more row of the run before it.
                xml_node& run = *cur->kids[kids - 2];
                used.node_bytes -= nodeCost(*done);
                cur->kids.pop_back();
                const qint64 rows = run.attrs.empty() ? 2 : run.attrs.front().second.toLongLong() + 1;
                used.node_bytes -= nodeCost(run);
                run.attrs.assign(1, {pool.get(QString::fromLatin1(kRowsAttr)), QString::number(rows)});
                used.node_bytes += nodeCost(run);
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Text that is only whitespace is dropped, except inside ODF text elements and the
            // text elements of Word, drawings and sheets, where blanks are content.
            if (!x.isWhitespace() || (cur->name.startsWith(QLatin1String("text:")) || cur->name == QLatin1String("w:t") ||
                                      cur->name == QLatin1String("a:t") || cur->name == QLatin1String("x:t"))) {
                if (++nodes > lim.xml_nodes) return refuse(QStringLiteral("the document has too many elements"), true);
                if (used.text_chars + x.text().size() > lim.text_chars) return refuse(overText, true); // before the copy
                auto n = std::make_unique<xml_node>();
                n->name = pool.get(QStringLiteral("#text"));
                n->text = x.text().toString();
                used.text_chars += n->text.size();
                used.node_bytes += nodeCost(*n);
                if (used.node_bytes > lim.node_bytes) return refuse(overMemory, true);
                if (used.text_chars > lim.text_chars) return refuse(overText, true);
                n->parent = cur;
                cur->kids.push_back(std::move(n));
            }
            break;
        default:
            break;
        }
    }
    // A stream that was stopped ends input quietly, so its reason takes precedence over whatever
    // error the parser reports.
    if (!in.why.isEmpty()) return refuse(in.why);
    if (x.hasError()) return refuse(QStringLiteral("the document is not well-formed XML (%1)").arg(x.errorString()));
    return root;
}

} // namespace

std::unique_ptr<xml_node> parse_xml(const QByteArray& bytes, const read_limits& lim, QString* why, read_usage* usage)
{
    QBuffer buf;
    buf.setData(bytes); // shared, not copied
    buf.open(QIODevice::ReadOnly);
    // Without a package total, only this document's own size, stretch and attribute limits apply.
    bounded_stream in(&buf, QStringLiteral("the document"), lim, nullptr);
    return parseStream(in, lim, why, usage);
}

namespace {
// About five times as fast as SHA-256 here; only equal bytes are looked for.
constexpr QCryptographicHash::Algorithm kPictureDigest = QCryptographicHash::Blake2b_256;
} // namespace

QByteArray picture_digest(const QByteArray& data)
{
    // Empty data gives an empty result, not the hash of no bytes.
    return data.isEmpty() ? QByteArray() : QCryptographicHash::hash(data, kPictureDigest);
}

struct zip_package::impl {
    QByteArray bytes; // the whole package, read once from a regular file
    // The buffer reads the bytes and QuaZip reads the buffer, so the members are declared, and
    // constructed, in that order.
    QBuffer buffer{&bytes};
    QuaZip zip{&buffer};
};

zip_package::~zip_package() { delete d; }

bool zip_package::open(const QString& file, QString* why)
{
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        delete d;
        d = nullptr;
        return false;
    };
    // Reopening discards the previous package; on failure d is left null, so later part reads
    // report that the document is not open.
    delete d;
    d = new impl;
    QString w;
    d->bytes = read_bounded(file, m_lim.file_bytes, &w);
    if (!w.isEmpty()) return refuse(w);
    if (d->bytes.isEmpty()) return refuse(QStringLiteral("the document is empty"));
    if (!d->zip.open(QuaZip::mdUnzip)) return refuse(QStringLiteral("the document is not a readable zip package"));
    // Tested before the name list is copied into m_names.
    if (d->zip.getEntriesCount() > m_lim.zip_entries)
        return refuse(QStringLiteral("the zip package has too many entries"));
    m_names = d->zip.getFileNameList();
    return true;
}

bool zip_package::contains(const QString& name) const
{
    // Case does not matter here, the same as when openPart selects the current file.
    for (const QString& n : m_names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool zip_package::openPart(const QString& name, QuaZipFile& f, QString* why)
{
    if (!d) {
        if (why) *why = QStringLiteral("the document is not open");
        return false;
    }
    if (!d->zip.setCurrentFile(name, QuaZip::csInsensitive)) {
        if (why) *why = QStringLiteral("the document has no part \"%1\"").arg(name);
        return false;
    }
    f.setZip(&d->zip);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = QStringLiteral("the part \"%1\" cannot be read").arg(name);
        return false;
    }
    return true;
}

QByteArray zip_package::digest(const QString& name)
{
    QuaZipFile f;
    // A picture is skipped when the package's picture budget is spent or its declared inflated
    // size is above the per-picture limit; the loop tests both again with the bytes actually
    // inflated.
    if (m_pictureRead > m_lim.all_picture_bytes || !openPart(name, f, nullptr) || f.usize() > m_lim.picture_bytes) return {};
    QCryptographicHash hash(kPictureDigest);
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    qint64 size = 0, n = 0;
    while ((n = f.read(buf.data(), buf.size())) > 0) {
        size += n;
        m_pictureRead += n;
        if (size > m_lim.picture_bytes || m_pictureRead > m_lim.all_picture_bytes) return {};
        hash.addData(QByteArrayView(buf.constData(), n));
    }
    f.close();
    // A read error, a zip error reported on close, or an empty part gives no digest.
    if (n < 0 || f.getZipError() != UNZ_OK || size == 0) return {};
    return hash.result();
}

std::unique_ptr<xml_node> zip_package::xml(const QString& name, QString* why, bool* bound)
{
    // Parsed as it inflates: the part is never held whole, in bytes or decoded.
    if (bound) *bound = false;
    QuaZipFile f;
    if (!openPart(name, f, why)) return nullptr;
    // m_read and m_usage belong to the package, so every part read adds to its totals of bytes,
    // node cost and text.
    bounded_stream in(&f, QStringLiteral("the part \"%1\"").arg(name), m_lim, &m_read);
    auto root = parseStream(in, m_lim, why, &m_usage, bound);
    f.close();
    // A tree that parsed but whose part then reports a zip error is dropped as corrupt; a parse
    // failure keeps its own reason.
    if (root && f.getZipError() != UNZ_OK) {
        if (why) *why = QStringLiteral("the part \"%1\" is corrupt").arg(name);
        return nullptr;
    }
    return root;
}

bool zip_package::charge(const read_usage& more, QString* why)
{
    // The usage is added before the test, so the counters stay raised after a refusal and every
    // later charge also fails.
    m_usage.node_bytes += more.node_bytes;
    m_usage.text_chars += more.text_chars;
    const QString over = m_usage.node_bytes > m_lim.node_bytes ? memoryLimitText(m_lim)
                         : m_usage.text_chars > m_lim.text_chars ? textLimitText(m_lim)
                                                                 : QString();
    if (!over.isEmpty() && why) *why = over;
    return over.isEmpty();
}

QByteArray read_bounded(const QString& file, qint64 max, QString* why)
{
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return QByteArray();
    };
    // Non-blocking open: a FIFO put in place of the file would otherwise
    // wait for a writer for ever.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refuse(QStringLiteral("the file cannot be opened"));
    struct stat st {};
    // The type and size come from the open descriptor, the same file that is read below, not from
    // the path again.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("the file is not a regular file"));
    }
    if (st.st_size > max) {
        ::close(fd);
        return refuse(QStringLiteral("the file is larger than the size limit"));
    }
    QByteArray out;
    // Sized once from fstat; a file that grows meanwhile is read only up to that size.
    out.resize(qsizetype(st.st_size));
    qint64 got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, size_t(out.size() - got));
        // An interrupted read is retried rather than taken as an error.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return refuse(QStringLiteral("the file cannot be read"));
        }
        if (n == 0) break; // it shrank meanwhile
        got += n;
    }
    ::close(fd);
    out.truncate(qsizetype(got));
    return out;
}
