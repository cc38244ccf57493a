/*
 * Tests the GBK helper: the byte length of a text, encode and decode round trips, one byte pair
 * that must survive decoding, byte-indexed extraction and byte-bounded truncation that never cuts
 * a character in half.
 */
#include "platform/gbk.h"

#include <QTest>

class tst_gbk : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("ascii") << QStringLiteral("abc 123") << 7;
        QTest::newRow("chinese") << QStringLiteral("考试系统") << 8;
        // Counted in bytes: the three Chinese characters and the full-width colon take two each,
        // the digit and the letter one each, so 2+1+2+2+1 = 8.
        QTest::newRow("mixed") << QStringLiteral("第1题：A") << 8;
        QTest::newRow("full-width letters") << QStringLiteral("ＡＢＣＤ") << 8;
        QTest::newRow("ideographic space") << QStringLiteral("　　正在") << 8;
        QTest::newRow("empty") << QString() << 0;
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(gbk::len(text), bytes);
        QCOMPARE(gbk::decode(gbk::encode(text)), text);
    }

    void bytesThatIconvRejects()
    {
        // A3A0 is a GBK byte pair some converters refuse; it must survive a round trip.
        const QByteArray raw("\xA3\xA0", 2);
        // Decoding and then encoding must give back exactly the same two bytes.
        QCOMPARE(gbk::encode(gbk::decode(raw)), raw);
    }

    void knownEncoding() { QCOMPARE(gbk::encode(QStringLiteral("考")), QByteArray("\xBF\xBC")); }

    void midb_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("want");
        // The text "考试A" is five bytes (2+2+1) and start is 1-based, so start 5 is the letter,
        // start 9 lies past the end and start 0 gives nothing.
        QTest::newRow("first char") << 1 << 2 << QByteArray("\xBF\xBC");
        QTest::newRow("trail byte alone") << 2 << 1 << QByteArray("\xBC");
        QTest::newRow("ascii after") << 5 << 1 << QByteArray("A");
        QTest::newRow("past end") << 9 << 1 << QByteArray();
        QTest::newRow("start zero") << 0 << 1 << QByteArray();
    }
    void midb()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QByteArray, want);
        QCOMPARE(gbk::midb(QStringLiteral("考试A"), start, count), want);
    }

    void leftBytesNeverSplitsACharacter()
    {
        // Three bytes would end inside the second character, so only the first one (two bytes)
        // fits; five bytes hold the whole text, and "A考" cut at two keeps only the one-byte
        // letter.
        QCOMPARE(gbk::leftBytes(QStringLiteral("考试A"), 3), QStringLiteral("考"));
        QCOMPARE(gbk::leftBytes(QStringLiteral("考试A"), 5), QStringLiteral("考试A"));
        QCOMPARE(gbk::leftBytes(QStringLiteral("A考"), 2), QStringLiteral("A"));
    }
};

QTEST_GUILESS_MAIN(tst_gbk)
#include "tst_gbk.moc"
