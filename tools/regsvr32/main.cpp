// regsvr32 [/s] [/u] file
// Registers a component file: loads the plugin, reads the ProgIDs from its
// metadata and records each under HKEY_CLASSES_ROOT\<ProgID> with the file's
// absolute path. /u removes the records; /s reports nothing (exit code only).
#include "platform/component.h"
#include "platform/registry.h"
#include "../toolargs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

#include <cstdio>

int main(int argc, char** argv)
{
    // The application object supplies arguments() for the parse below.
    QCoreApplication app(argc, argv);
    bool silent = false, unregister = false;
    QString file;
    static const char usage[] = "usage: regsvr32 [/s] [/u] file\n"
                                "  records the components of a component file under HKEY_CLASSES_ROOT;\n"
                                "  /u  removes the records   /s  reports nothing (exit code only)\n";
    const toolargs::parsed cmd = toolargs::parse(app.arguments().mid(1), {}, usage);
    if (cmd.exit_code >= 0) return cmd.exit_code;
    // /s and /u match in any case, and any other word is taken as the file. With several file
    // words, the last one wins.
    for (const QString& a : cmd.names) {
        if (a.compare(QLatin1String("/s"), Qt::CaseInsensitive) == 0) silent = true;
        else if (a.compare(QLatin1String("/u"), Qt::CaseInsensitive) == 0) unregister = true;
        else file = a;
    }
    // Success goes to standard output and errors to standard error, and /s prints nothing. The
    // code is returned, so each exit is a single return.
    auto report = [&](const QString& text, int rc) {
        if (!silent) std::fprintf(rc ? stderr : stdout, "%s\n", text.toLocal8Bit().constData());
        return rc;
    };
    if (file.isEmpty()) return report(QStringLiteral("usage: regsvr32 [/s] [/u] file"), 2);
    const QFileInfo fi(file);
    if (!fi.isFile()) return report(QStringLiteral("%1: no such file").arg(file), 3);

    // The plugin's embedded metadata must name component_factory_iid as its IID. Otherwise the
    // file is rejected with exit code 4.
    QPluginLoader loader(fi.absoluteFilePath());
    const QJsonObject meta = loader.metaData();
    if (meta.value(QLatin1String("IID")).toString() != QLatin1String(component_factory_iid))
        return report(QStringLiteral("%1: not a component file").arg(file), 4);
    // The ProgIDs come from the "progids" array under "MetaData". An empty or missing list also
    // gives exit code 4.
    const QJsonArray ids = meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("progids")).toArray();
    if (ids.isEmpty()) return report(QStringLiteral("%1: names no component").arg(file), 4);

    int failed = 0;
    // Every ProgID is processed even after a failure. Registering sets the key's default value to
    // the absolute path, and unregistering removes the key.
    for (const auto& id : ids) {
        const QString key = oleobject::classes_key(id.toString());
        const int r = unregister ? registry::remove_key(key)
                                 : registry::set_string(key, QString(), fi.absoluteFilePath());
        // Only a result of 1 counts as success. Any failed ProgID makes the exit code 5.
        if (r != 1) ++failed;
    }
    if (failed) return report(QStringLiteral("%1: registration failed").arg(file), 5);
    return report(QStringLiteral("%1: %2").arg(file, unregister ? QStringLiteral("unregistered")
                                                                 : QStringLiteral("registered")), 0);
}
