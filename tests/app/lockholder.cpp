// Test helper: a second running copy. Takes the instance lock of the exam root
// given, prints "held" (or "busy") and keeps it until its input closes.
//   lockholder <exam root>
#include "app/instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) return 2;
    const bool held = hold_instance_lock(app.arguments()[1]);
    std::printf(held ? "held\n" : "busy\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return held ? 0 : 1;
}
