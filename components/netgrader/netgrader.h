#pragma once
// NetGrader.grade: grades the network tasks. gogogo(folder) takes the
// examinee's work folder (with its final "/") and answers the percentage of
// the points achieved. The items of the drawn question come from the key
// "net.net" that the preparation wrote into the examinee's backup folder (not
// the copy in the work folder, which the examinee can change): section [net]
// with items=<n>, then one [item<i>] per item with the file checks of the
// answer files (docs/answer-keys.md), paths relative to the work folder.
#include "platform/component.h"

#include <QObject>

class netgrade : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE double gogogo(const QString& folder);

    static constexpr qint64 kMaxKeyBytes = 256 * 1024;
};

class netgrader_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "netgrader.json")
    Q_INTERFACES(component_factory)
public:
    QObject* create(const QString& progid) override;
};
