#pragma once
// SlideGrader.grade: grades the PowerPoint module. Set edebug, pathofpptans
// (the answer file's folder), pathofpptfile (the work place) and ansname;
// reading stdpptallgrade gives the points possible of that answer file and
// reading stdpptgrade the points the examinee's presentation earns. With
// edebug true a practice report is written next to the answer file.
#include "officegrader.h"
#include "platform/component.h"
#include "slidedoc.h"

class slidegrader_grade : public office_grader {
    Q_OBJECT
    Q_PROPERTY(bool edebug READ debug_flag WRITE set_debug)
    Q_PROPERTY(QString pathofpptans READ answer_folder WRITE set_answer_folder)
    Q_PROPERTY(QString pathofpptfile READ work WRITE set_work)
    Q_PROPERTY(QString ansname READ answer_name WRITE set_answer_name)
    Q_PROPERTY(QVariant stdpptallgrade READ points_possible)
    Q_PROPERTY(QVariant stdpptgrade READ points_achieved)
public:
    slidegrader_grade() : office_grader(office_family::slides) {}

protected:
    bool read(const office_source& src, QString* why) override;
    void add_checks(check_table& table, const QString& path, const workplace& place) override;

private:
    presentation_data m_pres;
};

class slidegrader_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "slidegrader.json")
    Q_INTERFACES(component_factory)
public:
    QObject* create(const QString& progid) override;
};
