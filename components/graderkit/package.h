#pragma once
// Bounded readers for the documents an examinee saves. The examinee controls
// these files, so every read is limited before it starts: the file size, the
// zip's entry count and the bytes really inflated from an entry (a zip bomb
// stops at the limit, whatever its header claims), the XML's size, nesting and
// node count. XML with a document type declaration is refused (no entity
// expansion, no external entities); office documents never carry one.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct read_limits {
    qint64 file_bytes = 64 * 1024 * 1024;  // a document file on disk
    int zip_entries = 4000;                // entries in a zip package
    qint64 part_bytes = 48 * 1024 * 1024;  // one inflated part
    qint64 total_bytes = 160 * 1024 * 1024; // all parts read from one package
    int xml_depth = 256;
    int xml_nodes = 2000000;
};

// An element of a parsed XML part. Names carry a fixed prefix per known
// namespace ("text:p", "w:p", "a:t"), whatever prefix the file used; text
// between elements is a child named "#text".
struct xml_node {
    QString name;
    QHash<QString, QString> attrs;
    QString text; // "#text" nodes only
    std::vector<std::unique_ptr<xml_node>> kids;
    const xml_node* parent = nullptr;

    QString attr(const QString& n, const QString& def = QString()) const { return attrs.value(n, def); }
    bool has_attr(const QString& n) const { return attrs.contains(n); }
    const xml_node* child(const QString& n) const;
    QList<const xml_node*> children(const QString& n = QString()) const;
    // Every descendant with that name, in document order.
    QList<const xml_node*> find_all(const QString& n) const;
    const xml_node* find(const QString& n) const;
    // The text inside, in order; ODF blanks, tabs and line breaks become their
    // characters.
    QString all_text() const;
    // The nearest ancestor with that name.
    const xml_node* ancestor(const QString& n) const;
};

// Parses bytes; nullptr with why on a malformed, over-deep, over-large or
// DTD-bearing document.
std::unique_ptr<xml_node> parse_xml(const QByteArray& bytes, const read_limits& lim, QString* why);

// A zip package (zipped OpenDocument, Office Open XML) read through QuaZip.
class zip_package {
public:
    explicit zip_package(const read_limits& lim = read_limits()) : m_lim(lim) {}
    ~zip_package();
    bool open(const QString& file, QString* why);
    QStringList names() const { return m_names; }
    bool contains(const QString& name) const;
    // The inflated bytes of one part; empty with why when missing or over a limit.
    QByteArray read(const QString& name, QString* why);
    // A part parsed as XML.
    std::unique_ptr<xml_node> xml(const QString& name, QString* why);

private:
    read_limits m_lim;
    struct impl;
    impl* d = nullptr;
    QStringList m_names;
    qint64 m_read = 0;
};

// Reads a whole small file, refusing it when larger than max.
QByteArray read_bounded(const QString& file, qint64 max, QString* why);
