#include "platform/hiddenattr.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The folder's ".hidden" list: names hidden by writers at the same time are
// all kept, and a start removes what killed writes of the list left only
// while no one writes it.
class tst_hiddenattr : public QObject {
    Q_OBJECT

private slots:
    void concurrentWritersKeepEveryName()
    {
        QTemporaryDir dir;
        constexpr int writers = 4, each = 12;
        std::vector<std::thread> threads;
        std::vector<int> failed(writers, 0);
        for (int w = 0; w < writers; ++w)
            threads.emplace_back([&, w] {
                for (int i = 0; i < each; ++i)
                    if (!hiddenattr::set_hidden(dir.filePath(QStringLiteral("w%1-%2").arg(w).arg(i)), true)) ++failed[w];
            });
        for (auto& t : threads) t.join();
        for (int w = 0; w < writers; ++w) {
            QCOMPARE(failed[w], 0);
            for (int i = 0; i < each; ++i)
                QVERIFY2(hiddenattr::is_hidden(dir.filePath(QStringLiteral("w%1-%2").arg(w).arg(i))),
                         qPrintable(QStringLiteral("w%1-%2 lost").arg(w).arg(i)));
        }
    }

    // A list that is there but cannot be read whole is never rewritten: every
    // name in it stays, and the write reports failure. A FIFO in its place
    // holds nobody up.
    void unreadableListIsNeverRewritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("over its bound") << "large";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a link to a device") << "device";
        QTest::newRow("a folder") << "folder";
    }
    void unreadableListIsNeverRewritten()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        fifo_watchdog watchdog;
        const QString list = dir.filePath(".hidden");
        QByteArray before;
        if (kind == "large") {
            // Many names, the last of them past the bound.
            for (int i = 0; before.size() <= 1024 * 1024; ++i) before += "name-" + QByteArray::number(i) + '\n';
            before += "last\n";
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        } else if (kind == "fifo") {
            QVERIFY(watchdog.make(list));
        } else if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", list));
        } else {
            QVERIFY(QDir().mkdir(list));
        }
        struct stat was {};
        QCOMPARE(::lstat(QFile::encodeName(list).constData(), &was), 0);

        QVERIFY(!hiddenattr::set_hidden(dir.filePath("new"), true));
        QVERIFY2(!watchdog.fired(), "the write waited on the list");
        // The reason names the list itself.
        const QString why = hiddenattr::hide_problem(dir.filePath("new"), true);
        QVERIFY2(why.contains(QStringLiteral("“") + list + QStringLiteral("”")) &&
                     why.contains(kind == "large" ? QStringLiteral("文件过大") : QStringLiteral("不是普通文件")),
                 qPrintable(why));
        QVERIFY2(!watchdog.fired(), "the check waited on the list");
        QVERIFY(!hiddenattr::is_hidden(dir.filePath("new")));
        struct stat now {};
        QCOMPARE(::lstat(QFile::encodeName(list).constData(), &now), 0);
        QCOMPARE(now.st_ino, was.st_ino);
        QCOMPARE(now.st_mode, was.st_mode);
        if (kind == "large") {
            QFile f(list);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == before);
        }
    }

    // No write makes a list its reader refuses: a name that would take the
    // list past its 1 MiB bound is not listed, the reason names the list and
    // the bound, and the list stays as it was; a list that ends exactly on
    // the bound is written and read, and one at the bound still loses names.
    void listNeverPassesItsBound_data()
    {
        QTest::addColumn<int>("past"); // where the list would end past the bound; -1: the list is at it
        QTest::addColumn<bool>("hide");
        QTest::newRow("hide into a list at the bound") << -1 << true;
        QTest::newRow("hide: would end one byte past it") << 1 << true;
        QTest::newRow("hide: ends exactly on it") << 0 << true;
        QTest::newRow("unhide from a list at the bound") << -1 << false;
    }
    void listNeverPassesItsBound()
    {
        QFETCH(int, past);
        QFETCH(bool, hide);
        constexpr qint64 bound = 1024 * 1024;
        QTemporaryDir dir;
        const QString list = dir.filePath(".hidden");
        const QString name = "testdirbak";
        const qint64 grows = name.size() + 1;
        const qint64 size = past < 0 ? bound : bound + past - grows;
        // "kept\n", names of 15 characters, then one that fills up to size.
        QByteArray before = "kept\n";
        if (!hide) before += name.toUtf8() + '\n';
        while (before.size() + 32 < size) before += QByteArray::number(100000000000000 + before.size()) + '\n';
        before += QByteArray(size - before.size() - 1, 'z') + '\n';
        QCOMPARE(qint64(before.size()), size);
        {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        const QString path = dir.filePath(name);
        QCOMPARE(hiddenattr::hide_problem(path, hide).isEmpty(), past == 0 || !hide);
        const bool done = hiddenattr::set_hidden(path, hide);
        QFile f(list);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        if (past == 0 || !hide) {
            QVERIFY(done);
            QCOMPARE(hiddenattr::is_hidden(path), hide);
            QVERIFY(hiddenattr::is_hidden(dir.filePath("kept")));
            QVERIFY(after.size() <= bound);
            return;
        }
        QVERIFY(!done);
        QVERIFY(after == before);
        QVERIFY(!hiddenattr::is_hidden(path));
        QVERIFY(hiddenattr::is_hidden(dir.filePath("kept")));
        const QString why = hiddenattr::hide_problem(path, true);
        QVERIFY2(why.contains(QStringLiteral("“") + list + QStringLiteral("”")) && why.contains("1 MiB"), qPrintable(why));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{".hidden"});
    }

    void leftoversGoOnlyWhileNoOneWrites()
    {
        QTemporaryDir dir;
        const QStringList ours{dir.filePath(".hidden.tmp-a1B2c3")};
        const QStringList others{dir.filePath("notes.txt.tmp-a1B2c3"), dir.filePath(".hidden.tmp-a1B2"),
                                 dir.filePath(".hidden")};
        for (const QString& f : ours + others) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A writer of the list at work (its own open of the folder, locked).
        const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        QCOMPARE(hiddenattr::remove_list_leftovers(dir.path()), 0);
        QVERIFY(QFile::exists(ours[0]));
        ::close(fd);
        QCOMPARE(hiddenattr::remove_list_leftovers(dir.path()), 1);
        QVERIFY(!QFile::exists(ours[0]));
        for (const QString& f : others) QVERIFY2(QFile::exists(f), qPrintable(f));
    }

    // A full disk: a folder that cannot be listed as hidden says why before
    // any write (the free space), and the write fails leaving no list.
    void fullDiskIsNamed_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("room left") << false;
        QTest::newRow("disk full") << true;
    }
    void fullDiskIsNamed()
    {
        QFETCH(bool, full);
        QTemporaryDir dir;
        const QByteArray mountPoint = QFile::encodeName(dir.path());
        if (::system(("mount -t tmpfs -o size=64k tmpfs '" + mountPoint + "' 2>/dev/null").constData()) != 0)
            QSKIP("no small file system can be mounted here");
        const QString folder = dir.filePath("bak");
        QVERIFY(QDir().mkpath(folder));
        if (full) {
            QFile filler(dir.filePath("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const QString why = hiddenattr::hide_problem(folder, true);
        const bool hidden = hiddenattr::set_hidden(folder, true);
        QCOMPARE(::system(("umount '" + mountPoint + "'").constData()), 0);
        QCOMPARE(hidden, !full);
        if (full) QVERIFY2(why.contains("磁盘空间不足"), qPrintable(why));
        else QVERIFY2(why.isEmpty(), qPrintable(why));
    }
};

QTEST_MAIN(tst_hiddenattr)
#include "tst_hiddenattr.moc"
