#include "platform/hiddenattr.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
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
