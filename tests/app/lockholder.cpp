// Test helper: a second running copy. Takes the instance locks of the exam root
// given (and, with a program folder, the installation lock of that folder, as
// a copy of that installation does), prints "held" (or "busy" / "failed", then
// the reason on a line of its own) and keeps them until its input closes.
//   lockholder <exam root> [<program folder>]
// Or a start caught in the middle of its installation lock: holds the lock
// file exclusively, with name written in it (may be empty), prints "held",
// waits holdMs; then "ends" (killed, or its write failed: the lock goes) or
// "runs" (keeps a shared lock like a running copy, prints "running", until
// its input closes).
//   lockholder --starting <name> <holdMs> ends|runs
#include "app/instance.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

void wait_for_input_to_close()
{
    while (std::getchar() != EOF) {
    }
}

int starting(const QStringList& args)
{
    if (args.size() != 5 || !registry::make_user_folder()) return 2;
    const int fd = ::open(QFile::encodeName(installation_lock_file()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const QByteArray name = args[2].toUtf8();
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, name.constData(), size_t(name.size()), 0) != name.size())
        return 2;
    std::printf("held\n");
    std::fflush(stdout);
    QThread::msleep(args[3].toULong());
    if (args[4] == "ends") return 0;
    if (::flock(fd, LOCK_SH) != 0) return 2;
    std::printf("running\n");
    std::fflush(stdout);
    wait_for_input_to_close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == "--starting") return starting(args);
    if (args.size() != 2 && args.size() != 3) return 2;
    QString detail;
    instance_lock r = hold_instance_lock(args[1], &detail);
    if (r == instance_lock::held && args.size() == 3) r = hold_installation_lock(args[2], &detail);
    std::printf(r == instance_lock::held ? "held\n" : r == instance_lock::busy ? "busy\n" : "failed\n");
    if (r != instance_lock::held) std::printf("%s\n", detail.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).toUtf8().constData());
    std::fflush(stdout);
    wait_for_input_to_close();
    return r == instance_lock::held ? 0 : 1;
}
