#include "platform/durable.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Durable replacement (its steps, the file's permissions) and the flock lock
// every writer shares.
class tst_durable : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static mode_t modeOf(const QString& path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

private slots:
    // The new bytes are on disk before they take the old file's place, and the
    // folder after: a crash at any point leaves the old or the new file whole.
    void stepsInOrder()
    {
        QStringList steps;
        set_durable_step_hook([&](const char* s) { steps << QString::fromLatin1(s); });
        const bool ok = durable_replace(dir.filePath("steps.ini"), "[a]\r\nx=1\r\n");
        set_durable_step_hook({});
        QVERIFY(ok);
        QCOMPARE(steps, (QStringList{"write", "fsync", "rename", "dirsync"}));
    }

    // A replaced file keeps its permissions; a new one gets the usual ones.
    void permissions_data()
    {
        QTest::addColumn<int>("mode"); // 0 = a new file
        QTest::newRow("private file") << 0600;
        QTest::newRow("group readable") << 0640;
        QTest::newRow("read-only for all") << 0444;
        QTest::newRow("new file") << 0;
    }
    void permissions()
    {
        QFETCH(int, mode);
        const QString f = dir.filePath(QStringLiteral("perm-%1.ini").arg(mode));
        if (mode) {
            QVERIFY(durable_replace(f, "old"));
            QVERIFY(::chmod(QFile::encodeName(f).constData(), mode_t(mode)) == 0);
        }
        QVERIFY(durable_replace(f, "new"));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(int(modeOf(f)), mode ? mode : int(0666 & ~mask));
    }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("exam.ini") << "exam.ini.tmp-a1B2c3" << true;
        QTest::newRow("five characters") << "exam.ini.tmp-a1B2c" << false;
        QTest::newRow("seven characters") << "exam.ini.tmp-a1B2c3d" << false;
        QTest::newRow("not mkstemp's characters") << "exam.ini.tmp-a1_2c3" << false;
        QTest::newRow("no file name") << ".tmp-a1B2c3" << false;
        QTest::newRow("other suffix") << "exam.ini.tmp" << false;
    }
    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(is_durable_temporary(name), ours);
        // What durable_replace really leaves behind when killed is of that form.
        QString temporary;
        set_durable_replace_hook([&](const QString& t) { temporary = t; });
        QVERIFY(durable_replace(dir.filePath("exam.ini"), "x"));
        set_durable_replace_hook({});
        QVERIFY(is_durable_temporary(QFileInfo(temporary).fileName()));
    }

    // A lock file left by a killed holder (empty, or of any age) is taken at
    // once; one a living process holds is not, however old the file; shared
    // locks do not exclude each other.
    void locks_data()
    {
        QTest::addColumn<QString>("holder"); // flock(1) option of a living holder, "" = none
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<int>("expected");
        const int held = int(file_lock::result::held), busy = int(file_lock::result::busy);
        QTest::newRow("empty file, no holder") << "" << false << true << held;
        QTest::newRow("hours-old file, no holder") << "" << true << true << held;
        QTest::newRow("living holder, hours-old file") << "-x" << true << true << busy;
        QTest::newRow("living holder, reader") << "-x" << false << false << busy;
        QTest::newRow("living reader, writer") << "-s" << false << true << busy;
        QTest::newRow("living reader, reader") << "-s" << false << false << held;
    }
    void locks()
    {
        QFETCH(QString, holder);
        QFETCH(bool, oldFile);
        QFETCH(bool, exclusive);
        QFETCH(int, expected);
        const QString f = dir.filePath(QStringLiteral("l-%1.lock").arg(QTest::currentDataTag()));
        QFile empty(f);
        QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        empty.close();
        QProcess p;
        if (!holder.isEmpty()) {
            p.start("flock", {holder, f, "-c", "echo held; cat"});
            QVERIFY(p.waitForReadyRead(10000));
        }
        if (oldFile) {
            QVERIFY(empty.open(QIODevice::ReadWrite));
            QVERIFY(empty.setFileTime(QDateTime::currentDateTime().addSecs(-5 * 3600), QFileDevice::FileModificationTime));
            empty.close();
        }
        file_lock lock(f);
        QCOMPARE(int(lock.lock(exclusive, 200)), expected);
        if (holder == "-x") QCOMPARE(file_lock::holder(f), qint64(p.processId()));
        p.closeWriteChannel();
        if (!holder.isEmpty()) QVERIFY(p.waitForFinished(10000));
        // Once the holder has ended, the lock is there for the taking.
        QCOMPARE(lock.lock(true, 0), file_lock::result::held);
    }

    // A lock removed on release: the next writer gets a fresh file, and no
    // lock file stays behind.
    void removedOnRelease()
    {
        const QString f = dir.filePath("gone.ini.lock");
        {
            file_lock a(f, true);
            QCOMPARE(a.lock(true, 0), file_lock::result::held);
            file_lock b(f, true);
            QCOMPARE(b.lock(true, 0), file_lock::result::busy);
        }
        QVERIFY(!QFile::exists(f));
    }

    // Only a regular file is locked: whatever else stands at the name fails
    // at once, says what it is and that it is to be moved away, and is
    // neither followed nor changed.
    void lockPathThatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("dangling link") << "dangling link" << QStringLiteral("符号链接");
        QTest::newRow("link to a file") << "link to a file" << QStringLiteral("符号链接");
        QTest::newRow("link loop") << "link loop" << QStringLiteral("符号链接");
        QTest::newRow("fifo") << "fifo" << QStringLiteral("管道");
        QTest::newRow("folder") << "folder" << QStringLiteral("文件夹");
    }
    void lockPathThatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        const QString f = dir.filePath(QStringLiteral("odd-%1.lock").arg(QTest::currentDataTag()).replace(' ', '-'));
        const QString other = dir.filePath(QStringLiteral("target-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        {
            QFile t(other);
            QVERIFY(t.open(QIODevice::WriteOnly) && t.write("keep") == 4);
        }
        if (kind == "dangling link") QVERIFY(QFile::link(dir.filePath("nowhere"), f));
        if (kind == "link to a file") QVERIFY(QFile::link(other, f));
        if (kind == "link loop") QVERIFY(QFile::link(f, f));
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(f).constData(), 0666), 0);
        if (kind == "folder") QVERIFY(QDir().mkdir(f));
        for (bool exclusive : {true, false})
            for (bool shared : {false, true}) {
                QElapsedTimer t;
                t.start();
                QString why;
                file_lock lock(f);
                QCOMPARE(lock.lock(exclusive, 3000, shared, &why), file_lock::result::failed);
                QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
                QVERIFY2(why.contains(cause), qPrintable(why));
                QVERIFY2(lock.advice().startsWith(QStringLiteral("请移走这个") + cause), qPrintable(lock.advice()));
                QVERIFY(!lock.held());
            }
        QFile t(other);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray("keep"));
        QCOMPARE(QFileInfo(other).permissions() & QFileDevice::WriteOther, QFileDevice::Permissions());
    }

    // A lock file that is replaced each time it is opened (another program
    // at work) sends the locker round only so often: it ends busy after its
    // hundred rounds instead of going round for as long as that lasts.
    void lockFileThatKeepsBeingReplaced_data()
    {
        QTest::addColumn<bool>("replaceLock"); // replace_lock, or a file_lock removed on release
        QTest::newRow("lock on the file itself") << true;
        QTest::newRow("lock file removed on release") << false;
    }
    void lockFileThatKeepsBeingReplaced()
    {
        QFETCH(bool, replaceLock);
        const QString f = dir.filePath(QStringLiteral("moving-%1.lock").arg(replaceLock));
        QVERIFY(durable_replace(f, "x"));
        int opens = 0;
        set_durable_step_hook([&](const char* s) {
            // Past a thousand the other program stops: a locker without a
            // bound then gets the lock instead of hanging the test.
            if (QByteArray(s) == "open" && ++opens < 1000) QVERIFY(durable_replace(f, "x"));
        });
        QElapsedTimer t;
        t.start();
        int result;
        if (replaceLock) {
            replace_lock lock(f);
            result = int(lock.lock(30000));
        } else {
            file_lock lock(f, true);
            result = int(lock.lock(true, 30000));
        }
        set_durable_step_hook({});
        QCOMPARE(opens, 100);
        QCOMPARE(result, replaceLock ? int(replace_lock::result::busy) : int(file_lock::result::busy));
        // Ended by its rounds, long before its wait (each round here writes and
        // syncs a file: seconds on a loaded disk).
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
    }

    void lockInAMissingFolderFails()
    {
        QString why;
        file_lock lock(dir.filePath("no/such/folder/x.lock"));
        QCOMPARE(lock.lock(true, 1000, false, &why), file_lock::result::failed);
        QVERIFY(!why.isEmpty());
    }
};

QTEST_MAIN(tst_durable)
#include "tst_durable.moc"
