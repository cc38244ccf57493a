// The kill sweep: an exam-mode sitting (killdriver) is killed with SIGKILL at
// a file-changing call (killshim), started again on the same installation and
// checked (killdriver resume). One reference sitting with the shim counting
// only gives the number of calls and the phases they belong to.
//
//   killsweep [--all | --sample K | --points N,N,...] [--kind sample|full] [--second]
//             [-j JOBS] [--keep] [--work DIR]
//
// --sample K (the default, K = 32) spreads K points over every phase;
// --all tries every call. --kind chooses the installation: "sample" (single
// choice and typing) or "full" (every module, with the operation tasks'
// material). --second sweeps the start after a kill instead: the sitting is
// killed where its 30-second save begins, the start that resumes it is killed
// at each point, and a third start is checked. Prints one line per failing
// point and a summary of the points tried and the failures by kind; exits 1
// when any point failed.
#include "shimpreload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QStringList kKinds{"refused start-up",         "incomplete paper resumed", "handed-in paper reopened",
                         "confirmed answer lost",    "crash/hang",               "other"};
constexpr int kSittingMs = 120000;
constexpr int kResumeMs = 120000;

QString g_driver, g_shim;
QMutex g_out;

void say(const QString& line)
{
    QMutexLocker hold(&g_out);
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

struct run_result {
    bool finished = false; // ended by itself within its time
    bool crashed = false;
    int code = -1;
    QString out;
};

run_result run(const QStringList& args, int ms, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(g_driver, args);
    run_result r;
    if (!p.waitForStarted(10000)) return r;
    r.finished = p.waitForFinished(ms);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

QProcessEnvironment shim_env(const QString& dir, long at, const QString& log)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", shim_preload(g_shim));
    env.insert("KILLSHIM_ROOT", dir);
    env.insert("KILLSHIM_AT", QString::number(at));
    env.insert("KILLSHIM_LOG", log);
    return env;
}

// The shim's log: call and path of each number, where the phases begin.
struct shim_log {
    QMap<long, QString> calls;
    QList<QPair<long, QString>> phases; // count before the phase, name
    long total = -1;
    long killed = -1;

    explicit shim_log(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QStringList w = QString::fromUtf8(raw).split('\t');
            if (w[0] == "phase") phases.append({w.value(1).toLong(), w.value(2)});
            else if (w[0] == "total") total = w.value(1).toLong();
            else if (w[0] == "kill") killed = w.value(1).toLong();
            else if (w.size() == 3) calls[w[0].toLong()] = w[1] + ' ' + w[2];
        }
    }
    QString phase_of(long n) const
    {
        QString name = "before start-up";
        for (const auto& p : phases)
            if (p.first < n) name = p.second;
        return name;
    }
};

struct outcome {
    long point = 0;
    QString kind; // empty: passed; "not reached": the sitting ended first
    QString detail;
    QString where;
};

QString first_line_with(const QString& out, const QString& head)
{
    for (const QString& l : out.split('\n'))
        if (l.startsWith(head)) return l.mid(head.size());
    return QString();
}

// What a sweep runs: the installation's kind, and for the sweep of the second
// start the point at which the sitting itself is killed.
struct plan {
    QString kind = "sample";
    bool second = false;
    long first = 0;   // the sitting's kill point (second start only)
    QString refSide;  // side file of the counting reference sitting
};

QString verdict_kind(const run_result& r, QString* detail)
{
    const QString verdict = first_line_with(r.out, "RESULT ");
    if (!r.finished || r.crashed || verdict.isEmpty()) {
        *detail = (r.finished ? QStringLiteral("resume crashed: ") : QStringLiteral("resume hung: ")) +
                  r.out.trimmed().right(400);
        return "crash/hang";
    }
    if (verdict.startsWith("ok")) return QString();
    QString kind = verdict.section('|', 0, 0);
    *detail = verdict.section('|', 1);
    if (!kKinds.contains(kind)) {
        *detail = kind + ": " + *detail;
        kind = "other";
    }
    return kind;
}

outcome try_point(const QString& work, long n, const plan& pl, const shim_log& ref, bool keep)
{
    outcome o;
    o.point = n;
    const QString dir = work + QStringLiteral("/p%1").arg(n);
    const QString sideFile = dir + "/side.txt";
    const QString inst = dir + "/inst";
    QDir().mkpath(inst);
    o.where = ref.phase_of(n) + ": " + ref.calls.value(n);
    const run_result setup = run({"setup", inst, pl.kind}, 120000);
    if (!setup.finished || setup.code != 0) {
        o.kind = "other";
        o.detail = "setup failed: " + setup.out.trimmed();
        return o;
    }
    const QStringList resumeArgs{"resume", inst, sideFile, pl.refSide};
    // The run that is killed at n: the sitting, or the start after it.
    run_result killed;
    QString killedLog = inst + "/shim.log";
    if (pl.second) {
        const run_result sitting = run({"sitting", inst, sideFile}, kSittingMs, shim_env(inst, pl.first, killedLog));
        if (shim_log(killedLog).killed != pl.first) {
            o.kind = "other";
            o.detail = "the sitting was not killed at " + QString::number(pl.first) + ": " + sitting.out.trimmed().right(300);
            return o;
        }
        killedLog = inst + "/shim2.log";
        killed = run(resumeArgs, kResumeMs, shim_env(inst, n, killedLog));
    } else {
        killed = run({"sitting", inst, sideFile}, kSittingMs, shim_env(inst, n, killedLog));
    }
    const shim_log log(killedLog);
    if (log.killed == n) o.where = ref.phase_of(n) + ": " + log.calls.value(n);
    if (log.killed != n) {
        if (pl.second) {
            // The start ran to its end: its own checks hold as for any start.
            o.kind = verdict_kind(killed, &o.detail);
            if (o.kind.isEmpty()) o.kind = "not reached";
        } else if (killed.finished && !killed.crashed && killed.code == 0) {
            o.kind = "not reached";
        } else {
            o.kind = killed.finished ? "other" : "crash/hang";
            o.detail = "sitting without the kill: " + killed.out.trimmed().right(400);
        }
    } else {
        o.kind = verdict_kind(run(resumeArgs, kResumeMs), &o.detail);
    }
    if (!keep && (o.kind.isEmpty() || o.kind == "not reached")) QDir(dir).removeRecursively();
    return o;
}

// k points spread over every phase: each phase gets a share by its size,
// at least two (or all it has), evenly spaced inside it.
QList<long> sample_points(const shim_log& ref, int k)
{
    QList<QPair<long, long>> ranges; // first, last
    for (int i = 0; i < ref.phases.size(); ++i) {
        const long first = ref.phases[i].first + 1;
        const long last = i + 1 < ref.phases.size() ? ref.phases[i + 1].first : ref.total;
        if (last >= first) ranges.append({first, last});
    }
    QList<long> out;
    for (const auto& r : ranges) {
        const long size = r.second - r.first + 1;
        long share = std::max<long>(2, std::lround(double(k) * size / std::max<long>(1, ref.total)));
        share = std::min(share, size);
        for (long i = 0; i < share; ++i) out << r.first + (share == 1 ? 0 : i * (size - 1) / (share - 1));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    g_driver = here + "/killdriver";
    g_shim = here + "/libkillshim.so";
    bool all = false, keep = false;
    int k = 32, jobs = 4;
    plan pl;
    QList<long> chosen;
    QString workArg;
    const QStringList a = app.arguments();
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == "--all") all = true;
        else if (a[i] == "--keep") keep = true;
        else if (a[i] == "--sample" && i + 1 < a.size()) k = a[++i].toInt();
        else if (a[i] == "-j" && i + 1 < a.size()) jobs = std::max(1, a[++i].toInt());
        else if (a[i] == "--work" && i + 1 < a.size()) workArg = a[++i];
        else if (a[i] == "--kind" && i + 1 < a.size() && (a[i + 1] == "sample" || a[i + 1] == "full")) pl.kind = a[++i];
        else if (a[i] == "--second") pl.second = true;
        else if (a[i] == "--points" && i + 1 < a.size())
            for (const QString& p : a[++i].split(',', Qt::SkipEmptyParts)) chosen << p.toLong();
        else {
            say("usage: killsweep [--all | --sample K | --points N,N,...] [--kind sample|full] [--second] [-j JOBS] "
                "[--keep] [--work DIR]");
            return 2;
        }
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir tmp(QDir::tempPath() + "/killsweep-XXXXXX");
    tmp.setAutoRemove(!keep);
    const QString work = workArg.isEmpty() ? tmp.path() : QDir(workArg).absolutePath();
    QDir().mkpath(work);
    QElapsedTimer clock;
    clock.start();

    // The reference sitting: every call counted, none killed.
    const QString refInst = work + "/reference/inst";
    QDir().mkpath(refInst);
    const run_result setup = run({"setup", refInst, pl.kind}, 120000);
    if (!setup.finished || setup.code != 0) {
        say("reference setup failed: " + setup.out);
        return 2;
    }
    pl.refSide = work + "/reference/side.txt";
    const run_result refRun = run({"sitting", refInst, pl.refSide}, kSittingMs, shim_env(refInst, 0, refInst + "/shim.log"));
    shim_log ref(refInst + "/shim.log");
    if (!refRun.finished || refRun.code != 0 || !refRun.out.contains("DONE") || ref.total <= 0) {
        say("the reference sitting did not complete: " + refRun.out.trimmed());
        return 2;
    }
    QFile sideRef(pl.refSide);
    sideRef.open(QIODevice::ReadOnly);
    const QString paper = first_line_with(QString::fromUtf8(sideRef.readAll()), "SHOWN ");
    if (paper.isEmpty()) {
        say("the reference sitting showed no paper");
        return 2;
    }
    auto phase_text = [](const shim_log& log) {
        QStringList out;
        for (int i = 0; i < log.phases.size(); ++i) {
            const long last = i + 1 < log.phases.size() ? log.phases[i + 1].first : log.total;
            out << QStringLiteral("%1 %2-%3").arg(log.phases[i].second).arg(log.phases[i].first + 1).arg(last);
        }
        return out.join(", ");
    };
    say(QStringLiteral("reference sitting (%1): %2 file-changing calls (%3); paper %4")
            .arg(pl.kind)
            .arg(ref.total)
            .arg(phase_text(ref), paper));

    if (pl.second) {
        // The sitting is killed where its 30-second save begins; the start
        // after it, counted, is the reference of this sweep.
        for (const auto& ph : ref.phases)
            if (ph.second == "timer") pl.first = ph.first + 1;
        if (pl.first <= 0) {
            say("the reference sitting has no 30-second save");
            return 2;
        }
        const QString inst2 = work + "/reference2/inst";
        QDir().mkpath(inst2);
        const QString side2 = work + "/reference2/side.txt";
        const run_result setup2 = run({"setup", inst2, pl.kind}, 120000);
        run({"sitting", inst2, side2}, kSittingMs, shim_env(inst2, pl.first, inst2 + "/shim.log"));
        const run_result resumed = run({"resume", inst2, side2, pl.refSide}, kResumeMs, shim_env(inst2, 0, inst2 + "/shim2.log"));
        ref = shim_log(inst2 + "/shim2.log");
        if (!setup2.finished || setup2.code != 0 || shim_log(inst2 + "/shim.log").killed != pl.first ||
            !first_line_with(resumed.out, "RESULT ").startsWith("ok") || ref.total <= 0) {
            say("the reference start after a kill did not complete: " + resumed.out.trimmed());
            return 2;
        }
        say(QStringLiteral("reference start after the kill at %1: %2 file-changing calls (%3)")
                .arg(pl.first)
                .arg(ref.total)
                .arg(phase_text(ref)));
    }

    QList<long> points = chosen;
    if (points.isEmpty() && all)
        for (long n = 1; n <= ref.total; ++n) points << n;
    if (points.isEmpty()) points = sample_points(ref, k);

    std::vector<outcome> outcomes(size_t(points.size()));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (int i; (i = next++) < points.size();) {
                outcomes[size_t(i)] = try_point(work, points[i], pl, ref, keep);
                const outcome& o = outcomes[size_t(i)];
                if (!o.kind.isEmpty() && o.kind != "not reached")
                    say(QStringLiteral("FAIL point %1 [%2] %3: %4").arg(o.point).arg(o.where, o.kind, o.detail));
            }
        });
    for (auto& w : workers) w.join();

    QMap<QString, int> byKind;
    int tried = 0, failed = 0, unreached = 0;
    for (const outcome& o : outcomes) {
        if (o.kind == "not reached") {
            ++unreached;
            continue;
        }
        ++tried;
        if (!o.kind.isEmpty()) {
            ++failed;
            ++byKind[o.kind];
        }
    }
    say(QStringLiteral("points tried: %1 of %2 calls (%3 not reached), failures: %4, %5 s")
            .arg(tried)
            .arg(ref.total)
            .arg(unreached)
            .arg(failed)
            .arg(clock.elapsed() / 1000));
    for (const QString& kind : kKinds) say(QStringLiteral("  %1: %2").arg(kind).arg(byKind.value(kind)));
    if (keep) say("work folder kept: " + work);
    return failed == 0 && tried > 0 ? 0 : 1;
}
