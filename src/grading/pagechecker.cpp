// Running the page checker: the program of the program folder that loads one
// page in a process of its own, under bounds on its processor time, memory
// and waiting, and tells a broken checker from a page it cannot load.
#include "grading/htmlcheck.h"

#include "platform/paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace htmlcheck {

namespace {
int checker_wall_ms = kCheckerWallMs;
int checker_cpu_seconds = kCheckerCpuSeconds;

// The processor time (nanoseconds) the process pid has used so far, -1 when
// it cannot be read (the process is gone).
qint64 processor_ns(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (f.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 ns = f.readLine(64).split(' ').value(0).toLongLong(&ok);
        if (ok) return ns;
    }
    // Without scheduler statistics: user and system time in clock ticks.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const long hz = ::sysconf(_SC_CLK_TCK);
    return (fields[11].toLongLong() + fields[12].toLongLong()) * (1000000000 / (hz > 0 ? hz : 100));
}
} // namespace

void set_checker_wall_limit(int ms) { checker_wall_ms = ms > 0 ? ms : kCheckerWallMs; }
void set_checker_cpu_limit(int seconds) { checker_cpu_seconds = seconds > 0 ? seconds : kCheckerCpuSeconds; }

// One run of the page checker on folder and file: the page it answers, or
// one that is not ok with the reason. False when the checker could not be
// started at all (missing, not a program this system can run).
bool page::run_checker(const QString& folder, const QString& file, page& p)
{
    p = page();
    const QString checker = paths::program_folder() + QLatin1String(kCheckerProgram);
    if (!QFileInfo(checker).isExecutable()) {
        p.m_error = QStringLiteral("the page checker %1 is missing or not executable").arg(checker);
        return false;
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.setStandardInputFile(QProcess::nullDevice());
    const rlim_t cpu = rlim_t(checker_cpu_seconds);
    run.setChildProcessModifier([cpu] {
        // Only async-signal-safe calls here: the child of a threaded program.
        const auto limit = [](int resource, rlim_t soft, rlim_t hard) {
            rlimit r{soft, hard};
            ::setrlimit(resource, &r);
        };
        // SIGXCPU at the limit, SIGKILL a second later should it be ignored.
        limit(RLIMIT_CPU, cpu, cpu + 1);
        limit(RLIMIT_CORE, 0, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // (a sanitizer reserves terabytes of address space for its shadow)
        limit(RLIMIT_AS, rlim_t(kCheckerAddressSpace), rlim_t(kCheckerAddressSpace));
#endif
    });
    run.start(checker, {folder, file});
    if (!run.waitForStarted(checker_wall_ms)) {
        p.m_error = QStringLiteral("the page checker %1 cannot be started: %2").arg(checker, run.errorString());
        run.kill();
        run.waitForFinished(-1);
        return false;
    }
    // Waits while the checker works, however slowly the machine lets it: only
    // processor time unused for the wall limit (or the ceiling) ends it.
    const qint64 pid = run.processId();
    QElapsedTimer wall, idle;
    wall.start();
    idle.start();
    qint64 used = 0;
    bool ended = false;
    while (!run.waitForFinished(std::min(250, checker_wall_ms))) {
        const qint64 now = processor_ns(pid);
        if (now > used) {
            used = now;
            idle.restart();
        }
        if (run.state() == QProcess::NotRunning) break;
        if (idle.elapsed() >= checker_wall_ms || wall.elapsed() >= kCheckerCeilingMs) {
            ended = true;
            break;
        }
    }
    if (ended) {
        run.kill();
        run.waitForFinished(-1);
        p.m_error = idle.elapsed() >= checker_wall_ms
                        ? QStringLiteral("%1 was not checked: the page checker waited on nothing for %2 ms")
                              .arg(file)
                              .arg(checker_wall_ms)
                        : QStringLiteral("%1 was not checked within %2 ms").arg(file).arg(kCheckerCeilingMs);
        return true;
    }
    // Past its processor time the checker gets SIGXCPU, and SIGKILL a second
    // later should it go on.
    if (run.exitStatus() == QProcess::CrashExit &&
        (run.exitCode() == SIGXCPU || (run.exitCode() == SIGKILL && used >= qint64(checker_cpu_seconds) * 1000000000))) {
        p.m_error = QStringLiteral("%1 was not checked within %2 s of processor time").arg(file).arg(checker_cpu_seconds);
        return true;
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        p.m_error = QStringLiteral("the page checker stopped on %1 (%2 %3)")
                        .arg(file)
                        .arg(run.exitStatus() == QProcess::CrashExit ? QStringLiteral("signal")
                                                                      : QStringLiteral("exit code"))
                        .arg(run.exitCode());
        // Said where the program's messages go: a checker that ends so met a
        // fault of its own (a sanitizer build's tests fail on it).
        qWarning("%s", qPrintable(p.m_error));
        return true;
    }
    p = from_bytes(run.readAllStandardOutput());
    if (!p.m_ok && p.m_error.isEmpty()) p.m_error = QStringLiteral("the page checker's answer on %1 is damaged").arg(file);
    return true;
}

namespace {

// The page the checker must always load: small, sound, styled by a rule.
const char kProbePage[] = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>检查</title>"
                          "<style>p.k { color: #123456 }</style></head>\n"
                          "<body><p class=\"k\">页面</p></body></html>\n";

} // namespace

bool page::checker_sound(QString& why)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("probe.html")));
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(kProbePage) != qint64(sizeof kProbePage - 1) ||
        !f.flush()) {
        why = QStringLiteral("no sound page could be written to try the page checker on (%1)")
                  .arg(dir.isValid() ? f.errorString() : dir.errorString());
        return false;
    }
    f.close();
    page p;
    run_checker(dir.path(), QStringLiteral("probe.html"), p);
    const QList<int> paragraphs = p.elements(QStringLiteral("p"));
    if (p.ok() && p.title() == QStringLiteral("检查") && paragraphs.size() == 1 &&
        p.text(paragraphs[0]) == QStringLiteral("页面") &&
        p.specified(paragraphs[0], QStringLiteral("color")).compare(QLatin1String("#123456"), Qt::CaseInsensitive) == 0)
        return true;
    why = QStringLiteral("it fails on a sound page too: %1").arg(p.ok() ? QStringLiteral("a wrong answer") : p.error());
    return false;
}

page page::load(const QString& folder, const QString& file)
{
    page p;
    if (!run_checker(folder, file, p)) {
        p.m_checkerFault = true;
        return p;
    }
    if (p.m_ok) return p;
    // The page was not loaded. Whose fault that is is told apart by a small
    // sound page: a checker that cannot load it either is broken.
    QString why;
    if (!checker_sound(why)) {
        p.m_checkerFault = true;
        p.m_error = QStringLiteral("the page checker is broken: %1 (on %2: %3)").arg(why, file, p.m_error);
    }
    return p;
}

} // namespace htmlcheck
