/*
 * Tests two readers from examfiles against a table of file kinds. The data function gives each
 * kind a relative path and says whether read_inside (a folder plus a relative path) and
 * read_bounded (a full path) should succeed. The test function builds that kind in a fresh
 * temporary folder with a 64-byte bound. It calls both readers on a buffer pre-filled with "stale"
 * and requires the exact expected bytes on success and an empty buffer on refusal. A separate case
 * names devices directly.
 */
#include "examfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reading the examinee's network and e-mail material: only regular files
// inside the folder and within the size bound are read; whatever else the
// examinee puts in a file's place (a FIFO, a device, a link, a folder) is
// refused at once, never waited on.
class tst_examfiles : public QObject {
    Q_OBJECT

    static void write(const QString& path, const QByteArray& bytes)
    {
        // Because this helper is a static void function, a failed QVERIFY or QCOMPARE here returns
        // only from the helper: the failure is recorded, but the calling test keeps running.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inside");  // read_inside(folder, relative) reads it
        QTest::addColumn<bool>("bounded"); // read_bounded(folder/relative) reads it
        QTest::newRow("regular file") << "file" << "a.eml" << true << true;
        QTest::newRow("file in a subfolder") << "file" << "mail/a.eml" << true << true;
        QTest::newRow("at the size bound") << "bound" << "a.eml" << true << true;
        QTest::newRow("empty file") << "empty" << "a.eml" << true << true;
        QTest::newRow("one byte over the bound") << "over" << "a.eml" << false << false;
        QTest::newRow("FIFO without a writer") << "fifo" << "a.eml" << false << false;
        QTest::newRow("FIFO with a writer") << "fifowriter" << "a.eml" << false << false;
        QTest::newRow("link to a device") << "device" << "a.eml" << false << false;
        QTest::newRow("link out of the folder") << "linkout" << "a.eml" << false << false;
        QTest::newRow("link to a FIFO in the folder") << "linkfifo" << "a.eml" << false << false;
        // A link inside is resolved by read_inside; read_bounded itself
        // never follows a link.
        QTest::newRow("link to a file in the folder") << "linkin" << "a.eml" << true << false;
        // The expectations show that read_bounded refuses a link only as the last component of its
        // path; a linked parent folder is passed through, while read_inside refuses the path
        // because it leaves the folder.
        QTest::newRow("subfolder is a link out") << "folderout" << "mail/a.eml" << false << true;
        QTest::newRow("a folder") << "folder" << "a.eml" << false << false;
        QTest::newRow("missing") << "none" << "a.eml" << false << false;
        // Joined to the folder, "../out.eml" names the real out.eml beside it, so read_bounded
        // reads it; read_inside refuses a relative path that climbs out.
        QTest::newRow("path up and out") << "file" << "../out.eml" << false << true;
    }
    void reading()
    {
        QFETCH(QString, kind);
        QFETCH(QString, relative);
        QFETCH(bool, inside);
        QFETCH(bool, bounded);
        // The "bound" row writes exactly 64 bytes, which must be read; the "over" row writes 65,
        // which must be refused.
        const qint64 bound = 64;
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString folder = tmp.path() + "/work", out = tmp.path() + "/out.eml";
        QVERIFY(QDir().mkpath(folder));
        // These bytes are what the file, linkin, folderout and path-up rows must read back,
        // including their non-ASCII UTF-8 bytes.
        const QByteArray good = "To: teacher@example.edu.cn\r\n\r\n作业\r\n";
        // out.eml sits outside the work folder; it is the target of the linkout link and the file
        // reached by "../out.eml".
        write(out, good);
        const QString target = folder + "/" + relative;
        // This creates the parent folder for the "mail/" rows; for folderout, that folder is
        // removed again below and replaced by a link.
        QVERIFY(QDir().mkpath(QFileInfo(target).path()) || kind == "folderout");
        // Only the bound and empty rows change the expected bytes; refused rows compare against an
        // empty array instead.
        QByteArray expected = good;
        // -1 means there is no descriptor to close at the end.
        int writer = -1;
        if (kind == "file") {
            write(target, good);
        } else if (kind == "bound") {
            expected = QByteArray(bound, 'x');
            write(target, expected);
        } else if (kind == "empty") {
            expected.clear();
            write(target, expected);
        } else if (kind == "over") {
            write(target, QByteArray(bound + 1, 'x'));
        } else if (kind == "fifo" || kind == "fifowriter") {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            if (kind == "fifowriter") {
                // A writer that keeps the FIFO open and has written a little.
                writer = ::open(QFile::encodeName(target).constData(), O_RDWR | O_NONBLOCK);
                QVERIFY(writer >= 0);
                QCOMPARE(::write(writer, "x", 1), ssize_t(1));
            }
        } else if (kind == "device") {
            // A reader that followed this link would get zero bytes without end.
            QVERIFY(QFile::link("/dev/zero", target));
        } else if (kind == "linkout") {
            QVERIFY(QFile::link(out, target));
        } else if (kind == "linkfifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0600), 0);
            QVERIFY(QFile::link(folder + "/pipe", target));
        } else if (kind == "linkin") {
            write(folder + "/real.eml", good);
            QVERIFY(QFile::link(folder + "/real.eml", target));
        } else if (kind == "folderout") {
            // The real subfolder made above is swapped for a link to outmail, which holds a
            // readable a.eml outside the work folder.
            QVERIFY(QDir().rmdir(folder + "/mail"));
            QVERIFY(QDir().mkpath(tmp.path() + "/outmail"));
            write(tmp.path() + "/outmail/a.eml", good);
            QVERIFY(QFile::link(tmp.path() + "/outmail", folder + "/mail"));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(target));
        }

        // The buffer is pre-filled so the check below proves that a refusal empties it rather than
        // leaving earlier content.
        QByteArray bytes = "stale";
        QCOMPARE(examfiles::read_inside(folder, relative, bound, bytes), inside);
        QCOMPARE(bytes, inside ? expected : QByteArray());
        bytes = "stale";
        QCOMPARE(examfiles::read_bounded(target, bound, bytes), bounded);
        QCOMPARE(bytes, bounded ? expected : QByteArray());
        // The writer is closed only after both reads, so the FIFO has a writer during both of
        // them.
        if (writer >= 0) ::close(writer);
    }

    // A device named directly is no regular file either, even one that reads
    // as empty.
    void deviceRefused()
    {
        QByteArray bytes = "stale";
        // /dev/null reads as zero bytes, well within the bound, so only a check of the file type
        // can refuse it.
        QVERIFY(!examfiles::read_bounded("/dev/null", 64, bytes));
        QVERIFY(bytes.isEmpty());
        QVERIFY(!examfiles::read_bounded("/dev/zero", 64, bytes));
    }
};

QTEST_MAIN(tst_examfiles)
#include "tst_examfiles.moc"
