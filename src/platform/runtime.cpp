/*
 * Process starts, random draws, sleeps and computer restarts each call a hook kept in a file-local
 * function object when one is set, and otherwise fall back to the real system call; setting a hook
 * to nullptr brings the real call back. The random generator is shared state: rand() seeds it from
 * the clock before its first draw unless randomize() has already run. restart_computer() checks
 * the install setting before its hook, so restart=no ends the program even when a test recorder is
 * installed.
 */
#include "platform/runtime.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawn so that each child inherits this process's environment.
extern char** environ;

namespace runtime {

namespace {
run_hook g_run;
rand_hook g_rand;
sleep_hook g_sleep;
std::function<void()> g_restart;
std::mt19937 g_gen;
bool g_seeded = false;
} // namespace

bool run(const QString& program, const QStringList& args, const QString& workdir)
{
    if (g_run) return g_run(program, args, workdir);
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, args, workdir);
}

void set_run_hook(run_hook hook) { g_run = std::move(hook); }

int run_all_and_wait(const QString& program, const QList<QStringList>& argLists)
{
    int failed = 0;
    if (g_run) {
        for (const QStringList& args : argLists)
            if (!g_run(program, args, QString())) ++failed;
        return failed;
    }
    // With no program, every list counts as a failed start: three lists return 3.
    if (program.isEmpty()) return int(argLists.size());
    const QByteArray path = QFile::encodeName(program);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::vector<pid_t> started;
    for (const QStringList& args : argLists) {
        // argv[0] is the encoded program path. argv points into these byte arrays, so they must
        // outlive the posix_spawn call.
        QList<QByteArray> bytes{path};
        for (const QString& a : args) bytes.append(QFile::encodeName(a));
        std::vector<char*> argv;
        for (QByteArray& b : bytes) argv.push_back(b.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, path.constData(), nullptr, &attr, argv.data(), environ) == 0) started.push_back(pid);
        else ++failed;
    }
    posix_spawnattr_destroy(&attr);
    // Only the children that started are waited for, and waitpid is retried when a signal
    // interrupts it. Exit statuses are ignored, so the result counts start failures only.
    for (const pid_t pid : started) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return failed;
}

void randomize(unsigned seed)
{
    if (seed == 0) seed = unsigned(QDateTime::currentMSecsSinceEpoch() ^ (quintptr(&g_gen) >> 4));
    g_gen.seed(seed);
    g_seeded = true;
}

int rand(int n)
{
    // For n below 1 this returns 0 without drawing, even when a hook is set.
    if (n < 1) return 0;
    if (g_rand) return g_rand(n);
    if (!g_seeded) randomize(0);
    // The range is inclusive: rand(6) yields 1 through 6.
    std::uniform_int_distribution<int> d(1, n);
    return d(g_gen);
}

void set_rand_hook(rand_hook hook) { g_rand = std::move(hook); }

void sleep(int ms)
{
    if (g_sleep) return g_sleep(ms);
    if (ms > 0) QThread::msleep(ulong(ms));
}

void set_sleep_hook(sleep_hook hook) { g_sleep = std::move(hook); }

bool restart_allowed()
{
    // A missing setting reads as "yes". Only "no", ignoring case and surrounding spaces, disables
    // restarts, so " NO " disables them and "false" does not.
    return paths::install_setting(QStringLiteral("restart"), QStringLiteral("yes"))
               .trimmed()
               .compare(QLatin1String("no"), Qt::CaseInsensitive) != 0;
}

void restart_computer()
{
    if (!restart_allowed()) {
        // An installation for trying the program on one's own machine: the
        // program ends instead (every event loop returns, the shutdown runs).
        std::fputs("qorvex: install.ini restart=no: the program ends instead of restarting the computer\n", stderr);
        QCoreApplication::exit(0);
        return;
    }
    if (g_restart) return g_restart();
    QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("reboot")});
}

void set_restart_computer_hook(std::function<void()> hook) { g_restart = std::move(hook); }

} // namespace runtime
