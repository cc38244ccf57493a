// mkinstall DIR: lays out the sample installation (a ready program folder) in DIR.
#include "installation.h"

#include <QCoreApplication>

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
    std::printf("sample installation ready in %s\n", app.arguments().at(1).toLocal8Bit().constData());
    return 0;
}
