#pragma once
// Grading components as the engine meets them: the plugin file of build/ocx
// loaded by its ProgID, members set and read by name; and small helpers that
// write answer files (GBK, as the question bank stores them) and work files.
#include "platform/component.h"
#include "platform/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QVariant>
#include <memory>

inline std::unique_ptr<QObject> load_component(const QString& file, const QString& progid)
{
    QPluginLoader loader(QStringLiteral(QORVEX_OCX_DIR "/") + file);
    auto* f = qobject_cast<component_factory*>(loader.instance());
    if (!f) return nullptr;
    return std::unique_ptr<QObject>(f->create(progid));
}

inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An answer file: [answer] with module and workfile, then the given items
// (each "key=value" lines without the section header).
inline QByteArray answer_file(const QString& module, const QString& workfile, const QStringList& items)
{
    QString t = QStringLiteral("[answer]\r\nmodule=%1\r\n").arg(module);
    if (!workfile.isEmpty()) t += QStringLiteral("workfile=%1\r\n").arg(workfile);
    t += QStringLiteral("items=%1\r\n").arg(items.size());
    for (int i = 0; i < items.size(); ++i) {
        t += QStringLiteral("[item%1]\r\n").arg(i + 1);
        QString body = items[i];
        body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        t += body + QStringLiteral("\r\n");
    }
    return gbk::encode(t);
}
