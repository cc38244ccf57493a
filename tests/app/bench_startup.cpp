// Start-up of the program to its first window against a bare Qt Widgets
// window (bare_window, built the same way), each started as a fresh process,
// offscreen, several runs taken in turns; medians.
//
// The time runs from just before the process is spawned to the moment its
// window has been exposed and painted, as libstartupprobe.so (preloaded)
// reports it. For the program that is the practice login, shown after the
// set-up window's fixed pause of 2 seconds, which is left out. The program
// runs on a test installation of the sample (practice mode), started again
// and again like a PC that starts the examination many times.
//
// Memory: the peak resident size (VmHWM) when the first window has been
// painted, the program's against the bare window's; and the peak of a whole
// practice run (login, paper prepared, examination window, hand-in, grading,
// score display) as the end-to-end test tst_practice_exam drives it, when it
// is built beside (the test's own harness included).
//
// Last line: "ratio startup <v>" (program's first window, pause left out,
// against the bare window).
// Run from the build folder on a quiet machine:
//   tests/app/bench_startup [runs] [--no-practice]
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double set_up_pause_ms = 2000;

long long monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

struct window_seen {
    std::string name;
    double ms = 0;  // since the spawn
    long hwm_kb = 0;
};

struct run_result {
    bool ok = false;
    std::vector<window_seen> windows;
    long maxrss_kb = 0;  // the whole process, from wait4
    int status = 0;
    std::string error;
};

pid_t spawn(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Starts program with the probe preloaded and waits until the window of
// class until has been painted (the probe ends the process there).
run_result measure(const std::string& program, const std::string& probe, const std::string& until, int timeout_ms)
{
    run_result r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.error = "no pipe";
        return r;
    }
    // The child gets the writing end without close-on-exec under its own number.
    const int childfd = fcntl(fds[1], F_DUPFD, 10);
    close(fds[1]);
    setenv("LD_PRELOAD", probe.c_str(), 1);
    setenv("QORVEX_PROBE_FD", std::to_string(childfd).c_str(), 1);
    setenv("QORVEX_PROBE_UNTIL", until.c_str(), 1);
    const long long t0 = monotonic_ns();
    const pid_t pid = spawn(program, {});
    unsetenv("LD_PRELOAD");
    close(childfd);
    if (pid < 0) {
        close(fds[0]);
        r.error = "cannot start " + program;
        return r;
    }
    std::string text;
    bool done = false;
    const long long deadline = t0 + (long long)timeout_ms * 1000000LL;
    while (!done) {
        const long long left = (deadline - monotonic_ns()) / 1000000LL;
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) continue;
        char buf[512];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;  // ended (the probe's end, or earlier)
        text.append(buf, size_t(n));
        size_t at = 0;
        while ((at = text.find('\n')) != std::string::npos) {
            char name[128] = {};
            long long ns = 0;
            long kb = 0;
            if (std::sscanf(text.substr(0, at).c_str(), "shown %127s %lld %ld", name, &ns, &kb) == 3) {
                r.windows.push_back({name, double(ns - t0) / 1e6, kb});
                if (until == name) done = true;
            }
            text.erase(0, at + 1);
        }
    }
    close(fds[0]);
    if (!done) {
        kill(pid, SIGKILL);
        r.error = "no window " + until + " within " + std::to_string(timeout_ms) + " ms";
    }
    rusage ru{};
    while (wait4(pid, &r.status, 0, &ru) < 0 && errno == EINTR) {
    }
    r.maxrss_kb = ru.ru_maxrss;
    r.ok = done;
    return r;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const window_seen* find(const run_result& r, const std::string& name)
{
    for (const window_seen& w : r.windows)
        if (w.name == name) return &w;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 11; // the machines are noisy: medians of more runs hold still
    bool practice = true;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QLatin1String("--no-practice")) practice = false;
        else if (a.toInt() > 0) runs = a.toInt();
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (!getenv("QT_QPA_FONTDIR")) setenv("QT_QPA_FONTDIR", "/usr/share/fonts", 1);

    const std::string dir = QCoreApplication::applicationDirPath().toStdString();
    const std::string probe = dir + "/libstartupprobe.so";
    const std::string bare = dir + "/bare_window";
    test_installation inst;  // points the config and data folders at itself
    if (!inst.ok()) {
        std::printf("no test installation: %s\n", qPrintable(inst.error()));
        return 1;
    }
    // Qt wants a private runtime folder; without one each start complains.
    if (!getenv("XDG_RUNTIME_DIR")) {
        const QString run = inst.root() + QStringLiteral("/run");
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("XDG_RUNTIME_DIR", run.toLocal8Bit().constData(), 1);
    }
    // The program runs from its installation's folder, as installed.
    const QString installed = inst.program() + QStringLiteral("qorvex");
    if (!QFile::copy(QStringLiteral(QORVEX_PROGRAM_FILE), installed) ||
        !QFile::setPermissions(installed, QFile::permissions(QStringLiteral(QORVEX_PROGRAM_FILE)))) {
        std::printf("cannot copy the program into %s\n", qPrintable(inst.program()));
        return 1;
    }
    const std::string program = installed.toStdString();
    for (const std::string& f : {probe, bare, program})
        if (!QFileInfo::exists(QString::fromStdString(f))) {
            std::printf("missing %s\n", f.c_str());
            return 1;
        }
    std::printf("program %s\nbaseline %s\n", program.c_str(), bare.c_str());

    const std::string first = "w_login_lx", setup = "w_setup", plain = "QWidget";
    std::vector<double> progFirst, progSetUp, progAfterPause, bareFirst, progHwm, bareHwm, progMax, bareMax;
    // One round of each first warms the page cache and makes the registry store.
    for (int i = -1; i < runs; ++i) {
        const run_result p = measure(program, probe, first, 30000);
        const run_result b = measure(bare, probe, plain, 30000);
        if (!p.ok || !b.ok) {
            std::printf("run %d failed: %s%s\n", i, p.error.c_str(), b.error.c_str());
            return 1;
        }
        if (i < 0) continue;
        const window_seen* pf = find(p, first);
        const window_seen* ps = find(p, setup);
        const window_seen* bf = find(b, plain);
        progFirst.push_back(pf->ms - set_up_pause_ms);
        if (ps) {
            progSetUp.push_back(ps->ms);
            progAfterPause.push_back(pf->ms - ps->ms - set_up_pause_ms);
        }
        bareFirst.push_back(bf->ms);
        progHwm.push_back(double(pf->hwm_kb) / 1024);
        bareHwm.push_back(double(bf->hwm_kb) / 1024);
        progMax.push_back(double(p.maxrss_kb) / 1024);
        bareMax.push_back(double(b.maxrss_kb) / 1024);
        std::printf("run %d: program first window %.1f ms (set-up window %.1f ms, then %.1f ms), bare window %.1f ms\n",
                    i, pf->ms - set_up_pause_ms, ps ? ps->ms : 0.0, ps ? pf->ms - ps->ms - set_up_pause_ms : 0.0,
                    bf->ms);
    }

    const double p = median(progFirst), b = median(bareFirst);
    std::printf("program: set-up window %.1f ms, from it to the first window (pause left out) %.1f ms, "
                "first window %.1f ms (median of %d)\n",
                median(progSetUp), median(progAfterPause), p, runs);
    std::printf("bare window: %.1f ms (median of %d)\n", b, runs);
    const double ph = median(progHwm), bh = median(bareHwm);
    std::printf("peak RSS at the first window: program %.1f MB, bare window %.1f MB (ratio %.2f)\n", ph, bh,
                bh > 0 ? ph / bh : 0.0);

    if (practice) {
        const std::string e2e = dir + "/../e2e/tst_practice_exam";
        if (QFileInfo(QString::fromStdString(e2e)).isExecutable()) {
            const pid_t pid = spawn(e2e, {"-silent"});
            int status = 0;
            rusage ru{};
            while (pid > 0 && wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
            }
            if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                std::printf("peak RSS of a practice run (tst_practice_exam): %.1f MB\n", double(ru.ru_maxrss) / 1024);
            else
                std::printf("practice run (tst_practice_exam) failed, no peak taken\n");
        } else {
            std::printf("practice run: %s not built\n", e2e.c_str());
        }
    }
    std::printf("ratio startup_memory %.2f\n", bh > 0 ? ph / bh : 0.0);
    std::printf("ratio startup %.2f\n", b > 0 ? p / b : 0.0);
    return 0;
}
