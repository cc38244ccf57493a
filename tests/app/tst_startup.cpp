#include "platform/pbwindow.h"
#include "app/datasource.h"
#include "app/globals.h"
#include "app/instance.h"
#include "app/qorvex.h"
#include "platform/component.h"
#include "platform/durable.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// The start-up from the set-up window to the first window, its three failures
// and the shutdown, on real test installations.
class tst_startup : public QObject {
    Q_OBJECT

    static int openedLx;
    static int opened;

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

    void failures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connected");
        QTest::newRow("component missing") << "component" << "应用程序被破坏。找不到注册信息。" << false;
        QTest::newRow("database does not connect") << "database" << "无法连接数据库！\r\n" << false;
        QTest::newRow("data folder test fails") << "datafolder" << "还没有导入考试信息文件" << true;
        QTest::newRow("testdir not a folder name") << "testdir" << "考试目录名称无效" << true;
        QTest::newRow("data sources cannot be written") << "odbc" << "数据源文件“" << false;
        QTest::newRow("exam database missing") << "db missing" << "无法连接数据库！\r\n" << false;
        QTest::newRow("exam database damaged") << "db zeroed" << "无法连接数据库！\r\n" << false;
        QTest::newRow("system.ini missing") << "ini missing" << "考试设置文件" << true;
        QTest::newRow("system.ini garbage") << "ini garbage" << "考试设置文件" << true;
        QTest::newRow("system.ini utf-16") << "ini utf16" << "考试设置文件" << true;
    }
    void failures()
    {
        QFETCH(QString, damage);
        QFETCH(QString, text);
        QFETCH(bool, connected);
        messagebox_recorder boxes;
        sample::options opt;
        if (damage == "testdir") opt.system["testdir"] = "../elsewhere";
        test_installation inst(opt);
        QVERIFY(inst.ok());
        if (damage == "component") QVERIFY(QFile::remove(inst.program() + "ocx/pathkit.ocx"));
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
        if (damage == "db zeroed") {
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, '\0'));
        }
        const QString ini = inst.program() + "VELBRAN/system.ini";
        if (damage == "ini missing") QVERIFY(QFile::remove(ini));
        if (damage.startsWith("ini ")) {
            QFile f(ini);
            if (damage != "ini missing") QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == "ini garbage") f.write("\x8f\x12garbage ]] = [\r\nnothing here\r\n");
            if (damage == "ini utf16") f.write(QByteArray("\xFF\xFE[\0s\0y\0s\0t\0e\0m\0]\0", 18));
        }
        if (damage == "odbc") set_durable_replace_hook([](const QString& temporary) { QFile::remove(temporary); });
        const auto which = application().open_event();
        set_durable_replace_hook({});
        QCOMPARE(which, qorvex::first_window::none);
        QCOMPARE(openedLx, 0);
        if (damage == "db missing") QVERIFY2(!QFile::exists(db), "the exam database is never created");
        if (damage.startsWith("ini ")) QVERIFY2(boxes.calls.value(0).text.contains(ini), "the box names the file");
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(boxes.calls[0].title, QStringLiteral("错误"));
        QVERIFY2(boxes.calls[0].text.startsWith(text), qPrintable(boxes.calls[0].text));
        QCOMPARE(boxes.calls[0].icon, mb_icon::stopsign);
        if (damage == "database") QVERIFY(boxes.calls[0].text.size() > text.size());
        QCOMPARE(sqlca.connected(), connected);
        if (damage == "component") QVERIFY(sqlca.dbparm.isEmpty()); // no connection was tried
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
        QCOMPARE(exam_database_problem(db).isEmpty(), good);
        if (kind == "missing") QVERIFY(!QFile::exists(db));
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
