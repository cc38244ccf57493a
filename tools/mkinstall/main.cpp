// mkinstall DIR: lays out the sample installation (a ready program folder) in DIR.
#include "installation.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The sample pictures are drawn with text: a GUI application without a
    // display, with the system's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) qputenv("QT_QPA_FONTDIR", "/usr/share/fonts");
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: mkinstall DIR\n");
        return 2;
    }
    QString error;
    if (!sample::make_installation(app.arguments().at(1), sample::options(), &error)) {
        std::fprintf(stderr, "mkinstall: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("sample installation ready in %s\n", app.arguments().at(1).toLocal8Bit().constData());
    return 0;
}
