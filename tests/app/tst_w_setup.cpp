#include "app/globals.h"
#include "app/w_setup.h"
#include "platform/durable.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/transaction.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

class tst_w_setup : public QObject {
    Q_OBJECT

    struct started {
        QString program;
        QStringList args;
        bool uiThread = false;    // started on the thread that paints the windows
        bool windowShown = false; // the set-up window was on screen by then
    };
    QList<started> runs;

    QString odbcValue(const QString& ds, const QString& name)
    {
        QVariant v;
        registry::get("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\" + ds, name, v);
        return v.toString();
    }

private slots:
    void init()
    {
        runs.clear();
        runtime::set_run_hook([this](const QString& p, const QStringList& a, const QString&) {
            const QPointer<w_setup> w = window_var<w_setup>();
            runs.append({p, a, QThread::currentThread() == qApp->thread(), w && w->isVisible()});
            return true;
        });
    }
    void cleanup() { runtime::set_run_hook(nullptr); }

    void startPage_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("want");
        QTest::newRow("blanks") << "/opt/exam sys/" << "file:///opt/exam%20sys/startpage.htm";
        QTest::newRow("chinese kept") << "/考试/" << "file:///考试/startpage.htm";
        QTest::newRow("backslashes turned") << "D:\\exam sys\\" << "file:///D:/exam%20sys/startpage.htm";
    }
    void startPage()
    {
        QFETCH(QString, folder);
        QFETCH(QString, want);
        QCOMPARE(w_setup::start_page_for(folder), want);
    }

    void writesDataSourcesAndStartsRegistrations()
    {
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(inst.ok());
        gs_path = inst.program();
        // A DBQ repointed by an earlier run is written back.
        registry::set_string("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\velbran_bakup", "DBQ", "/floppy/qorv.mdb");

        // No durable write (a disk sync) on the thread that paints the window
        // while it is on screen: the start page is written beside it.
        std::atomic<int> uiWhileShown{0}, beside{0};
        set_durable_replace_hook([&](const QString&) {
            const QPointer<w_setup> w = window_var<w_setup>();
            if (QThread::currentThread() != qApp->thread()) ++beside;
            else if (w && w->isVisible()) ++uiWhileShown;
        });
        QElapsedTimer t;
        t.start();
        open_response<w_setup>();
        set_durable_replace_hook({});
        QVERIFY(t.elapsed() >= 1900);
        QVERIFY(boxes.calls.isEmpty());
        QCOMPARE(uiWhileShown.load(), 0);
        QCOMPARE(beside.load(), 1);

        const QString driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
        for (const auto& [ds, file] : {std::pair<QString, QString>{"velbran_system", inst.program() + "VELBRAN/qorv.mdb"},
                                       {"VELBRAN_BAKUP", inst.program() + "dbase.mdb"}}) {
            QCOMPARE(odbcValue("ODBC Data Sources", ds), driver);
            for (const char* n : {"Database", "DatabaseFile", "DBQ"}) QCOMPARE(odbcValue(ds, n), file);
            QCOMPARE(odbcValue(ds, "Driver"), driver);
            QCOMPARE(odbcValue(ds, "FIL"), QStringLiteral("MS Access;"));
            QCOMPARE(odbcValue(ds, "DriverId"), QStringLiteral("25"));
            QCOMPARE(odbcValue(ds, "SafeTransactions"), QStringLiteral("0"));
            QVariant v;
            const QString jet = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\" + ds + "\\Engines\\Jet";
            QCOMPARE(registry::get(jet, "ImplicitCommitSync", v), 1);
            QCOMPARE(v.toString(), QStringLiteral("Yes"));
            QCOMPARE(registry::get(jet, "MaxBufferSize", v), 1);
            QCOMPARE(v.typeId(), int(QMetaType::UInt));
            QCOMPARE(v.toUInt(), 2048u);
        }
        // The data-source file names the sections in the case written.
        QFile ini(registry::odbc_ini_file());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("[velbran_system]"));
        QVERIFY(text.contains("[VELBRAN_BAKUP]") || text.contains("[velbran_bakup]"));

        QVariant page;
        QCOMPARE(registry::get("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main", "Start Page", page), 1);
        QCOMPARE(page.toString(), "file://" + inst.program() + "startpage.htm");

        QCOMPARE(runs.size(), 15);
        for (int i = 0; i < 15; ++i) {
            QCOMPARE(runs[i].program, inst.program() + "system/regsvr32");
            QCOMPARE(runs[i].args, QStringList({"/s", inst.program() + "ocx/" + w_setup::component_files()[i]}));
            // Fifteen program starts never hold up the window: they begin once
            // it is on screen and run beside the thread that paints it.
            QVERIFY(runs[i].windowShown);
            QVERIFY(!runs[i].uiThread);
        }
        QCOMPARE(w_setup::component_files().first(), QStringLiteral("diskprobe.ocx"));
        QCOMPARE(w_setup::component_files().last(), QStringLiteral("TABCTL32.OCX"));

        // A real connection through what was written.
        transaction tx;
        tx.dbms = "ODBC";
        tx.dbparm = "ConnectString='DSN=velbran_system;PWD=kilnabred'";
        QCOMPARE(tx.connect(), 0);
        QVariantList out;
        QVERIFY(tx.selectinto("SELECT count(*) FROM ksksxx", {}, out));
        tx.disconnect();
    }

    void unreadableSystemFolder()
    {
        messagebox_recorder boxes;
        test_installation inst;
        QVERIFY(QDir(inst.program() + "system").removeRecursively());
        gs_path = inst.program();
        QPointer<w_setup> seen;
        bool refused = false;
        // A close request while the open event runs (its boxes included) is refused.
        set_messagebox_handler([&](const messagebox_call& c) {
            boxes.calls.append(c);
            if (auto w = window_var<w_setup>()) refused = !w->close();
            return 1;
        });
        QElapsedTimer t;
        t.start();
        open_response<w_setup>();
        QVERIFY(t.elapsed() >= 1900);
        QCOMPARE(boxes.calls.size(), 3);
        for (const auto& c : boxes.calls) {
            QCOMPARE(c.title, QStringLiteral("考试系统"));
            QCOMPARE(c.text, QStringLiteral("读取目录出错。"));
        }
        QVERIFY(refused);
        QVERIFY(runs.isEmpty());
        QFile ini(registry::odbc_ini_file());
        if (ini.open(QIODevice::ReadOnly)) QVERIFY(!ini.readAll().contains("DBQ"));
        QVariant page;
        QCOMPARE(registry::get("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main", "Start Page", page), 1);
    }

    void closeAfterWorkIsGranted()
    {
        messagebox_recorder boxes;
        test_installation inst;
        gs_path = inst.program();
        auto* w = new w_setup;
        window_var<w_setup>() = w;
        // The close is granted at once, before the window's own pause ends: the
        // window is gone as soon as the close returns (timed from the close, not
        // from the start, so a loaded machine's slow set-up does not count).
        QElapsedTimer t;
        bool granted = false;
        QTimer::singleShot(100, w, [w, &t, &granted] {
            granted = w->close();
            t.start();
        });
        run_response(w);
        QVERIFY(granted);
        QVERIFY(t.isValid() && t.elapsed() < 1500);
    }

    void looks()
    {
        w_setup w;
        QCOMPARE(w.size(), QSize(187, 80));
        QVERIFY(!w.st_2->isVisible());
        QCOMPARE(w.st_1->text(), QStringLiteral("　　正在为软件运行初始化操作环境……"));
        w.show();
        w.grab().save(QCoreApplication::applicationDirPath() + "/w_setup.png");
    }
};

QTEST_MAIN(tst_w_setup)
#include "tst_w_setup.moc"
