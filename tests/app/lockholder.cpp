// Test helper: a second running copy. Takes the instance locks of the exam root
// given (and, with a program folder, the installation lock of that folder, as
// a copy of that installation does), prints "held" (or "busy" / "failed") and
// keeps them until its input closes.
//   lockholder <exam root> [<program folder>]
#include "app/instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 3) return 2;
    instance_lock r = hold_instance_lock(args[1]);
    if (r == instance_lock::held && args.size() == 3) r = hold_installation_lock(args[2]);
    std::printf(r == instance_lock::held ? "held\n" : r == instance_lock::busy ? "busy\n" : "failed\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return r == instance_lock::held ? 0 : 1;
}
