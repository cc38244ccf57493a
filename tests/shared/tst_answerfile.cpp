/*
 * Drives answer_file_problem over three sources: table rows of file contents and module settings,
 * the damage table the window tests share, and a paper written key by key through
 * setprofilestring. Each test first sets the global module selections with setModules. It then
 * puts the file, a folder, or nothing at one path in the temporary folder. cleanup clears that
 * path after every row, so no row sees what the previous one left.
 */
#include "app/globals.h"
#include "platform/profile.h"
#include "shared/answerfile.h"
#include "shared/typedtext.h"
#include "support/answerfile_damage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Whether an examinee's exam.ini can be taken up again (second login, grading):
// every paper the preparation and the pages leave is usable, whatever its
// modules; a file damaged or lost is not, and the reason names what is wrong.
class tst_answerfile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Every test uses this one path, which is why cleanup must empty it between rows.
    QString file() const { return dir.filePath("exam.ini"); }

    void put(const QByteArray& bytes)
    {
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A short write would leave a file other than the one the row states, so the row fails
        // here instead.
        QCOMPARE(f.write(bytes), bytes.size());
    }

    void setModules(int sin, int mul)
    {
        // All ten module counts are zeroed and wzlr is set to 1 before the two choice modules are
        // set, so nothing a previous row chose stays on.
        for (int i = 0; i < 10; ++i) module_count(i) = 0;
        wzlr = 1;
        selsin = short(sin);
        selmul = short(mul);
    }

private slots:
    void cleanup()
    {
        // A row may leave either a file or a folder at this path, so both removals are tried.
        QFile::remove(file());
        QDir(file()).removeRecursively();
    }

    // content: the file's bytes; null for no file, "<folder>" for a folder in
    // its place. reason: empty when usable, else a word of the reason.
    void problem_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("sin");
        QTest::addColumn<int>("mul");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QString>("reason");
        // A sound paper with both choice sections, each carrying the total key the checker looks
        // for.
        const QByteArray both = "[selsin]\r\ntotal=2\r\ntype1=1\r\nnum1=4\r\ntype2=2\r\nnum2=1\r\nans2=0010\r\n\r\n"
                                "[selmul]\r\ntotal=1\r\ntype1=1\r\nnum1=3\r\n";
        // Sound papers.
        QTest::newRow("text entry only: 0 bytes") << QByteArray("") << 0 << 0 << true << "";
        QTest::newRow("text entry only: typed text saved")
            << QByteArray("[wzlr]\r\ncontext=abc\r\n") << 0 << 0 << true << "";
        QTest::newRow("both choice modules") << both << 1 << 2 << true << "";
        // Section and key names in other letter case still count, since this row is expected to
        // pass.
        QTest::newRow("single choice only, count key in other case")
            << QByteArray("[SELSIN]\r\nTOTAL=1\r\n") << 1 << 0 << true << "";
        QTest::newRow("choice module off: no section needed") << QByteArray("") << 0 << 0 << true << "";
        // A count of -1 questions is treated like 0, so no [selsin] section is required.
        QTest::newRow("negative count draws nothing: no section needed") << QByteArray("") << -1 << 0 << true << "";
        // A null QByteArray means no file is written. With prepared false and no choice module,
        // that is no problem; the practice single-choice row below shows that a choice module
        // makes it one.
        QTest::newRow("practice, text entry only: no file") << QByteArray() << 0 << 0 << false << "";
        QTest::newRow("mended by hand: BOM, comments, LF, blank lines")
            << QByteArray("\xEF\xBB\xBF; restored\n\n[selsin]\n  total = 1 \n;x\n") << 1 << 0 << true << "";
        QTest::newRow("GBK bytes of every kind")
            << QByteArray("[selsin]\r\ntotal=1\r\n\xC9\xCF=\x80\xFF\xA3\xA0\xD5\xC5\r\n") << 1 << 0 << true << "";
        // A non-numeric total passes this check; the row name leaves it to the page and the
        // grading.
        QTest::newRow("a count that is no number: the page and the grading name it")
            << QByteArray("[selsin]\r\ntotal=abc\r\n") << 1 << 0 << true << "";
        // Damaged or lost.
        QTest::newRow("NUL bytes, no choice module") << QByteArray("[\0]\n", 4) << 0 << 0 << true << "空字节";
        // NUL bytes are refused even after a complete paper, so they are found beyond the sections
        // the check needs.
        QTest::newRow("NUL bytes after a sound paper")
            << both + QByteArray("\0\0\0\0", 4) << 1 << 2 << true << "空字节";
        QTest::newRow("UTF-16 text") << QByteArray("\xFE\xFF\0[\0s\0]", 8) << 0 << 0 << true << "UTF-16";
        QTest::newRow("lead byte without its second") << QByteArray("[selsin]\r\ntotal=1\r\nans1=\xD5\x20\r\n") << 1 << 0
                                                      << true << "GBK";
        QTest::newRow("lead byte at the end") << QByteArray("[selsin]\r\ntotal=1\r\nans1=\xD5") << 1 << 0 << true << "GBK";
        // For these rows the reason names the offending line, counted from 1.
        QTest::newRow("random text") << QByteArray("lorem ipsum\r\n") << 0 << 0 << true << "第 1 行";
        QTest::newRow("a key before any section") << QByteArray("total=1\r\n[selsin]\r\ntotal=1\r\n") << 1 << 0 << true
                                                  << "第 1 行";
        QTest::newRow("a line of another kind in a section")
            << QByteArray("[selsin]\r\ntotal=1\r\n\r\nnum1 4\r\n") << 1 << 0 << true << "第 4 行";
        QTest::newRow("0 bytes, single choice") << QByteArray("") << 1 << 0 << true << "文件是空的，没有单选题";
        QTest::newRow("blank lines only, multiple choice") << QByteArray("\r\n\r\n") << 0 << 1 << true << "没有多选题";
        QTest::newRow("another module's section only") << QByteArray("[wzlr]\r\ncontext=x\r\n") << 1 << 0 << true
                                                       << "文件中没有单选题的题目数 [selsin] total";
        QTest::newRow("section without its count") << QByteArray("[selsin]\r\nans1=0100\r\n") << 1 << 0 << true
                                                   << "没有单选题";
        QTest::newRow("one of two choice modules lost") << QByteArray("[selsin]\r\ntotal=1\r\n") << 1 << 1 << true
                                                        << "没有多选题的题目数 [selmul] total";
        // With prepared true, a missing file is refused even with no choice module, unlike the
        // practice row above.
        QTest::newRow("missing, rows say prepared, text entry only") << QByteArray() << 0 << 0 << true << "文件不存在";
        QTest::newRow("missing, practice, single choice") << QByteArray() << 1 << 0 << false << "文件不存在";
        QTest::newRow("a folder in its place") << QByteArray("<folder>") << 0 << 0 << true << "不是普通文件";
    }
    void problem()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, sin);
        QFETCH(int, mul);
        QFETCH(bool, prepared);
        QFETCH(QString, reason);
        setModules(sin, mul);
        // "<folder>" makes a folder at the path. A null content writes nothing, so the file is
        // missing. An empty but non-null content writes a 0-byte file.
        if (content == "<folder>") QVERIFY(QDir().mkpath(file()));
        else if (!content.isNull()) put(content);
        const QString why = answer_file_problem(file(), prepared);
        // Reasons are matched as substrings, so a row needs only one telling word.
        if (reason.isEmpty()) QCOMPARE(why, QString());
        else QVERIFY2(why.contains(reason), qPrintable(why));
    }

    // The damage kinds the window tests use are refused for a single-choice
    // paper, each with its own reason.
    void damageKinds()
    {
        // The damage table is built for a single-choice paper, so exactly that module is set.
        setModules(1, 0);
        for (const answerfile_damage::kind& k : answerfile_damage::kinds()) {
            // apply removes what the previous kind left before writing its own, so damages never
            // pile up in one file.
            QVERIFY(answerfile_damage::apply(file(), QString::fromLatin1(k.name)));
            const QString why = answer_file_problem(file(), true);
            QVERIFY2(why.contains(QString::fromUtf8(k.reason)), qPrintable(QString::fromLatin1(k.name) + ": " + why));
        }
    }

    // What the program writes is always usable: a whole paper with every
    // section, odd captions and typed text of every kind, written key by key
    // into the empty file the preparation makes.
    void writtenByTheProgram()
    {
        // Three single-choice and two multiple-choice modules are on, so both choice sections must
        // be present for the paper to pass.
        setModules(3, 2);
        put("");
        const QString f = file();
        // Each write must return 1, the value checked as success here.
        auto set = [&](const char* s, const QString& k, const QString& v) { QCOMPARE(setprofilestring(f, s, k, v), 1); };
        for (const char* s : {"wincz", "word", "excel", "ppt", "FP"}) {
            set(s, "ansnum", "2");
            set(s, "ans1", dir.filePath(QStringLiteral("考生/word1.wrd")));
            set(s, "ans2", "");
            set(s, "picnum", "3");
            set(s, "pic1", QStringLiteral("[图1] ;说明=一 二"));
            set(s, "pic2", QStringLiteral("😀 \u00A0\u3000€"));
            set(s, "pic3", QStringLiteral("\u0001\u0002\u007F"));
        }
        // total is rewritten on each pass and ends at 12, matching the twelve questions written.
        for (int n = 1; n <= 12; ++n) {
            set("selsin", QStringLiteral("total"), QString::number(n));
            set("selsin", QStringLiteral("type%1").arg(n), QString::number(n % 3 + 1));
            set("selsin", QStringLiteral("num%1").arg(n), QString::number(n));
            set("selsin", QStringLiteral("ans%1").arg(n), "0100");
        }
        set("selmul", "total", "1");
        set("selmul", "ans1", "1101");
        set("wzlr", "context",
            encode_typed_text(QStringLiteral("第一行\r\n第二行\\n\t[三]\n=;  \u0001end  ")));
        // Typed text with CR/LF, a literal backslash-n, a tab, brackets, "=", ";" and a control
        // character, once encoded, must still leave the file usable.
        QCOMPARE(answer_file_problem(f, true), QString());
        set("wzlr", "context", encode_typed_text(QStringLiteral("  [只有一行] ")));
        // The single-line value overwrites the multi-line one and must pass as well.
        QCOMPARE(answer_file_problem(f, true), QString());
    }
};

QTEST_GUILESS_MAIN(tst_answerfile)
#include "tst_answerfile.moc"
