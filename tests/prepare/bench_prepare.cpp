// bench_prepare: how long the preparation of one paper takes with every
// module, three 1 MiB answer files per operation module, a 1 MiB network file
// and 100 drawn choice questions, next to a baseline doing the same file work
// with standard tools: sqlite3 writing the same large objects to files and
// cp -r of the folders the preparation made. Exam mode with questions on
// screen (rows, draws), the real seed program; the fixed pauses (after the
// network material) are taken and left out of the ratio. Also prints the
// memory one preparation with a 64 MiB answer file adds at its peak. Prints
// the figures, the last line "ratio prepare <v>"; not a test.
//
//   bench_prepare [runs]
#include "prepfixture.h"

#include "app/globals.h"
#include "platform/runtime.h"
#include "prepare/blobtofile.h"
#include "prepare/uo_inital.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Bytes in one MiB (1048576); every answer file and the network file in the bank is this size, and
// the memory check later compares a file size against 64 of these.
constexpr int mib = 1 << 20;

// Times every step that init() calls.
class timed : public uo_inital {
    // Runs f and adds its duration, in fractional milliseconds from nsecsElapsed, to the total
    // kept under name, so a step called twice in one init() is summed. The if constexpr branch
    // lets steps that return void and copyfile(), which returns bool, share this wrapper; only the
    // non-void branch returns f's result.
    template <typename F> auto time(const char* name, F f)
    {
        QElapsedTimer t;
        t.start();
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            ms[QLatin1String(name)] += t.nsecsElapsed() / 1e6;
        } else {
            auto r = f();
            ms[QLatin1String(name)] += t.nsecsElapsed() / 1e6;
            return r;
        }
    }

public:
    // Totals per step name for one preparation; main() makes a new timed object each run, so a
    // run's figures never include an earlier one's.
    QMap<QString, double> ms;
    // Each override calls the base step inside time(), so init() reaching a step through the
    // virtual call gets the same work, now timed.
    bool copyfile() override
    {
        return time("copyfile", [this] { return uo_inital::copyfile(); });
    }
    void randmode() override
    {
        time("randmode", [this] { uo_inital::randmode(); });
    }
    void initwincz() override
    {
        time("initwincz", [this] { uo_inital::initwincz(); });
    }
    void initword() override
    {
        time("initword", [this] { uo_inital::initword(); });
    }
    void initexcel() override
    {
        time("initexcel", [this] { uo_inital::initexcel(); });
    }
    void initppt() override
    {
        time("initppt", [this] { uo_inital::initppt(); });
    }
    void initfp() override
    {
        time("initfp", [this] { uo_inital::initfp(); });
    }
    void initnet() override
    {
        time("initnet", [this] { uo_inital::initnet(); });
    }
    void selsin() override
    {
        time("selsin", [this] { uo_inital::selsin(); });
    }
    void selmul() override
    {
        time("selmul", [this] { uo_inital::selmul(); });
    }
};

// Fills n / 4 random 32-bit words over the buffer; for mib that is 262144 words covering all
// 1048576 bytes.
QByteArray random_bytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(b.data());
    QRandomGenerator::global()->fillRange(words, n / 4);
    return b;
}

// Takes its own copy to sort and picks index size / 2, the upper middle for an even count: four
// values {1, 2, 3, 9} give 3. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Empties the six bank tables and fills them again; ok short-circuits, so after the first failed
// statement nothing more is run. Every object written is appended to all, so main() can add up the
// bytes: 5 modules × 3 answer files plus the network file counted twice gives 17 MiB.
bool fill_bank(prep_fixture& fx, QList<QByteArray>* all)
{
    bool ok = fx.bank_sql(
        QStringLiteral("DELETE FROM ans_k;\nDELETE FROM ansfile_k;\nDELETE FROM pic_k;\nDELETE FROM sel_id;\n"
                       "DELETE FROM sel_k;\nDELETE FROM net_k;\n"));
    // Each operation module gets one question with three 1 MiB answer files and two picture
    // descriptions.
    for (const char* type : {"windows", "word", "excel", "ppt", "FP"}) {
        ok = ok && fx.exec("INSERT INTO ans_k (ans_type, ans_id, ans_num, pic_num, ans_txt) VALUES (?, 1, 3, 2, ?)",
                           {QString(type), QByteArray("question text")});
        for (int n = 1; n <= 3; ++n) {
            all->append(random_bytes(mib));
            ok = ok && fx.exec("INSERT INTO ansfile_k (ans_type, ans_id, ans_num, ans_file) VALUES (?, 1, ?, ?)",
                               {QString(type), n, all->last()});
        }
        for (int n = 1; n <= 2; ++n)
            ok = ok && fx.exec("INSERT INTO pic_k (ans_type, ans_id, ans_num, pic_des) VALUES (?, 1, ?, ?)",
                               {QString(type), n, QStringLiteral("图%1　样张").arg(n)});
    }
    all->append(random_bytes(mib));
    ok = ok &&
         fx.exec("INSERT INTO net_k (type_id, type_memo, type_txt) VALUES (1, ?, ?)", {all->last(), QByteArray("net")});
    // The preparation writes the network file into both the work and the backup folder, so it is
    // counted twice in the byte total.
    all->append(all->last()); // written twice: work and backup folder
    // 40 + 40 single-choice and 20 multiple-choice questions drawn.
    const QList<QVariantList> groups{{1, "1", 40, 60}, {1, "2", 40, 60}, {2, "1", 20, 30}};
    for (const QVariantList& g : groups) {
        ok = ok && fx.exec("INSERT INTO sel_id (sel_type, sel_id, sel_num, sel_all) VALUES (?, ?, ?, ?)", g);
        for (int n = 1; n <= g[3].toInt(); ++n)
            ok = ok && fx.exec("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_tm, chk_1, chk_2, chk_3, "
                               "chk_4, chk_answ) "
                               "VALUES (?, ?, ?, '题干', 'A', 'B', 'C', 'D', '1000')",
                               {g[0], g[1], n});
    }
    return ok;
}

// A "VmRSS:"-style line of /proc/self/status, in KiB.
qint64 status_kib(const char* key)
{
    // Gives 0 when the file cannot be read or has no such line. For "VmRSS:    20480 kB" the text
    // after the key is trimmed and cut at the first blank, giving 20480.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Empties and recreates the target first, so each run copies into a fresh folder. The time
// includes starting cp and waits for it with no timeout; its exit status is not checked.
double run_cp(const QStringList& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QElapsedTimer t;
    t.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), QStringList{QStringLiteral("-r")} + from + QStringList{to});
    cp.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

// sqlite3 writing every answer file and the network material (twice, as the
// preparation does) into files.
double run_sqlite3(const QString& db, const QString& to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    // Files are named after ans_type and ans_num, such as word1, giving 15 answer files plus net1
    // and net2. The output of the SELECTs is sent to the null device.
    const QString sql =
        QStringLiteral("SELECT writefile('%1/' || ans_type || ans_num, ans_file) FROM ansfile_k;\n"
                       "SELECT writefile('%1/net1', type_memo), writefile('%1/net2', type_memo) FROM net_k;\n")
            .arg(to);
    QElapsedTimer t;
    t.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start(QStringLiteral("sqlite3"), {db, sql});
    sqlite.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Five runs unless an argument is given; an argument that does not parse gives 0, which qMax
    // raises to 1.
    const int runs = qMax(1, app.arguments().value(1, QStringLiteral("5")).toInt());

    prep_fixture fx;
    if (!fx.ok()) {
        std::fprintf(stderr, "bench_prepare: %s\n", qPrintable(fx.error()));
        return 1;
    }
    fx.reset();
    QList<QByteArray> bytes;
    if (!fill_bank(fx, &bytes)) {
        std::fprintf(stderr, "bench_prepare: cannot fill the bank: %s\n", qPrintable(sqlca.sqlerrtext));
        return 1;
    }
    qint64 total = 0;
    for (const QByteArray& b : bytes) total += b.size();

    fx.real_programs();
    // The pauses are taken, and counted to be left out of the ratio.
    double paused = 0;
    // Each fixed pause still sleeps, so the elapsed time includes it, and its length is added to
    // paused, so it can be subtracted afterwards.
    runtime::set_sleep_hook([&paused](int ms) {
        paused += ms;
        QThread::msleep(ulong(ms));
    });
    QList<double> inits, cps, sqlites, pauses;
    QMap<QString, QList<double>> steps;
    for (int r = 0; r < runs; ++r) {
        // The exam-mode flags and module counts are set again before every run, so each
        // preparation starts from the same settings.
        themode = true;
        ifshow = true;
        ifxk = false;
        set_counts({{"wincz", 1},
                    {"wzlr", 1},
                    {"word", 1},
                    {"excel", 1},
                    {"ppt", 1},
                    {"fp", 1},
                    {"outlook", 1},
                    {"net", 1},
                    {"selsin", 2},
                    {"selmul", 1}});
        // Rows a previous preparation left in these two tables are removed, so each run starts
        // from empty tables.
        fx.exec(QStringLiteral("DELETE FROM ksksxx"));
        fx.exec(QStringLiteral("DELETE FROM ksfshk"));
        fx.boxes.clear();
        timed u;
        paused = 0;
        QElapsedTimer t;
        t.start();
        const bool ok = u.init();
        const double elapsed = t.nsecsElapsed() / 1e6;
        // A message box shown during init() counts as a failure even when init() returned true.
        if (!ok || !fx.boxes.calls.isEmpty()) {
            std::fprintf(stderr, "bench_prepare: the preparation failed: %s\n",
                         qPrintable(fx.boxes.texts().join(" | ")));
            return 1;
        }
        inits << elapsed;
        pauses << paused;
        double inSteps = 0;
        for (auto it = u.ms.begin(); it != u.ms.end(); ++it) {
            steps[it.key()] << it.value();
            inSteps += it.value();
        }
        // "rows" is the time init() spent outside the overridden steps: 900 ms in all with 700 ms
        // inside steps gives 200 ms.
        steps[QStringLiteral("rows")] << elapsed - inSteps;
        // The baselines run after each preparation, copying the folders it has just made.
        cps << run_cp({fx.work(), fx.backup()}, fx.inst.root() + QStringLiteral("/cp-target"));
        sqlites << run_sqlite3(fx.inst.program() + QStringLiteral("VELBRAN/qorv.mdb"),
                               fx.inst.root() + QStringLiteral("/sqlite3-target"));
    }

    // One 1 MiB large object: read through ODBC, and written with blobtofile.
    QList<double> reads, writes;
    // Ten rounds, and the median of each is printed, so a single slow read or write does not set
    // the figure.
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        QByteArray b;
        sqlca.selectblob(
            QStringLiteral("SELECT ans_file FROM ansfile_k WHERE ans_type = 'word' AND ans_id = 1 AND ans_num = 1"), {},
            b);
        reads << t.nsecsElapsed() / 1e6;
        t.restart();
        blobtofile(fx.inst.root() + QStringLiteral("/one.bin"), b);
        writes << t.nsecsElapsed() / 1e6;
    }

    std::printf("Paper preparation: exam mode on screen, every module, 3 x 1 MiB answer files per operation module,\n"
                "1 MiB network file (twice), 100 drawn choice questions; %lld bytes of files; median of %d runs.\n\n",
                total, runs);
    std::printf("  %-34s %10.1f ms\n", "init() in all", median(inits));
    const QStringList order{"rows",    "copyfile", "randmode", "initwincz", "initword", "initexcel",
                            "initppt", "initfp",   "initnet",  "selsin",    "selmul"};
    // A step init() never called has an empty list, which median() prints as 0.
    for (const QString& s : order) std::printf("    %-32s %10.1f ms\n", qPrintable(s), median(steps.value(s)));
    const double pause = median(pauses);
    std::printf("  %-34s %10.1f ms\n", "fixed pauses in init()", pause);
    std::printf("  %-34s %10.1f ms\n", "init() without the pauses", median(inits) - pause);
    std::printf("  %-34s %10.1f ms\n", "sqlite3 writing the objects", median(sqlites));
    std::printf("  %-34s %10.1f ms\n", "cp -r of the paper's folders", median(cps));
    std::printf("  %-34s %10.1f ms\n", "one 1 MiB object read (ODBC)", median(reads));
    std::printf("  %-34s %10.1f ms\n", "one 1 MiB blobtofile", median(writes));
    std::printf("\n  runs (init - pauses / sqlite3 + cp):");
    for (int i = 0; i < inits.size(); ++i) std::printf(" %.0f/%.0f", inits[i] - pauses[i], sqlites[i] + cps[i]);
    std::printf(" ms\n");

    // Memory: one preparation whose Word answer file is 64 MiB, the peak of
    // resident memory it adds to the process (the bank filled by sqlite3 in
    // a process of its own, the peak mark reset just before).
    const QString bank = fx.inst.program() + QStringLiteral("VELBRAN/qorv.mdb");
    // The 64 MiB object is made by sqlite3 in its own process, so creating it does not raise this
    // process's resident peak.
    QProcess big;
    big.start(QStringLiteral("sqlite3"),
              {bank, QStringLiteral("UPDATE ansfile_k SET ans_file = randomblob(64 * 1048576) "
                                    "WHERE ans_type = 'word' AND ans_num = 1;")});
    big.waitForFinished(-1);
    fx.exec(QStringLiteral("DELETE FROM ksksxx"));
    fx.exec(QStringLiteral("DELETE FROM ksfshk"));
    // The 17 MiB of copies held for the byte total are freed before the baseline is read, so they
    // are not counted in the peak.
    bytes.clear();
    bytes.squeeze();
    const qint64 before = status_kib("VmRSS:");
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the VmHWM peak to the current resident size. The mark
    // counts as reset only if the file opened and the single byte was written.
    const bool marked = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    {
        // A plain uo_inital without the timing wrapper. The block ends it before the peak is read;
        // VmHWM keeps the highest value anyway.
        uo_inital u;
        if (!u.init() || !fx.boxes.calls.isEmpty()) {
            std::fprintf(stderr, "bench_prepare: the 64 MiB preparation failed: %s\n",
                         qPrintable(fx.boxes.texts().join(" | ")));
            return 1;
        }
    }
    // Peak resident memory since the reset; minus before, it is what the 64 MiB preparation added.
    const qint64 peak = status_kib("VmHWM:");
    qint64 largest = 0; // the largest file the preparation wrote
    // The largest file in the backup folder shows whether the 64 MiB object was actually written
    // out.
    for (const QFileInfo& f : QDir(fx.backup()).entryInfoList(QDir::Files)) largest = std::max(largest, f.size());
    // The figure is printed only when the peak mark was reset, sqlite3 succeeded and a 64 MiB file
    // exists; otherwise the line says it was not measured.
    if (marked && big.exitCode() == 0 && largest == 64 * mib)
        std::printf("  %-34s %10.1f MiB over %.1f MiB (largest file 64 MiB)\n", "peak of a 64 MiB preparation",
                    (peak - before) / 1024.0, before / 1024.0);
    else
        std::printf("  peak of a 64 MiB preparation: not measured (sqlite3, /proc/self/clear_refs or no 64 MiB file)\n");

    // Medians are taken separately, not per run: 1200 ms of init() minus 500 ms of pauses, over
    // 200 ms of sqlite3 plus 150 ms of cp, prints 2.00.
    std::printf("ratio prepare %.2f\n", (median(inits) - pause) / (median(sqlites) + median(cps)));
    return 0;
}
