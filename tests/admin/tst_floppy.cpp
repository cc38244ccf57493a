// Floppy score collection onto the installation's removable-disk folder: the
// probe component, a blank disk, a disk that already holds the file (its rows
// kept as they are, new examinees added, nothing stops half-way), a failing
// write that leaves the file untouched, a write-protected disk, a missing disk
// and missing components; roster imports and collections in one process, a
// data-source file that cannot be written, what a killed collection leaves
// (on the disk and in the temporary folder) removed where no writer owns it,
// and collections of several PCs onto one disk at once.
#include "adminfixture.h"
#include "killharness/shimpreload.h"

#include "platform/component.h"
#include "platform/durable.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/workfolder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using namespace admin_fixture;

namespace {
const QString kBakupKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\VELBRAN_BAKUP");
const QString kInsert = QStringLiteral("请将软盘插入驱动器，并确定软盘未被写保护!");
const QString kNoDisk = QStringLiteral("驱动器A里面没有软盘！请插入磁盘然后再进行软盘收分");
const QString kDone = QStringLiteral("完成收分操作");

QString dbq()
{
    QVariant v;
    registry::get(kBakupKey, QStringLiteral("DBQ"), v);
    return v.toString();
}

// The floppy file's rows as "examcode:exammemo:sc_wincz:sc_selmul", sorted.
QStringList disk_rows(const QString& file)
{
    QStringList out;
    sqlite(file, [&](QSqlDatabase& db) {
        QSqlQuery q(QStringLiteral("SELECT examcode, exammemo, sc_wincz, sc_selmul FROM ksfshk"), db);
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                      q.value(2).toString(), q.value(3).toString());
        return true;
    });
    out.sort();
    return out;
}

QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString kept(int n)
{
    return kDone + QStringLiteral("\r\n软盘上已有%1个考生的成绩，保持原样，没有覆盖。").arg(n);
}

// Files written by this process may not grow beyond limit bytes while it lives.
struct file_size_limit {
    rlimit old{};
    explicit file_size_limit(rlim_t limit)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit now = old;
        now.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &old); }
};
} // namespace

class tst_floppy : public QObject {
    Q_OBJECT
    std::unique_ptr<test_installation> inst;
    std::unique_ptr<messagebox_recorder> boxes;
    w_dbmanager* w = nullptr;

    QString disk() const { return inst->floppy() + QStringLiteral("/qorv.mdb"); }
    // The system's temporary folder of this test (TMPDIR).
    QString temp() const { return inst->root() + QStringLiteral("/tmp"); }
    QStringList work_folders() const
    {
        return QDir(temp()).entryList({QStringLiteral("qorvex-work-*")}, QDir::Dirs | QDir::Hidden);
    }
    QStringList disk_temporaries() const
    {
        return QDir(inst->floppy()).entryList({QStringLiteral("qorv.mdb.tmp-*")}, QDir::Files | QDir::Hidden);
    }

    // One collection in a process of its own under the kill harness's shim,
    // which counts the file-changing calls on the disk and kills the process
    // before the at-th (0: none). Returns the shim's log lines.
    QStringList collect_elsewhere(long at, bool* killed)
    {
        const QString log = inst->root() + QStringLiteral("/shim.log");
        QFile::remove(log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), shim_preload(QStringLiteral(KILLSHIM_LIBRARY)));
        env.insert(QStringLiteral("KILLSHIM_ROOT"), QFileInfo(inst->floppy()).canonicalFilePath());
        env.insert(QStringLiteral("KILLSHIM_AT"), QString::number(at));
        env.insert(QStringLiteral("KILLSHIM_LOG"), log);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/floppy_collect"), {inst->program()});
        if (!p.waitForFinished(120000)) p.kill();
        p.waitForFinished(5000);
        const QString out = QString::fromUtf8(p.readAll());
        *killed = p.exitStatus() == QProcess::CrashExit;
        if (!*killed && !out.contains(QStringLiteral("DONE"))) qWarning("%s", qPrintable(out));
        return QString::fromUtf8(bytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Another PC that shares the disk: a copy of this installation (its
    // program folder with an exam database of its own, its user folders and
    // its components registered there) whose score table holds codes (status
    // 1, every score 60).
    QString other_pc() const { return inst->root() + QStringLiteral("/pc2"); }
    QProcessEnvironment other_pc_environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), other_pc() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), other_pc() + QStringLiteral("/data"));
        return env;
    }
    void make_other_pc(const QStringList& codes)
    {
        QDir(other_pc()).removeRecursively();
        QVERIFY(QDir().mkpath(other_pc()));
        for (const QString& part : {QStringLiteral("prog"), QStringLiteral("config"), QStringLiteral("data")})
            QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), inst->root() + QLatin1Char('/') + part,
                                                              other_pc() + QLatin1Char('/') + part}),
                     0);
        const QDir ocx(other_pc() + QStringLiteral("/prog/ocx"));
        for (const QString& f : ocx.entryList({QStringLiteral("*.ocx")}, QDir::Files)) {
            QProcess reg;
            reg.setProcessEnvironment(other_pc_environment());
            reg.start(other_pc() + QStringLiteral("/prog/system/regsvr32"), {QStringLiteral("/s"), ocx.filePath(f)});
            QVERIFY(reg.waitForFinished(120000) && reg.exitStatus() == QProcess::NormalExit && reg.exitCode() == 0);
        }
        QVERIFY(sqlite(other_pc() + QStringLiteral("/prog/VELBRAN/qorv.mdb"), [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("DELETE FROM ksfshk"))) return false;
            for (const QString& c : codes)
                if (!q.exec(QStringLiteral("INSERT INTO ksfshk VALUES ('%1', 1, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60)").arg(c)))
                    return false;
            return true;
        }));
    }
    // One collection on the other PC, in a process of its own; its output.
    QString collect_on_other_pc()
    {
        QProcess p;
        p.setProcessEnvironment(other_pc_environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/floppy_collect"), {other_pc() + QStringLiteral("/prog/")});
        if (!p.waitForFinished(120000)) p.kill();
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAll());
    }
    // Puts a disk file holding rows (status 1, every score given) on the disk.
    void disk_file(const QList<QPair<QString, int>>& rows)
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        QFile::remove(disk());
        QVERIFY(QFile::copy(inst->program() + QStringLiteral("dbase.mdb"), disk()));
        QVERIFY(QFile(disk()).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(sqlite(disk(), [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            for (const auto& [code, score] : rows)
                if (!q.exec(QStringLiteral("INSERT INTO ksfshk VALUES ('%1', 1, %2, %2, %2, %2, %2, %2, %2, %2, %2, %2)")
                                .arg(code)
                                .arg(score)))
                    return false;
            return true;
        }));
    }

    // Points install.ini's floppy key at folder.
    void use_floppy(const QString& folder)
    {
        QCOMPARE(setprofilestring(inst->program() + QStringLiteral("install.ini"), QStringLiteral("install"),
                                  QStringLiteral("floppy"), folder),
                 1);
    }

    // A roster export holding both the roster and a score table (as the
    // transfer template does), with the given examinees.
    void make_export(const QString& file, const QStringList& codes)
    {
        QFile::remove(file);
        QVERIFY(QFile::copy(inst->program() + QStringLiteral("dbase.mdb"), file));
        QVERIFY(QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(sqlite(file, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            for (const QString& c : codes)
                if (!q.exec(QStringLiteral("INSERT INTO xuesheng VALUES ('%1', 'S', '王五', '男', '会计2班', '商学院')").arg(c)))
                    return false;
            return true;
        }));
    }

    void import(const QString& file)
    {
        if (!w) w = open_window<w_dbmanager>();
        w->tab_1->setCurrentIndex(2);
        QObject scope;
        pick_file(&scope, file);
        w->cb_6->click();
    }

    void collect()
    {
        if (!w) w = open_window<w_dbmanager>();
        w->tab_1->setCurrentIndex(3);
        w->cb_7->click();
        QVERIFY(w->cb_7->isEnabled());
        QVERIFY(!QFileInfo::exists(disk() + QStringLiteral(".part")));
        QCOMPARE(work_folders(), QStringList());
        QVERIFY(!scoretoa.connected());
        QVERIFY(sqlca.connected());
    }

private slots:
    void initTestCase()
    {
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->start(), qPrintable(inst->error()));
        QVERIFY(QDir().mkpath(temp()));
        qputenv("TMPDIR", temp().toLocal8Bit());
    }
    void cleanupTestCase() { inst.reset(); }
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        clear_examinees();
        score_row("E1", 1, 85);
        score_row("E2", 10, gd_zero);
        score_row("E3", 100, 12.5);
        QDir(inst->floppy()).removeRecursively();
    }
    void cleanup()
    {
        if (w) {
            w->close_window();
            delete w;
            w = nullptr;
        }
        boxes.reset();
        QFile(inst->floppy()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        use_floppy(inst->floppy());
        set_durable_replace_hook({});
        w_dbmanager::collect_copied_hook() = {};
    }

    void probe_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("present");
        QTest::newRow("folder missing") << "missing" << false;
        QTest::newRow("a file, not a folder") << "file" << false;
        QTest::newRow("writable folder") << "folder" << true;
        QTest::newRow("folder without write permission") << "readonly" << true;
        // Nobody, root included, can make a file there: a write-protected disk.
        QTest::newRow("write-protected disk") << "protected" << true;
    }
    void probe()
    {
        QFETCH(QString, state);
        QFETCH(bool, present);
        if (state == "file") QVERIFY(QFile(inst->floppy()).open(QIODevice::WriteOnly));
        if (state == "folder" || state == "readonly") QVERIFY(QDir().mkpath(inst->floppy()));
        if (state == "readonly") QVERIFY(QFile(inst->floppy()).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        if (state == "protected") {
            QVERIFY(!QFile(QStringLiteral("/proc/self/probe")).open(QIODevice::WriteOnly));
            use_floppy(QStringLiteral("/proc/self"));
        }
        oleobject o;
        QCOMPARE(o.connecttonewobject(QStringLiteral("DiskProbe.floppy")), 0);
        QVERIFY(o.set("xk_existfloppy", true));
        QCOMPARE(o.get("xk_existfloppy").toBool(), present);
        QFile::remove(inst->floppy());
    }

    void noDisk()
    {
        const QString before = dbq();
        collect();
        QCOMPARE(boxes->texts(), QStringList({kInsert, kNoDisk}));
        QCOMPARE(boxes->calls[0].title, QStringLiteral("请插入软盘"));
        QCOMPARE(boxes->calls[0].icon, mb_icon::exclamation);
        QCOMPARE(boxes->calls[1].icon, mb_icon::stopsign);
        QCOMPARE(dbq(), before);
        QVERIFY(!QFileInfo::exists(inst->floppy()));
    }

    // A blank disk, answered through real message boxes.
    void blankDisk()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        boxes.reset();
        real_boxes real;
        collect();
        QCOMPARE(real.texts, QStringList({kInsert, kDone}));
        QCOMPARE(disk_rows(disk()), QStringList({"E1:1:85:85", "E2:10:-1379:-1379", "E3:100:12.5:12.5"}));
        QCOMPARE(dbq(), disk());
        boxes = std::make_unique<messagebox_recorder>();
    }

    // One disk goes from PC to PC: rows already on it stay as they are (a
    // zero from this PC never covers a real score from another), new examinees
    // are added, and the last box says how many were kept.
    void secondCollectionKeepsTheDiskRows()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        collect();
        QVERIFY(sqlite(disk(), [](QSqlDatabase& db) {
            return QSqlQuery(db).exec(QStringLiteral("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_selmul) "
                                                     "VALUES ('OTHER', 1, 1, 1)"));
        }));
        QVERIFY(exec("UPDATE ksfshk SET exammemo = 100, sc_wincz = 3 WHERE examcode = 'E1'"));
        score_row("E4", 1, 60);
        score_row("OTHER", 1, gd_zero);
        boxes->clear();
        collect();
        QCOMPARE(boxes->texts(), QStringList({kInsert, kept(4)}));
        QCOMPARE(boxes->calls[1].title, QStringLiteral("完成"));
        QCOMPARE(disk_rows(disk()), QStringList({"E1:1:85:85", "E2:10:-1379:-1379", "E3:100:12.5:12.5",
                                                 "E4:1:60:60", "OTHER:1:1:1"}));
    }

    // Another copy's start cleans the temporary folder up at the moment a
    // collection has made its work folder and not yet locked it: the folder,
    // just made, stays, and the collection goes on in it.
    void collectionWhileAnotherStartCleansUp()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        QStringList made;
        int removed = -1;
        set_work_folder_made_hook([&](const QString& folder) {
            made << folder;
            removed = remove_work_folder_leftovers();
        });
        const auto unhook = qScopeGuard([] { set_work_folder_made_hook({}); });
        collect();
        QCOMPARE(made.size(), 1);
        QCOMPARE(removed, 0);
        QCOMPARE(boxes->texts(), QStringList({kInsert, kDone}));
        QCOMPARE(disk_rows(disk()), QStringList({"E1:1:85:85", "E2:10:-1379:-1379", "E3:100:12.5:12.5"}));
    }

    // The new file reaches the disk through the durable replace: written and
    // synced beside the old one before it takes the name.
    void fileIsSyncedBeforeItTakesItsName()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        collect();
        score_row("E4", 1, 60);
        const QByteArray before = bytes(disk());
        QStringList seen;
        set_durable_replace_hook([&](const QString& temporary) {
            if (!temporary.startsWith(inst->floppy())) return; // the data-source file
            seen << QFileInfo(temporary).absolutePath();
            seen << (bytes(disk()) == before ? QStringLiteral("old file in place") : QStringLiteral("replaced early"));
            seen << disk_rows(temporary).join(QLatin1Char(' '));
        });
        boxes->clear();
        collect();
        QCOMPARE(seen, QStringList({QFileInfo(inst->floppy()).absoluteFilePath(), "old file in place",
                                    "E1:1:85:85 E2:10:-1379:-1379 E3:100:12.5:12.5 E4:1:60:60"}));
        QCOMPARE(boxes->texts(), QStringList({kInsert, kept(3)}));
        QCOMPARE(QDir(inst->floppy()).entryList(QDir::Files | QDir::Hidden), QStringList{"qorv.mdb"});
    }

    // A disk that takes no write is still a disk: the write says it failed.
    void writeProtectedDisk()
    {
        use_floppy(QStringLiteral("/proc/self"));
        collect();
        QCOMPARE(boxes->calls.size(), 2);
        QCOMPARE(boxes->calls[0].text, kInsert);
        QCOMPARE(boxes->calls[1].title, QStringLiteral("错误"));
        QVERIFY2(boxes->calls[1].text.startsWith(QStringLiteral("无法向磁盘写入数据：")), qPrintable(boxes->calls[1].text));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/self/qorv.mdb")));
    }

    // Imports and collections in one process each reach the file chosen last,
    // in either order: scores never go into the roster file, the roster is
    // never read from the floppy file.
    void importAndCollectInOneProcess_data()
    {
        QTest::addColumn<bool>("importFirst");
        QTest::newRow("import, then collect") << true;
        QTest::newRow("collect, then import") << false;
    }
    void importAndCollectInOneProcess()
    {
        QFETCH(bool, importFirst);
        QVERIFY(QDir().mkpath(inst->floppy()));
        const QString exported = inst->root() + QStringLiteral("/export.mdb");
        for (int round = 0; round < 2; ++round) {
            const bool importing = (round == 0) == importFirst;
            boxes->clear();
            if (importing) {
                make_export(exported, {"N1", "N2"});
                boxes->answers = {1, 1, 1};
                import(exported);
                QCOMPARE(boxes->texts(), QStringList({"您所选择的此项功能会清除您的考生信息，是否继续？", "导入操作结束！"}));
                QCOMPARE(count_of("ksxx"), 2);
                QCOMPARE(count_of("ksfshk"), 0);
                score_row("N1", 1, 70);
            } else {
                collect();
                QCOMPARE(boxes->texts().last(), kDone);
            }
        }
        QCOMPARE(disk_rows(exported), QStringList());
        QCOMPARE(disk_rows(disk()), importFirst ? QStringList{"N1:1:70:70"}
                                                : QStringList({"E1:1:85:85", "E2:10:-1379:-1379", "E3:100:12.5:12.5"}));
        // Again, with the other file last.
        boxes->clear();
        if (importFirst) {
            make_export(exported, {"M1"});
            boxes->answers = {1, 1, 1};
            import(exported);
            QCOMPARE(ksxx_rows(), QStringList{"M1|王五|男|会计2班|S|商学院"});
        } else {
            collect();
            QCOMPARE(disk_rows(disk()).size(), 4);
        }
        QCOMPARE(disk_rows(exported), QStringList());
    }

    // The data source cannot be written (the config folder full): nothing is
    // done and the box names the file that failed.
    void dataSourceWriteFails_data()
    {
        QTest::addColumn<bool>("collecting");
        QTest::newRow("collection") << true;
        QTest::newRow("roster import") << false;
    }
    void dataSourceWriteFails()
    {
        QFETCH(bool, collecting);
        QVERIFY(QDir().mkpath(inst->floppy()));
        const QString exported = inst->root() + QStringLiteral("/export.mdb");
        make_export(exported, {"N1"});
        QVERIFY(QFileInfo(registry::odbc_ini_file()).size() > 400);
        const QString failure = QStringLiteral("无法写入数据源文件“") + registry::odbc_ini_file() + QStringLiteral("”。");
        const int rosterBefore = count_of("ksxx");
        {
            file_size_limit full(200);
            if (collecting) collect();
            else import(exported);
        }
        QCOMPARE(boxes->calls.size(), collecting ? 2 : 1);
        const messagebox_call last = boxes->calls.last();
        QCOMPARE(last.text, failure + (collecting ? QStringLiteral("\r\n没有收分。") : QStringLiteral("\r\n没有导入。")));
        QCOMPARE(last.title, collecting ? QStringLiteral("错误") : QStringLiteral("对不起"));
        QVERIFY(!QFileInfo::exists(disk()));
        QCOMPARE(disk_rows(exported), QStringList());
        QCOMPARE(count_of("ksxx"), rosterBefore);
        QCOMPARE(count_of("ksfshk"), 3);
    }

    void emptyScoreTableLeavesTheFile()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        collect();
        QVERIFY(exec("DELETE FROM ksfshk"));
        boxes->clear();
        collect();
        QCOMPARE(boxes->texts(), QStringList({kInsert, kDone}));
        QCOMPARE(disk_rows(disk()).size(), 3);
    }

    // A write the disk's file refuses: reported, and the file is as it was.
    void failedWriteLeavesTheFileUntouched()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        collect();
        QVERIFY(sqlite(disk(), [](QSqlDatabase& db) {
            return QSqlQuery(db).exec(QStringLiteral(
                "CREATE TRIGGER block BEFORE INSERT ON ksfshk WHEN NEW.examcode = 'E5' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }));
        score_row("E4", 1, 60);
        score_row("E5", 1, 60);
        const QByteArray before = bytes(disk());
        boxes->clear();
        collect();
        QCOMPARE(boxes->calls.size(), 2);
        QCOMPARE(boxes->calls[1].title, QStringLiteral("错误"));
        QVERIFY(boxes->calls[1].text.startsWith(QStringLiteral("无法向磁盘写入数据")));
        QVERIFY(boxes->calls[1].text.contains(QStringLiteral("refused")));
        QCOMPARE(bytes(disk()), before);
    }

    // A collection killed while its file goes onto the disk (before the write
    // of the temporary beside the disk's file, or before its rename) leaves
    // the disk's file as it was. Its work folder, a copy of every score, goes
    // at the next start unless a living owner holds it; its temporary on the
    // disk goes at a later collection once it is older than a minute (the disk
    // may be shared, and a young one another PC's living write).
    void killedCollectionLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("killed at the write") << "write";
        QTest::newRow("killed at the rename") << "rename";
    }
    void killedCollectionLeavesNothingBehind()
    {
        QFETCH(QString, call);
        QVERIFY(QDir().mkpath(inst->floppy()));
        collect();
        score_row("E4", 1, 60);
        // A whole collection counted: the number of the call on the disk's temporary.
        bool killed = true;
        long at = 0;
        for (const QString& line : collect_elsewhere(0, &killed)) {
            const QStringList w = line.split(QLatin1Char('\t'));
            if (w.size() == 3 && w[1] == call && w[2].contains(QStringLiteral("/qorv.mdb.tmp-"))) {
                at = w[0].toLong();
                break;
            }
        }
        QVERIFY(!killed);
        QVERIFY2(at > 0, "the call is counted");
        QCOMPARE(disk_rows(disk()).size(), 4);
        QCOMPARE(disk_temporaries(), QStringList());
        QCOMPARE(work_folders(), QStringList());

        score_row("E5", 1, 50);
        const QByteArray before = bytes(disk());
        QVERIFY(collect_elsewhere(at, &killed).contains(QStringLiteral("kill\t%1").arg(at)));
        QVERIFY(killed);
        QCOMPARE(bytes(disk()), before);
        const QStringList leftover = disk_temporaries();
        QCOMPARE(leftover.size(), 1);
        QCOMPARE(work_folders().size(), 1);
        QVERIFY(QFileInfo::exists(temp() + QLatin1Char('/') + work_folders()[0] + QStringLiteral("/qorv.mdb")));
        // Left two minutes ago: a folder that young may be one just made.
        {
            const QByteArray killedFolder = QFile::encodeName(temp() + QLatin1Char('/') + work_folders()[0]);
            const timeval then[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
            QCOMPARE(::utimes(killedFolder.constData(), then), 0);
        }

        // The start: the killed collection's folder goes; a living one, one
        // of another naming and (run as root) another user's stay.
        QStringList others{"qorvex-work-mine"};
        if (::geteuid() == 0) others << "qorvex-work-0therU";
        for (const QString& name : others) {
            QVERIFY(QDir().mkpath(temp() + QLatin1Char('/') + name));
            QVERIFY(QFile(temp() + QLatin1Char('/') + name + QStringLiteral("/qorv.mdb")).open(QIODevice::WriteOnly));
        }
        if (::geteuid() == 0) {
            const QByteArray foreign = QFile::encodeName(temp() + QStringLiteral("/qorvex-work-0therU"));
            QCOMPARE(::chown((foreign + "/qorv.mdb").constData(), 65534, 65534), 0);
            QCOMPARE(::chown(foreign.constData(), 65534, 65534), 0);
        }
        {
            work_folder living;
            QVERIFY(living.isValid());
            QVERIFY(QFile(living.filePath(QStringLiteral("qorv.mdb"))).open(QIODevice::WriteOnly));
            QCOMPARE(remove_work_folder_leftovers(), 1);
            QStringList left = others + QStringList{QFileInfo(living.path()).fileName()}, got = work_folders();
            left.sort();
            got.sort();
            QCOMPARE(got, left);
        }
        others.sort();
        QCOMPARE(work_folders(), others);
        for (const QString& name : others) QVERIFY(QDir(temp() + QLatin1Char('/') + name).removeRecursively());

        // Next collection at once: the young temporary stays.
        const QString other = inst->floppy() + QStringLiteral("/notes.txt.tmp-a1B2c3"); // not the program's
        QVERIFY(QFile(other).open(QIODevice::WriteOnly));
        const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::Append) && f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        boxes->clear();
        collect();
        QCOMPARE(boxes->texts().last(), kept(4));
        QCOMPARE(disk_temporaries(), leftover);
        // Older than a minute: the next collection removes it, and only it.
        {
            QFile f(inst->floppy() + QLatin1Char('/') + leftover[0]);
            QVERIFY(f.open(QIODevice::Append) && f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        boxes->clear();
        collect();
        QCOMPARE(boxes->texts().last(), kept(5));
        QCOMPARE(QDir(inst->floppy()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"notes.txt.tmp-a1B2c3", "qorv.mdb"}));
        QCOMPARE(disk_rows(disk()).size(), 5);
        QVERIFY(QFile::remove(other));
    }

    // Two PCs collect onto one disk at once: this one copies the disk's file,
    // then the other collects and is told it is done before this one writes.
    // This collection finds the disk's file changed and merges again into the
    // file now there: the rows of both end on the disk (also when the disk had
    // no file when this one began).
    void collectionInBetweenIsKept_data()
    {
        QTest::addColumn<bool>("diskHadFile");
        QTest::newRow("disk with a file") << true;
        QTest::newRow("blank disk") << false;
    }
    void collectionInBetweenIsKept()
    {
        QFETCH(bool, diskHadFile);
        QVERIFY(QDir().mkpath(inst->floppy()));
        if (diskHadFile) disk_file({{"OLD", 5}});
        make_other_pc({"B1", "B2"});
        QString other;
        int copies = 0;
        w_dbmanager::collect_copied_hook() = [&] {
            if (copies++ == 0) other = collect_on_other_pc();
        };
        boxes.reset();
        real_boxes real;
        collect();
        QVERIFY2(copies == 2, qPrintable(other));
        QVERIFY2(other.contains(QStringLiteral("BOX 完成|") + kDone) && other.contains(QStringLiteral("DONE")), qPrintable(other));
        QCOMPARE(real.texts, QStringList({kInsert, kDone}));
        QStringList want{"B1:1:60:60", "B2:1:60:60", "E1:1:85:85", "E2:10:-1379:-1379", "E3:100:12.5:12.5"};
        if (diskHadFile) want << "OLD:1:5:5";
        QCOMPARE(disk_rows(disk()), want);
        QCOMPARE(disk_temporaries(), QStringList());
        QCOMPARE(dbq(), disk());
        boxes = std::make_unique<messagebox_recorder>();
    }

    // A disk whose file changes after every copy (other PCs keep writing it,
    // by a replace or in place) is never replaced: after a few merges the
    // collection gives up and says so, and the other writers' work stays as it
    // is. Once the disk stands still, the next collection adds this PC's rows.
    void diskThatKeepsChangingIsNotReplaced_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replaced by other collections") << false;
        QTest::newRow("written in place") << true;
    }
    void diskThatKeepsChangingIsNotReplaced()
    {
        QFETCH(bool, inPlace);
        disk_file({{"OTHER", 0}});
        int copies = 0;
        w_dbmanager::collect_copied_hook() = [&] {
            ++copies;
            if (inPlace) {
                // The same size and rows, one score changed in the file itself.
                QVERIFY(sqlite(disk(), [&](QSqlDatabase& db) {
                    return QSqlQuery(db).exec(QStringLiteral("UPDATE ksfshk SET sc_wincz = %1 WHERE examcode = 'OTHER'").arg(copies));
                }));
                return;
            }
            const QString copy = inst->root() + QStringLiteral("/other.mdb");
            QFile::remove(copy);
            QVERIFY(QFile::copy(disk(), copy));
            QVERIFY(sqlite(copy, [&](QSqlDatabase& db) {
                return QSqlQuery(db).exec(QStringLiteral("INSERT INTO ksfshk VALUES ('F%1', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)").arg(copies));
            }));
            QVERIFY(durable_replace(disk(), bytes(copy)));
        };
        boxes.reset();
        {
            real_boxes real;
            collect();
            QCOMPARE(real.texts.size(), 2);
            QVERIFY2(real.texts[1].startsWith(QStringLiteral("无法向磁盘写入数据：")) &&
                         real.texts[1].endsWith(QStringLiteral("”在收分过程中一再被其他收分操作改动，本机的成绩没有写入，请重新收分。")),
                     qPrintable(real.texts[1]));
        }
        boxes = std::make_unique<messagebox_recorder>();
        QCOMPARE(copies, 5);
        const QStringList others = inPlace ? QStringList{"OTHER:1:5:0"}
                                           : QStringList({"F1:1:1:1", "F2:1:1:1", "F3:1:1:1", "F4:1:1:1", "F5:1:1:1", "OTHER:1:0:0"});
        QCOMPARE(disk_rows(disk()), others);
        QCOMPARE(disk_temporaries(), QStringList());
        QCOMPARE(dbq(), disk());

        w_dbmanager::collect_copied_hook() = {};
        collect();
        QCOMPARE(boxes->texts().last(), kDone);
        QStringList all = others + QStringList({"E1:1:85:85", "E2:10:-1379:-1379", "E3:100:12.5:12.5"});
        all.sort();
        QCOMPARE(disk_rows(disk()), all);
    }

    // Another writer on this machine holds the disk file's lock: the
    // collection waits for it and writes once it is free; a lock held past the
    // wait is reported and the disk's file stays as it was.
    void lockedDiskFile_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("released while waited for") << true;
        QTest::newRow("held past the wait") << false;
    }
    void lockedDiskFile()
    {
        QFETCH(bool, released);
        disk_file({{"OTHER", 1}});
        const QByteArray before = bytes(disk());
        std::atomic<int> state{0}; // the other writer: 1 held its lock, 2 could not take it
        std::thread holder;
        replace_lock mine(disk());
        w_dbmanager::collect_copied_hook() = [&] {
            if (!released) {
                QCOMPARE(mine.lock(0), replace_lock::result::held);
                return;
            }
            holder = std::thread([&] {
                replace_lock l(disk());
                if (l.lock(0) != replace_lock::result::held) {
                    state = 2;
                    return;
                }
                state = 1;
                ::usleep(300 * 1000);
            });
            while (state == 0) ::usleep(1000);
        };
        collect();
        if (holder.joinable()) holder.join();
        mine.release();
        if (released) {
            QCOMPARE(int(state), 1);
            QCOMPARE(boxes->texts(), QStringList({kInsert, kDone}));
            QCOMPARE(disk_rows(disk()).size(), 4);
        } else {
            QCOMPARE(boxes->calls.size(), 2);
            QCOMPARE(boxes->calls[1].title, QStringLiteral("错误"));
            QVERIFY2(boxes->calls[1].text.endsWith(QStringLiteral("”正被另一个收分操作写入，请稍后重新收分。")),
                     qPrintable(boxes->calls[1].text));
            QCOMPARE(bytes(disk()), before);
            QCOMPARE(dbq(), disk());
        }
    }

    // The exam database held by another program through the collection: one
    // step, one box after the bound, saying which database cannot be
    // connected and why (no doubled word), the disk's file as it was.
    void examDatabaseHeld()
    {
        disk_file({{"OTHER", 1}});
        const QByteArray before = bytes(disk());
        const QString db = inst->program() + QStringLiteral("VELBRAN/qorv.mdb");
        w = open_window<w_dbmanager>();
        boxes->clear();
        database_holder holder;
        QVERIFY(holder.take(db));
        QElapsedTimer t;
        t.start();
        collect();
        const qint64 took = t.elapsed();
        QVERIFY(holder.release());
        QVERIFY2(took < transaction::lock_wait_ms + 1500, qPrintable(QString::number(took)));
        QCOMPARE(boxes->texts(), QStringList({kInsert, QStringLiteral("无法连接数据库：") + transaction::in_use_text(db)}));
        QCOMPARE(boxes->calls[1].title, QStringLiteral("错误"));
        QCOMPARE(bytes(disk()), before);
    }

    void missingComponents_data()
    {
        QTest::addColumn<QString>("progid");
        QTest::newRow("file component") << "PathKit.pathops";
        QTest::newRow("floppy component") << "DiskProbe.floppy";
    }
    void missingComponents()
    {
        QFETCH(QString, progid);
        QVERIFY(QDir().mkpath(inst->floppy()));
        QCOMPARE(registry::remove_key(oleobject::classes_key(progid)), 1);
        collect();
        QVERIFY(inst->register_components());
        QCOMPARE(boxes->texts(), QStringList{"初始化操作对象错误，可能系统已经被破坏。"});
        QVERIFY(!QFileInfo::exists(disk()));
    }
};

QTEST_MAIN(tst_floppy)
#include "tst_floppy.moc"
