// blobtofile and filetoblob: slices of 32765 bytes, every byte in order at the
// slice boundaries, replaced content, failures.
#include "prepare/blobtofile.h"
#include "prepare/filetoblob.h"
#include "prepare/uo_inital.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// All files of the class's tests are written inside one temporary folder that lasts for the whole
// test class.
class tst_blobtofile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static QByteArray random_bytes(qint64 n)
    {
        QByteArray b(n, Qt::Uninitialized);
        // Each byte is drawn from 0 to 255, so the content also holds zero bytes and high bytes.
        for (char& c : b) c = char(QRandomGenerator::global()->bounded(256));
        return b;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A missing file reads as a null array, which then differs from any expected content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void slice_count_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("slices");
        // Rows follow ceil(length / 32765) with at least one slice: 0 bytes still takes one, 32765
        // fits one, 32766 needs two, 65531 = 2 × 32765 + 1 needs three, and 1073610755 = 32767 ×
        // 32765 exactly fills 32767.
        QTest::newRow("0") << qint64(0) << qint64(1);
        QTest::newRow("1") << qint64(1) << qint64(1);
        QTest::newRow("32764") << qint64(32764) << qint64(1);
        QTest::newRow("32765") << qint64(32765) << qint64(1);
        QTest::newRow("32766") << qint64(32766) << qint64(2);
        QTest::newRow("65530") << qint64(65530) << qint64(2);
        QTest::newRow("65531") << qint64(65531) << qint64(3);
        QTest::newRow("70000") << qint64(70000) << qint64(3);
        QTest::newRow("largest of 32767 slices") << qint64(1073610755) << qint64(32767);
    }
    void slice_count()
    {
        QFETCH(qint64, length);
        QFETCH(qint64, slices);
        QCOMPARE(blob_slice_count(length), slices);
    }

    void bytes_arrive_whole_data()
    {
        QTest::addColumn<int>("length");
        // Lengths sit one below, at and one above the multiples 32765, 65530 and 98295, so every
        // slice boundary is crossed; 1 << 20 adds a file of many slices.
        for (int n : {0, 1, 32764, 32765, 32766, 65529, 65530, 65531, 98295, 98296, 1 << 20})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void bytes_arrive_whole()
    {
        QFETCH(int, length);
        const QByteArray b = random_bytes(length);
        const QString path = dir.filePath("out.bin");
        // A longer file is there before: it is replaced, not overwritten in part.
        QVERIFY(blobtofile(path, random_bytes(length + 40000)) == 0);
        QCOMPARE(blobtofile(path, b), 0);
        // The size is checked on its own to show that the earlier, 40000 bytes longer content was
        // cut off and not left past the new end.
        QCOMPARE(QFileInfo(path).size(), qint64(length));
        QCOMPARE(read(path), b);

        QByteArray back;
        QCOMPARE(filetoblob(path, back), 0);
        QCOMPARE(back, b);
        // Even for length 0 the result is non-null, which tells a successful read apart from the
        // null result of a failed one.
        QVERIFY(!back.isNull());
    }

    void null_blob_gives_an_empty_file()
    {
        const QString path = dir.filePath("null.bin");
        QVERIFY(blobtofile(path, "old content") == 0);
        // A null array replaces the old content with an empty file rather than leaving it in place
        // or failing.
        QCOMPARE(blobtofile(path, QByteArray()), 0);
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    void missing_folder_fails()
    {
        const QString path = dir.filePath("no-such-folder/out.bin");
        QVERIFY(blobtofile(path, "abc") != 0);
        // The missing folder is not created on the way, so no file appears.
        QVERIFY(!QFileInfo::exists(path));
    }

    void folder_in_the_way_fails()
    {
        QVERIFY(QDir(dir.path()).mkpath("a-folder"));
        QVERIFY(blobtofile(dir.filePath("a-folder"), "abc") != 0);
    }

    void full_device_fails()
    {
        if (!QFileInfo::exists("/dev/full")) QSKIP("no /dev/full");
        // /dev/full accepts the open but fails every write, so this covers a write error after a
        // successful open.
        QVERIFY(blobtofile("/dev/full", random_bytes(100000)) != 0);
    }

    void folders_are_found_in_any_letter_case()
    {
        QVERIFY(QDir(dir.path()).mkpath("Netkt"));
        // The path names NETKT while only Netkt exists; the read through the real name shows the
        // write landed in that folder.
        QCOMPARE(blobtofile(dir.filePath("NETKT/net.net"), "data"), 0);
        QCOMPARE(read(dir.filePath("Netkt/net.net")), QByteArray("data"));
    }

    void object_function_is_the_global_one()
    {
        uo_inital u;
        const QByteArray b = random_bytes(40000);
        // The member of uo_inital must give the same content and the same nonzero failure result
        // as the free function.
        QCOMPARE(u.blobtofile(dir.filePath("obj.bin"), b), 0);
        QCOMPARE(read(dir.filePath("obj.bin")), b);
        QVERIFY(u.blobtofile(dir.filePath("none/obj.bin"), b) != 0);
    }

    void filetoblob_of_a_missing_file()
    {
        QByteArray b("something");
        // A missing path and a folder both return 1 and leave the target null rather than holding
        // its old content.
        QCOMPARE(filetoblob(dir.filePath("missing.bin"), b), 1);
        QVERIFY(b.isNull());
        QCOMPARE(filetoblob(dir.path(), b), 1); // a folder is no file
        QVERIFY(b.isNull());
    }

    void filetoblob_of_an_empty_file()
    {
        QVERIFY(blobtofile(dir.filePath("empty.bin"), QByteArray()) == 0);
        QByteArray b("something");
        QCOMPARE(filetoblob(dir.filePath("empty.bin"), b), 0);
        QVERIFY(b.isEmpty());
        QVERIFY(!b.isNull());
    }
};

QTEST_MAIN(tst_blobtofile)
#include "tst_blobtofile.moc"
