#pragma once
// The common part of the Word, Excel and slide grading components: the
// members they are given (debug flag, answer folder, work place, answer name)
// and the grading of one answer file, run when a reading asks for it after
// any of them changed. A component adds its members' names and the reading of
// its document family.
#include "officedoc.h"

#include <QObject>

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

    double points_possible();
    double points_achieved();

protected:
    // Reads the opened document and fills the table; false with why.
    virtual bool load(const office_source& src, check_table& table, QString* why) = 0;

private:
    void run();
    office_family m_family;
    bool m_debug = false, m_dirty = true;
    QString m_ansPath, m_work, m_ansName;
    double m_possible = 0, m_achieved = 0;
};
