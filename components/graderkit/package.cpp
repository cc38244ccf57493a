#include "package.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

QString prefixFor(QStringView uri)
{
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

QString nameOf(const QXmlStreamReader& x, QStringView uri, QStringView local, QStringView qualified)
{
    if (uri.isEmpty()) return qualified.toString();
    const QString p = prefixFor(uri);
    return p.isEmpty() ? qualified.toString() : p + QLatin1Char(':') + local.toString();
}

void collect(const xml_node* n, const QString& name, QList<const xml_node*>& out)
{
    for (const auto& k : n->kids) {
        if (k->name == name) out << k.get();
        collect(k.get(), name, out);
    }
}

void textOf(const xml_node* n, QString& out)
{
    if (n->name == QLatin1String("#text")) {
        out += n->text;
        return;
    }
    if (n->name == QLatin1String("text:s")) {
        out += QString(qMax(1, n->attr(QStringLiteral("text:c"), QStringLiteral("1")).toInt()), QLatin1Char(' '));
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
    for (const auto& k : kids)
        if (k->name == n) return k.get();
    return nullptr;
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
    for (const xml_node* p = parent; p; p = p->parent)
        if (p->name == n) return p;
    return nullptr;
}

std::unique_ptr<xml_node> parse_xml(const QByteArray& bytes, const read_limits& lim, QString* why)
{
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return std::unique_ptr<xml_node>();
    };
    if (bytes.size() > lim.part_bytes) return refuse(QStringLiteral("the document part is too large"));
    QXmlStreamReader x(bytes);
    auto root = std::make_unique<xml_node>();
    root->name = QStringLiteral("#document");
    xml_node* cur = root.get();
    int depth = 0, nodes = 0;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::DTD:
            return refuse(QStringLiteral("the document declares a document type"));
        case QXmlStreamReader::EntityReference:
            return refuse(QStringLiteral("the document uses an undeclared entity"));
        case QXmlStreamReader::StartElement: {
            if (++depth > lim.xml_depth) return refuse(QStringLiteral("the document is nested too deeply"));
            if (++nodes > lim.xml_nodes) return refuse(QStringLiteral("the document has too many elements"));
            auto n = std::make_unique<xml_node>();
            n->name = nameOf(x, x.namespaceUri(), x.name(), x.qualifiedName());
            for (const QXmlStreamAttribute& a : x.attributes())
                n->attrs.insert(nameOf(x, a.namespaceUri(), a.name(), a.qualifiedName()), a.value().toString());
            n->parent = cur;
            xml_node* raw = n.get();
            cur->kids.push_back(std::move(n));
            cur = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            cur = const_cast<xml_node*>(cur->parent);
            break;
        case QXmlStreamReader::Characters:
            if (!x.isWhitespace() || (cur->name.startsWith(QLatin1String("text:")) || cur->name == QLatin1String("w:t") ||
                                      cur->name == QLatin1String("a:t") || cur->name == QLatin1String("x:t"))) {
                if (++nodes > lim.xml_nodes) return refuse(QStringLiteral("the document has too many elements"));
                auto n = std::make_unique<xml_node>();
                n->name = QStringLiteral("#text");
                n->text = x.text().toString();
                n->parent = cur;
                cur->kids.push_back(std::move(n));
            }
            break;
        default:
            break;
        }
    }
    if (x.hasError()) return refuse(QStringLiteral("the document is not well-formed XML (%1)").arg(x.errorString()));
    return root;
}

struct zip_package::impl {
    QuaZip zip;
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
    const QFileInfo fi(file);
    if (!fi.isFile()) return refuse(QStringLiteral("the document is missing"));
    if (fi.size() > m_lim.file_bytes) return refuse(QStringLiteral("the document is too large"));
    if (fi.size() == 0) return refuse(QStringLiteral("the document is empty"));
    delete d;
    d = new impl;
    d->zip.setZipName(file);
    if (!d->zip.open(QuaZip::mdUnzip)) return refuse(QStringLiteral("the document is not a readable zip package"));
    if (d->zip.getEntriesCount() > m_lim.zip_entries)
        return refuse(QStringLiteral("the zip package has too many entries"));
    m_names = d->zip.getFileNameList();
    return true;
}

bool zip_package::contains(const QString& name) const
{
    for (const QString& n : m_names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray zip_package::read(const QString& name, QString* why)
{
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return QByteArray();
    };
    if (!d) return refuse(QStringLiteral("the document is not open"));
    if (!d->zip.setCurrentFile(name, QuaZip::csInsensitive))
        return refuse(QStringLiteral("the document has no part \"%1\"").arg(name));
    QuaZipFile f(&d->zip);
    if (!f.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("the part \"%1\" cannot be read").arg(name));
    QByteArray out;
    char buf[65536];
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0) return refuse(QStringLiteral("the part \"%1\" is corrupt").arg(name));
        if (n == 0) break;
        out.append(buf, n);
        m_read += n;
        if (out.size() > m_lim.part_bytes || m_read > m_lim.total_bytes)
            return refuse(QStringLiteral("the part \"%1\" inflates beyond the size limit").arg(name));
    }
    f.close();
    if (f.getZipError() != UNZ_OK) return refuse(QStringLiteral("the part \"%1\" is corrupt").arg(name));
    return out;
}

std::unique_ptr<xml_node> zip_package::xml(const QString& name, QString* why)
{
    QString w;
    const QByteArray bytes = read(name, &w);
    if (!w.isEmpty()) {
        if (why) *why = w;
        return nullptr;
    }
    return parse_xml(bytes, m_lim, why);
}

QByteArray read_bounded(const QString& file, qint64 max, QString* why)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = QStringLiteral("the file cannot be opened");
        return {};
    }
    if (f.size() > max) {
        if (why) *why = QStringLiteral("the file is larger than the size limit");
        return {};
    }
    return f.read(max + 1).left(max);
}
