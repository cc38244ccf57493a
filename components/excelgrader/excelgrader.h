#pragma once
// ExcelGrader.grade: grades the Excel module. Set edebug, excelgrade (the
// achieved points, set to 0 before each answer file), pathofans (the answer
// file's folder), pathofexl (the work place) and ansname; reading
// excelallgrade gives the points possible of that answer file and reading
// excelgrade the points the examinee's workbook earns. With edebug true a
// practice report is written next to the answer file.
#include "officegrader.h"
#include "platform/component.h"
#include "sheetdoc.h"

class excelgrader_grade : public office_grader {
    Q_OBJECT
    Q_PROPERTY(bool edebug READ debug_flag WRITE set_debug)
    Q_PROPERTY(QVariant excelgrade READ points_achieved WRITE setAchieved)
    Q_PROPERTY(QString pathofans READ answer_folder WRITE set_answer_folder)
    Q_PROPERTY(QString pathofexl READ work WRITE set_work)
    Q_PROPERTY(QString ansname READ answer_name WRITE set_answer_name)
    Q_PROPERTY(QVariant excelallgrade READ points_possible)
public:
    excelgrader_grade() : office_grader(office_family::sheet) {}
    void setAchieved(const QVariant&) { mark_dirty(); }

protected:
    bool read(const office_source& src, QString* why) override;
    void add_checks(check_table& table, const QString& path, const workplace& place) override;

private:
    workbook m_book;
};

class excelgrader_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "excelgrader.json")
    Q_INTERFACES(component_factory)
public:
    QObject* create(const QString& progid) override;
};
