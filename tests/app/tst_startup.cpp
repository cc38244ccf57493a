#include "app/globals.h"
#include "app/qorvex.h"
#include "platform/component.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The start-up from the set-up window to the first window, its three failures
// and the shutdown, on real test installations.
class tst_startup : public QObject {
    Q_OBJECT

    static int openedLx;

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
        QCOMPARE(application().open_event(), qorvex::first_window::none);
        QCOMPARE(openedLx, 0);
        QCOMPARE(boxes.calls.size(), 1);
        QCOMPARE(boxes.calls[0].title, QStringLiteral("错误"));
        QVERIFY2(boxes.calls[0].text.startsWith(text), qPrintable(boxes.calls[0].text));
        QCOMPARE(boxes.calls[0].icon, mb_icon::stopsign);
        if (damage == "database") QVERIFY(boxes.calls[0].text.size() > text.size());
        QCOMPARE(sqlca.connected(), connected);
        if (damage == "component") QVERIFY(sqlca.dbparm.isEmpty()); // no connection was tried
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

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
