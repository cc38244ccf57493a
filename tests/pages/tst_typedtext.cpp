// The stored form of the typed text: unchanged without line breaks, complete
// with them, through a real ini file.
#include "platform/gbk.h"
#include "platform/profile.h"
#include "shared/typedtext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_typedtext : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unchanged"); // stored byte for byte as typed
        QTest::newRow("empty") << "" << true;
        QTest::newRow("Chinese") << "中华人民共和国" << true;
        QTest::newRow("GBK user-defined pair") << gbk::decode(QByteArray("\xA3\xA0", 2)) + "字" << true;
        QTest::newRow("backslashes") << "a\\b\\n\\\\" << true;
        QTest::newRow("CR LF") << "第一行\r\n第二行" << false;
        QTest::newRow("LF only") << "甲\n乙" << false;
        QTest::newRow("CR only") << "甲\r乙" << false;
        QTest::newRow("break and backslash") << "a\\\r\nb\\" << false;
        QTest::newRow("break at both ends") << "\r\n中\r\n" << false;
        QTest::newRow("blanks around a break") << "  甲\r\n乙  " << false;
        QTest::newRow("starts with the marker") << QString(QChar(1)) + "abc" << false;
        QTest::newRow("only the marker") << QString(QChar(1)) << false;
        QTest::newRow("marker inside") << "a\n" + QString(QChar(1)) + "b" + QString(QChar(1)) << false;
    }
    void roundTrip() {
        QFETCH(QString, text);
        QFETCH(bool, unchanged);
        const QString stored = encode_typed_text(text);
        QCOMPARE(stored == text, unchanged);
        QVERIFY(!stored.contains('\n') && !stored.contains('\r'));
        QCOMPARE(decode_typed_text(stored), text);

        // Through exam.ini as the page writes it and grading reads it.
        const QString file = dir.filePath("exam.ini");
        QFile::remove(file);
        QCOMPARE(setprofilestring(file, "wzlr", "context", stored), 1);
        QCOMPARE(decode_typed_text(profilestring(file, "wzlr", "context", "")), text);
        if (unchanged) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().contains("context=" + gbk::encode(text) + "\r\n"));
        }
    }

    // Values written by anything else (no marker) read back as they are.
    void plainValuesReadAsTheyAre() {
        QCOMPARE(decode_typed_text("abc\\n"), QString("abc\\n"));
        QCOMPARE(decode_typed_text(""), QString(""));
    }
};

QTEST_MAIN(tst_typedtext)
#include "tst_typedtext.moc"
