#pragma once
// What every grading component shares: the check table (check name -> the
// function that judges one item), the result of each item, the points of one
// answer file, the practice report and the examinee's work place, inside which
// every path of a key must stay.
#include "answerkey.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

struct verdict {
    bool passed = false;
    QString why; // what was found, in a few words
};
inline verdict pass(const QString& why = QStringLiteral("as required")) { return {true, why}; }
inline verdict fail(const QString& why) { return {false, why}; }

using check_fn = std::function<verdict(const answer_item&)>;
using check_table = QHash<QString, check_fn>;

struct item_result {
    answer_item item;
    verdict result;
    double achieved() const { return result.passed ? item.points : 0; }
};

struct answer_grade {
    QString answername;
    QString error; // the key could not be read or the document not opened
    bool key_broken = false; // the key is there but cannot be read: the grading has no number
    QList<item_result> items;
    double possible = 0;
    double achieved = 0;
};

// Judges every item of key with the table; an item whose check is not in the
// table fails, with unavailable as the reason when given (the document could
// not be read) or as an unknown check.
void grade_items(const answer_key& key, const check_table& table, answer_grade& out,
                 const QString& unavailable = QString());

// The practice report of one answer file, "<answername>.report.txt" in folder:
// each item with its check, points and whether it passed and why. UTF-8.
bool write_report(const QString& folder, const answer_grade& grade);
QString report_text(const answer_grade& grade);

// The examinee's work place. Paths of a key are relative, "/"-separated; one
// that is absolute, climbs with "..", or leads through a link out of the work
// place is refused. Names compare without regard to letter case.
class workplace {
public:
    explicit workplace(const QString& folder);
    bool ok() const { return !m_root.isEmpty(); }
    QString root() const { return m_root; }
    // The on-disk path for rel (it need not exist); empty with why when refused.
    QString resolve(const QString& rel, QString* why = nullptr) const;
    // True when path, an existing path at or below the root, stays inside the
    // work place once links are followed.
    bool contains(const QString& path) const;

private:
    // The canonical form of an existing path at or below the root; empty when
    // it cannot be resolved (a broken link).
    QString canonical(const QString& path) const;
    QString m_root; // canonical, no trailing "/"
};

// The work place a component instance grades in, made once for all its answer
// files: again only when it is given another folder, or while the folder it
// was given does not exist.
class workplace_cache {
public:
    const workplace& get(const QString& folder);

private:
    QString m_folder;
    std::optional<workplace> m_place;
};

// The modification time of path (links followed) in whole milliseconds since
// the epoch, as QFileInfo::lastModified() gives it but without the conversion
// to local time; -1 when it cannot be read.
qint64 modified_msecs(const QString& path);

// The grading run of one answer file, shared by the components: reads the key
// "<answerFolder><answerName>", lets makeChecks build the table for it (it
// opens the documents the key names) and, in practice mode, writes the report
// into the answer folder. A key that is there but cannot be read sets
// key_broken: the components then answer their readings with no number in
// exam mode, so the grading reports a damaged component instead of a silent 0.
using check_maker = std::function<check_table(const answer_key& key, const workplace& place, QString* error)>;
answer_grade grade_answer_file(const QString& answerFolder, const QString& answerName, const workplace& place,
                               bool practice, const check_maker& makeChecks);
