#pragma once
// WordGrader.grade: grades the Word module. Set edebug2, stuexcelgradeget
// (the achieved points, set to 0 before each answer file), isgetname,
// pathofans (the answer file's folder), pathofwordfile (the work place) and
// ansname; reading wordallgrade gives the points possible of that answer file
// and reading stuexcelgradeget the points the examinee's document earns. With
// edebug2 true a practice report is written next to the answer file.
// isgetname changes nothing.
#include "officegrader.h"
#include "platform/component.h"
#include "textdoc.h"

class wordgrader_grade : public office_grader {
    Q_OBJECT
    Q_PROPERTY(bool edebug2 READ debug_flag WRITE set_debug)
    Q_PROPERTY(QVariant stuexcelgradeget READ points_achieved WRITE setAchieved)
    Q_PROPERTY(bool isgetname MEMBER m_isgetname)
    Q_PROPERTY(QString pathofans READ answer_folder WRITE set_answer_folder)
    Q_PROPERTY(QString pathofwordfile READ work WRITE set_work)
    Q_PROPERTY(QString ansname READ answer_name WRITE set_answer_name)
    Q_PROPERTY(QVariant wordallgrade READ points_possible)
public:
    wordgrader_grade() : office_grader(office_family::text) {}
    void setAchieved(const QVariant&) { mark_dirty(); }

protected:
    bool read(const office_source& src, QString* why) override;
    void add_checks(check_table& table, const QString& path, const workplace& place) override;

private:
    bool m_isgetname = false;
    text_document m_doc;
};

class wordgrader_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "wordgrader.json")
    Q_INTERFACES(component_factory)
public:
    QObject* create(const QString& progid) override;
};
