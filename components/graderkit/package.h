#pragma once
// Bounded readers for the documents an examinee saves. The examinee controls
// these files, so every read is limited before it starts: the file size, the
// zip's entry count and the bytes really inflated from an entry (a zip bomb
// stops at the limit, whatever its header claims), the XML's size, nesting and
// node count. XML with a document type declaration is refused (no entity
// expansion, no external entities); office documents never carry one.
// What a document expands to is bounded as a whole, over all its parts: the
// memory of the parsed elements and the text they hold (a run of blanks
// counts as the blanks it stands for), so that one grading of any document
// stays within a fixed memory budget. An element may carry only so many
// attributes (the parser checks each against all before it, so a tag of a
// hundred thousand attributes would take minutes). Only regular files are
// read: a FIFO or device in the examinee's folder is refused without waiting
// on it.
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
    qint64 part_bytes = 24 * 1024 * 1024;  // one inflated part
    qint64 run_bytes = 8 * 1024 * 1024;    // one tag, or one text between tags, in a part
    int tag_attributes = 256;              // attributes (namespace declarations too) of one element
    qint64 total_bytes = 160 * 1024 * 1024; // all parts parsed from one package
    // Pictures are inflated only to be fingerprinted, never parsed nor kept:
    // they have bounds of their own, apart from the parts that are parsed.
    qint64 picture_bytes = 16 * 1024 * 1024;        // one picture
    qint64 all_picture_bytes = 512 * 1024 * 1024;   // all pictures of one package
    int xml_depth = 256;
    int xml_nodes = 2000000;
    qint64 node_bytes = 64 * 1024 * 1024;  // parsed elements of all parts of one document
    qint64 text_chars = 4 * 1024 * 1024;   // text of all parts, blanks runs expanded
    int cells = 250000;                    // cells a workbook holds in all its sheets
};

// What the parts of one document have used of its limits so far.
struct read_usage {
    qint64 node_bytes = 0;
    qint64 text_chars = 0;
};

// The most blanks one ODF blank run (text:s text:c) stands for.
constexpr int kMaxBlankRun = 4 * 1024 * 1024;

// A run of empty spreadsheet rows without attributes (<row/>) is parsed as
// its first row, carrying this attribute with the number of rows of the run
// (no XML attribute can have this name).
constexpr const char* kRowsAttr = "#rows";

// An element of a parsed XML part. Names carry a fixed prefix per known
// namespace ("text:p", "w:p", "a:t"), whatever prefix the file used; text
// between elements is a child named "#text".
struct xml_node {
    QString name;
    std::vector<std::pair<QString, QString>> attrs; // few per element: a list costs far less than a hash
    QString text; // "#text" nodes only
    std::vector<std::unique_ptr<xml_node>> kids;
    const xml_node* parent = nullptr;
    // The first child of each name, made on the first lookup in an element
    // with many children: a style or layout that every page names is looked
    // up once per page, and a hostile one may hold a million children.
    mutable std::unique_ptr<QHash<QString, const xml_node*>> first_child;

    QString attr(const QString& n, const QString& def = QString()) const
    {
        for (const auto& a : attrs)
            if (a.first == n) return a.second;
        return def;
    }
    bool has_attr(const QString& n) const
    {
        for (const auto& a : attrs)
            if (a.first == n) return true;
        return false;
    }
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
// DTD-bearing document. usage, when given, carries what earlier parts of the
// same document used, so the limits hold for the document as a whole.
std::unique_ptr<xml_node> parse_xml(const QByteArray& bytes, const read_limits& lim, QString* why,
                                    read_usage* usage = nullptr);

class QuaZipFile;

// A zip package (zipped OpenDocument, Office Open XML) read through QuaZip.
class zip_package {
public:
    explicit zip_package(const read_limits& lim = read_limits()) : m_lim(lim) {}
    ~zip_package();
    bool open(const QString& file, QString* why);
    QStringList names() const { return m_names; }
    bool contains(const QString& name) const;
    // The digest (picture_digest) of one part, a picture, inflated as it
    // streams (never held whole). Empty when the part is missing or damaged,
    // when it is larger than one picture may be (by its header or as it
    // inflates), or when the pictures digested so far pass the bound of all
    // pictures: such a picture matches none. What pictures inflate counts
    // against their own bounds only, not against the bytes of the parts that
    // are parsed.
    QByteArray digest(const QString& name);
    // A part parsed as XML. bound, when given, tells whether a part that
    // could not be read passed a limit (rather than being missing or damaged).
    std::unique_ptr<xml_node> xml(const QString& name, QString* why, bool* bound = nullptr);
    // What the parts parsed so far used of the document's budget.
    read_usage usage() const { return m_usage; }
    // Counts more use against the document's budget, as when a part that is
    // named several times stands for that many copies; false with why when
    // the budget is passed.
    bool charge(const read_usage& more, QString* why);

private:
    bool openPart(const QString& name, QuaZipFile& f, QString* why);
    read_limits m_lim;
    struct impl;
    impl* d = nullptr;
    QStringList m_names;
    qint64 m_read = 0;         // inflated from the parts parsed
    qint64 m_pictureRead = 0;  // inflated from the pictures digested
    read_usage m_usage;
};

// The digest pictures are compared by (BLAKE2b-256; empty for no bytes). It
// tells only whether two pictures hold the same bytes: the key's picture is
// the examinee's to insert, so nothing is gained by forging one.
QByteArray picture_digest(const QByteArray& data);

// Reads a whole small file, refusing it when larger than max or when it is
// no regular file (a FIFO, device or socket is never opened for reading, so
// nothing blocks on it).
QByteArray read_bounded(const QString& file, qint64 max, QString* why);
