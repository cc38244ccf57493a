/*
 * Declares the recorder and the plugin factory that makes it. The factory owns the log and
 * readings that every recorder shares, and tests fill and inspect them through the factory's two
 * MEMBER properties.
 */
#pragma once
// A grading component for protocol tests, made for every grading ProgID: it
// records every set, get and call in order in its factory's "log" and answers
// each reading from the factory's "readings" (name -> list of values; the
// first is taken, the last one stays).
#include "platform/component.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Adds a QVariant property whose getter calls read and whose setter calls write, each with the
// property name as a string. The macro ends in private:, so whatever follows a use of it is
// private until the next access specifier.
#define RECORDED(name)                                                                                                 \
    Q_PROPERTY(QVariant name READ get_##name WRITE set_##name)                                                         \
public:                                                                                                                \
    QVariant get_##name() { return read(#name); }                                                                      \
    void set_##name(const QVariant& v) { write(#name, v); }                                                            \
                                                                                                                       \
private:

class recorder_factory;

class recorder : public QObject {
    Q_OBJECT
    RECORDED(debugok) RECORDED(pathofstu) RECORDED(pathofanswer) RECORDED(answername) RECORDED(wingrade)
    RECORDED(edebug2) RECORDED(edebug) RECORDED(stuexcelgradeget) RECORDED(excelgrade) RECORDED(isgetname)
    RECORDED(pathofans) RECORDED(pathofwordfile) RECORDED(pathofexl) RECORDED(pathofpptans) RECORDED(pathofpptfile)
    RECORDED(ansname) RECORDED(wordallgrade) RECORDED(excelallgrade) RECORDED(stdpptallgrade) RECORDED(stdpptgrade)
    RECORDED(rate) RECORDED(score)
public:
    recorder(recorder_factory* f, const QString& progid);
    ~recorder() override;
    Q_INVOKABLE QVariant gogogo(const QString& folder);
    Q_INVOKABLE void gogogo();
    Q_INVOKABLE void setstudentdir(const QString& folder);

private:
    QVariant read(const char* name);
    QVariant take(const char* name);
    void write(const char* name, const QVariant& v);
    // Not owned by the recorder. The destructor and every member write through it, so the factory
    // must outlive each recorder it creates.
    recorder_factory* m_f;
};

class recorder_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "recorder.json")
    Q_INTERFACES(component_factory)
    Q_PROPERTY(QStringList log MEMBER log)
    Q_PROPERTY(QVariantMap readings MEMBER readings)
public:
    // Each call gives a new recorder with no QObject parent and logs "create" with the progid. All
    // recorders share this one log and one set of readings.
    QObject* create(const QString& progid) override { return new recorder(this, progid); }
    QStringList log;
    // Keyed by property or method name, each holding a list of values that take() consumes from
    // the front.
    QVariantMap readings;
};
