// Running the page checker: the program of the program folder that loads one
// page in a process of its own, under bounds on its processor time, memory,
// waiting and the wall clock, and tells a broken checker from a page it
// cannot load.
#include "grading/htmlcheck.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace htmlcheck {

namespace {
int checker_wall_ms = kCheckerWallMs;
int checker_wait_ms = kCheckerWaitMs;
int checker_cpu_seconds = kCheckerCpuSeconds;
std::function<void()> checker_waiting;

// A checker judged broken in this grading run: its file as it was then and
// why.
struct verdict {
    QString checker;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modified = 0;
    QString why;
};
std::optional<verdict> broken;

// The file at path as a verdict's identity (a missing file has none but its path).
verdict identity(const QString& path)
{
    verdict v;
    v.checker = path;
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return v;
    v.device = st.st_dev;
    v.inode = st.st_ino;
    v.size = st.st_size;
    v.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return v;
}

bool same_file(const verdict& a, const verdict& b)
{
    return a.checker == b.checker && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified == b.modified;
}

// What a process has done so far: whether it is running or ready to run
// now, its processor time (nanoseconds), and, from the scheduler's
// statistics where the system keeps them, the time it was ready to run but
// waited for a processor (the system adds that wait only when the process
// gets a processor again).
struct progress {
    bool gone = false;    // the process is no more
    bool running = true;  // running or ready to run
    qint64 cpu = 0;
    bool counted = false; // queued holds (and cpu is the scheduler's)
    qint64 queued = 0;
};

progress progress_of(qint64 pid)
{
    progress p;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        p.gone = true;
        return p;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    p.running = close < 0 || close + 2 >= line.size() || line.at(close + 2) == 'R';
    // User and system time in clock ticks, after the state.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (fields.size() >= 13)
        p.cpu = (fields[11].toLongLong() + fields[12].toLongLong()) * (1000000000 / (hz > 0 ? hz : 100));
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> sched = f.readLine(128).trimmed().split(' ');
        bool cpu = false, queued = false;
        const qint64 ns = sched.value(0).toLongLong(&cpu);
        p.queued = sched.value(1).toLongLong(&queued);
        p.counted = cpu && queued;
        if (p.counted) p.cpu = ns;
    }
    return p;
}

// The share of the bound on a page's whole check kept for the probe page.
qint64 probe_share(qint64 wallMs) { return std::min<qint64>(kProbeWallMs, wallMs / 4); }

} // namespace

void set_checker_wall_limit(int ms) { checker_wall_ms = ms > 0 ? ms : kCheckerWallMs; }
void set_checker_wait_limit(int ms) { checker_wait_ms = ms > 0 ? ms : kCheckerWaitMs; }
void set_checker_cpu_limit(int seconds) { checker_cpu_seconds = seconds > 0 ? seconds : kCheckerCpuSeconds; }
void start_grading_run() { broken.reset(); }
void set_checker_waiting(std::function<void()> waiting) { checker_waiting = std::move(waiting); }

// One run of the page checker on folder and file, ended after wallMs at the
// latest: the page it answers, or one that is not ok with the reason. False
// when the checker could not be started at all (missing, not a program this
// system can run).
bool page::run_checker(const QString& folder, const QString& file, page& p, qint64 wallMs)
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
        // A process group of its own, so that what it starts ends with it.
        ::setpgid(0, 0);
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
    QElapsedTimer wall;
    wall.start();
    run.start(checker, {folder, file});
    if (!run.waitForStarted(int(std::max<qint64>(1, wallMs)))) {
        p.m_error = QStringLiteral("the page checker %1 cannot be started: %2").arg(checker, run.errorString());
        run.kill();
        run.waitForFinished(-1);
        return false;
    }
    // Waits while the checker works or waits for a processor, however slowly
    // a loaded machine lets it work; time spent waiting on anything else
    // counts against the wait bound, and the wall bound ends any checker.
    // The window system's events other than the user's input are handled
    // meanwhile, so the program's windows are drawn.
    const qint64 pid = run.processId();
    QCoreApplication* const app = QCoreApplication::instance();
    progress last = progress_of(pid);
    qint64 lastAt = wall.nsecsElapsed(), waited = 0, told = 0, lastAnswered = 0;
    enum { working, waited_on_nothing, out_of_time, answer_too_long } end = working;
    while (!run.waitForFinished(app ? 50 : 100)) {
        if (app) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (run.state() == QProcess::NotRunning) break;
        const progress now = progress_of(pid);
        const qint64 at = wall.nsecsElapsed();
        // A step in which the checker is found neither running nor ready to
        // run counts as waiting on nothing, less what it ran or waited for a
        // processor in it; unless it wrote some of its answer meanwhile (a
        // checker that waits for this program to take its answer waits on
        // something).
        const qint64 answered = run.bytesAvailable();
        const bool wrote = answered > lastAnswered;
        lastAnswered = answered;
        if (!now.gone && !now.running && !wrote) {
            qint64 step = at - lastAt;
            if (now.counted && last.counted) step -= (now.cpu - last.cpu) + (now.queued - last.queued);
            waited += std::max<qint64>(0, step);
        }
        last = now;
        lastAt = at;
        if (run.bytesAvailable() > kCheckerAnswerBytes) end = answer_too_long;
        else if (waited >= qint64(checker_wait_ms) * 1000000) end = waited_on_nothing;
        else if (wall.elapsed() >= wallMs) end = out_of_time;
        if (end != working) break;
        if (checker_waiting && wall.elapsed() - told >= 250) {
            told = wall.elapsed();
            checker_waiting();
        }
    }
    if (end != working) {
        // The checker and all it started; its group lives while it does.
        ::kill(-pid_t(pid), SIGKILL);
        run.kill();
        run.waitForFinished(-1);
        switch (end) {
        case waited_on_nothing:
            p.m_error = QStringLiteral("%1 was not checked: the page checker waited on nothing for %2 ms")
                            .arg(file)
                            .arg(checker_wait_ms);
            break;
        case answer_too_long:
            p.m_error = QStringLiteral("the page checker's answer on %1 is longer than %2 bytes")
                            .arg(file)
                            .arg(kCheckerAnswerBytes);
            break;
        default: p.m_error = QStringLiteral("%1 was not checked within %2 ms").arg(file).arg(wallMs);
        }
        return true;
    }
    // Past its processor time the checker gets SIGXCPU, and SIGKILL a second
    // later should it go on.
    const qint64 used = last.cpu;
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

bool page::checker_sound(QString& why, qint64 wallMs)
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
    run_checker(dir.path(), QStringLiteral("probe.html"), p, wallMs);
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
    const verdict checker = identity(paths::program_folder() + QLatin1String(kCheckerProgram));
    if (broken && same_file(*broken, checker)) {
        p.m_checkerFault = true;
        p.m_error = QStringLiteral("the page checker is broken: %1 (found on an earlier page; %2 was not checked)")
                        .arg(broken->why, file);
        return p;
    }
    const auto judged_broken = [&](const QString& why) {
        p.m_checkerFault = true;
        broken = checker;
        broken->why = why;
    };
    QElapsedTimer whole;
    whole.start();
    const qint64 probeMs = probe_share(checker_wall_ms);
    if (!run_checker(folder, file, p, checker_wall_ms - probeMs)) {
        judged_broken(p.m_error);
        return p;
    }
    if (p.m_ok) return p;
    // The page was not loaded. Whose fault that is is told apart by a small
    // sound page: a checker that cannot load it either is broken. The probe
    // has what the page left of the whole bound.
    QString why;
    if (!checker_sound(why, std::max<qint64>(probeMs, checker_wall_ms - whole.elapsed()))) {
        judged_broken(why);
        p.m_error = QStringLiteral("the page checker is broken: %1 (on %2: %3)").arg(why, file, p.m_error);
    }
    return p;
}

} // namespace htmlcheck
