#pragma once
// The common part of the Word, Excel and slide grading components: the
// members they are given (debug flag, answer folder, work place, answer name)
// and the grading of one answer file, run when a reading asks for it after
// any of them changed. A component adds its members' names and the reading of
// its document family. The document read for one answer file is kept for the
// next one while the file is unchanged: a question with several answer files
// reads and parses its document once, and the work place is resolved once for
// all of them (again when another folder is set). The readings are numbers; in exam mode
// a key that cannot be read gives no number (a null value), so the grading
// reports the component as damaged rather than storing 0.
#include "officedoc.h"

#include <QObject>
#include <QVariant>

class office_grader : public QObject {
    Q_OBJECT
public:
    explicit office_grader(office_family family) : m_family(family) {}

    void set_debug(bool v) { m_debug = v; m_dirty = true; }
    void set_answer_folder(const QString& v) { m_ansPath = v; m_dirty = true; }
    void set_work(const QString& v) { m_work = v; m_dirty = true; }
    void set_answer_name(const QString& v) { m_ansName = v; m_dirty = true; }
    void mark_dirty() { m_dirty = true; }
    bool debug_flag() const { return m_debug; }
    QString answer_folder() const { return m_ansPath; }
    QString work() const { return m_work; }
    QString answer_name() const { return m_ansName; }

    QVariant points_possible();
    QVariant points_achieved();

protected:
    // Reads the opened document into the component; false with why.
    virtual bool read(const office_source& src, QString* why) = 0;
    // Fills the table with the checks on the document read last (found at path
    // in place; the checks may keep place, which lives as long as the component).
    virtual void add_checks(check_table& table, const QString& path, const workplace& place) = 0;

private:
    void run();
    office_family m_family;
    bool m_debug = false, m_dirty = true;
    QString m_ansPath, m_work, m_ansName;
    double m_possible = 0, m_achieved = 0;
    bool m_keyBroken = false;
    workplace_cache m_place;
    // The document read last: its path, size and change time.
    QString m_readPath;
    qint64 m_readSize = -1;
    qint64 m_readTime = -1;
};
