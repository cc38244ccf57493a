#pragma once
// WordGrader.grade: grades the Word module. Set edebug2, stuexcelgradeget
// (the achieved points, set to 0 before each answer file), isgetname,
// pathofans (the answer file's folder), pathofwordfile (the work place) and
// ansname; reading wordallgrade gives the points possible of that answer file
// and reading stuexcelgradeget the points the examinee's document earns. With
// edebug2 true a practice report is written next to the answer file.
#include "platform/component.h"

#include <QObject>

class wordgrader_grade : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool edebug2 READ debug WRITE setDebug)
    Q_PROPERTY(double stuexcelgradeget READ achieved WRITE setAchieved)
    Q_PROPERTY(bool isgetname READ isgetname WRITE setIsgetname)
    Q_PROPERTY(QString pathofans READ ansPath WRITE setAnsPath)
    Q_PROPERTY(QString pathofwordfile READ workPath WRITE setWorkPath)
    Q_PROPERTY(QString ansname READ ansName WRITE setAnsName)
    Q_PROPERTY(double wordallgrade READ possible)
public:
    using QObject::QObject;
    bool debug() const { return m_debug; }
    void setDebug(bool v) { m_debug = v; m_dirty = true; }
    double achieved();
    void setAchieved(double) { m_dirty = true; }
    bool isgetname() const { return m_isgetname; }
    void setIsgetname(bool v) { m_isgetname = v; }
    QString ansPath() const { return m_ansPath; }
    void setAnsPath(const QString& v) { m_ansPath = v; m_dirty = true; }
    QString workPath() const { return m_work; }
    void setWorkPath(const QString& v) { m_work = v; m_dirty = true; }
    QString ansName() const { return m_ansName; }
    void setAnsName(const QString& v) { m_ansName = v; m_dirty = true; }
    double possible();

private:
    void run();
    bool m_debug = false, m_isgetname = false, m_dirty = true;
    QString m_ansPath, m_work, m_ansName;
    double m_possible = 0, m_achieved = 0;
};

class wordgrader_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "wordgrader.json")
    Q_INTERFACES(component_factory)
public:
    QObject* create(const QString& progid) override;
};
