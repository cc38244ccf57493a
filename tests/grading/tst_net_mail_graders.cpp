/*
 * Drives the network and e-mail grading components through oleobject against a test installation
 * that init builds and seeds for every test row. Each test first copies a question key from the
 * database into the backup folder, then writes answers into the work folder and compares the
 * percentage the component returns. net() gets its result straight from gogogo. mail() starts
 * grading and then polls rate until it reaches 100. The engine tests run uo_ping and read the
 * stored score back from god.ini, and the message-box recorder confirms that no dialog appeared.
 */
#include "app/globals.h"
#include "grading/uo_ping.h"
#include "platform/component.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

#include <sys/stat.h>

// The network and e-mail grading components on a real installation: the
// sample questions done in code on the seeded work folder earn full points,
// the untouched folder none; hostile files earn nothing and never hang.
class tst_net_mail_graders : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    // Rebuilt in init and released in cleanup, so each data row starts from a freshly seeded
    // installation.
    std::unique_ptr<test_installation> inst;

    // Both paths derive from gs_examcode, so they point at the examinee's folders only after init
    // has set the code.
    QString work() const { return paths::examinee_folder(testdir, gs_examcode) + QLatin1Char('/'); }
    QString backup() const { return paths::examinee_backup_folder(testdir, gs_examcode) + QLatin1Char('/'); }

    // A failed QVERIFY or QCOMPARE here returns from this helper only. The test is still marked
    // failed, but the caller keeps running.
    void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // A missing or unreadable file gives an empty array, which then becomes an empty attachment in
    // message().
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The key of a sample question as the preparation writes it.
    void key(const QString& sql, int id, const QString& file)
    {
        // The row has one slot for the one selected column. An empty key fails the test before
        // anything is written to the backup folder.
        QVariantList row{QByteArray()};
        QVERIFY(sqlca.selectinto(sql, {id}, row));
        QVERIFY(!row.value(0).toByteArray().isEmpty());
        write(backup() + file, row.value(0).toByteArray());
    }
    // Returns -1 when the component cannot be created and -2 when the call fails, so neither can
    // be mistaken for a percentage from 0 to 100.
    double net()
    {
        oleobject ole;
        if (ole.connecttonewobject("NetGrader.grade") != 0) return -1;
        bool ok = false;
        const QVariant v = ole.call("gogogo", {work()}, &ok);
        return ok ? v.toDouble() : -2;
    }
    // Grading may finish after gogogo returns, so this waits up to 20 s for rate to reach 100,
    // handling events through qWait. If it never gets there the result is -3, which no test
    // expects.
    double mail()
    {
        oleobject ole;
        if (ole.connecttonewobject("MailGrader.grade") != 0) return -1;
        ole.call("setstudentdir", {work()});
        ole.call("gogogo");
        QElapsedTimer clock;
        clock.start();
        while (ole.get("rate").toInt() != 100 && clock.elapsed() < 20000) QTest::qWait(10);
        return ole.get("rate").toInt() == 100 ? ole.get("score").toDouble() : -3;
    }

    static QByteArray b64(const QString& s) { return s.toUtf8().toBase64(); }

    // A message as a desktop mail program saves it (.eml).
    // padding: small text parts before the attachment.
    static QByteArray message(const QString& to, const QString& subject, const QString& body, const QString& file,
                              const QByteArray& content, int padding = 0)
    {
        // The recipient is inserted raw, so a data row can slip extra header lines such as Cc in
        // through it. The subject is a UTF-8 encoded word, and the body is a base64 text part.
        QByteArray m = "From: Student <student@example.edu.cn>\r\nTo: " + to.toUtf8() + "\r\nSubject: =?UTF-8?B?" +
                       b64(subject) + "?=\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n"
                       "--XYZ\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                       b64(body) + "\r\n";
        // Each padding part is a one-dot text part placed before the attachment; the part-bound
        // rows use these to push the attachment further down the message.
        for (int i = 0; i < padding; ++i) m += "--XYZ\r\nContent-Type: text/plain\r\n\r\n.\r\n";
        // An empty file name leaves out the attachment part altogether.
        if (!file.isEmpty())
            m += "--XYZ\r\nContent-Type: application/octet-stream; name=\"" + file.toUtf8() +
                 "\"\r\nContent-Disposition: attachment; filename=\"" + file.toUtf8() +
                 "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + content.toBase64() + "\r\n";
        return m + "--XYZ--\r\n";
    }

private slots:
    // The exam code is set before the folders are made because both paths depend on it. The seed
    // program runs inside the work folder and fills it with the material later tests read, such as
    // netkt/cover.svg and wordkt/word1.fodt.
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        QVERIFY2(inst->start(), qPrintable(inst->error()));
        gs_examcode = QStringLiteral("11111111111");
        QVERIFY(QDir().mkpath(backup()));
        QVERIFY(QDir().mkpath(work()));
        QProcess seed;
        seed.setWorkingDirectory(work());
        seed.start(inst->program() + "VELBRAN/seedkit.dat", {});
        QVERIFY(seed.waitForFinished(30000));
        QCOMPARE(seed.exitCode(), 0);
    }
    void cleanup()
    {
        inst.reset();
        boxes.reset();
    }

    // --- network ----------------------------------------------------------

    void netQuestions_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
    }
    void netQuestions()
    {
        QFETCH(int, id);
        // With the key in place and no answers yet, net gives 0. Each of the two answers then adds
        // 50.
        key("SELECT type_memo FROM net_k WHERE type_id = ?", id, "net.net");
        QCOMPARE(net(), 0.0);
        const QString dir = work() + "netkt/";
        if (id == 1) {
            // The browser's "save as text": the page text, wrapped; the first paragraph copied.
            write(dir + "计算机知识.txt",
                  "计算机知识\n\n1946年，世界上第一台电子数字计算机ENIAC在美国诞生。冯·诺依曼提出了“存储程序”的\n"
                  "思想，奠定了现代计算机的基本结构。\n\n计算机硬件系统由运算器、控制器、存储器、输入设备和输出设备五大部分组成。\n");
            QCOMPARE(net(), 50.0); // each item on its own
            // The paragraph copied into a new text file saved in GBK.
            write(dir + "摘录.txt", gbk::encode("1946年，世界上第一台电子数字计算机ENIAC在美国诞生。冯·诺依曼提出了“存储程序”的思想。\r\n"));
        } else {
            // For question 2, the first item is the seeded cover image saved under a new name.
            QVERIFY(QFile::copy(dir + "cover.svg", dir + "封面.svg"));
            QCOMPARE(net(), 50.0);
            write(dir + "书目.txt", "计算机应用基础\n办公软件高级应用\n网页设计与制作\n");
        }
        QCOMPARE(net(), 100.0);
        // Through the engine: the percentage times the weight.
        QCOMPARE(setprofilestring(inifile, "score", "net", "10"), 1);
        uo_ping().pingnet();
        QCOMPARE(profilestring(gs_path + "god.ini", "score", "net", ""), QStringLiteral("10"));
        // Grading must not show any message box.
        QVERIFY(boxes->calls.isEmpty());
    }

    // The component answers the percentage of the key's points, whatever
    // they add up to.
    void netPercentOfTheKey_data()
    {
        QTest::addColumn<QByteArray>("points");
        QTest::addColumn<double>("percent");
        // Item 1 is present and worth the row's points, while item 2, worth 1, is absent. Example:
        // 3/(3+1) = 75 percent; 1000/1001 gives about 99.9.
        QTest::newRow("3 of 4") << QByteArray("3") << 75.0;
        QTest::newRow("1000 of 1001") << QByteArray("1000") << 1000.0 / 1001.0 * 100.0;
    }
    void netPercentOfTheKey()
    {
        QFETCH(QByteArray, points);
        QFETCH(double, percent);
        // The answer holds only item 1's text, so only item 1's points count.
        write(work() + "netkt/书目.txt", "计算机应用基础\n");
        write(backup() + "net.net", "[net]\nitems=2\n[item1]\ncheck=text_present\npath=netkt/书目.txt\n"
                                    "text=计算机应用基础\npoints=" + points + "\n[item2]\ncheck=text_present\n"
                                    "path=netkt/书目.txt\ntext=网页设计与制作\npoints=1\n");
        QCOMPARE(net(), percent);
    }

    void netHostile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("percent");
        // The answer cases damage only the list file and keep the copied cover, so 50 means the
        // cover still scores while the list earns nothing. The broken-key cases give 0.
        QTest::newRow("answer is a link out of the folder") << "link" << 50.0;
        QTest::newRow("answer over the size bound") << "huge" << 50.0;
        QTest::newRow("answer is a folder") << "folder" << 50.0;
        QTest::newRow("answer is a FIFO") << "fifo" << 50.0;
        QTest::newRow("key is a FIFO") << "keyfifo" << 0.0;
        // The correct answers must still earn 100 when a stray key sits in the work folder.
        QTest::newRow("key edited in the work folder only") << "workkey" << 100.0;
        QTest::newRow("no key") << "nokey" << 0.0;
        QTest::newRow("key with a path out of the folder") << "keyout" << 0.0;
    }
    void netHostile()
    {
        QFETCH(QString, kind);
        QFETCH(double, percent);
        key("SELECT type_memo FROM net_k WHERE type_id = ?", 2, "net.net");
        const QString dir = work() + "netkt/";
        QVERIFY(QFile::copy(dir + "cover.svg", dir + "封面.svg"));
        const QByteArray list = "计算机应用基础\n办公软件高级应用\n网页设计与制作\n";
        if (kind == "link") {
            // The linked file holds the correct list but lies outside the work folder.
            write(inst->root() + "/outside.txt", list);
            QVERIFY(QFile::link(inst->root() + "/outside.txt", dir + "书目.txt"));
        } else if (kind == "huge") {
            // The correct list followed by 17 MiB of spaces.
            write(dir + "书目.txt", list + QByteArray(17 * 1024 * 1024, ' '));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(dir + "书目.txt"));
        } else if (kind == "fifo") {
            // Opening a FIFO with no writer for reading blocks, so this row checks that grading
            // returns instead of waiting on it.
            QCOMPARE(::mkfifo(QFile::encodeName(dir + "书目.txt").constData(), 0600), 0);
        } else if (kind == "keyfifo") {
            write(dir + "书目.txt", list);
            // The seeded key is removed first because mkfifo fails on an existing path.
            QVERIFY(QFile::remove(backup() + "net.net"));
            QCOMPARE(::mkfifo(QFile::encodeName(backup() + "net.net").constData(), 0600), 0);
        } else if (kind == "workkey") {
            write(dir + "书目.txt", list);
            write(dir + "net.net", "[net]\nitems=1\n[item1]\ncheck=file_absent\npath=x\npoints=1\n");
        } else if (kind == "nokey") {
            write(dir + "书目.txt", list);
            QVERIFY(QFile::remove(backup() + "net.net"));
        } else {
            write(inst->root() + "/outside.txt", list);
            // A GBK key with CRLF lines whose single item, worth 100, names a path that climbs out
            // of the folders to outside.txt. The expected 0 requires that item to earn nothing.
            write(backup() + "net.net", gbk::encode("[net]\r\nitems=1\r\n[item1]\r\ncheck=text_present\r\n"
                                                    "path=../../../outside.txt\r\ntext=计算机应用基础\r\npoints=100\r\n"));
        }
        QCOMPARE(net(), percent);
    }

    // --- e-mail -----------------------------------------------------------

    // The installation registers the e-mail component, which the start-up's
    // list of components leaves out.
    void installationRegistersMailGrader()
    {
        // The registration is removed first, so finding it again afterwards shows that the fresh
        // installation made by MKINSTALL wrote it.
        const QString key = oleobject::classes_key("MailGrader.grade");
        QCOMPARE(registry::remove_key(key), 1);
        QProcess mk;
        mk.start(MKINSTALL, {inst->root() + "/fresh"});
        QVERIFY(mk.waitForFinished(120000));
        QCOMPARE(mk.exitCode(), 0);
        QVariant file;
        QCOMPARE(registry::get(key, QString(), file), 1);
        // Canonical paths are compared, so links or different spellings of the same root still
        // match.
        QCOMPARE(QFileInfo(file.toString()).canonicalFilePath(),
                 QFileInfo(inst->root() + "/fresh/ocx/mailgrader.ocx").canonicalFilePath());
    }

    void mailCases_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("padding");
        // Each row changes something from the correct message. The expected values fit four items
        // of 25 each: a wrong recipient alone gives 75, and a wrong subject with no attachment
        // gives 50.
        const QString body = "老师您好：\r\n附件是我的计算机作业，请查收。\r\n学生";
        // The recipient still matches with a display name and in different letter case.
        QTest::newRow("all") << "王老师 <Teacher@Example.edu.cn>" << "计算机作业" << body << "word1.fodt" << 100.0 << 0;
        // A subject with a space inside it still earns full points.
        QTest::newRow("recipient among several")
            << "a@example.com, teacher@example.edu.cn" << "计算机 作业" << body << "word1.fodt" << 100.0 << 0;
        QTest::newRow("recipient in Cc")
            << "a@example.com\r\nCc: teacher@example.edu.cn" << "计算机作业" << body << "word1.fodt" << 100.0 << 0;
        QTest::newRow("wrong recipient") << "teacher@example.com" << "计算机作业" << body << "word1.fodt" << 75.0 << 0;
        QTest::newRow("other subject, no attachment") << "teacher@example.edu.cn" << "作业" << body << "" << 50.0 << 0;
        QTest::newRow("body missing") << "teacher@example.edu.cn" << "计算机作业" << "你好" << "word2.fodt" << 50.0 << 0;
        QTest::newRow("attachment name in other letter case")
            << "teacher@example.edu.cn" << "计算机作业" << body << "Word1.FODT" << 100.0 << 0;
        QTest::newRow("attachment within the part bound")
            << "teacher@example.edu.cn" << "计算机作业" << body << "word1.fodt" << 100.0 << 150;
        // With 300 padding parts before it, the attachment is no longer counted, which costs one
        // item: 75.
        QTest::newRow("attachment beyond the part bound")
            << "teacher@example.edu.cn" << "计算机作业" << body << "word1.fodt" << 75.0 << 300;
    }
    void mailCases()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, file);
        QFETCH(double, percent);
        QFETCH(int, padding);
        key("SELECT type_memo FROM mail_k WHERE type_id = ?", 1, "oe.oed");
        // With no message saved yet, the component answers 0. The attachment content is always the
        // seeded word1.fodt, whatever name the row gives it.
        QCOMPARE(mail(), 0.0);
        write(work() + "mail/作业.eml", message(to, subject, body, file, read(work() + "wordkt/word1.fodt"), padding));
        QCOMPARE(mail(), percent);
    }

    // The best of several saved messages counts, wherever it stands among
    // them; the engine stores it under "mail".
    void mailThroughTheEngine_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("sent");
        // The names sort the good message last in the first row and first in the second, because d
        // sorts before s and a before zz.
        QTest::newRow("best saved last") << "draft.eml" << "sent.eml";
        QTest::newRow("best saved first") << "zz.eml" << "a.eml";
    }
    void mailThroughTheEngine()
    {
        QFETCH(QString, draft);
        QFETCH(QString, sent);
        key("SELECT type_memo FROM mail_k WHERE type_id = ?", 1, "oe.oed");
        write(work() + "mail/" + draft, message("x@example.com", "草稿", "", "", {}));
        write(work() + "mail/" + sent, message("teacher@example.edu.cn", "计算机作业",
                                               "老师您好：附件是我的计算机作业，请查收。", "word1.fodt", "x"));
        // The engine reads the mail weight under outlook and stores the result under mail.
        QCOMPARE(setprofilestring(inifile, "score", "outlook", "10"), 1);
        uo_ping().pingmail();
        QVERIFY(boxes->calls.isEmpty());
        QCOMPARE(profilestring(gs_path + "god.ini", "score", "mail", ""), QStringLiteral("10"));
    }

    void mailHostile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nested multiparts") << "nested";
        QTest::newRow("binary noise") << "noise";
        QTest::newRow("over the size bound") << "huge";
        QTest::newRow("mail folder is a link out") << "folderlink";
        QTest::newRow("message is a link out") << "filelink";
        QTest::newRow("message is a FIFO") << "fifo";
        QTest::newRow("no key") << "nokey";
    }
    void mailHostile()
    {
        QFETCH(QString, kind);
        key("SELECT type_memo FROM mail_k WHERE type_id = ?", 1, "oe.oed");
        // A message that would earn points on its own; the cases below move it out of reach or
        // remove the key.
        const QByteArray good = message("teacher@example.edu.cn", "计算机作业", "老师您好：附件是我的计算机作业，请查收。",
                                        "word1.fodt", "x");
        if (kind == "nested") {
            QByteArray m = "To: teacher@example.edu.cn\r\nMIME-Version: 1.0\r\n";
            // Twenty thousand multipart headers, each opening a new boundary that is never closed.
            for (int i = 0; i < 20000; ++i) m += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\r\n\r\n--b" + QByteArray::number(i) + "\r\n";
            write(work() + "mail/a.eml", m);
        } else if (kind == "noise") {
            QByteArray b;
            // 300000 bytes from a fixed arithmetic pattern, so the input is the same on every run.
            for (unsigned i = 0; i < 300000; ++i) b += char((i * 7919u) % 256);
            write(work() + "mail/a.eml", b);
        } else if (kind == "huge") {
            // 9 MiB of filler after a valid message, taking it over the size bound.
            write(work() + "mail/a.eml", good + QByteArray(9 * 1024 * 1024, 'x'));
        } else if (kind == "folderlink") {
            write(inst->root() + "/out/a.eml", good);
            // rmdir succeeds only on an empty folder. The second test covers a seed that made no
            // mail folder at all.
            QVERIFY(QDir(work()).rmdir("mail") || !QFileInfo::exists(work() + "mail"));
            QVERIFY(QFile::link(inst->root() + "/out", work() + "mail"));
        } else if (kind == "filelink") {
            write(inst->root() + "/out/a.eml", good);
            QVERIFY(QDir().mkpath(work() + "mail"));
            QVERIFY(QFile::link(inst->root() + "/out/a.eml", work() + "mail/a.eml"));
        } else if (kind == "fifo") {
            QVERIFY(QDir().mkpath(work() + "mail"));
            QCOMPARE(::mkfifo(QFile::encodeName(work() + "mail/a.eml").constData(), 0600), 0);
        } else {
            // A valid message with its key removed must earn 0.
            write(work() + "mail/a.eml", good);
            QVERIFY(QFile::remove(backup() + "oe.oed"));
        }
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(mail(), 0.0);
        // Every hostile case must give 0 within 60 s rather than hang.
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(tst_net_mail_graders)
#include "tst_net_mail_graders.moc"
