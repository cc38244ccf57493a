#pragma once
// WinGrader.grade: grades the Windows-operation module. Set debugok,
// pathofstu (the examinee's work place), pathofanswer (the answer file's
// folder) and answername; reading wingrade grades the work place against that
// answer file and gives the points earned. With debugok true a practice report
// "<answername>.report.txt" is written next to the answer file. In exam mode
// an answer file that is there but cannot be read gives no number (null).
#include "grading.h"
#include "platform/component.h"

#include <QObject>

class wingrader_grade : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool debugok MEMBER m_debug)
    Q_PROPERTY(QString pathofstu MEMBER m_stu)
    Q_PROPERTY(QString pathofanswer MEMBER m_ansPath)
    Q_PROPERTY(QString answername MEMBER m_ansName)
    Q_PROPERTY(QVariant wingrade READ wingrade)
public:
    using QObject::QObject;
    QVariant wingrade() const;

private:
    bool m_debug = false;
    QString m_stu, m_ansPath, m_ansName;
    mutable workplace_cache m_place; // one work place for all answer files
};

class wingrader_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "wingrader.json")
    Q_INTERFACES(component_factory)
public:
    QObject* create(const QString& progid) override;
};
