// mkinstall [--exam] DIR: lays out the sample installation (a ready program
// folder) in DIR; with --exam the exam-mode sample with its examinee roster.
#include "installation.h"
#include "../toolargs.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    // The sample pictures are drawn with text: a GUI application without a
    // display, with the system's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) qputenv("QT_QPA_FONTDIR", "/usr/share/fonts");
    QGuiApplication app(argc, argv);
    static const char usage[] = "usage: mkinstall [--exam] [--] DIR\n"
                                "  lays out the sample installation (a ready program folder) in DIR;\n"
                                "  --exam  the exam-mode sample with its examinee roster\n";
    const toolargs::parsed cmd = toolargs::parse(app.arguments().mid(1), {QStringLiteral("--exam")}, usage);
    if (cmd.exit_code >= 0) return cmd.exit_code;
    const bool exam = cmd.options.contains(QStringLiteral("--exam"));
    const QStringList& args = cmd.names;
    if (args.size() != 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    QString error;
    if (!sample::make_installation(args.at(0), exam ? sample::exam_tryout_sample() : sample::options(), &error)) {
        std::fprintf(stderr, "mkinstall: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The e-mail grading component is registered by the installation: the
    // start-up's list of components does not name it.
    const QString dir = QDir(args.at(0)).absolutePath();
    QProcess reg;
    reg.start(dir + QStringLiteral("/system/regsvr32"), {QStringLiteral("/s"), dir + QStringLiteral("/ocx/mailgrader.ocx")});
    if (!reg.waitForFinished(30000) || reg.exitStatus() != QProcess::NormalExit || reg.exitCode() != 0) {
        std::fprintf(stderr, "mkinstall: cannot register mailgrader.ocx\n");
        return 1;
    }
    std::printf("%s installation ready in %s\n", exam ? "exam-mode sample" : "sample",
                args.at(0).toLocal8Bit().constData());
    return 0;
}
