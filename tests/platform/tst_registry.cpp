/*
 * Tests an emulated registry kept in two files: keys under the ODBC.INI subtree go to a
 * data-source ini file, and every other key goes to the store registry.dat under the temporary
 * config folder. Each case drives set_string, set_number, get, remove_key or a registry::batch,
 * then checks the return codes (1 for success, -1 for failure), the exact bytes of both files and
 * the text of last_failure(). Every case shares one QTemporaryDir, so files and values left by one
 * case are still there in the next unless that case removes them. The regwriter helper, found next
 * to the test binary, writes from separate processes. set_durable_replace_hook counts file
 * replacements or makes them fail.
 */
#include "platform/durable.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/transaction.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The temporary folder lives as long as the test object, so it holds the config home for the whole
// run.
class tst_registry : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // Set before any registry call, because every case expects the store at
        // dir/qorvex/registry.dat.
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        registry::prepare_odbc_environment();
    }

    // A store that is there but cannot be read whole is never taken as
    // empty: writes fail and leave it byte for byte; an empty lock file left
    // by a killed writer holds nothing up.
    void unreadableStoreIsNeverOverwritten()
    {
        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Qorvex\\Big");
        const QString store = dir.path() + "/qorvex/registry.dat";
        // This write makes sure the store exists and holds a value before it is damaged.
        QCOMPARE(registry::set_string(key, "kept", "yes"), 1);
        QFile f(store);
        QVERIFY(f.open(QIODevice::Append));
        // Appending 8 MiB of filler pushes the store past the size its reader accepts, so it can
        // no longer be read whole.
        f.write(QByteArray(8 * 1024 * 1024, '#'));
        f.close();
        const QByteArray before = [&] { QFile r(store); r.open(QIODevice::ReadOnly); return r.readAll(); }();
        // Writes, removals and reads of a value that was stored earlier all fail; none of them
        // falls back to treating the store as empty.
        QCOMPARE(registry::set_string(key, "new", "value"), -1);
        QCOMPARE(registry::remove_key(key), -1);
        QVariant v;
        QCOMPARE(registry::get(key, "kept", v), -1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
        f.close();
        // The store is removed so that the lock part below, and later cases, start without it.
        QVERIFY(QFile::remove(store));

        QFile lock(dir.path() + "/qorvex/registry.lock");
        // An empty lock file with no process holding it stands for what a killed writer leaves
        // behind.
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.close();
        QElapsedTimer t;
        t.start();
        QCOMPARE(registry::set_string(key, "after", "1"), 1);
        // The 60 s limit is loose; a correct run takes the free lock at once.
        QVERIFY2(t.elapsed() < 60000, "a lock nobody holds is taken, not waited for");
        QCOMPARE(registry::get(key, "after", v), 1);
    }

    // Another program that holds the lock file: every access waits for it as
    // long as for a database, no longer. A write then fails naming the lock
    // file and the wait, and leaves both files as they were; a read reads
    // anyway (every write replaces a whole file). A hold inside the bound is
    // only a pause. Each wait is measured.
    void lockHeldByAnotherProgram_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<int>("holdMs"); // below 0: for good
        // Seven kinds of access, each held for good (-1) and for one second, give 14 rows.
        for (const char* access : {"set_string", "set_number", "data source", "batch", "remove_key", "get", "get data source"}) {
            QTest::addRow("%s, held for good", access) << access << -1;
            QTest::addRow("%s, held for 1 s", access) << access << 1000;
        }
    }
    void lockHeldByAnotherProgram()
    {
        QFETCH(QString, access);
        QFETCH(int, holdMs);
        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Qorvex\\Held");
        const QString ds = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\held_ds");
        QCOMPARE(registry::set_string(key, "v", "before"), 1);
        // A new store file: get() cannot answer from the copy it read last.
        QCOMPARE(registry::set_string(key, "row", QTest::currentDataTag()), 1);
        QCOMPARE(registry::set_string(ds, "DBQ", "/before.mdb"), 1);
        const QString store = dir.path() + "/qorvex/registry.dat";
        auto bytes = [](const QString& f) { QFile r(f); r.open(QIODevice::ReadOnly); return r.readAll(); };
        // Snapshots of both files, compared later to show that a failed write left them untouched.
        const QByteArray storeBefore = bytes(store), odbcBefore = bytes(registry::odbc_ini_file());
        database_holder holder;
        // holdMs is passed to the holder; -1 keeps the lock until release().
        QVERIFY(holder.take_flock(registry::lock_file(), holdMs));
        QElapsedTimer t;
        t.start();
        int rc = 0;
        QVariant v;
        // Exactly one of these branches runs for each row, as the access names do not overlap.
        if (access == "set_string") rc = registry::set_string(key, "v", "after");
        if (access == "set_number") rc = registry::set_number(key, "n", 7);
        if (access == "data source") rc = registry::set_string(ds, "DBQ", "/after.mdb");
        if (access == "batch") {
            registry::batch both;
            QCOMPARE(both.set_string(key, "v", "after"), 1);
            QCOMPARE(both.set_string(ds, "DBQ", "/after.mdb"), 1);
            rc = both.commit();
        }
        if (access == "remove_key") rc = registry::remove_key(key);
        if (access == "get") rc = registry::get(key, "v", v);
        if (access == "get data source") rc = registry::get(ds, "DBQ", v);
        const qint64 waited = t.elapsed();
        qInfo("%s, lock held %d ms: waited %lld ms", qPrintable(access), holdMs, waited);
        const bool read = access.startsWith("get");
        // A timed hold must end in success after a wait of at least the hold, with 100 ms of slack
        // for timer rounding, and less than the full lock_wait_ms.
        if (holdMs >= 0) {
            QCOMPARE(rc, 1);
            QVERIFY2(waited >= holdMs - 100 && waited < transaction::lock_wait_ms, qPrintable(QString::number(waited)));
        } else {
            // When the lock is held for good, the wait must come close to lock_wait_ms (50 ms
            // slack below, 1.5 s above) and must not stop early or run far past it.
            QVERIFY2(waited >= transaction::lock_wait_ms - 50 && waited < transaction::lock_wait_ms + 1500,
                     qPrintable(QString::number(waited)));
            // Reads succeed even without the lock, since a write replaces a whole file and so
            // never leaves a reader a half-written one.
            QCOMPARE(rc, read ? 1 : -1);
            if (!read) {
                QCOMPARE(registry::last_failure(), registry::lock_in_use_text());
                // The message must name the lock file in Chinese quotes and the wait in whole
                // seconds; the integer division turns 2500 ms into 2.
                QVERIFY2(registry::last_failure().contains("“" + registry::lock_file() + "”") &&
                             registry::last_failure().contains(
                                 QStringLiteral("等待%1秒后仍被锁定").arg(transaction::lock_wait_ms / 1000)),
                         qPrintable(registry::last_failure()));
                QVERIFY(bytes(store) == storeBefore);
                QVERIFY(bytes(registry::odbc_ini_file()) == odbcBefore);
            }
        }
        // Only reads are checked here; no write took place in these rows, so the values from
        // before are still there.
        if (read) QCOMPARE(v.toString(), access == "get" ? QStringLiteral("before") : QStringLiteral("/before.mdb"));
        // Only a hold for good must still be releasable here; a timed hold may already have ended
        // by itself.
        QVERIFY(holder.release() || holdMs >= 0);
    }

    // Neither file is read unless it is a regular file: a FIFO, a device or a
    // folder in its place holds nobody up (the lock included), is left as
    // it is, and the failure names the file at fault.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::addColumn<QString>("kind");
        for (const bool odbc : {false, true}) {
            const char* which = odbc ? "data-source file" : "store";
            // Three kinds of non-regular file for each of the two files, plus an oversize store,
            // give seven rows.
            QTest::addRow("%s: a FIFO", which) << odbc << "fifo";
            QTest::addRow("%s: a link to a device", which) << odbc << "device";
            QTest::addRow("%s: a folder", which) << odbc << "folder";
        }
        QTest::addRow("store: over its bound") << false << "large";
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(bool, odbc);
        QFETCH(QString, kind);
        // file is the one put at fault; other is the file whose path must not show up in the
        // failure.
        const QString file = odbc ? registry::odbc_ini_file() : dir.path() + "/qorvex/registry.dat";
        const QString other = odbc ? dir.path() + "/qorvex/registry.dat" : registry::odbc_ini_file();
        const QString key = odbc ? QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\fifo")
                                 : QStringLiteral("HKEY_CURRENT_USER\\Software\\Qorvex\\Fifo");
        // A leftover .bad from an earlier case would make the check at the end of this case
        // meaningless.
        QFile::remove(file + ".bad");
        // Whatever stood in the file's place goes, also when the case fails.
        const auto clear = [file] {
            const QFileInfo fi(file);
            // A real folder is removed with its contents; a symlink, even one to a folder, is only
            // unlinked, so /dev/zero is never touched.
            if (fi.isDir() && !fi.isSymLink()) QDir(file).removeRecursively();
            else QFile::remove(file);
        };
        // The scope guard runs clear on every way out, including a QVERIFY that fails and returns
        // early.
        const auto cleared = qScopeGuard(clear);
        fifo_watchdog watchdog;
        if (kind == "fifo") {
            // After each access, watchdog.fired() is checked; true means something blocked on the
            // FIFO.
            QVERIFY(watchdog.make(file));
        } else if (kind == "device") {
            // The regular file is removed first, because a link or folder cannot be created over
            // an existing path.
            QFile::remove(file);
            QVERIFY(QFile::link("/dev/zero", file));
        } else if (kind == "folder") {
            QFile::remove(file);
            QVERIFY(QDir().mkdir(file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 5 MiB of filler is more than the 4 MiB bound that the size failures name.
            f.write(QByteArray(5 * 1024 * 1024, '#'));
        }
        struct stat was {};
        // lstat, not stat, records the link itself rather than /dev/zero, so the inode check at
        // the end covers the object that was put there.
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &was), 0);

        QCOMPARE(registry::set_string(key, odbc ? "DBQ" : "v", "/x.mdb"), -1);
        QVERIFY2(!watchdog.fired(), "the write waited on the file");
        const QString failure = registry::last_failure();
        QVERIFY2(failure.contains(QStringLiteral("“") + file + QStringLiteral("”")), qPrintable(failure));
        QVERIFY2(!failure.contains(other), qPrintable(failure));
        // The failure reads "file too large" for the oversize case and "not a regular file" for
        // the others.
        QVERIFY2(failure.contains(kind == "large" ? QStringLiteral("文件过大") : QStringLiteral("不是普通文件")),
                 qPrintable(failure));
        QVariant v;
        QCOMPARE(registry::get(key, odbc ? "DBQ" : "v", v), -1);
        QVERIFY2(!watchdog.fired(), "the read waited on the file");
        if (!odbc) {
            // A batch that writes both files leaves the data-source file as it was.
            const QByteArray odbcBefore = [&] { QFile r(other); r.open(QIODevice::ReadOnly); return r.readAll(); }();
            registry::batch both;
            QCOMPARE(both.set_string("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\both", "DBQ", "/both.mdb"), 1);
            QCOMPARE(both.set_string(key, "v", "both"), 1);
            // The batch fails because of the store, and its data-source half must not land either.
            QCOMPARE(both.commit(), -1);
            QVERIFY2(!watchdog.fired(), "the write waited on the file");
            const QByteArray odbcAfter = [&] { QFile r(other); r.open(QIODevice::ReadOnly); return r.readAll(); }();
            QVERIFY(odbcAfter == odbcBefore);
        }
        // Left as it was, and not set aside as a damaged file.
        struct stat now {};
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &now), 0);
        // An unchanged inode shows the object was neither replaced nor renamed.
        QCOMPARE(now.st_ino, was.st_ino);
        // Unlike a damaged data-source file, a non-regular or oversize file is not moved to .bad.
        QVERIFY(!QFile::exists(file + ".bad"));

        clear();
        // Once the obstacle is gone, the same write succeeds, so the earlier failure left no lock
        // or state stuck behind.
        QCOMPARE(registry::set_string(key, odbc ? "DBQ" : "v", "/x.mdb"), 1);
    }

    void stringsAndNumbers()
    {
        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main");
        QCOMPARE(registry::set_string(key, "Start Page", "file:///opt/exam%20sys/startpage.htm"), 1);
        QCOMPARE(registry::set_number(key, "Count", 25), 1);
        QVariant v;
        // Both the key path and the value name match without regard to case.
        QCOMPARE(registry::get(key.toUpper(), "start page", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("file:///opt/exam%20sys/startpage.htm"));
        QCOMPARE(registry::get(key, "Count", v), 1);
        // Numbers written with set_number come back as unsigned int.
        QCOMPARE(v.typeId(), int(QMetaType::UInt));
        QCOMPARE(v.toUInt(), 25u);
        QCOMPARE(registry::get(key, "missing", v), -1);
        QCOMPARE(registry::get(key + "\\Nope", "Count", v), -1);
        // Overwrite keeps one value.
        QCOMPARE(registry::set_string(key, "START PAGE", "about:blank"), 1);
        QCOMPARE(registry::get(key, "Start Page", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("about:blank"));
    }

    void defaultValueAndOddText()
    {
        const QString key = QStringLiteral("HKEY_CLASSES_ROOT\\Applications\\WINWORD.EXE\\shell\\Open\\command");
        const QString text = QStringLiteral("\"/usr/bin/office\" \\ \"%1\" 中文\nline");
        // An empty QString names the key's default value; quotes, backslashes, CJK text and a
        // newline all round-trip in the store.
        QCOMPARE(registry::set_string(key, QString(), text), 1);
        QVariant v;
        QCOMPARE(registry::get(key, QString(), v), 1);
        QCOMPARE(v.toString(), text);
        // Removing an ancestor key also removes every subkey under it.
        QCOMPARE(registry::remove_key("HKEY_CLASSES_ROOT\\Applications"), 1);
        QCOMPARE(registry::get(key, QString(), v), -1);
    }

    void odbcSubtreeIsTheDataSourceFile()
    {
        const QString ds = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\velbran_system");
        // The last part of the path becomes the section name in the ini file.
        QCOMPARE(registry::set_string(ds, "DBQ", "/opt/prog/VELBRAN/qorv.mdb"), 1);
        QCOMPARE(registry::set_number(ds, "DriverId", 25), 1);
        QCOMPARE(registry::set_string(ds + "\\Engines\\Jet", "Threads", "3"), 1);
        QFile f(registry::odbc_ini_file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray ini = f.readAll();
        QVERIFY(ini.contains("[velbran_system]"));
        QVERIFY(ini.contains("DBQ=/opt/prog/VELBRAN/qorv.mdb"));
        QVERIFY2(ini.contains("Database=/opt/prog/VELBRAN/qorv.mdb"), "a DBQ write also writes Database");
        QVERIFY(ini.contains("DriverId=25"));
        // No section or key named Engines appears in the data-source file, yet the Jet value reads
        // back below, so subkeys of a data source are kept outside this file.
        QVERIFY(!ini.contains("Engines"));
        QVariant v;
        QCOMPARE(registry::get(ds, "dbq", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("/opt/prog/VELBRAN/qorv.mdb"));
        QCOMPARE(registry::get(ds + "\\Engines\\Jet", "Threads", v), 1);
        // Another spelling of the data source's name reaches the same section.
        QCOMPARE(registry::set_string("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\VELBRAN_SYSTEM", "DBQ", "/x.mdb"), 1);
        QCOMPARE(registry::get(ds, "Database", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("/x.mdb"));
    }

    void lineBreakInDataSourceValueRefused()
    {
        const QString ds = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\VELBRAN_BAKUP");
        QCOMPARE(registry::set_string(ds, "DBQ", "/a.mdb"), 1);
        // A line break would start a new ini line, here a Driver key, so the write is refused and
        // the earlier value stays.
        QCOMPARE(registry::set_string(ds, "DBQ", "/b.mdb\nDriver=/evil.so"), -1);
        QVariant v;
        QCOMPARE(registry::get(ds, "DBQ", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("/a.mdb"));
        QCOMPARE(registry::get(ds, "Driver", v), -1);
    }

    // A data-source file that is not of the ini form is set aside and rebuilt.
    void damagedDataSourceFileIsRebuilt_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("garbage") << QByteArray("\x13\x88 this is no ini file at all\n}}}\n");
        // The length is given explicitly so that the NUL bytes stay in the array.
        QTest::newRow("nul bytes") << QByteArray("[ds]\nDBQ=/a\0\0\0", 13);
        QTest::newRow("key before any section") << QByteArray("DBQ=/a\n[ds]\n");
    }
    void damagedDataSourceFileIsRebuilt()
    {
        QFETCH(QByteArray, damage);
        const QString file = registry::odbc_ini_file();
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damage);
        f.close();
        const QString ds = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\rebuilt");
        QVariant v;
        // A read from the damaged file finds nothing instead of failing the whole file.
        QCOMPARE(registry::get(ds, "DBQ", v), -1);
        QCOMPARE(registry::set_string(ds, "DBQ", "/b.mdb"), 1);
        QCOMPARE(registry::get(ds, "Database", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("/b.mdb"));
        // The damaged bytes are kept unchanged in the .bad file next to the rebuilt one.
        QFile bad(file + ".bad");
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), damage);
    }

    // Several values in one batch are one write of each file; a failed write
    // reports failure and leaves both files as they were.
    void batchIsOneWriteAndFailsWhole()
    {
        const QString ds = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\batched");
        QCOMPARE(registry::set_string(ds, "DBQ", "/old.mdb"), 1);
        auto bytes = [](const QString& path) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        const QByteArray ini = bytes(registry::odbc_ini_file());
        int writes = 0;
        // The hook gets each temporary file before it replaces the real one; deleting it makes
        // that replacement fail.
        set_durable_replace_hook([&](const QString& temporary) {
            ++writes;
            QFile::remove(temporary);
        });
        registry::batch b;
        QCOMPARE(b.set_string(ds, "DBQ", "/new.mdb"), 1);
        QCOMPARE(b.set_number(ds, "DriverId", 25), 1);
        QCOMPARE(b.set_string(ds + "\\Engines\\Jet", "Threads", "3"), 1);
        // The value with a line break is refused when it is queued; the values queued before it
        // stay in the batch.
        QCOMPARE(b.set_string(ds, "Bad", "a\nb"), -1);
        const int rc = b.commit();
        set_durable_replace_hook({});
        QCOMPARE(rc, -1);
        QCOMPARE(writes, 1); // the data-source file failed first; the store was not tried
        QCOMPARE(bytes(registry::odbc_ini_file()), ini);

        writes = 0;
        // The same batch object is used again after its failed commit; this time the hook only
        // counts.
        set_durable_replace_hook([&](const QString&) { ++writes; });
        QCOMPARE(b.set_string(ds, "DBQ", "/new.mdb"), 1);
        QCOMPARE(b.set_string(ds + "\\Engines\\Jet", "Threads", "3"), 1);
        QCOMPARE(b.commit(), 1);
        set_durable_replace_hook({});
        // Two replacements, one for each file: the data-source values go to the ini file and the
        // Engines subkey goes to the store.
        QCOMPARE(writes, 2);
        QVariant v;
        // Database mirrors the DBQ value written in the batch.
        QCOMPARE(registry::get(ds, "Database", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("/new.mdb"));
    }

    // Writing what a file already holds replaces nothing (the start-up and
    // each registration write the same values at every start); a value that
    // differs replaces just the file that holds it, and reads give it back.
    void unchangedValuesWriteNothing_data()
    {
        QTest::addColumn<QString>("dataSource"); // the value written to the data-source file
        QTest::addColumn<QString>("store");      // and to the store
        QTest::addColumn<int>("writes");
        // Each row pairs the two values written with the number of files that must be replaced.
        QTest::newRow("both as stored") << "/same.mdb" << "same" << 0;
        QTest::newRow("data source changed") << "/other.mdb" << "same" << 1;
        QTest::newRow("store changed") << "/same.mdb" << "other" << 1;
        QTest::newRow("both changed") << "/other.mdb" << "other" << 2;
    }
    void unchangedValuesWriteNothing()
    {
        QFETCH(QString, dataSource);
        QFETCH(QString, store);
        QFETCH(int, writes);
        const QString ds = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\unchanged");
        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Qorvex\\Unchanged");
        // The baseline batch runs in every row; its writes happen before the hook is set, so they
        // are not counted.
        registry::batch first;
        QCOMPARE(first.set_string(ds, "DBQ", "/same.mdb"), 1);
        QCOMPARE(first.set_string(key, "v", "same"), 1);
        QCOMPARE(first.commit(), 1);

        int replaced = 0;
        set_durable_replace_hook([&](const QString&) { ++replaced; });
        registry::batch again;
        QCOMPARE(again.set_string(ds, "DBQ", dataSource), 1);
        QCOMPARE(again.set_string(key, "v", store), 1);
        const int rc = again.commit();
        set_durable_replace_hook({});
        QCOMPARE(rc, 1);
        QCOMPARE(replaced, writes);
        QVariant v;
        QCOMPARE(registry::get(ds, "DBQ", v), 1);
        QCOMPARE(v.toString(), dataSource);
        QCOMPARE(registry::get(key, "v", v), 1);
        QCOMPARE(v.toString(), store);
    }

    // A writer killed at any moment leaves the data-source file whole: the old
    // or the new one, never a cut one.
    void killedWriterLeavesAWholeFile()
    {
        const QString ds = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\kept");
        QCOMPARE(registry::set_string(ds, "DBQ", "/kept.mdb"), 1);
        QFile::remove(registry::odbc_ini_file() + ".bad");
        const QString writer = QCoreApplication::applicationDirPath() + "/regwriter";
        // 25 kills, each after a different delay, so they land at different points of the writer's
        // work.
        for (int round = 0; round < 25; ++round) {
            QProcess p;
            p.start(writer, {"odbc", "k" + QString::number(round), "400"});
            QVERIFY(p.waitForStarted());
            // The delay cycles between 5 and 44 ms; round 6, for example, gives 5 + 42 % 40 = 7
            // ms.
            QTest::qWait(5 + (round * 7) % 40);
            p.kill();
            p.waitForFinished();
            QVariant v;
            // The writer only writes other data sources, so the value set before the loop must
            // survive every kill.
            QCOMPARE(registry::get(ds, "DBQ", v), 1);
            QCOMPARE(v.toString(), QStringLiteral("/kept.mdb"));
            // No .bad means no reader ever found the data-source file cut short.
            QVERIFY(!QFile::exists(registry::odbc_ini_file() + ".bad"));
        }
    }

    // A reader keeps what it read only while the store file stays the same
    // file: a value another process writes, a store edited in place and a
    // store removed are seen at the next read.
    void readersSeeEveryChange()
    {
        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Test\\7");
        const QString store = dir.path() + "/qorvex/registry.dat";
        QCOMPARE(registry::set_string(key, "v0", "mine"), 1);
        QVariant v;
        // This read may leave the reader holding what it read from the store.
        QCOMPARE(registry::get(key, "v0", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("mine"));
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + "/regwriter", {"store", "7", "1"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(registry::get(key, "v0", v), 1);
        // The helper's arguments make it write v0 = "7-0" under Test\7, the same value form that
        // the concurrency test checks.
        QCOMPARE(v.toString(), QStringLiteral("7-0"));

        QFile f(store);
        QVERIFY(f.open(QIODevice::Append));
        // The section and `.name=sz:value` lines follow the store's own line form, the same one
        // filled() uses below.
        f.write("[HKEY_CURRENT_USER\\Software\\Test\\8]\n.added=sz:by hand\n");
        f.close();
        QCOMPARE(registry::get("HKEY_CURRENT_USER\\Software\\Test\\8", "added", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("by hand"));

        QVERIFY(QFile::remove(store));
        // The value is gone once the store is removed, even though it was read before.
        QCOMPARE(registry::get(key, "v0", v), -1);
    }

    void concurrentWritersLoseNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("store") << "store";
        QTest::newRow("odbc") << "odbc";
    }
    void concurrentWritersLoseNothing()
    {
        QFETCH(QString, kind);
        const QString writer = QCoreApplication::applicationDirPath() + "/regwriter";
        // 6 writers times 15 values gives 90 values, all of which must be present at the end.
        const int writers = 6, values = 15;
        QList<QProcess*> procs;
        for (int w = 0; w < writers; ++w) {
            // Parenting the processes to the test object deletes them along with it.
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(writer, {kind, QString::number(w), QString::number(values)});
            procs << p;
        }
        for (QProcess* p : procs) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        for (int w = 0; w < writers; ++w)
            for (int i = 0; i < values; ++i) {
                const QString key = kind == "odbc"
                                        ? QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\ds_%1").arg(w)
                                        : QStringLiteral("HKEY_CURRENT_USER\\Software\\Test\\%1").arg(w);
                QVariant v;
                QCOMPARE(registry::get(key, QStringLiteral("v%1").arg(i), v), 1);
                // For example, writer 3's value v4 must read "3-4" under ds_3 or Test\3.
                QCOMPARE(v.toString(), QStringLiteral("%1-%2").arg(w).arg(i));
            }
    }
    // Neither file grows past the bound its reader accepts: a write that
    // would is refused, names the file and the bound, and leaves both files
    // of the batch as they were (the next start would be refused for good);
    // one that ends exactly on the bound is made and read back.
    void filesNeverPassTheirBound_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::addColumn<int>("past"); // where the write would end past the bound; -1: the file is at it
        for (const bool odbc : {false, true}) {
            const char* which = odbc ? "data-source file" : "store";
            // Three positions around the bound for each of the two files give six rows.
            QTest::addRow("%s: already at the bound", which) << odbc << -1;
            QTest::addRow("%s: would end one byte past it", which) << odbc << 1;
            QTest::addRow("%s: ends exactly on it", which) << odbc << 0;
        }
    }
    void filesNeverPassTheirBound()
    {
        QFETCH(bool, odbc);
        QFETCH(int, past);
        const QString storeFile = dir.path() + "/qorvex/registry.dat";
        const QString file = odbc ? registry::odbc_ini_file() : storeFile;
        const QString other = odbc ? storeFile : registry::odbc_ini_file();
        const QString key = odbc ? QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\bound")
                                 : QStringLiteral("HKEY_CURRENT_USER\\Software\\Qorvex\\Bound");
        const QString otherKey = odbc ? QStringLiteral("HKEY_CURRENT_USER\\Software\\Qorvex\\Other")
                                      : QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\other");
        const QString name = odbc ? QStringLiteral("DBQ") : QStringLiteral("v");
        // Both files are removed at the end, so later cases do not start from a file filled to the
        // bound.
        const auto cleared = qScopeGuard([&] {
            QFile::remove(storeFile);
            QFile::remove(registry::odbc_ini_file());
        });
        auto contents = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        };
        auto put = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        // A file of the same form, of the given size.
        auto filled = [&](qint64 size) {
            const QByteArray head = odbc ? "[fill]\nf=" : "[HKEY_CURRENT_USER\\Software\\Qorvex\\Fill]\n.f=sz:";
            // The head, the filler and the final newline add up to exactly size bytes: head.size()
            // + (size - head.size() - 1) + 1.
            return head + QByteArray(size - head.size() - 1, 'x') + '\n';
        };
        // What the write adds, from a small file.
        put(file, filled(1000));
        QCOMPARE(registry::set_string(key, name, "/bound.mdb"), 1);
        // grows is the number of bytes one write of this value adds, measured from a 1000-byte
        // file.
        const qint64 grows = QFileInfo(file).size() - 1000;
        QVERIFY(grows > 0);

        // For past 0 or 1, the starting size is chosen so the write ends exactly past + bound;
        // with grows at 30 and past at 1, the file starts at bound - 29 and would end at bound +
        // 1.
        const QByteArray before = filled(past < 0 ? max_settings_file_size : max_settings_file_size + past - grows);
        put(file, before);
        // This puts a value in the other file, whose bytes must stay unchanged when the batch
        // fails.
        QVERIFY(registry::set_string(otherKey, "DBQ", "/before.mdb") == 1);
        const QByteArray otherBefore = contents(other);
        registry::batch both;
        QCOMPARE(both.set_string(key, name, "/bound.mdb"), 1);
        QCOMPARE(both.set_string(otherKey, "DBQ", "/after.mdb"), 1);
        const int rc = both.commit();
        QVariant v;
        if (past == 0) {
            QCOMPARE(rc, 1);
            QCOMPARE(QFileInfo(file).size(), max_settings_file_size);
            QCOMPARE(registry::get(key, name, v), 1);
            QCOMPARE(v.toString(), QStringLiteral("/bound.mdb"));
            QCOMPARE(registry::get(otherKey, "DBQ", v), 1);
            QCOMPARE(v.toString(), QStringLiteral("/after.mdb"));
            return;
        }
        QCOMPARE(rc, -1);
        const QString failure = registry::last_failure();
        // The failure names the file at fault and the bound of 4 MiB.
        QVERIFY2(failure.contains(QStringLiteral("“") + file + QStringLiteral("”")) && failure.contains("4 MiB"),
                 qPrintable(failure));
        QVERIFY(contents(file) == before);
        QVERIFY(contents(other) == otherBefore);
        QVERIFY(!QFile::exists(file + ".bad"));
        QCOMPARE(registry::get(otherKey, "DBQ", v), 1);
        QCOMPARE(v.toString(), QStringLiteral("/before.mdb"));
        // The key was only in the small file that put() overwrote, and the refused batch did not
        // add it back.
        QCOMPARE(registry::get(key, name, v), -1);
    }
};

// A GUI-less main still creates the core application that applicationDirPath needs to locate
// regwriter.
QTEST_GUILESS_MAIN(tst_registry)
#include "tst_registry.moc"
