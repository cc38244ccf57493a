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
};

QTEST_MAIN(tst_hiddenattr)
#include "tst_hiddenattr.moc"
