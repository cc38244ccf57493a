/*
 * Checks how oleobject creates the "PathKit.pathops" component from the class record in the
 * registry store of a throwaway test_installation. Creation returns 0 and connects only for a
 * registered class whose record names a regular file directly in the program's ocx/ folder. It
 * returns -3 for any other file and -2 once the record is removed. The remaining tests drive the
 * component by setting its xk_ properties in sequence: they name a path, then set an action, then
 * read the result. Through this they check existence tests, folder creation and hiding, deletion
 * to the trash, and copying.
 */
#include "platform/component.h"
#include "platform/registry.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

class tst_component : public QObject {
    Q_OBJECT

    static QString hiddenList(const QString& folder)
    {
        // Reads a folder's .hidden file, where hiding is expected to list names; a missing file
        // reads as an empty string.
        QFile f(folder + "/.hidden");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // An installation with its components registered, and a copy of the
    // path component outside the program folder.
    static bool with_outside_copy(test_installation& inst, QString& own, QString& outside)
    {
        own = inst.program() + "ocx/pathkit.ocx";
        outside = inst.root() + "/elsewhere/pathkit.ocx";
        // Components are registered first so that the outside copy is byte-identical to the
        // registered file, and only its location differs.
        return inst.register_components() && QDir().mkpath(inst.root() + "/elsewhere") && QFile::copy(own, outside);
    }

private slots:
    void creationAnswersNonZeroUntilRegistered()
    {
        test_installation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        oleobject ole;
        // Before registration, creation returns nonzero and leaves the object unconnected. After
        // registration it returns 0 and connects. An unknown class name still returns nonzero.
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
        // Deleting the registered file must make creation fail, even though its record is still in
        // the registry store.
        QVERIFY(QFile::remove(inst.program() + "ocx/pathkit.ocx"));
        oleobject ole;
        QVERIFY(ole.connecttonewobject("PathKit.pathops") != 0);
    }

    // The registry store is the user's file: whatever it names, a component
    // is loaded only from the program's own ocx/ folder.
    void loadsOnlyFromTheProgramsOcxFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        // Only the file resolved inside ocx/ loads, including through a ".." that leads back in. A
        // link to an outside copy, a subfolder, a relative name and a FIFO all give -3.
        QTest::newRow("the program's file") << "own" << 0;
        QTest::newRow("the program's file through ..") << "dotdot" << 0;
        QTest::newRow("a copy outside the program") << "outside" << -3;
        QTest::newRow("a link in ocx/ to a copy outside") << "link" << -3;
        QTest::newRow("a copy in a folder below ocx/") << "below" << -3;
        QTest::newRow("a relative name") << "relative" << -3;
        QTest::newRow("a FIFO in ocx/") << "fifo" << -3;
    }
    void loadsOnlyFromTheProgramsOcxFolder()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        test_installation inst;
        QString own, outside;
        QVERIFY(with_outside_copy(inst, own, outside));
        QString file = own;
        const QString cwd = QDir::currentPath();
        // The relative row changes the working directory, and the guard restores it whatever the
        // outcome.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(cwd); });
        if (kind == "dotdot") {
            file = inst.program() + "ocx/../ocx/pathkit.ocx";
        } else if (kind == "outside") {
            file = outside;
        } else if (kind == "link") {
            file = inst.program() + "ocx/linked.ocx";
            QVERIFY(QFile::link(outside, file));
        } else if (kind == "below") {
            QVERIFY(QDir().mkpath(inst.program() + "ocx/sub"));
            file = inst.program() + "ocx/sub/pathkit.ocx";
            QVERIFY(QFile::copy(own, file));
        } else if (kind == "relative") {
            file = "ocx/pathkit.ocx";
            QDir::setCurrent(inst.program());
        } else if (kind == "fifo") {
            file = inst.program() + "ocx/fifo.ocx";
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        }
        // Writes the default value of the class's key so that the record names the file under
        // test.
        QCOMPARE(registry::set_string(oleobject::classes_key("PathKit.pathops"), QString(), file), 1);
        oleobject ole;
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), result);
        QCOMPARE(ole.isconnected(), result == 0);
    }

    // A component created once is not checked again while its record stays the
    // same; a record that names another file is checked anew.
    void aChangedRecordIsCheckedAgain()
    {
        test_installation inst;
        QString own, outside;
        QVERIFY(with_outside_copy(inst, own, outside));
        oleobject ole;
        // The first creation with the own file gives 0, and a repeat with the same record gives 0
        // again. Pointing the record outside gives -3 and disconnects. Pointing it back gives 0,
        // and removing the key gives -2.
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), 0);
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), 0);
        QCOMPARE(registry::set_string(oleobject::classes_key("PathKit.pathops"), QString(), outside), 1);
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), -3);
        QVERIFY(!ole.isconnected());
        QCOMPARE(registry::set_string(oleobject::classes_key("PathKit.pathops"), QString(), own), 1);
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), 0);
        QVERIFY(registry::remove_key(oleobject::classes_key("PathKit.pathops")) == 1);
        QCOMPARE(ole.connecttonewobject("PathKit.pathops"), -2);
    }

    void regsvr32UnregistersAndRejectsOtherFiles()
    {
        test_installation inst;
        QProcess p;
        // Registering install.ini, which is not a component, must fail. Unregistering with /u must
        // succeed and leave the class unable to be created.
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
        // The result is true only when the attribute fits the kind of entry, visible or hidden
        // folder, or file. "VIS" finding "vis" shows the lookup ignores case.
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
        // Setting xk_setattrib acts on the current xk_filename, so "hid" is hidden before the
        // entry under test is named.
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

        // Setting xk_mkdir makes the folder named by xk_filename. Hiding it with 34 adds it to the
        // volume's .hidden list, and setting 32 later empties that list.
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
        // xk_op is set after xk_pfrom, xk_pto and xk_act, and the result is checked at once.
        ole.set("xk_op", 3);
        QVERIFY(!QFileInfo::exists(folder));
        // The trash sits under the installation's own data folder.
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
        // The target file does not exist beforehand; after the copy it must hold the same bytes as
        // dbase.mdb.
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
