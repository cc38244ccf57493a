#include "platform/pbwindow.h"
#include "app/datasource.h"
#include "app/globals.h"
#include "app/instance.h"
#include "app/qorvex.h"
#include "app/w_setup.h"
#include "platform/component.h"
#include "platform/durable.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/transaction.h"
#include "platform/workfolder.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// The start-up from the set-up window to the first window, its three failures
// and the shutdown, on real test installations.
class tst_startup : public QObject {
    Q_OBJECT

    static int openedLx;
    static int opened;

    // A writer killed in the middle of a write to the database: it leaves a
    // hot journal beside it.
    static bool make_hot_journal(const QString& db)
    {
        QProcess writer;
        writer.start(QCoreApplication::applicationDirPath() + "/journalwriter", {db});
        if (!writer.waitForReadyRead(60000) || writer.readLine().trimmed() != "writing") return false;
        ::kill(pid_t(writer.processId()), SIGKILL);
        return writer.waitForFinished(10000) && QFileInfo(db + "-journal").size() > 0;
    }
    // A start that stops, with real boxes (shown after the set-up window's
    // own modal loop has ended), each answered: "title|text" of each, and
    // "opened" when a first window was opened after all.
    static QStringList stopped_start_boxes()
    {
        install_qt_messagebox();
        every_real_box boxes;
        const bool opened = application().open_event() != qorvex::first_window::none;
        set_messagebox_handler(nullptr);
        return opened ? boxes.seen + QStringList{QStringLiteral("opened")} : boxes.seen;
    }
    static bool age_folder(const QString& folder, int seconds)
    {
        const timeval then[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
        return ::utimes(QFile::encodeName(folder).constData(), then) == 0;
    }
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void init()
    {
        openedLx = 0;
        set_first_window_opener(qorvex::first_window::w_login_lx, [] { ++openedLx; });
    }

    void wholeStartUpWithoutAMessage()
    {
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        qorvex& app = application();
        app.create_event();
        QCOMPARE(app.appname, QStringLiteral("qorvex"));
        QCOMPARE(app.open_event(), qorvex::first_window::w_login_lx);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        QCOMPARE(openedLx, 1);

        QCOMPARE(gs_path, inst.program());
        QCOMPARE(inifile, inst.program() + "VELBRAN/system.ini");
        QCOMPARE(gd_zero, -1379.0);
        QCOMPARE(gs_tiqian, short(0));
        QVERIFY(!themode);
        QVERIFY(ifshow);
        QVERIFY(!ifxk);
        QCOMPARE(testdir, QStringLiteral("testdir"));
        QCOMPARE(gs_time, QStringLiteral("9000"));
        QCOMPARE(wincz, short(2));
        QCOMPARE(selmul, short(1));
        QVERIFY(sqlca.connected());
        QVERIFY(!scoretoa.connected());
        QCOMPARE(scoretoa.dbparm, QStringLiteral("ConnectString='DSN=VELBRAN_BAKUP;PWD=kilnabred'"));
        // The exam database answers through the data source the set-up window wrote.
        QVariantList out;
        QVERIFY(sqlca.selectinto("SELECT count(*) FROM ksfshk", {}, out));
        // And the transfer database through its own.
        QCOMPARE(scoretoa.connect(), 0);
        QVERIFY(scoretoa.selectinto("SELECT count(*) FROM xuesheng", {}, out));
        scoretoa.disconnect();

        app.close_event();
        QVERIFY(!sqlca.connected());
        QVariant page;
        QCOMPARE(registry::get("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main", "Start Page", page), 1);
        QCOMPARE(page.toString(), QStringLiteral("about:blank"));
    }

    // A registration tool that hangs does not hold up the start: the set-up
    // window waits for the registrations only within its bound and the start
    // goes on (here with the components an earlier start registered).
    void hungRegistrationToolDoesNotHoldTheStart()
    {
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.register_components());
        const QString tool = inst.program() + "system/regsvr32";
        const QString pids = inst.root() + "/registrations.pids", ended = inst.root() + "/registration.ended";
        QFile script(tool);
        QVERIFY(script.remove() && script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nsleep 120\ntouch '%2'\n").arg(pids, ended).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        // Each registration runs in a session of its own: its process group
        // (the shell and its sleep) is ended when the test is done.
        const auto endRegistrations = qScopeGuard([&] {
            QList<QByteArray> lines;
            wait_until([&] {
                QFile f(pids);
                lines = f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>{};
                return lines.size() > 15;
            }, 60000);
            for (const QByteArray& line : lines)
                if (const int pid = line.trimmed().toInt(); pid > 1) ::kill(-pid, SIGKILL);
        });

        QElapsedTimer t;
        t.start();
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        QVERIFY2(!QFileInfo::exists(ended), "the start did not wait for the registrations to end");
        QVERIFY(t.elapsed() >= w_setup::registration_wait_ms - 100);
        QCOMPARE(openedLx, 1);
        QVERIFY(sqlca.connected());
        application().close_event();
    }

    void failures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connected");
        QTest::newRow("component missing") << "component" << "应用程序被破坏。找不到注册信息。" << false;
        // The component is checked before the database is looked at.
        QTest::newRow("component missing, database damaged")
            << "component db zeroed" << "应用程序被破坏。找不到注册信息。" << false;
        QTest::newRow("database does not connect") << "database" << "无法连接数据库！\r\n" << false;
        QTest::newRow("data folder test fails") << "datafolder" << "还没有导入考试信息文件" << true;
        QTest::newRow("testdir not a folder name") << "testdir" << "考试目录名称无效" << true;
        QTest::newRow("data sources cannot be written") << "odbc" << "数据源文件“" << false;
        QTest::newRow("exam database missing") << "db missing" << "无法连接数据库！\r\n" << false;
        QTest::newRow("exam database damaged") << "db zeroed" << "无法连接数据库！\r\n" << false;
        QTest::newRow("answer codes declared as numbers") << "db answers" << "无法连接数据库！\r\n" << false;
        QTest::newRow("system.ini missing") << "ini missing" << "考试设置文件" << true;
        QTest::newRow("system.ini garbage") << "ini garbage" << "考试设置文件" << true;
        QTest::newRow("system.ini utf-16") << "ini utf16" << "考试设置文件" << true;
        QTest::newRow("system.ini over the size bound") << "ini oversized" << "考试设置文件" << true;
        QTest::newRow("totaltime not a number") << "totaltime abc" << "考试设置文件" << true;
        // No time at all would hand every paper in at the countdown's first step.
        QTest::newRow("totaltime 0") << "totaltime 0" << "考试设置文件" << true;
        QTest::newRow("totaltime negative") << "totaltime -5" << "考试设置文件" << true;
        QTest::newRow("count of a module switched on not a number") << "count" << "考试设置文件" << true;
        QTest::newRow("install.ini missing") << "install missing" << "安装设置文件" << false;
        QTest::newRow("install.ini without its section") << "install nosection" << "安装设置文件" << false;
        QTest::newRow("install.ini over the size bound") << "install oversized" << "安装设置文件" << false;
        QTest::newRow("registry store cannot be written") << "store" << "注册表文件“" << false;
        // Nothing the start-up reads waits on a FIFO in a settings file's
        // place, and the box names that very file.
        QTest::newRow("registry store a FIFO") << "fifo store" << "注册表文件“" << false;
        QTest::newRow("data-source file a FIFO") << "fifo odbc" << "数据源文件“" << false;
        QTest::newRow("system.ini a FIFO") << "fifo ini" << "考试设置文件" << true;
        QTest::newRow("install.ini a FIFO") << "fifo install" << "安装设置文件" << false;
    }
    void failures()
    {
        QFETCH(QString, damage);
        QFETCH(QString, text);
        QFETCH(bool, connected);
        messagebox_recorder boxes;
        sample::options opt;
        if (damage == "testdir") opt.system["testdir"] = "../elsewhere";
        if (damage.startsWith("totaltime ")) opt.system["totaltime"] = damage.mid(10);
        if (damage == "count") {
            opt.system["word"] = "true";
            opt.number["word"] = "两";
        }
        test_installation inst(opt);
        QVERIFY(inst.ok());
        if (damage.startsWith("component")) QVERIFY(QFile::remove(inst.program() + "ocx/pathkit.ocx"));
        if (damage == "database") QVERIFY(QDir(inst.program() + "VELBRAN").removeRecursively());
        if (damage == "datafolder") {
            // The folder is there, so the database connects, but it is hidden: the
            // test for a visible folder fails.
            QFile h(inst.program() + ".hidden");
            QVERIFY(h.open(QIODevice::WriteOnly));
            h.write("VELBRAN\n");
        }
        const QString db = inst.program() + "VELBRAN/qorv.mdb";
        if (damage == "db missing") QVERIFY(QFile::remove(db));
        if (damage.endsWith("db zeroed")) {
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, '\0'));
        }
        if (damage == "db answers")
            QVERIFY(sample::run_sql(db, "ALTER TABLE sel_k RENAME TO old_sel_k;\nCREATE TABLE sel_k (chk_sm INTEGER, "
                                        "chk_type TEXT, chk_no INTEGER, chk_tm TEXT, chk_1 TEXT, chk_2 TEXT, chk_3 TEXT, "
                                        "chk_4 TEXT, chk_answ INTEGER);\nINSERT INTO sel_k SELECT * FROM old_sel_k;\n"
                                        "DROP TABLE old_sel_k;"));
        const QString ini = inst.program() + "VELBRAN/system.ini";
        if (damage == "ini missing") QVERIFY(QFile::remove(ini));
        if (damage.startsWith("ini ")) {
            QFile f(ini);
            if (damage != "ini missing") QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == "ini garbage") f.write("\x8f\x12garbage ]] = [\r\nnothing here\r\n");
            if (damage == "ini utf16") f.write(QByteArray("\xFF\xFE[\0s\0y\0s\0t\0e\0m\0]\0", 18));
            if (damage == "ini oversized") {
                f.write("[system]\r\nthemode=lx\r\ntestdir=testdir\r\n");
                f.write(QByteArray(max_settings_file_size, ';'));
            }
        }
        const QString install = inst.program() + "install.ini";
        if (damage == "install missing") QVERIFY(QFile::remove(install));
        if (damage == "install nosection" || damage == "install oversized") {
            QFile f(install);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[setup]\r\npracticeonly=no\r\n");
            if (damage == "install oversized") f.write("[install]\r\n" + QByteArray(max_settings_file_size, ';'));
        }
        if (damage == "store") {
            set_durable_replace_hook([](const QString& temporary) {
                if (temporary.contains("registry.dat")) QFile::remove(temporary);
            });
        }
        if (damage == "odbc") set_durable_replace_hook([](const QString& temporary) { QFile::remove(temporary); });
        const QString store = inst.config() + "/qorvex/registry.dat";
        const QString odbc = inst.config() + "/qorvex/odbc.ini";
        const QString fifo = damage == "fifo store" ? store
                             : damage == "fifo odbc" ? odbc
                             : damage == "fifo ini"  ? ini
                                                     : install;
        fifo_watchdog watchdog;
        if (damage.startsWith("fifo ")) {
            QVERIFY(QDir().mkpath(inst.config() + "/qorvex"));
            QVERIFY(watchdog.make(fifo));
        }
        const auto which = application().open_event();
        QVERIFY2(!watchdog.fired(), "the start-up waited on a FIFO");
        set_durable_replace_hook({});
        QCOMPARE(which, qorvex::first_window::none);
        QCOMPARE(openedLx, 0);
        if (damage == "db missing") QVERIFY2(!QFile::exists(db), "the exam database is never created");
        if (damage.startsWith("ini ") || damage.startsWith("totaltime ") || damage == "count")
            QVERIFY2(boxes.calls.value(0).text.contains(ini), "the box names the file");
        if (damage.startsWith("totaltime "))
            QVERIFY2(boxes.calls.value(0).text.contains("totaltime") &&
                         boxes.calls.value(0).text.contains(QStringLiteral("“") + damage.mid(10) + QStringLiteral("”")),
                     qPrintable(boxes.calls.value(0).text));
        if (damage == "count") QVERIFY2(boxes.calls.value(0).text.contains("word"), "the box names the key");
        if (damage == "db answers") QVERIFY2(boxes.calls.value(0).text.contains("chk_answ"), "the box names the column");
        if (damage.startsWith("install ")) {
            QVERIFY2(boxes.calls.value(0).text.contains(install), qPrintable(boxes.texts().join(" | ")));
            // Without install.ini the exam volume is the home folder: this test's own.
            QCOMPARE(paths::exam_volume(), inst.home());
        }
        if (damage == "store" || damage == "fifo store")
            QVERIFY2(boxes.calls.value(0).text.contains(store) && !boxes.calls.value(0).text.contains(odbc),
                     "the box names the store, not the data-source file");
        if (damage.startsWith("fifo ")) {
            QVERIFY2(boxes.calls.value(0).text.contains(QStringLiteral("“") + fifo + QStringLiteral("”")) &&
                         boxes.calls.value(0).text.contains(QStringLiteral("不是普通文件")),
                     qPrintable(boxes.calls.value(0).text));
            QVERIFY2(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile(), "the FIFO is left as it is");
        }
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(boxes.calls[0].title, QStringLiteral("错误"));
        QVERIFY2(boxes.calls[0].text.startsWith(text), qPrintable(boxes.calls[0].text));
        QCOMPARE(boxes.calls[0].icon, mb_icon::stopsign);
        if (damage == "database") QVERIFY(boxes.calls[0].text.size() > text.size());
        QCOMPARE(sqlca.connected(), connected);
        if (damage.startsWith("component")) QVERIFY2(sqlca.dbparm.isEmpty(), "no connection was tried");
        application().close_event();
    }

    // Only the exam database passes; the check never makes a file.
    void examDatabaseCheck_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("good");
        QTest::newRow("the exam database") << "good" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("empty") << "empty" << false;
        QTest::newRow("text") << "text" << false;
        QTest::newRow("random bytes") << "random" << false;
        QTest::newRow("truncated") << "truncated" << false;
        QTest::newRow("zeroed header") << "zeroed" << false;
        QTest::newRow("another SQLite database") << "other" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("truncated behind a whole schema page") << "cut" << false;
        for (const char* t : {"ksxx", "ksksxx", "ksfshk", "ans_k", "sel_id", "sel_k"})
            QTest::newRow(qPrintable(QStringLiteral("without table %1").arg(t))) << QStringLiteral("drop %1").arg(t) << false;
        // Answer codes keep their leading zeros only in a column that does not
        // turn number-like texts into numbers.
        for (const char* type : {"INTEGER", "int", "BIGINT", "NUMERIC", "DECIMAL(4,0)", "REAL", "DOUBLE", "BOOLEAN",
                                 "FLOATING POINT", "CHARINT"})
            QTest::newRow(qPrintable(QStringLiteral("answer codes declared %1").arg(type)))
                << QStringLiteral("answers %1").arg(type) << false;
        for (const char* type : {"TEXT", "varchar(4)", "CHAR(4)", "NCHAR(4)", "CLOB", "BLOB", ""})
            QTest::newRow(qPrintable(QStringLiteral("answer codes declared '%1'").arg(type)))
                << QStringLiteral("answers %1").arg(type) << true;
        // Another program's lock: a sound database, named as in use, not as
        // damaged; one that ends within the bound, or lets reads go on, passes.
        QTest::newRow("held by another program") << "locked" << false;
        QTest::newRow("held briefly by another program") << "locked briefly" << true;
        QTest::newRow("held for writing by another program") << "locked for writing" << true;
        // What stands in the way is named, not the database called damaged or missing.
        QTest::newRow("journal a folder") << "journal folder" << false;
        QTest::newRow("journal a FIFO") << "journal fifo" << false;
        QTest::newRow("journal a link to nowhere") << "journal dangling" << false;
        QTest::newRow("database a link loop") << "loop" << false;
        QTest::newRow("database a link to nowhere") << "dangling" << false;
        QTest::newRow("database a link to the database") << "link" << true;
        // Column names are case-insensitive: the bank's column spelt in
        // capitals is the same column.
        QTest::newRow("answer codes declared as CHK_ANSW INTEGER") << "column CHK_ANSW INTEGER" << false;
        QTest::newRow("answer codes declared as Chk_Answ numeric") << "column Chk_Answ numeric" << false;
        QTest::newRow("answer codes declared as CHK_ANSW TEXT") << "column CHK_ANSW TEXT" << true;
    }
    void examDatabaseCheck()
    {
        QFETCH(QString, kind);
        QFETCH(bool, good);
        test_installation inst;
        QVERIFY(inst.ok());
        const QString db = inst.program() + "VELBRAN/qorv.mdb";
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray whole = f.readAll();
        f.close();
        auto put = [&](const QByteArray& bytes) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
        };
        if (kind == "missing" || kind == "other" || kind == "folder") QVERIFY(QFile::remove(db));
        if (kind == "empty") put({});
        if (kind == "text") put("SQLite format 3 is what this text says, but it is text.\n");
        if (kind == "random") {
            QByteArray r(8192, '\0');
            for (char& c : r) c = char(QRandomGenerator::global()->bounded(256));
            put(r);
        }
        if (kind == "truncated") put(whole.left(whole.size() / 2));
        if (kind == "zeroed") put(QByteArray(100, '\0') + whole.mid(100));
        if (kind == "other") {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(db);
            QVERIFY(other.open());
            QSqlQuery(other).exec("CREATE TABLE notes (x TEXT)");
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        if (kind == "folder") QVERIFY(QDir().mkpath(db));
        if (kind == "cut") {
            // The six tables on the first page, rows on many more; the file ends
            // after its third page, so the schema still reads whole.
            QVERIFY(QFile::remove(db));
            {
                QSqlDatabase cut = QSqlDatabase::addDatabase("QSQLITE", "cut");
                cut.setDatabaseName(db);
                QVERIFY(cut.open());
                QSqlQuery q(cut);
                QVERIFY(q.exec("PRAGMA page_size = 4096"));
                for (const char* t : {"ksxx", "ksksxx", "ksfshk", "ans_k", "sel_id", "sel_k"})
                    QVERIFY(q.exec(QStringLiteral("CREATE TABLE %1 (x BLOB)").arg(t)));
                for (int i = 0; i < 100; ++i)
                    QVERIFY(q.exec(QStringLiteral("INSERT INTO ans_k VALUES (randomblob(3000))")));
                cut.close();
            }
            QSqlDatabase::removeDatabase("cut");
            QVERIFY(QFileInfo(db).size() > 50 * 4096);
            QVERIFY(QFile::resize(db, 3 * 4096));
        }
        if (kind.startsWith("drop ")) QVERIFY(sample::run_sql(db, "DROP TABLE " + kind.mid(5) + ";"));
        // The answer column's declaration: "answers <type>" declares chk_answ
        // so, "column <declaration>" spells the whole column.
        const QString column = kind.startsWith("answers ") ? "chk_answ " + kind.mid(8) : kind.mid(7);
        const QString declared = column.section(' ', 1);
        if (kind.startsWith("answers ") || kind.startsWith("column ")) {
            // The bank's choice table again, its answer column declared so; a
            // code stored in it keeps its leading zeros or not.
            QVERIFY(sample::run_sql(db, QStringLiteral("DROP TABLE sel_k;\nCREATE TABLE sel_k (chk_sm INTEGER NOT NULL, "
                                                       "chk_type TEXT NOT NULL, chk_no INTEGER NOT NULL, chk_tm TEXT, "
                                                       "chk_1 TEXT, chk_2 TEXT, chk_3 TEXT, chk_4 TEXT, %1, "
                                                       "PRIMARY KEY (chk_sm, chk_type, chk_no));\n"
                                                       "INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) "
                                                       "VALUES (1, '1', 1, '0010');")
                                            .arg(column)));
            QSqlDatabase bank = QSqlDatabase::addDatabase("QSQLITE", "bank");
            bank.setDatabaseName(db);
            QVERIFY(bank.open());
            {
                QSqlQuery q(bank);
                QVERIFY(q.exec("SELECT chk_answ || '' FROM sel_k") && q.next());
                QCOMPARE(q.value(0).toString() == "0010", good);
            }
            bank.close();
            bank = QSqlDatabase();
            QSqlDatabase::removeDatabase("bank");
        }
        database_holder holder;
        if (kind.startsWith("locked"))
            QVERIFY(holder.take(db, kind != "locked for writing", kind == "locked briefly" ? 1000 : -1));
        const QString journal = db + "-journal";
        if (kind == "journal folder") QVERIFY(QDir().mkpath(journal));
        fifo_watchdog watchdog;
        if (kind == "journal fifo") QVERIFY(watchdog.make(journal));
        if (kind == "journal dangling") QVERIFY(QFile::link(inst.root() + "/nowhere", journal));
        if (kind == "loop" || kind == "dangling" || kind == "link") {
            QVERIFY(QFile::rename(db, inst.root() + "/real.mdb"));
            if (kind == "loop") QVERIFY(QFile::link(db + ".other", db) && QFile::link(db, db + ".other"));
            if (kind == "dangling") QVERIFY(QFile::link(inst.root() + "/nowhere", db));
            if (kind == "link") QVERIFY(QFile::link(inst.root() + "/real.mdb", db));
        }
        QElapsedTimer waited;
        waited.start();
        const QString problem = exam_database_problem(db);
        QVERIFY2(waited.elapsed() < 60000 && !watchdog.fired(), "the check waited");
        const QString named = QStringLiteral("数据库文件“") + db + QStringLiteral("”");
        if (kind == "locked") QCOMPARE(problem, transaction::in_use_text(db));
        if (kind.startsWith("journal ")) {
            QVERIFY2(problem.startsWith(named + "的日志文件“" + journal + "”") && problem.contains("没有损坏"),
                     qPrintable(problem));
            QVERIFY2(problem.contains(kind == "journal folder" ? "文件夹" : kind == "journal fifo" ? "管道" : "不存在的文件"),
                     qPrintable(problem));
        }
        if (kind == "loop") QVERIFY2(problem.startsWith(named) && problem.contains("循环的符号链接"), qPrintable(problem));
        if (kind == "dangling")
            QVERIFY2(problem.startsWith(named) && problem.contains("指向不存在的文件的链接"), qPrintable(problem));
        if (kind == "locked" || kind.startsWith("journal ") || kind == "loop" || kind == "dangling")
            QVERIFY2(!problem.contains("缺少数据表") && !problem.contains("损坏或") && !problem.contains("不存在。"),
                     qPrintable(problem));
        if (kind.startsWith("drop ")) QVERIFY2(problem.contains(kind.mid(5)), qPrintable(problem));
        if ((kind.startsWith("answers ") || kind.startsWith("column ")) && !good)
            QVERIFY2(problem.contains("sel_k") && problem.contains("chk_answ") && problem.contains(declared, Qt::CaseInsensitive) &&
                         problem.contains("TEXT"),
                     qPrintable(problem));
        QCOMPARE(problem.isEmpty(), good);
        if (kind == "missing") QVERIFY(!QFile::exists(db));
    }

    // An exam database another program holds stops the start-up with the
    // connection box naming the file as in use (the real box, answered with
    // its OK button), after a bounded wait; once the lock is gone, a start
    // goes on.
    void lockedDatabaseStopsTheStartNamingTheFile()
    {
        test_installation inst;
        QVERIFY(inst.ok());
        const QString db = inst.program() + "VELBRAN/qorv.mdb";
        const QByteArray before = contents(db);
        database_holder holder;
        QVERIFY(holder.take(db));
        install_qt_messagebox();
        // The box comes after the set-up window: it is answered whenever it is up.
        QString title, text;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && title.isEmpty()) {
                title = box->windowTitle();
                text = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        answer.start(50);
        QElapsedTimer t;
        t.start();
        QCOMPARE(application().open_event(), qorvex::first_window::none);
        answer.stop();
        set_messagebox_handler(nullptr);
        QVERIFY2(t.elapsed() < 60000, "the start waited for the lock");
        QCOMPARE(title, QStringLiteral("错误"));
        QVERIFY2(text.startsWith("无法连接数据库！") && text.contains("“" + db + "”") && text.contains("正被其他程序使用") &&
                     !text.contains("损坏"),
                 qPrintable(text));
        QCOMPARE(openedLx, 0);
        QVERIFY(holder.release());
        QCOMPARE(contents(db), before);

        messagebox_recorder boxes;
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        application().close_event();
    }

    // A second copy for the same user and exam root stops with a box and
    // touches nothing; when the first copy has ended, a start goes on.
    void secondCopyStops()
    {
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        const QString root = inst.volume() + "/testdir";
        QProcess first;
        first.start(QCoreApplication::applicationDirPath() + "/lockholder", {root});
        QVERIFY(first.waitForReadyRead(10000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("held"));

        QCOMPARE(application().open_event(), qorvex::first_window::none);
        QCOMPARE(openedLx, 0);
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(boxes.calls[0].title, QStringLiteral("错误"));
        QCOMPARE(boxes.calls[0].icon, mb_icon::stopsign);
        QVERIFY2(boxes.calls[0].text.contains("已经在运行") && boxes.calls[0].text.contains(QString::number(first.processId())),
                 qPrintable(boxes.calls[0].text));
        QVERIFY(!sqlca.connected());
        QVERIFY2(!QFile::exists(registry::odbc_ini_file()), "nothing written");
        QVERIFY(!QFile::exists(inst.config() + "/qorvex/registry.dat"));
        QVERIFY(!QFile::exists(root));

        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(10000));
        boxes.clear();
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        application().close_event();
    }

    // The second copy's refusal as the real box shows it (no window of the
    // program is open yet), answered with its OK button.
    void secondCopyRealBox()
    {
        test_installation inst;
        QVERIFY(inst.ok());
        QProcess first;
        first.start(QCoreApplication::applicationDirPath() + "/lockholder", {inst.volume() + "/testdir"});
        QVERIFY(first.waitForReadyRead(10000));
        install_qt_messagebox();
        real_box box;
        box.answer_with(Qt::Key_Return);
        QCOMPARE(application().open_event(), qorvex::first_window::none);
        set_messagebox_handler(nullptr);
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.contains("已经在运行"), qPrintable(box.text));
        QCOMPARE(openedLx, 0);
    }

    // A missing component stops the start-up before anything touches the exam
    // database: the real box, answered with its OK button; no connection was
    // tried, and the database is byte for byte as it was, a journal a killed
    // writer left beside it included (opening the database would roll it back).
    void componentMissingLeavesTheDatabaseUntouched()
    {
        test_installation inst(sample::exam_sample());
        QVERIFY(inst.ok());
        QVERIFY(QFile::remove(inst.program() + "ocx/pathkit.ocx"));
        const QString db = inst.program() + "VELBRAN/qorv.mdb";
        QVERIFY(make_hot_journal(db));
        const QByteArray dbBefore = contents(db), journalBefore = contents(db + "-journal");
        const QStringList seen = stopped_start_boxes();
        QCOMPARE(seen, QStringList{QStringLiteral("错误|应用程序被破坏。找不到注册信息。")});
        QVERIFY(!sqlca.connected());
        QVERIFY2(sqlca.dbparm.isEmpty(), "no connection was tried");
        QVERIFY2(contents(db + "-journal") == journalBefore, "the journal is still there, not rolled back");
        QVERIFY2(contents(db) == dbBefore, "the exam database is untouched");
        QCOMPARE(openedLx, 0);
        application().close_event();
    }

    // An examination time of no minutes is refused with the real box that
    // names the file, the key and the value; no login opens.
    void zeroTotaltimeRealBox()
    {
        sample::options opt;
        opt.system["totaltime"] = "0";
        test_installation inst(opt);
        QVERIFY(inst.ok());
        const QStringList seen = stopped_start_boxes();
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].startsWith(QStringLiteral("错误|考试设置文件“") + inst.program() + "VELBRAN/system.ini”") &&
                     seen[0].contains(QStringLiteral("totaltime 的值“0”")),
                 qPrintable(seen[0]));
        QCOMPARE(openedLx, 0);
        application().close_event();
    }

    // install.ini practiceonly decides whether the mode flags of system.ini
    // hold; as shipped (missing or "yes") the run is fixed to practice mode.
    void modeFlagsBehindPracticeOnly_data()
    {
        QTest::addColumn<QString>("practiceonly"); // "" = key missing
        QTest::addColumn<QString>("themodeValue");
        QTest::addColumn<QString>("ifshowValue");
        QTest::addColumn<QString>("ifxkValue");
        QTest::addColumn<int>("expected");
        const int lx = int(qorvex::first_window::w_login_lx), ks = int(qorvex::first_window::w_login_ks),
                  xk = int(qorvex::first_window::w_login_xk);
        QTest::newRow("missing: fixed practice") << "" << "ks" << "no" << "yes" << lx;
        QTest::newRow("yes: fixed practice") << "yes" << "ks" << "yes" << "no" << lx;
        QTest::newRow("no: exam mode on screen") << "no" << "ks" << "yes" << "no" << ks;
        QTest::newRow("no: exam mode on paper") << "no" << "ks" << "no" << "no" << xk;
        QTest::newRow("no: xk edition") << "no" << "lx" << "yes" << "yes" << xk;
        QTest::newRow("no: practice") << "no" << "lx" << "yes" << "no" << lx;
    }
    void modeFlagsBehindPracticeOnly()
    {
        QFETCH(QString, practiceonly);
        QFETCH(QString, themodeValue);
        QFETCH(QString, ifshowValue);
        QFETCH(QString, ifxkValue);
        QFETCH(int, expected);
        messagebox_recorder boxes;
        sample::options opt;
        opt.system = {{"themode", themodeValue}, {"ifshow", ifshowValue}, {"ifxk", ifxkValue}};
        if (!practiceonly.isEmpty()) opt.install = {{"practiceonly", practiceonly}};
        test_installation inst(opt);
        QVERIFY(inst.ok());
        opened = 0;
        set_first_window_opener(qorvex::first_window::w_login_ks, [] { opened = int(qorvex::first_window::w_login_ks); });
        set_first_window_opener(qorvex::first_window::w_login_xk, [] { opened = int(qorvex::first_window::w_login_xk); });
        const auto which = application().open_event();
        set_first_window_opener(qorvex::first_window::w_login_ks, nullptr);
        set_first_window_opener(qorvex::first_window::w_login_xk, nullptr);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        QCOMPARE(int(which), expected);
        if (expected == int(qorvex::first_window::w_login_lx)) QCOMPARE(openedLx, 1);
        else QCOMPARE(opened, expected);
        if (practiceonly == "no") {
            QCOMPARE(themode, themodeValue != "lx");
            QCOMPARE(ifshow, ifshowValue == "yes");
            QCOMPARE(ifxk, ifxkValue == "yes");
        }
        application().close_event();
    }

    // A copy killed in the middle of a database write leaves a hot journal:
    // the next start rolls it back and goes on with the database as it was.
    void killedDatabaseWriterDoesNotStopTheNextStart()
    {
        messagebox_recorder boxes;
        test_installation inst(sample::exam_sample());
        QVERIFY(inst.ok());
        const QString db = inst.program() + "VELBRAN/qorv.mdb";
        QVERIFY2(make_hot_journal(db), "the journal is hot");

        QCOMPARE(exam_database_problem(db), QString());
        QVERIFY(!QFile::exists(db + "-journal") || QFileInfo(db + "-journal").size() == 0);
        QSqlDatabase check = QSqlDatabase::addDatabase("QSQLITE", "afterkill");
        check.setDatabaseName(db);
        QVERIFY(check.open());
        QSqlQuery q(check);
        QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec("SELECT count(*) FROM ksxx") && q.next());
        QVERIFY2(q.value(0).toInt() > 0, "the roster the killed writer deleted is back");
        QVERIFY(!check.tables().contains("scratch"));
        q.finish();
        check.close();
        QSqlDatabase::removeDatabase("afterkill");
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
    }

    // A lock left behind by a killed copy (an empty file, whatever its age)
    // never stops a start; a lock a running copy holds always does, however
    // old its file; the exam root counts after normalising ("a/../a/" is "a").
    void instanceLocks_data()
    {
        QTest::addColumn<QString>("holderRoot"); // "" = no running copy
        QTest::addColumn<bool>("otherUser");     // the running copy has its own config folder
        QTest::addColumn<bool>("emptyFiles");    // empty lock files lie there
        QTest::addColumn<bool>("oldFiles");      // lock files hours old
        QTest::addColumn<bool>("starts");
        QTest::newRow("empty files left by a kill") << "" << false << true << false << true;
        QTest::newRow("old empty files left by a kill") << "" << false << true << true << true;
        QTest::newRow("running copy, old lock files") << "testdir" << false << false << true << false;
        QTest::newRow("running copy, same root spelt otherwise") << "testdir/../testdir/" << false << false << false << false;
        QTest::newRow("another user's copy on this exam root") << "testdir" << true << false << false << false;
        QTest::newRow("another user's copy on another root") << "otherdir" << true << false << false << true;
    }
    void instanceLocks()
    {
        QFETCH(QString, holderRoot);
        QFETCH(bool, otherUser);
        QFETCH(bool, emptyFiles);
        QFETCH(bool, oldFiles);
        QFETCH(bool, starts);
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        const QString root = inst.volume() + "/testdir";
        const QStringList lockFiles{user_instance_lock_file(root), root_instance_lock_file(root)};
        QCOMPARE(user_instance_lock_file(inst.volume() + "/testdir/../testdir/"), lockFiles[0]);
        QCOMPARE(root_instance_lock_file(inst.volume() + "/testdir/"), lockFiles[1]);
        QDir().mkpath(registry::user_folder());
        if (emptyFiles)
            for (const QString& f : lockFiles) {
                QFile e(f);
                QVERIFY(e.open(QIODevice::WriteOnly | QIODevice::Truncate));
            }
        QProcess first;
        if (!holderRoot.isEmpty()) {
            if (otherUser) {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("XDG_CONFIG_HOME", inst.root() + "/otheruser");
                first.setProcessEnvironment(env);
            }
            first.start(QCoreApplication::applicationDirPath() + "/lockholder", {inst.volume() + "/" + holderRoot});
            QVERIFY(first.waitForReadyRead(10000));
            QCOMPARE(first.readLine().trimmed(), QByteArray("held"));
        }
        if (oldFiles)
            for (const QString& f : lockFiles) {
                QFile e(f);
                if (!e.exists()) continue;
                QVERIFY(e.open(QIODevice::ReadWrite));
                QVERIFY(e.setFileTime(QDateTime::currentDateTime().addSecs(-5 * 3600), QFileDevice::FileModificationTime));
            }
        const auto which = application().open_event();
        if (starts) {
            QCOMPARE(which, qorvex::first_window::w_login_lx);
            QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
            // Every user can lock the exam root's lock file.
            if (!emptyFiles)
                QCOMPARE(QFileInfo(lockFiles[1]).permissions() & QFileDevice::WriteOther, QFileDevice::WriteOther);
        } else {
            QCOMPARE(which, qorvex::first_window::none);
            QCOMPARE(boxes.calls.size(), 1);
            QVERIFY2(boxes.calls[0].text.contains("已经在运行") &&
                         boxes.calls[0].text.contains(QString::number(first.processId())),
                     qPrintable(boxes.calls[0].text));
            QVERIFY(!sqlca.connected());
        }
        application().close_event();
        if (first.state() != QProcess::NotRunning) {
            first.closeWriteChannel();
            QVERIFY(first.waitForFinished(10000));
        }
    }

    // Two installations (exam rooms) of one user: while a copy of one runs,
    // the other's start stops with a box naming the running one and writes
    // nothing (the user's data sources stay the running room's); a copy of
    // the same installation, however its folder is spelt, is not stopped by
    // this (its exam root decides, as before); an ended copy and another
    // user's stop nobody.
    void otherInstallation_data()
    {
        QTest::addColumn<QString>("holderProgram"); // "other", "link" (to this one), "this"
        QTest::addColumn<QString>("holderRoot");    // "this" exam root or an "other" one
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<bool>("killed");           // the running copy was killed before the start
        QTest::addColumn<QString>("box");           // "" = the start goes on
        const QString room = QStringLiteral("同一用户同时只能运行一个安装文件夹中的考试系统");
        const QString root = QStringLiteral("同一考试文件夹只能运行一个考试系统");
        QTest::newRow("another installation running") << "other" << "other" << false << false << room;
        QTest::newRow("another installation ended") << "other" << "other" << false << true << "";
        QTest::newRow("another user's installation") << "other" << "other" << true << false << "";
        QTest::newRow("this installation on another exam root") << "this" << "other" << false << false << "";
        QTest::newRow("this installation through a link") << "link" << "other" << false << false << "";
        QTest::newRow("this installation on this exam root") << "this" << "this" << false << false << root;
    }
    void otherInstallation()
    {
        QFETCH(QString, holderProgram);
        QFETCH(QString, holderRoot);
        QFETCH(bool, otherUser);
        QFETCH(bool, killed);
        QFETCH(QString, box);
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        // Room A: another program folder, its data source written by its own start.
        const QString roomA = inst.root() + "/roomA/";
        QVERIFY(QDir().mkpath(roomA + "VELBRAN"));
        QCOMPARE(write_odbc_data_source("velbran_system", roomA + "VELBRAN/qorv.mdb"), 0);
        const QString link = inst.root() + "/prog-link";
        QVERIFY(QFile::link(inst.program(), link));
        const QString program = holderProgram == "other" ? roomA : holderProgram == "link" ? link : inst.program();
        const QString root = inst.volume() + "/testdir";
        const QString holderExamRoot = holderRoot == "this" ? root : inst.root() + "/roomA-volume/testdir";
        QVERIFY(QDir().mkpath(inst.root() + "/roomA-volume"));
        QProcess first;
        if (otherUser) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CONFIG_HOME", inst.root() + "/otheruser");
            first.setProcessEnvironment(env);
        }
        first.start(QCoreApplication::applicationDirPath() + "/lockholder", {holderExamRoot, program});
        QVERIFY(first.waitForReadyRead(10000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("held"));
        if (killed) {
            first.kill();
            QVERIFY(first.waitForFinished(10000));
        }
        const QByteArray odbcBefore = contents(registry::odbc_ini_file());
        const QString store = inst.config() + "/qorvex/registry.dat";
        const QByteArray storeBefore = contents(store);

        const auto which = application().open_event();
        if (box.isEmpty()) {
            QCOMPARE(which, qorvex::first_window::w_login_lx);
            QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
            QVariant db;
            QCOMPARE(registry::get("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\velbran_system", "Database", db), 1);
            QCOMPARE(db.toString(), inst.program() + "VELBRAN/qorv.mdb");
        } else {
            QCOMPARE(which, qorvex::first_window::none);
            QCOMPARE(openedLx, 0);
            QCOMPARE(boxes.calls.size(), 1);
            QCOMPARE(boxes.calls[0].title, QStringLiteral("错误"));
            QCOMPARE(boxes.calls[0].icon, mb_icon::stopsign);
            const QString& text = boxes.calls[0].text;
            QVERIFY2(text.startsWith("考试系统已经在运行（进程号 " + QString::number(first.processId())) &&
                         text.contains(box),
                     qPrintable(text));
            if (holderProgram == "other")
                QVERIFY2(text.contains("安装文件夹“" + QFileInfo(roomA).canonicalFilePath() + "”"), qPrintable(text));
            QVERIFY(!sqlca.connected());
            QVERIFY2(contents(registry::odbc_ini_file()) == odbcBefore, "the running room's data source stays");
            QVERIFY2(contents(store) == storeBefore, "the running room's components stay");
            QVERIFY(!QFile::exists(root));
        }
        application().close_event();
        if (first.state() != QProcess::NotRunning) {
            first.closeWriteChannel();
            QVERIFY(first.waitForFinished(10000));
        }
    }

    // The refusal as the real box shows it, answered with its OK button.
    void otherInstallationRealBox()
    {
        test_installation inst;
        QVERIFY(inst.ok());
        const QString roomA = inst.root() + "/roomA";
        QVERIFY(QDir().mkpath(roomA) && QDir().mkpath(inst.root() + "/roomA-volume"));
        QProcess first;
        first.start(QCoreApplication::applicationDirPath() + "/lockholder",
                    {inst.root() + "/roomA-volume/testdir", roomA});
        QVERIFY(first.waitForReadyRead(10000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("held"));
        install_qt_messagebox();
        real_box box;
        box.answer_with(Qt::Key_Return);
        QCOMPARE(application().open_event(), qorvex::first_window::none);
        set_messagebox_handler(nullptr);
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.contains("已经在运行") && box.text.contains("安装文件夹“" + QFileInfo(roomA).canonicalFilePath() + "”"),
                 qPrintable(box.text));
        QCOMPARE(openedLx, 0);
        QVERIFY(!QFile::exists(registry::odbc_ini_file()));
    }

    // Two installations' copies starting at the same moment: never both go on.
    void twoInstallationsStartingAtOnce()
    {
        test_installation inst;
        QVERIFY(inst.ok());
        for (int round = 0; round < 20; ++round) {
            QProcess a, b;
            const QString base = inst.root() + QStringLiteral("/round%1").arg(round);
            QVERIFY(QDir().mkpath(base + "/va") && QDir().mkpath(base + "/vb"));
            a.start(QCoreApplication::applicationDirPath() + "/lockholder", {base + "/va/testdir", base + "/roomA"});
            b.start(QCoreApplication::applicationDirPath() + "/lockholder", {base + "/vb/testdir", base + "/roomB"});
            QVERIFY(a.waitForReadyRead(10000) && b.waitForReadyRead(10000));
            const QByteArray ra = a.readLine().trimmed(), rb = b.readLine().trimmed();
            QVERIFY2((ra == "held") != (rb == "held"), qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(
                                                                 QString::fromLatin1(ra), QString::fromLatin1(rb))));
            a.closeWriteChannel();
            b.closeWriteChannel();
            QVERIFY(a.waitForFinished(10000) && b.waitForFinished(10000));
        }
    }

    // Another program that holds the registry's lock file: the start waits
    // for it as long as for a database (a hold inside that bound is only a
    // pause), then stops with a box naming the file and the wait; nothing is
    // written.
    void registryLockHeldByAnotherProgram_data()
    {
        QTest::addColumn<int>("holdMs"); // below 0: for good
        QTest::newRow("held for 1 s") << 1000;
        QTest::newRow("held for good") << -1;
    }
    void registryLockHeldByAnotherProgram()
    {
        QFETCH(int, holdMs);
        test_installation inst;
        QVERIFY(inst.ok());
        QVERIFY(registry::make_user_folder());
        database_holder holder;
        QVERIFY(holder.take_flock(registry::lock_file(), holdMs));
        install_qt_messagebox();
        QString title, text;
        qint64 boxAt = -1;
        QElapsedTimer t;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && title.isEmpty()) {
                boxAt = t.elapsed();
                title = box->windowTitle();
                text = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        answer.start(20);
        t.start();
        const auto which = application().open_event();
        const qint64 ended = t.elapsed();
        answer.stop();
        set_messagebox_handler(nullptr);
        qInfo("registry lock held %d ms: box after %lld ms, start ended after %lld ms", holdMs, boxAt, ended);
        if (holdMs >= 0) {
            QCOMPARE(which, qorvex::first_window::w_login_lx);
            QVERIFY2(title.isEmpty(), qPrintable(text));
            QVERIFY2(ended >= holdMs - 100, "the start waited for the holder");
        } else {
            QCOMPARE(which, qorvex::first_window::none);
            QCOMPARE(title, QStringLiteral("错误"));
            QVERIFY2(text.startsWith("注册表的锁文件“" + registry::lock_file() + "”正被其他程序使用") &&
                         text.contains(QStringLiteral("等待%1秒后仍被锁定").arg(transaction::lock_wait_ms / 1000)) &&
                         text.endsWith("考试系统无法启动。"),
                     qPrintable(text));
            // The box says the wait it took: at least the bound, and not much more.
            QVERIFY2(boxAt >= transaction::lock_wait_ms - 50 && boxAt < transaction::lock_wait_ms + 1500,
                     qPrintable(QString::number(boxAt)));
            QVERIFY2(ended < 3 * transaction::lock_wait_ms + 2000, qPrintable(QString::number(ended)));
            QCOMPARE(openedLx, 0);
            QVERIFY(!QFile::exists(registry::odbc_ini_file()));
            QVERIFY(!sqlca.connected());
        }
        application().close_event();
    }

    // Whatever stands where a lock file belongs never holds the start up: a
    // link that leads nowhere, a link to another file, a FIFO or a folder
    // ends the start at once in a box naming the lock file and what stands
    // there, with the advice to move that thing away, and a file a link
    // leads to is left as it was.
    void hostileThingAtALockPath_data()
    {
        QTest::addColumn<QString>("lock"); // "installation", "registry", "exam root"
        QTest::addColumn<QString>("kind"); // "dangling link", "link to a file", "fifo", "folder"
        QTest::addColumn<QString>("cause");
        for (const char* lock : {"installation", "registry", "exam root"})
            for (const auto& [kind, cause] : {std::pair{"dangling link", "符号链接"}, std::pair{"link to a file", "符号链接"},
                                              std::pair{"fifo", "管道"}, std::pair{"folder", "文件夹"}})
                QTest::addRow("%s, %s", lock, kind) << QString::fromLatin1(lock) << QString::fromLatin1(kind)
                                                    << QString::fromUtf8(cause);
    }
    void hostileThingAtALockPath()
    {
        QFETCH(QString, lock);
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        test_installation inst;
        QVERIFY(inst.ok());
        QVERIFY(registry::make_user_folder());
        const QString file = lock == "installation" ? installation_lock_file()
                             : lock == "registry"   ? registry::lock_file()
                                                    : root_instance_lock_file(inst.volume() + "/testdir");
        const QString other = inst.root() + "/someone-elses.txt";
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("keep me\n") == 8);
        }
        if (kind == "dangling link") QVERIFY(QFile::link(inst.root() + "/nowhere", file));
        if (kind == "link to a file") QVERIFY(QFile::link(other, file));
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0666), 0);
        if (kind == "folder") QVERIFY(QDir().mkpath(file));
        QElapsedTimer t;
        t.start();
        const QStringList boxes = stopped_start_boxes();
        const qint64 took = t.elapsed();
        qInfo("after %lld ms: %s", took, qPrintable(boxes.join(" | ")));
        QVERIFY2(took < transaction::lock_wait_ms + 2000, qPrintable(QString::number(took)));
        QVERIFY2(!boxes.contains("opened"), qPrintable(boxes.join(" | ")));
        QVERIFY2(!boxes.isEmpty(), "the start ends in a box");
        QVERIFY2(boxes.last().startsWith(QStringLiteral("错误|")) && boxes.last().contains(QFileInfo(file).fileName()) &&
                     boxes.last().contains(QFileInfo(file).absolutePath()) && boxes.last().contains(cause) &&
                     !boxes.last().contains(QStringLiteral("已经在运行")),
                 qPrintable(boxes.join(" | ")));
        // The advice fits the cause: that thing is to go, the disk is not in question.
        if (lock != "registry")
            QVERIFY2(boxes.last().contains(QStringLiteral("\n请移走这个") + cause),
                     qPrintable(boxes.join(" | ")));
        QVERIFY2(!boxes.last().contains(QStringLiteral("磁盘空间")), qPrintable(boxes.join(" | ")));
        QCOMPARE(contents(other), QByteArray("keep me\n"));
        QCOMPARE(openedLx, 0);
        QVERIFY(!sqlca.connected());
        application().close_event();
    }

    // A start caught between its two installation locks (the file emptied,
    // its folder written or not yet): a start of this installation waits for
    // it within the bound and goes on; one of another installation is
    // refused naming it once it runs. A start that ended there instead
    // (killed, its write refused by a full disk) runs nothing: the name it
    // left (none, or its own) is replaced, and the waiting start goes on.
    void installationLockHeldForAMoment_data()
    {
        QTest::addColumn<QString>("named"); // what the caught start wrote: "this", "other", "" (nothing yet)
        QTest::addColumn<bool>("runs");     // it goes on running (or ends)
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("this installation starting") << "this" << true << true;
        QTest::newRow("another installation starting") << "other" << true << false;
        QTest::newRow("a start that ended before writing its folder") << "" << false << true;
        QTest::newRow("another installation's start that ended after writing") << "other" << false << true;
    }
    void installationLockHeldForAMoment()
    {
        QFETCH(QString, named);
        QFETCH(bool, runs);
        QFETCH(bool, goesOn);
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        const QString roomA = inst.root() + "/roomA";
        QVERIFY(QDir().mkpath(roomA));
        const QString mine = QFileInfo(inst.program()).canonicalFilePath();
        const QString written = named == "this" ? mine : named == "other" ? QFileInfo(roomA).canonicalFilePath() : "";
        QProcess starting;
        starting.start(QCoreApplication::applicationDirPath() + "/lockholder",
                       {"--starting", written, "1000", runs ? "runs" : "ends"});
        QVERIFY(starting.waitForReadyRead(10000));
        QCOMPARE(starting.readLine().trimmed(), QByteArray("held"));
        QElapsedTimer t;
        t.start();
        const auto which = application().open_event();
        const qint64 took = t.elapsed();
        QVERIFY2(took >= 800, qPrintable(QString::number(took)));
        QVERIFY2(took < transaction::lock_wait_ms + 2000, qPrintable(QString::number(took)));
        if (goesOn) {
            QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
            QCOMPARE(which, qorvex::first_window::w_login_lx);
            QCOMPARE(contents(installation_lock_file()), mine.toUtf8());
        } else {
            QCOMPARE(which, qorvex::first_window::none);
            QCOMPARE(boxes.calls.size(), 1);
            QVERIFY2(boxes.calls[0].text.startsWith("考试系统已经在运行（进程号 " + QString::number(starting.processId())) &&
                         boxes.calls[0].text.contains("安装文件夹“" + written + "”"),
                     qPrintable(boxes.calls[0].text));
            QCOMPARE(contents(installation_lock_file()), written.toUtf8());
        }
        application().close_event();
        if (starting.state() != QProcess::NotRunning) {
            starting.closeWriteChannel();
            QVERIFY(starting.waitForFinished(10000));
        }
        QCOMPARE(starting.exitCode(), 0);
    }

    // A disk that takes none or only a part of the installation's folder (a
    // file-size limit stands in for a full disk): the start ends in a box
    // with the system's words, is not taken for a running copy, and leaves
    // no part of the name behind; the next start goes on.
    void installationLockWriteRefused_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("no byte") << 0;
        QTest::newRow("a few bytes") << 5;
    }
    void installationLockWriteRefused()
    {
        QFETCH(int, limit);
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        QVERIFY(registry::make_user_folder());
        qorvex::first_window which;
        {
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit old {};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit limited = old;
            limited.rlim_cur = rlim_t(limit);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
            which = application().open_event();
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldSignal);
        }
        QCOMPARE(which, qorvex::first_window::none);
        QCOMPARE(boxes.calls.size(), 1);
        const QString& text = boxes.calls[0].text;
        QVERIFY2(text.startsWith("考试系统无法启动：") && text.contains("锁文件“installation.lock”无法写入：" +
                                                                  QString::fromLocal8Bit(strerror(EFBIG))) &&
                     text.endsWith("请检查磁盘空间和文件夹的写入权限。") && !text.contains("已经在运行"),
                 qPrintable(text));
        QCOMPARE(contents(installation_lock_file()), QByteArray());
        application().close_event();
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        application().close_event();
    }

    // A lock file this user may only read (left by a start as root with the
    // user's home, or made read-only) or not open at all: the start says
    // whose it is and what to do, never "Invalid argument". Run as another
    // user, as root may write anything.
    void installationLockNotOursToWrite_data()
    {
        QTest::addColumn<bool>("rootsFile");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("advice");
        QTest::newRow("root's file, readable by all") << true << 0644 << "锁文件属于用户“root”，用户“nobody”不能写入它"
                                                      << "请以用户“root”启动考试系统，或移走这个锁文件";
        QTest::newRow("root's file, for root alone") << true << 0600 << "锁文件属于用户“root”，用户“nobody”不能打开它"
                                                     << "请以用户“root”启动考试系统，或移走这个锁文件";
        QTest::newRow("the user's own file, read-only") << false << 0444 << "锁文件是只读的，用户“nobody”不能写入它"
                                                        << "请取消这个锁文件的只读权限";
    }
    void installationLockNotOursToWrite()
    {
        QFETCH(bool, rootsFile);
        QFETCH(int, mode);
        QFETCH(QString, cause);
        QFETCH(QString, advice);
        if (::geteuid() != 0) QSKIP("needs root to run a start as another user");
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        // The other user's home and exam volume, in a folder of its own.
        QTemporaryDir base(QDir::tempPath() + "/qorvex-nobody-XXXXXX");
        QVERIFY(base.isValid());
        const QString config = base.path() + "/config/qorvex", volume = base.path() + "/volume",
                      program = base.path() + "/prog";
        QVERIFY(QDir().mkpath(config) && QDir().mkpath(volume) && QDir().mkpath(program));
        for (const QString& d : {base.path(), base.path() + "/config", config, volume, program})
            QCOMPARE(::chown(QFile::encodeName(d).constData(), uid, gid), 0);
        QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
        const QString lockFile = config + "/installation.lock";
        {
            QFile f(lockFile);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("/elsewhere/prog") == 15);
        }
        if (!rootsFile) QCOMPARE(::chown(QFile::encodeName(lockFile).constData(), uid, gid), 0);
        QCOMPARE(::chmod(QFile::encodeName(lockFile).constData(), mode_t(mode)), 0);

        QProcess start;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", base.path());
        env.insert("XDG_CONFIG_HOME", base.path() + "/config");
        start.setProcessEnvironment(env);
        start.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(3);
        });
        start.start(QCoreApplication::applicationDirPath() + "/lockholder", {volume + "/testdir", program});
        QVERIFY(start.waitForStarted(10000));
        start.closeWriteChannel();
        QVERIFY(start.waitForFinished(20000));
        const QStringList said = QString::fromUtf8(start.readAllStandardOutput()).split('\n');
        QVERIFY2(said.size() >= 2 && said[0] == "failed", qPrintable(said.join(" | ") + start.readAllStandardError()));
        const QString& detail = said[1];
        QVERIFY2(detail.contains("文件夹“" + config + "”中的锁文件“installation.lock”无法") &&
                     detail.contains(QString::fromLocal8Bit(strerror(EACCES)) + "（" + cause + "）") &&
                     detail.contains(advice) && !detail.contains(QString::fromLocal8Bit(strerror(EINVAL))) &&
                     !detail.contains("磁盘空间"),
                 qPrintable(detail));
        // The file is left as it was.
        QCOMPARE(contents(lockFile), QByteArray("/elsewhere/prog"));
    }

    // A config folder on a disk mounted read-only: the start says so and
    // that the disk is to be mounted for writing, whether the lock files are
    // there already (one is then locked, but the installation's folder
    // cannot be written) or not (none can be made).
    void lockFilesOnAReadOnlyDisk_data()
    {
        QTest::addColumn<bool>("there");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("what");
        QTest::newRow("lock files there") << true << "installation.lock" << "写入";
        QTest::newRow("no lock file yet") << false << "running-" << "建立";
    }
    void lockFilesOnAReadOnlyDisk()
    {
        QFETCH(bool, there);
        QFETCH(QString, file);
        QFETCH(QString, what);
        if (::geteuid() != 0) QSKIP("needs root to mount");
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        QVERIFY(registry::make_user_folder());
        const QString folder = registry::user_folder();
        if (there)
            for (const QString& f : {user_instance_lock_file(inst.volume() + "/testdir"), installation_lock_file()}) {
                QFile made(f);
                QVERIFY(made.open(QIODevice::WriteOnly));
            }
        const QByteArray mountPoint = QFile::encodeName(folder);
        if (::system(("mount --bind '" + mountPoint + "' '" + mountPoint + "' && mount -o remount,bind,ro '" + mountPoint +
                      "' 2>/dev/null")
                         .constData()) != 0)
            QSKIP("cannot mount here");
        const auto unmount = qScopeGuard([&] { (void)::system(("umount -l '" + mountPoint + "'").constData()); });
        const auto which = application().open_event();
        QCOMPARE(which, qorvex::first_window::none);
        QCOMPARE(boxes.calls.size(), 1);
        const QString& text = boxes.calls[0].text;
        QVERIFY2(text.contains("中的锁文件“" + file) && text.contains("无法" + what + "：" + QString::fromLocal8Bit(strerror(EROFS)) +
                                                                     "（锁文件所在的磁盘只能读取）") &&
                     text.endsWith("请以可写方式挂载锁文件所在的磁盘后再启动考试系统。") && !text.contains("已经在运行"),
                 qPrintable(text));
        application().close_event();
    }

    // A config folder that cannot be made is named with its own error (not
    // the lock file's that follows from it), not taken for a running copy;
    // the real box shows it.
    void configFolderThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("err");
        QTest::newRow("a file in its place") << "file" << ENOTDIR;
        QTest::newRow("a link loop in its place") << "loop" << ELOOP;
        QTest::newRow("a file in place of the folder above") << "above" << ENOTDIR;
    }
    void configFolderThatCannotBeMade()
    {
        QFETCH(QString, kind);
        QFETCH(int, err);
        test_installation inst;
        QVERIFY(inst.ok());
        const QString folder = registry::user_folder();
        const QString blocked = kind == "above" ? inst.config() : folder;
        QVERIFY(QDir(blocked).removeRecursively());
        if (kind == "loop") {
            QVERIFY(QFile::link(folder, folder));
        } else {
            QFile blocker(blocked);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        install_qt_messagebox();
        real_box box;
        box.answer_with(Qt::Key_Return);
        QCOMPARE(application().open_event(), qorvex::first_window::none);
        set_messagebox_handler(nullptr);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(!box.text.contains("已经在运行") && !box.text.contains(QStringLiteral("锁文件")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("配置文件夹“") + folder + QStringLiteral("”")) &&
                     box.text.contains(QString::fromLocal8Bit(strerror(err))),
                 qPrintable(box.text));
        if (kind == "above") QVERIFY2(box.text.contains(QStringLiteral("“") + blocked + QStringLiteral("”）")), qPrintable(box.text));
        QCOMPARE(openedLx, 0);
    }

    // A registry store at the size its reader accepts: the start's values
    // would take it past that bound, so the write is refused, the real box
    // names the store and the bound, and the store stays byte for byte (the
    // next start reads it, instead of refusing it for good).
    void storeAtItsBoundRealBox()
    {
        test_installation inst;
        QVERIFY(inst.ok());
        QVERIFY(registry::make_user_folder());
        const QString store = inst.config() + "/qorvex/registry.dat";
        const QByteArray head = "[HKEY_CURRENT_USER\\Software\\Fill]\n.f=sz:";
        const QByteArray before = head + QByteArray(max_settings_file_size - head.size() - 1, 'x') + '\n';
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(before);
        }
        install_qt_messagebox();
        real_box box;
        box.answer_with(Qt::Key_Return);
        QCOMPARE(application().open_event(), qorvex::first_window::none);
        set_messagebox_handler(nullptr);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.startsWith(QStringLiteral("注册表文件“") + store + QStringLiteral("”")) &&
                     box.text.contains("4 MiB"),
                 qPrintable(box.text));
        QVERIFY(contents(store) == before);
        QCOMPARE(openedLx, 0);
        application().close_event();
        QVERIFY(contents(store) == before);
    }

    // A start removes the temporary files killed writes left in the
    // program's own folders, and nothing else.
    void startRemovesLeftoverTemporaries()
    {
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        const QString work = inst.volume() + "/testdir/2026010101";
        const QString bak = inst.volume() + "/testdirbak/2026010101";
        QVERIFY(QDir().mkpath(work) && QDir().mkpath(bak) && QDir().mkpath(registry::user_folder()));
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        auto make = [&](const QString& path, bool aged) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) return false;
            f.write("[exam]\r\n");
            f.flush();
            return !aged || f.setFileTime(old, QFileDevice::FileModificationTime);
        };
        const QStringList gone{bak + "/exam.ini.tmp-a1B2c3", work + "/answer.txt.tmp-Zz0099",
                               registry::user_folder() + "/registry.dat.tmp-QwErTy", inst.program() + "god.ini.tmp-123456",
                               inst.program() + "VELBRAN/system.ini.tmp-xyzXYZ"};
        // Just killed: where no other copy can be writing, they go at once.
        const QStringList goneYoung{bak + "/exam.ini.tmp-yOung2", inst.volume() + "/testdir/.hidden.tmp-yOung3",
                                    registry::user_folder() + "/odbc.ini.tmp-yOung4",
                                    inst.volume() + "/.hidden.tmp-yOung5"}; // the list hiding the backup root
        const QStringList kept{bak + "/exam.ini.tmp-a1B2c",        // not six characters
                               bak + "/exam.ini.tmp-a1B2c3d",      // not six characters
                               bak + "/exam.ini.tmp-a1B2.3",       // not what mkstemp makes
                               inst.program() + "god.ini.tmp-young1", // a live writer's on a shared folder
                               inst.volume() + "/notes.txt.tmp-a1B2c3", // not a folder of ours
                               bak + "/exam.ini"};
        for (const QString& f : gone) QVERIFY2(make(f, true), qPrintable(f));
        for (const QString& f : goneYoung) QVERIFY2(make(f, false), qPrintable(f));
        for (const QString& f : kept) QVERIFY2(make(f, !f.endsWith("young1")), qPrintable(f));
        QVERIFY(QDir().mkpath(work + "/folder.tmp-abcdef"));
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        for (const QString& f : gone + goneYoung) QVERIFY2(!QFile::exists(f), qPrintable(f));
        for (const QString& f : kept) QVERIFY2(QFile::exists(f), qPrintable(f));
        QVERIFY(QFileInfo(work + "/folder.tmp-abcdef").isDir());
        application().close_event();
    }

    // A start removes the work folders (in the system's temporary folder) of
    // jobs that were killed, whatever they hold, and none a living job holds,
    // none of another naming and no link.
    void startRemovesWorkFoldersOfEndedJobs()
    {
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        const QString temp = inst.root() + "/tmp";
        const QString elsewhere = inst.root() + "/elsewhere";
        QVERIFY(QDir().mkpath(temp + "/qorvex-work-K1ll3d/sub") && QDir().mkpath(elsewhere));
        // A folder just made whose owner has not locked it yet stays.
        QVERIFY(QDir().mkpath(temp + "/qorvex-work-M4d3n0"));
        QVERIFY(QDir().mkpath(temp + "/qorvex-work-toolong") && QDir().mkpath(temp + "/other-AbC123"));
        QVERIFY(QFile(temp + "/qorvex-work-K1ll3d/qorv.mdb").open(QIODevice::WriteOnly));
        QVERIFY(QFile(temp + "/qorvex-work-K1ll3d/sub/qorv.mdb-journal").open(QIODevice::WriteOnly));
        QVERIFY(QFile(elsewhere + "/keep").open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(elsewhere, temp + "/qorvex-work-L1nk3d"));
        // The killed job's folder was last changed two minutes ago.
        QVERIFY(age_folder(temp + "/qorvex-work-K1ll3d", 120));
        // Another user's, run as root (who could remove it): it is his.
        const bool root = ::geteuid() == 0;
        if (root) {
            QVERIFY(QDir().mkpath(temp + "/qorvex-work-0therU"));
            QCOMPARE(::chown(QFile::encodeName(temp + "/qorvex-work-0therU").constData(), 65534, 65534), 0);
        }
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.toLocal8Bit());
        {
            work_folder living;
            QVERIFY(living.isValid());
            QVERIFY(living.path().startsWith(temp + "/qorvex-work-"));
            QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
            QVERIFY(QFileInfo(living.path()).isDir());
            application().close_event();
        }
        if (oldTemp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", oldTemp);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        QStringList left{"other-AbC123", "qorvex-work-L1nk3d", "qorvex-work-M4d3n0", "qorvex-work-toolong"};
        if (root) left.insert(1, "qorvex-work-0therU");
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), left);
        QVERIFY(QFile::exists(elsewhere + "/keep"));
    }

    // A count of a module that is switched off is never looked at.
    void countOfASwitchedOffModuleIsNotChecked()
    {
        messagebox_recorder boxes;
        sample::options opt;
        opt.system["word"] = "false";
        opt.number["word"] = "x";
        test_installation inst(opt);
        QVERIFY(inst.ok());
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        application().close_event();
    }

    // Qt's own texts (standard buttons, the file dialog) come out in Chinese.
    void qtDialogsInChinese()
    {
        QVERIFY(load_qt_translations());
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.show();
        QStringList labels;
        for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
        QVERIFY2(!labels.join("|").contains("Look in") && !labels.join("|").contains("File name"), qPrintable(labels.join("|")));
        QVERIFY2(labels.join("|").contains("查找范围"), qPrintable(labels.join("|")));
        dialog.close();
    }

    void programFolderWithBlanksAndChinese()
    {
        messagebox_recorder boxes;
        test_installation inst(sample::options(), "考试 系统");
        QVERIFY(inst.ok());
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.texts().join(" | ")));
        QCOMPARE(gs_path, inst.program());
        QVERIFY(sqlca.connected());
        application().close_event();
    }
};

int tst_startup::openedLx = 0;
int tst_startup::opened = 0;

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
