// mkinstall DIR: lays out the sample installation (a ready program folder) in DIR.
#include "installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: mkinstall DIR\n");
        return 2;
    }
    QString error;
    if (!sample::make_installation(app.arguments().at(1), sample::options(), &error)) {
        std::fprintf(stderr, "mkinstall: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The e-mail grading component is registered by the installation: the
    // start-up's list of components does not name it.
    const QString dir = QDir(app.arguments().at(1)).absolutePath();
    QProcess reg;
    reg.start(dir + QStringLiteral("/system/regsvr32"), {QStringLiteral("/s"), dir + QStringLiteral("/ocx/mailgrader.ocx")});
    if (!reg.waitForFinished(30000) || reg.exitStatus() != QProcess::NormalExit || reg.exitCode() != 0) {
        std::fprintf(stderr, "mkinstall: cannot register mailgrader.ocx\n");
        return 1;
    }
    std::printf("sample installation ready in %s\n", app.arguments().at(1).toLocal8Bit().constData());
    return 0;
}
