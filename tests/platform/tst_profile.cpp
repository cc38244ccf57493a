#include "platform/gbk.h"
#include "platform/profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_profile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("want");
        QTest::newRow("exact") << "system" << "themode" << "lx";
        QTest::newRow("section case") << "SYSTEM" << "themode" << "lx";
        QTest::newRow("key case") << "system" << "THEMODE" << "lx";
        QTest::newRow("present empty is not the default") << "system" << "totaltime" << "";
        QTest::newRow("missing key") << "system" << "ifxk" << "DEF";
        QTest::newRow("missing section") << "nope" << "themode" << "DEF";
        QTest::newRow("other section's key") << "number" << "themode" << "DEF";
        QTest::newRow("spaces trimmed") << "number" << "windows" << "2";
        QTest::newRow("gbk value") << "number" << "name" << "考试";
        QTest::newRow("comment line ignored") << "number" << ";x" << "DEF";
        QTest::newRow("ideographic blanks are text") << "number" << "ideo" << "　考　";
        QTest::newRow("quotes stripped") << "number" << "quoted" << " a ";
    }
    void reads()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, want);
        const QString f = write("r.ini", "[System]\r\nthemode=lx\r\ntotaltime=\r\n\r\n[number]\r\n  windows = 2 \r\n;x=1\r\nname=" +
                                             gbk::encode(QStringLiteral("考试")) + "\r\nideo=" +
                                             gbk::encode(QStringLiteral("　考　")) + "\r\nquoted=\" a \"\r\n");
        QCOMPARE(profilestring(f, section, key, "DEF"), want);
    }

    void missingFileGivesDefault()
    {
        QCOMPARE(profilestring(dir.filePath("none.ini"), "a", "b", "x"), QStringLiteral("x"));
        QCOMPARE(::profileint(dir.filePath("none.ini"), "a", "b", 7), 7);
    }

    void integers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("want");
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("leading digits") << "12abc" << 12;
        QTest::newRow("text") << "abc" << 0;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("empty") << "" << 0;
    }
    void integers()
    {
        QFETCH(QString, value);
        QFETCH(int, want);
        const QString f = dir.filePath("i.ini");
        QFile::remove(f);
        QCOMPARE(setprofilestring(f, "s", "k", value), 1);
        QCOMPARE(::profileint(f, "s", "k", 99), want);
    }

    void writeKeepsTheRest()
    {
        const QString f = write("w.ini", "; top comment\r\n[a]\r\nx=1\r\nY=2\r\n\r\n[b]\r\nz=3\r\n");
        QCOMPARE(setprofilestring(f, "A", "y", "20"), 1);   // replace, keeping the key's spelling
        QCOMPARE(setprofilestring(f, "a", "n", "new"), 1);  // append to the section
        QCOMPARE(setprofilestring(f, "c", "k", "v"), 1);    // new section at the end
        QCOMPARE(read(f), QByteArray("; top comment\r\n[a]\r\nx=1\r\nY=20\r\nn=new\r\n\r\n[b]\r\nz=3\r\n\r\n[c]\r\nk=v\r\n"));
    }

    void writeCreatesFileAndNumberedKeys()
    {
        const QString f = dir.filePath("exam.ini");
        QFile::remove(f);
        for (int i = 1; i <= 12; ++i) QCOMPARE(setprofilestring(f, "selsin", "ans" + QString::number(i), "0100"), 1);
        QCOMPARE(profilestring(f, "selsin", "ans12", ""), QStringLiteral("0100"));
        QCOMPARE(profilestring(f, "selsin", "ans1", ""), QStringLiteral("0100"));
        QCOMPARE(profilestring(f, "selsin", "ans01", "none"), QStringLiteral("none"));
    }

    void writeIsGbk()
    {
        const QString f = dir.filePath("g.ini");
        QFile::remove(f);
        QCOMPARE(setprofilestring(f, "wzlr", "context", QStringLiteral("中文")), 1);
        QCOMPARE(read(f), QByteArray("[wzlr]\r\ncontext=") + gbk::encode(QStringLiteral("中文")) + "\r\n");
        QCOMPARE(profilestring(f, "wzlr", "context", ""), QStringLiteral("中文"));
    }

    void failedWrites_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("value");
        QTest::newRow("missing folder") << "nofolder/x.ini" << "v";
        QTest::newRow("line feed in value") << "ok.ini" << "a\nb";
        QTest::newRow("carriage return in value") << "ok.ini" << "a\rb";
    }
    void failedWrites()
    {
        QFETCH(QString, file);
        QFETCH(QString, value);
        QCOMPARE(setprofilestring(dir.filePath(file), "s", "k", value), -1);
        QVERIFY(!QFile::exists(dir.filePath("nofolder")));
    }

    void caseInsensitiveFileName()
    {
        write("God.INI", "[exam]\r\nword=2\r\n");
        QCOMPARE(profilestring(dir.filePath("god.ini"), "exam", "word", "1"), QStringLiteral("2"));
        QCOMPARE(setprofilestring(dir.filePath("god.ini"), "exam", "word", "3"), 1);
        QCOMPARE(profilestring(dir.filePath("God.INI"), "exam", "word", "1"), QStringLiteral("3"));
        QVERIFY(!QFile::exists(dir.filePath("god.ini")));
    }
};

QTEST_GUILESS_MAIN(tst_profile)
#include "tst_profile.moc"
