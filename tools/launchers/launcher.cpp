// The launchers the examination window's buttons start:
//   webstart.exe   opens the program folder's start page in the desktop's browser
//   mailstart.exe  opens the desktop's mail program
//   wmwb.exe       shows the input-method note (notice.txt in VELBRAN) or the start page
// Each hands the work to xdg-open / xdg-email (argument list, no shell) and ends.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cstdio>

#include "../toolargs.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray usage = "usage: " LAUNCHER_KIND "\n  opens the desktop's program for it (no arguments)\n";
    const toolargs::parsed cmd = toolargs::parse(app.arguments().mid(1), {}, usage.constData());
    if (cmd.exit_code >= 0) return cmd.exit_code;
    if (!cmd.names.isEmpty()) {
        std::fputs(usage.constData(), stderr);
        return 2;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    const QString kind = QStringLiteral(LAUNCHER_KIND);
    bool ok = false;
    if (kind == QLatin1String("mailstart")) {
        ok = QProcess::startDetached(QStringLiteral("xdg-email"), {}) ||
             QProcess::startDetached(QStringLiteral("xdg-open"), {QStringLiteral("mailto:")});
    } else {
        QString page = folder + QStringLiteral("/startpage.htm");
        if (kind == QLatin1String("wmwb") && QFileInfo::exists(folder + QStringLiteral("/VELBRAN/notice.mht")))
            page = folder + QStringLiteral("/VELBRAN/notice.mht");
        ok = QProcess::startDetached(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(page).toString()});
    }
    if (!ok) std::fprintf(stderr, "%s: the desktop's opener (xdg-open) is not available\n", qPrintable(kind));
    return ok ? 0 : 1;
}
