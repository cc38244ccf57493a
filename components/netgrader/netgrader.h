#pragma once
// NetGrader.grade: grades the network tasks. gogogo(folder) takes the
// examinee's work folder (with its final "/") and answers the percentage of
// the points achieved. The checks of the drawn question come from the key
// "net.net" that the preparation wrote into the examinee's backup folder (not
// the copy in the work folder, which the examinee can change): section [net]
// with items=<n>, and per [item<i>] a check, its path in the work folder and
// its points:
//   text_present  path= text=a|b|...  every part appears in the text file
//                                     (blanks and line breaks ignored,
//                                     UTF-8 or GBK)
//   file_same     path= source=       the same bytes as the source file
//   file_exists   path=  /  file_absent  path=
#include "platform/component.h"

#include <QObject>

class netgrade : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE double gogogo(const QString& folder);

    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxItems = 100;
};

class netgrader_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "netgrader.json")
    Q_INTERFACES(component_factory)
public:
    QObject* create(const QString& progid) override;
};
