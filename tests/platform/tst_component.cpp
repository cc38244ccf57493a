#include "platform/component.h"
#include "platform/registry.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

class tst_component : public QObject {
    Q_OBJECT

    static QString hiddenList(const QString& folder)
    {
        QFile f(folder + "/.hidden");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void creationAnswersNonZeroUntilRegistered()
    {
        test_installation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        oleobject ole;
        QVERIFY(ole.connecttonewobject("PathKit.pathops") != 0);
        QVERIFY(!ole.isconnected());
        QVERIFY(inst.register_components());
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), 0);
        QVERIFY(ole.isconnected());
        QVERIFY(ole.connecttonewobject("Nobody.nothing") != 0);
    }

    void missingFileAfterRegistration()
    {
        test_installation inst;
        QVERIFY(inst.register_components());
        QVERIFY(QFile::remove(inst.program() + "ocx/pathkit.ocx"));
        oleobject ole;
        QVERIFY(ole.connecttonewobject("PathKit.pathops") != 0);
    }

    void regsvr32UnregistersAndRejectsOtherFiles()
    {
        test_installation inst;
        QProcess p;
        p.start(inst.program() + "system/regsvr32", {"/s", inst.program() + "install.ini"});
        QVERIFY(p.waitForFinished());
        QVERIFY(p.exitCode() != 0);
        QVERIFY(inst.register_components());
        p.start(inst.program() + "system/regsvr32", {"/s", "/u", inst.program() + "ocx/pathkit.ocx"});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        oleobject ole;
        QVERIFY(ole.connecttonewobject("PathKit.pathops") != 0);
    }

    void existenceTests_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("attrib");
        QTest::addColumn<bool>("want");
        QTest::newRow("visible folder, 16") << "vis" << 16 << true;
        QTest::newRow("visible folder, 18") << "vis" << 18 << false;
        QTest::newRow("hidden folder, 18") << "hid" << 18 << true;
        QTest::newRow("hidden folder, 16") << "hid" << 16 << false;
        QTest::newRow("file, 0") << "file.txt" << 0 << true;
        QTest::newRow("file, 16") << "file.txt" << 16 << false;
        QTest::newRow("folder, 0") << "vis" << 0 << false;
        QTest::newRow("missing, 16") << "none" << 16 << false;
        QTest::newRow("other case, 16") << "VIS" << 16 << true;
    }
    void existenceTests()
    {
        QFETCH(QString, name);
        QFETCH(int, attrib);
        QFETCH(bool, want);
        test_installation inst;
        QVERIFY(inst.register_components());
        const QString v = inst.volume();
        QDir().mkpath(v + "/vis");
        QDir().mkpath(v + "/hid");
        QFile f(v + "/file.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        oleobject ole;
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), 0);
        ole.set("xk_filename", v + "/hid");
        ole.set("xk_setattrib", 34);
        ole.set("xk_filename", v + "/" + name);
        ole.set("xk_fileattrib", attrib);
        QCOMPARE(ole.get("xk_isexistfile").toBool(), want);
    }

    void folderLifecycle()
    {
        test_installation inst;
        QVERIFY(inst.register_components());
        oleobject ole;
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), 0);
        const QString root = inst.volume() + "/testdirbak";
        const QString folder = root + "/123";

        ole.set("xk_filename", root);
        ole.set("xk_mkdir", true);
        QVERIFY(QFileInfo(root).isDir());
        ole.set("xk_setattrib", 34);
        QCOMPARE(hiddenList(inst.volume()).trimmed(), QStringLiteral("testdirbak"));
        ole.set("xk_fileattrib", 18);
        QVERIFY(ole.get("xk_isexistfile").toBool());

        ole.set("xk_filename", folder);
        ole.set("xk_mkdir", true);
        QFile f(folder + "/exam.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old answers");
        f.close();

        // Deletion with flags 80 goes to the trash.
        ole.set("xk_pfrom", folder);
        ole.set("xk_pto", QString());
        ole.set("xk_act", 80);
        ole.set("xk_op", 3);
        QVERIFY(!QFileInfo::exists(folder));
        const QString trash = inst.root() + "/data/Trash/files";
        QVERIFY2(QDir(trash).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).contains("123"),
                 qPrintable(QDir(trash).entryList().join(",")));

        // Visible again with 32.
        ole.set("xk_filename", root);
        ole.set("xk_setattrib", 32);
        ole.set("xk_fileattrib", 16);
        QVERIFY(ole.get("xk_isexistfile").toBool());
        QCOMPARE(hiddenList(inst.volume()).trimmed(), QString());
    }

    void copyToMissingTarget()
    {
        test_installation inst;
        QVERIFY(inst.register_components());
        oleobject ole;
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), 0);
        QDir().mkpath(inst.floppy());
        ole.set("xk_pfrom", inst.program() + "dbase.mdb");
        ole.set("xk_pto", inst.floppy() + "/qorv.mdb");
        ole.set("xk_act", 576);
        ole.set("xk_op", 2);
        QFile a(inst.program() + "dbase.mdb"), b(inst.floppy() + "/qorv.mdb");
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }
};

QTEST_GUILESS_MAIN(tst_component)
#include "tst_component.moc"
