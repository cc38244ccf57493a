/*
 * Exercises the grading engine uo_ping on a real test installation. Each test seeds the
 * question-bank tables through sqlca, writes answers into the examinee's exam.ini and weights into
 * the [score] section of system.ini, runs one grading call, and reads the stored score back. The
 * score comes from god.ini in practice (themode false) or from the examinee's ksfshk row in exam
 * mode (themode true). Message boxes are captured by a messagebox_recorder and progress texts
 * through the progress signal. One test_installation serves the whole run; init restores its
 * settings and registry files, restarts it, and empties the tables and examinee folders, so each
 * test starts from the same state.
 */
#include "app/globals.h"
#include "grading/uo_ping.h"
#include "platform/component.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "shared/typedtext.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTest>

#include <memory>

// The grading engine on a real test installation: choice and text-entry
// grading against question-bank fixtures, the weight and storage rules in
// both modes, the scrambler, the driver's order and progress texts.
class tst_uo_ping : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    // Created once in initTestCase and destroyed in cleanupTestCase; every test reuses it.
    std::unique_ptr<test_installation> inst;

    // The answer page the engine grades, inside the current examinee's backup folder under
    // testdir; init creates that folder but never the file itself.
    QString examini() const
    {
        return paths::examinee_backup_folder(testdir, gs_examcode) + QStringLiteral("/exam.ini");
    }
    // god.ini sits directly in gs_path, so gs_path must end with a separator;
    // practiceScoreWriteFailureIsReported points it at a folder that does not exist.
    QString godini() const { return gs_path + QStringLiteral("god.ini"); }

    // A null value removes the key so the engine finds it missing; any other value, including
    // empty or non-numeric text, is written as given.
    void setWeight(const QString& key, const QString& value)
    {
        if (value.isNull()) {
            // Rewrite system.ini without the key.
            QFile f(inifile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Splitting on '\n' keeps each line's own '\r' and yields an empty last element when
            // the file ends with a newline. The loop appends '\n' to every element and chopped(1)
            // drops one, so the file ends exactly as it did before.
            QList<QByteArray> lines = f.readAll().split('\n');
            f.close();
            QByteArray out;
            bool inScore = false;
            for (const QByteArray& l : lines) {
                const QByteArray t = l.trimmed();
                // Each header line resets the flag, so only keys under [score] are dropped; the
                // same key in another section survives.
                if (t.startsWith('[')) inScore = t == "[score]";
                // Matches only the form key=value at the start of the trimmed line; a key written
                // with a blank before '=' would be kept.
                if (inScore && t.startsWith(key.toLatin1() + "=")) continue;
                out += l + '\n';
            }
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(out.chopped(1));
        } else {
            QCOMPARE(setprofilestring(inifile, "score", key, value), 1);
        }
    }

    // One choice question in the bank and in exam.ini.
    void question(int kind, int n, const QString& type, int num, const QString& correct, const QString& answer)
    {
        // kind 1 is single choice and goes to [selsin]; any other kind goes to [selmul]. kind is
        // also stored as the bank's chk_sm, so the bank row and the page section always agree.
        const QString section = kind == 1 ? "selsin" : "selmul";
        // A null correct code leaves the bank without a row for this question, which the tests use
        // to check lookups that find nothing.
        if (!correct.isNull())
            QVERIFY2(sqlca.exec("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_tm, chk_answ) VALUES (?, ?, ?, ?, ?)",
                                {kind, type, num, QStringLiteral("题目"), correct}),
                     qPrintable(sqlca.sqlerrtext));
        // Keys are numbered from 1: typeN holds the group (chk_type) and numN the number within it
        // (chk_no); together with the kind they pick the bank row.
        QCOMPARE(setprofilestring(examini(), section, "type" + QString::number(n), type), 1);
        QCOMPARE(setprofilestring(examini(), section, "num" + QString::number(n), QString::number(num)), 1);
        // A null answer leaves ansN out, so the engine sees the question as unanswered.
        if (!answer.isNull()) QCOMPARE(setprofilestring(examini(), section, "ans" + QString::number(n), answer), 1);
    }

    QString godScore(const QString& key) { return profilestring(godini(), "score", key, "<none>"); }

    // Returns the column of the current examinee's ksfshk row, or the text <no row> when
    // selectinto fails; examScoreWithoutRowIsReported checks for that text.
    QVariant ksfshkScore(const QString& column)
    {
        QVariantList row;
        if (!sqlca.selectinto("SELECT " + column + " FROM ksfshk WHERE examcode = ?", {gs_examcode}, row))
            return QStringLiteral("<no row>");
        return row.value(0);
    }

    void insertScoreRow()
    {
        // Twelve binds for twelve columns: examcode, exammemo 1, then gd_zero for each of the ten
        // score columns. A test can then tell which column the engine changed.
        QVariantList binds{gs_examcode, 1};
        for (int i = 0; i < 10; ++i) binds << gd_zero;
        QVERIFY(sqlca.exec("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, sc_net, "
                           "sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                           binds));
    }

    // The grading components of the operation modules as on an installation
    // that lacks them.
    void unregisterGraders()
    {
        // With these keys removed, each operation module the driver grades shows the warning box
        // that driverOrderAndTexts and wordStart check.
        for (const char* id : {"WinGrader.grade", "WordGrader.grade", "ExcelGrader.grade", "SlideGrader.grade",
                               "NetGrader.grade", "MailGrader.grade"})
            registry::remove_key(oleobject::classes_key(QString::fromLatin1(id)));
    }

    // type_id is the question id that text-entry grading looks up. In practice it comes from
    // god.ini [exam] wzlr, and in exam mode from ksksxx.t_wzlr, as textEntry and
    // textEntryExamModeReadsTheDrawnQuestion set them.
    void referenceText(int id, const QString& text)
    {
        QVERIFY2(sqlca.exec("INSERT INTO type_k (type_id, type_memo) VALUES (?, ?)", {id, text}),
                 qPrintable(sqlca.sqlerrtext));
    }

    // What the tests change of the installation, as it was made: restored
    // before each test, so one installation serves them all.
    QByteArray systemIni, registryStore;

    static QByteArray read_all(const QString& file)
    {
        QFile f(file);
        // An unreadable file gives an empty array, which initTestCase rejects.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaced, not rewritten in place: a reader that keeps what it read
    // sees a new file.
    static bool replace(const QString& file, const QByteArray& bytes)
    {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the old file in place.
        QSaveFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    }

private slots:
    void initTestCase()
    {
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        // Components are registered before the registry file is captured, so the snapshot that
        // init restores already includes them.
        QVERIFY(inst->register_components());
        systemIni = read_all(inst->program() + "VELBRAN/system.ini");
        registryStore = read_all(registry::user_folder() + "/registry.dat");
        // Both snapshots must hold data; an empty one would make every init restore an empty file.
        QVERIFY(!systemIni.isEmpty() && !registryStore.isEmpty());
    }
    void cleanupTestCase() { inst.reset(); }

    void init()
    {
        // A fresh recorder for each test, so boxes->calls holds only this test's boxes.
        boxes = std::make_unique<messagebox_recorder>();
        // The installation as made: settings, registrations, no examinee
        // files, the globals as a start sets them.
        QVERIFY(replace(inst->program() + "VELBRAN/system.ini", systemIni));
        QVERIFY(replace(registry::user_folder() + "/registry.dat", registryStore));
        // The globals are reset before start runs, so a start never sees values a previous test
        // left behind; start(false) must succeed and set testdir.
        globals_reset();
        QVERIFY2(inst->start(false), qPrintable(inst->error()));
        QVERIFY(!testdir.isEmpty());
        // god.ini is deleted so that every score read back was written by this test; tests that
        // need an old score write one first.
        QFile::remove(inst->program() + "god.ini");
        // Both roots are removed with all examinee files; removeRecursively also reports success
        // for a folder that does not exist, so the first test passes this check too.
        for (const QString& d : {paths::exam_root_folder(testdir), paths::backup_root_folder(testdir)})
            QVERIFY(QDir(d).removeRecursively());
        // examini, the ksfshk helpers and the backup folder all derive from this code, so it must
        // be set before that folder is made.
        gs_examcode = QStringLiteral("11111111111");
        // All ten module counts are cleared, so the driver grades only the modules a test enables.
        for (int i = 0; i < 10; ++i) module_count(i) = 0;
        QVERIFY(QDir().mkpath(paths::examinee_backup_folder(testdir, gs_examcode)));
        // sel_k holds the choice bank, type_k the text-entry references, ksfshk the exam score
        // rows and ksksxx the exam question rows; each test starts with all four empty.
        QVERIFY(sqlca.exec("DELETE FROM sel_k"));
        QVERIFY(sqlca.exec("DELETE FROM type_k"));
        QVERIFY(sqlca.exec("DELETE FROM ksfshk"));
        QVERIFY(sqlca.exec("DELETE FROM ksksxx"));
        // Pauses requested through runtime reach this no-op, so a grading that waits does not slow
        // the test; wordStart and noWordNoStartNoPause install recording hooks instead.
        runtime::set_sleep_hook([](int) {});
    }

    void cleanup()
    {
        // Both hooks are cleared so that a lambda capturing a finished test's locals is never
        // called later.
        runtime::set_sleep_hook(nullptr);
        runtime::set_run_hook(nullptr);
        sqlca.disconnect();
        boxes.reset();
    }

    // --- choice grading -------------------------------------------------

    void multipleChoicePoints_data()
    {
        QTest::addColumn<QString>("usr");
        QTest::addColumn<QString>("sys");
        QTest::addColumn<int>("points");
        // Each row gives the user code, the bank code and the points: 2 for an exact match, 1 for
        // a non-empty subset of the correct options, and 0 when any chosen option is wrong or
        // nothing is chosen.
        QTest::newRow("exactly the correct options") << "1100" << "1100" << 2;
        QTest::newRow("first correct option alone") << "1000" << "1100" << 1;
        QTest::newRow("second correct option alone") << "0100" << "1100" << 1;
        QTest::newRow("correct options plus one more") << "1110" << "1100" << 0;
        QTest::newRow("a wrong option alone") << "0010" << "1100" << 0;
        QTest::newRow("nothing chosen") << "0000" << "1100" << 0;
        // Equal all-zero codes still count as exact, so an empty answer earns 2 when the bank code
        // marks nothing.
        QTest::newRow("nothing chosen, bank says nothing") << "0000" << "0000" << 2;
        QTest::newRow("all four of three correct") << "1111" << "1011" << 0;
        QTest::newRow("two of three correct") << "0011" << "1011" << 1;
        // The bank's '10' reads as 1000, so the user's lone D is a wrong option and earns 0.
        QTest::newRow("short bank code counts missing as 0") << "0001" << "10" << 0;
        // '1x00' marks only A, so the user's lone B is wrong.
        QTest::newRow("non-digit in bank code counts 0") << "0100" << "1x00" << 0;
    }
    void multipleChoicePoints()
    {
        QFETCH(QString, usr);
        QFETCH(QString, sys);
        QFETCH(int, points);
        // mul_points is static, so no engine object is needed.
        QCOMPARE(uo_ping::mul_points(usr, sys), points);
    }

    void singleChoiceScore_data()
    {
        QTest::addColumn<QStringList>("correct"); // bank codes; "-" = no bank row
        QTest::addColumn<QStringList>("answers"); // "-" = not answered
        QTest::addColumn<QString>("total");       // exam.ini total
        QTest::addColumn<QString>("weight");      // "-" = no weight key
        QTest::addColumn<QString>("stored");
        // The score is right answers over total, times the weight, rounded to a whole number:
        // 2/3×25 = 16.67, stored as 17.
        QTest::newRow("2 of 3 at 25 rounds 16.67 up") << QStringList{"1000", "0100", "0010"}
                                                      << QStringList{"1000", "0100", "0001"} << "3" << "25" << "17";
        QTest::newRow("1 of 2 at 30") << QStringList{"1000", "0100"} << QStringList{"1000", "0010"} << "2" << "30"
                                      << "15";
        // 1/2×33 = 16.5, stored as 17.
        QTest::newRow("16.5 rounds away from zero") << QStringList{"1000", "0100"} << QStringList{"1000", "0010"} << "2"
                                                    << "33" << "17";
        // Two of three right: 2/3×24.735 = 16.49, stored as 16.
        QTest::newRow("16.49 rounds down") << QStringList{"1000", "0100", "0001"} << QStringList{"1000", "0100", "0100"}
                                           << "3" << "24.735" << "16";
        QTest::newRow("all right") << QStringList{"1000", "0100"} << QStringList{"1000", "0100"} << "2" << "20" << "20";
        QTest::newRow("weight missing stores 0") << QStringList{"1000"} << QStringList{"1000"} << "1" << "-" << "0";
        QTest::newRow("weight not a number stores 0") << QStringList{"1000"} << QStringList{"1000"} << "1" << "abc"
                                                      << "0";
        // Neither question has an ans key, so both read as 0000. The second bank code is 0000, so
        // the score is 1/2×10 = 5.
        QTest::newRow("unanswered reads 0000") << QStringList{"1000", "0000"} << QStringList{"-", "-"} << "2" << "10"
                                               << "5";
        // total is 4 but only two ans keys exist; questions 3 and 4 read 0000 against 0010 and
        // 0001, giving 2/4×20 = 10.
        QTest::newRow("more questions than answers") << QStringList{"1000", "0100", "0010", "0001"}
                                                     << QStringList{"1000", "0100"} << "4" << "20" << "10";
        // Question 2 has no bank row. If the engine kept question 1's code 1000, the answer 1000
        // would score and store 10 instead of 5.
        QTest::newRow("no bank row never borrows the previous code")
            << QStringList{"1000", "-"} << QStringList{"1000", "1000"} << "2" << "10" << "5";
        // A stored code that is not well-formed is graded as the page shows it.
        QTest::newRow("short code as the page shows it") << QStringList{"0100"} << QStringList{"01"} << "1" << "10"
                                                         << "10";
        // '01001' is graded as 0100, which matches the bank, so the full weight 10 is stored.
        QTest::newRow("long code as the page shows it") << QStringList{"0100"} << QStringList{"01001"} << "1" << "10"
                                                        << "10";
        // Only '1' counts as chosen, so x1y0 reads as 0100.
        QTest::newRow("other characters are not chosen") << QStringList{"0100"} << QStringList{"x1y0"} << "1" << "10"
                                                         << "10";
    }
    void singleChoiceScore()
    {
        QFETCH(QStringList, correct);
        QFETCH(QStringList, answers);
        QFETCH(QString, total);
        QFETCH(QString, weight);
        QFETCH(QString, stored);
        selsin = 1;
        // correct and answers run in parallel by index; answers.value supplies '-' past the end of
        // a shorter list.
        for (int i = 0; i < correct.size(); ++i)
            question(1, i + 1, "1", i + 1, correct[i] == "-" ? QString() : correct[i],
                     answers.value(i, "-") == "-" ? QString() : answers[i]);
        QCOMPARE(setprofilestring(examini(), "selsin", "total", total), 1);
        // '-' in the data becomes a null weight, which setWeight turns into a removed key.
        setWeight("selsin", weight == "-" ? QString() : weight);
        uo_ping st;
        st.pingsin();
        QCOMPARE(godScore("selsin"), stored);
        // Ordinary single-choice grading shows no box; the joined texts explain a failure.
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
    }

    // A total the answer page refuses (below 1, not a number) hides answers
    // the examinee gave: the module is not graded, its old score stays, a box
    // names the file and the key, and the module counts as not stored.
    void damagedTotalIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("total");
        // Every damaged total is tried for both kinds, twelve rows in all.
        for (int kind : {1, 2}) {
            const QByteArray p = kind == 1 ? "single " : "multiple ";
            QTest::newRow(p + "negative") << kind << "-5";
            QTest::newRow(p + "minus one") << kind << " -1 ";
            QTest::newRow(p + "zero") << kind << "0";
            QTest::newRow(p + "not a number") << kind << "3x";
            QTest::newRow(p + "empty") << kind << "";
            // Twenty digits exceed any integer type; the check below looks for the first 40
            // characters of the trimmed value, which here is the whole value.
            QTest::newRow(p + "beyond any number") << kind << "99999999999999999999";
        }
    }
    void damagedTotalIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, total);
        const QString section = kind == 1 ? "selsin" : "selmul";
        (kind == 1 ? selsin : selmul) = 1;
        // Ten right answers are on the page, so grading them would overwrite 'old' if the refusal
        // failed.
        for (int i = 1; i <= 10; ++i) question(kind, i, "1", i, "1000", "1000");
        QCOMPARE(setprofilestring(examini(), section, "total", total), 1);
        setWeight(section, "20");
        // The old score shows whether anything reached god.ini.
        QCOMPARE(setprofilestring(godini(), "score", section, "old"), 1);
        uo_ping st;
        kind == 1 ? st.pingsin() : st.pingmul();
        QCOMPARE(godScore(section), QStringLiteral("old"));
        const QString title = kind == 1 ? QStringLiteral("单选题目") : QStringLiteral("多选题目");
        QCOMPARE(st.failed_stores(), QStringList{title});
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls[0].title, QStringLiteral("错误"));
        QCOMPARE(boxes->calls[0].icon, mb_icon::stopsign);
        const QString text = boxes->calls[0].text;
        // The text must start with the fixed heading, contain exam.ini's full path, the section
        // and key, and the bad value, and end with the module title. ' -1 ' is matched in its
        // trimmed form.
        QVERIFY2(text.startsWith(QStringLiteral("选择题答案配置文件出错！")) && text.contains(examini()) &&
                     text.contains("[" + section + "] total") && text.contains(total.trimmed().left(40)) &&
                     text.endsWith(title + QStringLiteral("没有评分。")),
                 qPrintable(text));

        // In exam mode nothing is written into the examinee's score row either.
        boxes->clear();
        // The second run uses exam mode on the same page; the recorder was cleared, so exactly one
        // new box is expected.
        themode = true;
        insertScoreRow();
        // Seeding 7 lets the check tell an untouched row from one rewritten with any score, 0
        // included.
        QVERIFY(sqlca.exec("UPDATE ksfshk SET sc_" + section + " = 7 WHERE examcode = ?", {gs_examcode}));
        uo_ping exam;
        kind == 1 ? exam.pingsin() : exam.pingmul();
        QCOMPARE(ksfshkScore("sc_" + section).toDouble(), 7.0);
        QCOMPARE(exam.failed_stores(), QStringList{title});
        QCOMPARE(boxes->calls.size(), 1);
    }

    // A damaged total cannot keep the grading busy: it stops at the pages'
    // bound, says so once, and scores against that many questions.
    void hugeTotalIsBounded_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("single") << 1;
        QTest::newRow("multiple") << 2;
    }
    void hugeTotalIsBounded()
    {
        QFETCH(int, kind);
        const QString section = kind == 1 ? "selsin" : "selmul";
        (kind == 1 ? selsin : selmul) = 1;
        question(kind, 1, "1", 1, "1000", "1000");
        // 99999999 is a valid number, so it is not refused; the engine must cap it rather than
        // visit every question.
        QCOMPARE(setprofilestring(examini(), section, "total", "99999999"), 1);
        setWeight(section, "999");
        QElapsedTimer t;
        t.start();
        uo_ping st;
        kind == 1 ? st.pingsin() : st.pingmul();
        // Sixty seconds is a generous ceiling on the whole grading.
        QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
        // Exactly one box, which mentions the total that was read.
        QCOMPARE(boxes->calls.size(), 1);
        QVERIFY2(boxes->calls[0].text.contains("99999999") && boxes->calls[0].text.contains("999"),
                 qPrintable(boxes->calls[0].text));
        // One question of 999 right: 1 point of 999 (single) or 2 of 1998 (multiple).
        QCOMPARE(godScore(section), QStringLiteral("1"));
    }

    void multipleChoiceScore_data()
    {
        QTest::addColumn<QStringList>("correct");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("stored");
        // The points per question are 2, 1 and 0: 1000 is a subset of 1010, while 1001 adds the
        // wrong A. That gives 3 of 6 possible points, and 3/6×12 = 6.
        QTest::newRow("2+1+0 points at 12") << QStringList{"1100", "1010", "0001"}
                                            << QStringList{"1100", "1000", "1001"} << "12" << "6";
        // 2+2+0 = 4 of 6 points, and 4/6×10 = 6.666…. Multiple choice is stored unrounded, with 15
        // significant digits.
        QTest::newRow("4 of 6 points at 10 keeps decimals") << QStringList{"1100", "1010", "0001"}
                                                            << QStringList{"1100", "1010", "0000"} << "10"
                                                            << "6.66666666666667";
        // Each partial answer earns 1 point: 2/6×10.
        QTest::newRow("2 of 6 points: two partial answers") << QStringList{"1100", "1010", "0001"}
                                                            << QStringList{"1000", "0010", "0000"} << "10"
                                                            << "3.33333333333333";
        // Read as the page shows it: "1200" ticks A only, a partial answer.
        QTest::newRow("digit 2 is not chosen") << QStringList{"1100"} << QStringList{"1200"} << "10" << "5";
        // '11' ticks A and B, the exact answer, so it earns 2 of 2 points and the full weight 10.
        QTest::newRow("short code") << QStringList{"1100"} << QStringList{"11"} << "10" << "10";
    }
    void multipleChoiceScore()
    {
        QFETCH(QStringList, correct);
        QFETCH(QStringList, answers);
        QFETCH(QString, weight);
        QFETCH(QString, stored);
        selmul = 1;
        for (int i = 0; i < correct.size(); ++i) question(2, i + 1, "2", i + 1, correct[i], answers[i]);
        // The total equals the number of questions, so every question counts.
        QCOMPARE(setprofilestring(examini(), "selmul", "total", QString::number(correct.size())), 1);
        setWeight("selmul", weight);
        uo_ping st;
        st.pingmul();
        QCOMPARE(godScore("selmul"), stored);
    }

    // The lookup uses the group key, the number within the group and the kind:
    // a single-choice row never answers a multiple-choice question.
    void lookupByGroupNumberAndKind()
    {
        // Question 1's bank row is the only one with kind 1, group 2 and number 3.
        question(1, 1, "2", 3, "0010", "0010");                                    // group 2, number 3
        QVERIFY(sqlca.exec("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) VALUES (1, '1', 3, '1000')"));
        // The kind 1 row just above belongs to question 2 (group 1, number 3). This kind 2 row
        // shares question 1's group and number. If the lookup ignored the group or the kind,
        // question 1 would read 1000 and lose its point.
        QVERIFY(sqlca.exec("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) VALUES (2, '2', 3, '1000')"));
        // Question 2 inserts no row of its own and relies on the kind 1 row above.
        question(1, 2, "1", 3, QString(), "1000");
        QCOMPARE(setprofilestring(examini(), "selsin", "total", "2"), 1);
        setWeight("selsin", "10");
        uo_ping st;
        st.pingsin();
        // Both are right, so 2/2×10; a lookup that dropped any of the three keys would store less.
        QCOMPARE(godScore("selsin"), QStringLiteral("10"));
    }

    // Each question is looked up on its own: a code that cannot be read (no
    // row, a null code, a database error) earns nothing, never the code of
    // the question before it, and the grading goes on without a box.
    void unreadableCodeEarnsNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("stored");
        for (int kind : {1, 2}) {
            const QByteArray p = kind == 1 ? "single " : "multiple ";
            // Question 2 loses its row, so 1 of 2 is right and half the weight 10 is stored.
            QTest::newRow(p + "no row") << kind << "DELETE FROM sel_k WHERE chk_no = 2" << "5";
            QTest::newRow(p + "null code") << kind << "UPDATE sel_k SET chk_answ = NULL WHERE chk_no = 2" << "5";
            // With the table renamed, every lookup fails and nothing scores, yet no box appears.
            QTest::newRow(p + "database error") << kind << "ALTER TABLE sel_k RENAME TO sel_k_away" << "0";
        }
    }
    void unreadableCodeEarnsNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, damage);
        QFETCH(QString, stored);
        // Kind 1 uses a single-option code and kind 2 a two-option code, each answered exactly.
        const QString code = kind == 1 ? "0100" : "0110";
        question(kind, 1, "1", 1, code, code);
        question(kind, 2, "1", 2, code, code);
        const QString section = kind == 1 ? "selsin" : "selmul";
        QCOMPARE(setprofilestring(examini(), section, "total", "2"), 1);
        setWeight(section, "10");
        QVERIFY2(sqlca.exec(damage), qPrintable(sqlca.sqlerrtext));
        uo_ping st;
        kind == 1 ? st.pingsin() : st.pingmul();
        // The name is restored at once, so a failed comparison below cannot leave the table
        // renamed for the next tests' DELETE in init.
        if (damage.startsWith("ALTER")) QVERIFY(sqlca.exec("ALTER TABLE sel_k_away RENAME TO sel_k"));
        QCOMPARE(godScore(section), stored);
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
    }

    void missingExamIniIsOneUnansweredQuestion_data()
    {
        QTest::addColumn<QString>("bankCode");
        QTest::addColumn<QString>("stored");
        // With no exam.ini the engine grades one question of group '' and number 1 with answer
        // 0000. The bank row is inserted with that empty group so the lookup finds it.
        QTest::newRow("bank code 1000") << "1000" << "0";
        // 0000 matches the unanswered page, so the full weight 20 is stored.
        QTest::newRow("bank code 0000") << "0000" << "20";
    }
    void missingExamIniIsOneUnansweredQuestion()
    {
        QFETCH(QString, bankCode);
        QFETCH(QString, stored);
        QVERIFY(sqlca.exec("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) VALUES (1, '', 1, ?)", {bankCode}));
        QVERIFY(!QFile::exists(examini()));
        setWeight("selsin", "20");
        uo_ping st;
        QStringList texts;
        // Collects every progress text emitted during pingsin.
        connect(&st, &uo_ping::progress, this, [&](const QString& t) { texts << t; });
        st.pingsin();
        QCOMPARE(texts, QStringList{"单选题目：第1道/共1道"});
        QCOMPARE(godScore("selsin"), stored);
    }

    // --- text-entry grading ---------------------------------------------

    void textEntry_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("typed"); // null: no context key
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("stored");
        // Text entry compares encoded bytes at the same positions and scores matching bytes over
        // the reference length, times the weight.
        const QString ten = "abcdefghij";
        QTest::newRow("typed exactly") << ten << ten << "20" << "20";
        // 9 of 10 bytes match: 9/10×20 = 18.
        QTest::newRow("one wrong in the middle") << ten << "abcdXfghij" << "20" << "18";
        // Comparison is by position, so leaving out the first character shifts every later byte
        // and none matches.
        QTest::newRow("first character left out") << ten << "bcdefghij" << "20" << "0";
        QTest::newRow("extra characters ignored") << ten << ten + "klmn" << "20" << "20";
        // 4/10×20 = 8; the untyped rest counts as wrong.
        QTest::newRow("only the first four") << ten << "abcd" << "20" << "8";
        QTest::newRow("nothing typed") << ten << "" << "20" << "0";
        QTest::newRow("context key missing") << ten << QString() << "20" << "0";
        // 7/9×10, stored unrounded.
        QTest::newRow("7 of 9 keeps decimals") << "abcdefghi" << "abcdefgXY" << "10" << "7.77777777777778";
        // 啊 B0A1, 阿 B0A2: same first byte.
        QTest::newRow("gbk bytes: same lead byte counts") << "你啊" << "你阿" << "10" << "7.5";
        QTest::newRow("weight missing stores 0") << ten << ten << "-" << "0";
        // Line breaks and blanks are compared like any other byte, so they must come through
        // encode_typed_text and the page unchanged.
        QTest::newRow("line breaks typed") << "ab\r\ncd" << "ab\r\ncd" << "12" << "12";
        QTest::newRow("leading ideographic blanks") << "　　春天来了" << "　　春天来了" << "10" << "10";
        QTest::newRow("trailing blank typed") << "ab cd " << "ab cd " << "6" << "6";
    }
    void textEntry()
    {
        QFETCH(QString, reference);
        QFETCH(QString, typed);
        QFETCH(QString, weight);
        QFETCH(QString, stored);
        wzlr = 1;
        // In practice the question id comes from god.ini [exam] wzlr. Row 1 is a decoy, so a wrong
        // id shows up as a wrong score.
        QCOMPARE(setprofilestring(godini(), "exam", "wzlr", "2"), 1);
        referenceText(1, "wrong question");
        referenceText(2, reference);
        // encode_typed_text puts the typed text in the form stored under [wzlr] context; a null
        // value leaves the key out.
        if (!typed.isNull())
            QCOMPARE(setprofilestring(examini(), "wzlr", "context", encode_typed_text(typed)), 1);
        setWeight("wzlr", weight == "-" ? QString() : weight);
        uo_ping st;
        st.pingwzlr();
        QCOMPARE(godScore("wzlr"), stored);
    }

    // Reference texts of any length are compared in full.
    void textEntryLongReference()
    {
        wzlr = 1;
        // Only row 1 exists and god.ini names no question; the reference is 20000 copies of one
        // ideographic character.
        const QString ref = QString(20000, QChar(0x4E2D)); // 40,000 bytes
        referenceText(1, ref);
        QString typed = ref;
        typed[19999] = QChar(0x6587); // the last character differs in both bytes
        QCOMPARE(setprofilestring(examini(), "wzlr", "context", encode_typed_text(typed)), 1);
        setWeight("wzlr", "40000");
        uo_ping st;
        st.pingwzlr();
        // 39998 of 40000 bytes match, and times a weight of 40000 over 40000 bytes that stores
        // 39998.
        QCOMPARE(godScore("wzlr"), QStringLiteral("39998"));
    }

    void textEntryNotGraded_data()
    {
        QTest::addColumn<bool>("exam");
        QTest::addColumn<QString>("situation");
        // In each situation there is no usable reference: god.ini keeps 55, the seeded ksfshk
        // column stays gd_zero, and no box appears.
        QTest::newRow("practice: empty reference") << false << "empty";
        QTest::newRow("practice: no reference row") << false << "norow";
        QTest::newRow("exam: no ksksxx row") << true << "noexaminee";
        QTest::newRow("exam: question id null") << true << "nullid";
    }
    void textEntryNotGraded()
    {
        QFETCH(bool, exam);
        QFETCH(QString, situation);
        themode = exam;
        wzlr = 1;
        insertScoreRow();
        // '55' shows whether practice grading wrote anything.
        QCOMPARE(setprofilestring(godini(), "score", "wzlr", "55"), 1);
        if (situation == "empty") referenceText(1, "");
        // The exam cases do have a reference row, so only the missing ksksxx row or its null
        // t_wzlr stops grading.
        if (situation == "noexaminee" || situation == "nullid") referenceText(1, "abc");
        if (situation == "nullid")
            QVERIFY(sqlca.exec("INSERT INTO ksksxx (examcode, hasping, t_wzlr) VALUES (?, 0, NULL)", {gs_examcode}));
        QCOMPARE(setprofilestring(examini(), "wzlr", "context", "abc"), 1);
        uo_ping st;
        st.pingwzlr();
        QCOMPARE(godScore("wzlr"), QStringLiteral("55"));
        QCOMPARE(ksfshkScore("sc_wzlr").toDouble(), gd_zero);
        QVERIFY(boxes->calls.isEmpty());
    }

    void textEntryExamModeReadsTheDrawnQuestion()
    {
        themode = true;
        wzlr = 1;
        insertScoreRow();
        // The exam question id 2 comes from ksksxx. god.ini names 1, whose row 'zzzz' would score
        // 0, so the score shows which source was read.
        QVERIFY(sqlca.exec("INSERT INTO ksksxx (examcode, hasping, t_wzlr) VALUES (?, 0, 2)", {gs_examcode}));
        referenceText(1, "zzzz");
        referenceText(2, "abcd");
        QCOMPARE(setprofilestring(godini(), "exam", "wzlr", "1"), 1);
        QCOMPARE(setprofilestring(examini(), "wzlr", "context", "abXd"), 1);
        setWeight("wzlr", "10");
        uo_ping st;
        st.pingwzlr();
        // abcd against abXd: 3/4×10 = 7.5, stored in ksfshk.
        QCOMPARE(ksfshkScore("sc_wzlr").toDouble(), 7.5);
    }

    void matchingBytes_data()
    {
        QTest::addColumn<QByteArray>("correct");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("same");
        QTest::newRow("equal") << QByteArray("abc") << QByteArray("abc") << qint64(3);
        QTest::newRow("answer shorter") << QByteArray("abc") << QByteArray("a") << qint64(1);
        QTest::newRow("answer longer") << QByteArray("abc") << QByteArray("abcdef") << qint64(3);
        QTest::newRow("nothing typed") << QByteArray("abc") << QByteArray() << qint64(0);
        // Only the second byte differs, so 3 of 4 match; bytes above 0x7F count like any others.
        QTest::newRow("high bytes") << QByteArray("\xB0\xA1\xC4\xE3") << QByteArray("\xB0\xA2\xC4\xE3") << qint64(3);
    }
    void matchingBytes()
    {
        QFETCH(QByteArray, correct);
        QFETCH(QByteArray, answer);
        QFETCH(qint64, same);
        // The rows show equal bytes counted at equal positions up to the shorter length.
        QCOMPARE(uo_ping::matching_bytes(correct, answer), same);
    }

    // --- storage, both modes, with and without scrambling ----------------

    void storage_data()
    {
        QTest::addColumn<bool>("exam");
        QTest::addColumn<bool>("xk");
        QTest::addColumn<double>("want");
        // 17 is 2/3×25 rounded.
        QTest::newRow("practice") << false << false << 17.0;
        // With ifxk set, the stored value is the scrambled 17, that is 17×7−1379.
        QTest::newRow("practice, xk") << false << true << 17.0 * 7 - 1379;
        QTest::newRow("exam") << true << false << 17.0;
        QTest::newRow("exam, xk") << true << true << 17.0 * 7 - 1379;
    }
    void storage()
    {
        QFETCH(bool, exam);
        QFETCH(bool, xk);
        QFETCH(double, want);
        themode = exam;
        ifxk = xk;
        selsin = 1;
        insertScoreRow();
        QCOMPARE(setprofilestring(godini(), "score", "selsin", "old"), 1);
        // Questions 1 and 2 are right; question 3 is answered 0100 against 1000.
        for (int i = 0; i < 3; ++i) question(1, i + 1, "1", i + 1, "1000", i < 2 ? "1000" : "0100");
        QCOMPARE(setprofilestring(examini(), "selsin", "total", "3"), 1);
        setWeight("selsin", "25");
        uo_ping st;
        st.pingsin();
        // Exam mode writes only the ksfshk column and leaves god.ini alone; practice writes only
        // god.ini and leaves the row at gd_zero.
        if (exam) {
            QCOMPARE(ksfshkScore("sc_selsin").toDouble(), want);
            QCOMPARE(godScore("selsin"), QStringLiteral("old"));
            // The neighbouring sc_selmul column stays gd_zero, so only the graded module's column
            // changes.
            QCOMPARE(ksfshkScore("sc_selmul").toDouble(), gd_zero);
        } else {
            QCOMPARE(godScore("selsin").toDouble(), want);
            QCOMPARE(ksfshkScore("sc_selsin").toDouble(), gd_zero);
        }
        // Both branches must decode back to 17: a scrambled want is unscrambled directly, and a
        // plain one is scrambled first.
        QCOMPARE(uo_ping::uf_jiemi(xk ? want : uo_ping::uf_jiami(want)), 17.0);
        QVERIFY(boxes->calls.isEmpty());
    }

    // A score that finds no row to update is reported, not lost in silence.
    void examScoreWithoutRowIsReported()
    {
        // Exam mode without insertScoreRow, so the update finds no row.
        themode = true;
        selsin = 1;
        question(1, 1, "1", 1, "1000", "1000");
        QCOMPARE(setprofilestring(examini(), "selsin", "total", "1"), 1);
        uo_ping st;
        st.pingsin();
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls[0].title, QStringLiteral("错误"));
        // The stop box names the examinee code.
        QVERIFY(boxes->calls[0].text.contains(gs_examcode));
        QCOMPARE(boxes->calls[0].icon, mb_icon::stopsign);
        QCOMPARE(ksfshkScore("sc_selsin").toString(), QStringLiteral("<no row>"));
    }

    // A practice score god.ini does not take is reported by the grading's
    // one box (the grading window): the engine keeps the module and the cause,
    // naming the file, and shows no box of its own.
    void practiceScoreWriteFailureIsReported()
    {
        selsin = 1;
        question(1, 1, "1", 1, "1000", "1000");
        // gs_path points into a folder that was never created, so god.ini cannot be written.
        gs_path = inst->root() + "/missing-folder/";
        uo_ping st;
        st.pingsin();
        // The engine shows no box; it keeps the failure for its caller.
        QCOMPARE(boxes->calls.size(), 0);
        QCOMPARE(st.failed_stores(), QStringList{QStringLiteral("单选题目")});
        QCOMPARE(st.failed_modules(), QList<exam_module>{exam_module::selsin});
        QCOMPARE(st.store_problems().size(), 1);
        // The problem text begins with the full god.ini path in fixed wording, followed by the
        // cause.
        QVERIFY2(st.store_problems()[0].startsWith(QStringLiteral("成绩文件“") + gs_path + QStringLiteral("god.ini”无法写入：")),
                 qPrintable(st.store_problems()[0]));
        // The failed write creates no file.
        QVERIFY(!QFile::exists(gs_path + "god.ini"));
    }

    void nullScore()
    {
        uo_ping st;
        QCOMPARE(setprofilestring(godini(), "score", "net", "4"), 1);
        // In practice a null score is not written: store_score returns false and god.ini keeps 4.
        QVERIFY(!st.store_score(exam_module::net, QVariant()));
        QCOMPARE(godScore("net"), QStringLiteral("4"));
        themode = true;
        insertScoreRow();
        // In exam mode the same null is written as SQL NULL and store_score returns true.
        QVERIFY(st.store_score(exam_module::net, QVariant()));
        QVERIFY(ksfshkScore("sc_net").isNull());
    }

    void scrambler()
    {
        // Zero scrambles to gd_zero, while 10 follows the ×7−1379 rule.
        QCOMPARE(uo_ping::uf_jiami(0.0), gd_zero);
        QCOMPARE(uo_ping::uf_jiami(10.0), 10.0 * 7 - 1379);
        // 6.25 survives the round trip exactly.
        QCOMPARE(uo_ping::uf_jiemi(uo_ping::uf_jiami(6.25)), 6.25);
        // Null in gives null out, in both directions.
        QVERIFY(uo_ping::uf_jiami(QVariant()).isNull());
        QVERIFY(uo_ping::uf_jiemi(QVariant()).isNull());
    }

    void pathSplitter_data()
    {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // The path part keeps its trailing separator, and the name is everything after the last
        // separator.
        QTest::newRow("full path") << "/home/x/testdirbak/111/win1.win" << "/home/x/testdirbak/111/" << "win1.win";
        QTest::newRow("bare name") << "win1.win" << "" << "win1.win";
        QTest::newRow("ends with separator") << "/a/b/" << "/a/b/" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("null") << QString() << "" << "";
    }
    void pathSplitter()
    {
        QFETCH(QString, all);
        QFETCH(QString, path);
        QFETCH(QString, name);
        // p and n start as x and y, so the test proves both are overwritten, even for empty or
        // null input.
        QString p = "x", n = "y";
        uo_ping::uf_spstr(all, p, n);
        QCOMPARE(p, path);
        QCOMPARE(n, name);
    }

    void initscoreWritesTheStandardWeights()
    {
        uo_ping st;
        st.initscore();
        QCOMPARE(profilestring(inifile, "score", "selsin", ""), QStringLiteral("25"));
        QCOMPARE(profilestring(inifile, "score", "word", ""), QStringLiteral("20"));
        QCOMPARE(profilestring(inifile, "score", "outlook", ""), QStringLiteral("10"));
        // selmul keeps the installed sample's value, which is also 10.
        QCOMPARE(profilestring(inifile, "score", "selmul", ""), QStringLiteral("10")); // not written: the sample's
    }

    // --- the driver -------------------------------------------------------

    void driverOrderAndTexts_data()
    {
        QTest::addColumn<QList<int>>("counts"); // wincz wzlr word excel ppt fp net outlook selsin selmul
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("boxes");
        // With every count at 0, only the opening and closing texts appear.
        QTest::newRow("nothing enabled") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                                         << QStringList{"开始进行评分……", "评分结束"} << 0;
        QTest::newRow("single choice only")
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 2, 0}
            << QStringList{"开始进行评分……", "开始进行单选题目评分……", "单选题目：第1道/共2道",
                           "单选题目：第2道/共2道", "评分结束"}
            << 0;
        // The outlook count alone grades nothing, and god.ini gets no mail key.
        QTest::newRow("e-mail is never graded") << QList<int>{0, 0, 0, 0, 0, 0, 0, 3, 0, 0}
                                                << QStringList{"开始进行评分……", "评分结束"} << 0;
        // Any non-zero count enables a module, −1 included for net; modules grade in the fixed
        // order shown, whatever the order of the counts.
        QTest::newRow("every module, fixed order, counts -1 grade")
            << QList<int>{1, 1, 1, 1, 1, 1, -1, 1, 1, 1}
            << QStringList{"开始进行评分……",
                           "开始进行单选题目评分……",
                           "单选题目：第1道/共2道",
                           "单选题目：第2道/共2道",
                           "开始进行多选题目评分……",
                           "多选题目：第1道/共1道",
                           "开始进行文字录入题目评分……",
                           "开始进行基本操作题目评分……",
                           "开始进行Word操作题目评分……",
                           "开始进行Excel操作题目评分……",
                           "开始进行PowerPoint操作题目评分……",
                           "开始进行FrontPage操作题目评分……",
                           "开始进行网络操作题目评分……",
                           "评分结束"}
            << 5; // wincz word excel ppt net: no grading component installed
    }
    void driverOrderAndTexts()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, texts);
        QFETCH(int, boxes);
        // module_count takes short; the list follows the column order in the data.
        for (int i = 0; i < 10; ++i) module_count(i) = short(counts[i]);
        question(1, 1, "1", 1, "1000", "1000");
        question(1, 2, "1", 2, "0100", "0100");
        QCOMPARE(setprofilestring(examini(), "selsin", "total", "2"), 1);
        // The single multiple-choice question is answered 1000 against 1100, earning 1 of 2
        // points, so selmul stores half its installed weight, 5.
        question(2, 1, "1", 1, "1100", "1000");
        QCOMPARE(setprofilestring(examini(), "selmul", "total", "1"), 1);
        referenceText(1, "abcd");
        QCOMPARE(setprofilestring(examini(), "wzlr", "context", "abcd"), 1);
        QCOMPARE(setprofilestring(godini(), "score", "wincz", "old"), 1);
        // Operation modules now lack their graders, so each enabled one shows the warning box and
        // keeps its old score.
        unregisterGraders();

        uo_ping st;
        // text() starts as a fixed prompt and ends as the closing progress text.
        QCOMPARE(st.text(), QStringLiteral("评分前先关闭其他窗口再评分"));
        QStringList seen;
        connect(&st, &uo_ping::progress, this, [&](const QString& t) { seen << t; });
        st.pingfen();
        QCOMPARE(seen, texts);
        QCOMPARE(st.text(), QStringLiteral("评分结束"));
        // this->boxes is the recorder; the local boxes is the expected count.
        QCOMPARE(this->boxes->calls.size(), boxes);
        QCOMPARE(st.failed_stores().size(), boxes); // each damaged module counts as not stored
        for (const auto& c : this->boxes->calls) {
            QCOMPARE(c.title, QStringLiteral("警告"));
            QCOMPARE(c.text, QStringLiteral("系统文件被破坏！"));
            QCOMPARE(c.icon, mb_icon::stopsign);
        }
        // Only what was graded is written; a module without its grader keeps its score.
        QCOMPARE(godScore("selsin"), counts[8] ? QStringLiteral("20") : QStringLiteral("<none>"));
        // selmul is 1 of 2 points, selsin 2 of 2, and wzlr is typed exactly; wincz keeps its old
        // score.
        QCOMPARE(godScore("selmul"), counts[9] ? QStringLiteral("5") : QStringLiteral("<none>"));
        QCOMPARE(godScore("wzlr"), counts[1] ? QStringLiteral("10") : QStringLiteral("<none>"));
        QCOMPARE(godScore("wincz"), QStringLiteral("old"));
        QCOMPARE(godScore("mail"), QStringLiteral("<none>"));
    }

    // Word is started from its registered open command, as a program with an
    // argument list (no shell), then the grading waits 5 seconds.
    void wordStart_data()
    {
        QTest::addColumn<QString>("command"); // null: not registered
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("not registered") << QString() << QString() << QStringList{};
        // The quoted program may contain blanks; '%1' is dropped and the rest become arguments.
        QTest::newRow("quoted program and placeholder")
            << "\"/opt/office/word processor\" --norestore \"%1\"" << "/opt/office/word processor"
            << QStringList{"--norestore"};
        QTest::newRow("plain program") << "/usr/bin/writer %1" << "/usr/bin/writer" << QStringList{};
        // No shell is involved, so the semicolon stays in the program name and the rest are plain
        // arguments.
        QTest::newRow("shell text stays arguments")
            << "/usr/bin/writer; touch /tmp/x \"%1\"" << "/usr/bin/writer;" << QStringList{"touch", "/tmp/x"};
    }
    void wordStart()
    {
        QFETCH(QString, command);
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        // An empty value name means the key's default value.
        const QString key = "HKEY_CLASSES_ROOT\\Applications\\WINWORD.EXE\\shell\\Open\\command";
        if (!command.isNull()) QCOMPARE(registry::set_string(key, "", command), 1);
        QStringList events;
        QString startedProgram;
        QStringList startedArgs;
        // Returning true reports a successful start.
        runtime::set_run_hook([&](const QString& p, const QStringList& a, const QString&) {
            events << "run";
            startedProgram = p;
            startedArgs = a;
            return true;
        });
        // Replaces init's no-op, so the pause appears in events between run and the closing text.
        runtime::set_sleep_hook([&](int ms) { events << "sleep " + QString::number(ms); });
        word = 1;
        unregisterGraders();
        uo_ping st;
        connect(&st, &uo_ping::progress, this, [&](const QString& t) { events << t; });
        st.pingfen();
        // The 5000 ms pause follows the start, and it happens even when no command is registered.
        const QStringList want = program.isNull()
                                     ? QStringList{"开始进行评分……", "开始进行Word操作题目评分……", "sleep 5000", "评分结束"}
                                     : QStringList{"开始进行评分……", "开始进行Word操作题目评分……", "run", "sleep 5000",
                                                   "评分结束"};
        QCOMPARE(events, want);
        QCOMPARE(startedProgram, program);
        QCOMPARE(startedArgs, args);
        // The Word grading follows the pause (its component is not installed here).
        QCOMPARE(boxes->texts(), QStringList{"系统文件被破坏！"});
    }

    void noWordNoStartNoPause()
    {
        int runs = 0, sleeps = 0;
        // A comma expression: count the run, then report success.
        runtime::set_run_hook([&](const QString&, const QStringList&, const QString&) { return ++runs, true; });
        runtime::set_sleep_hook([&](int) { ++sleeps; });
        excel = 1;
        uo_ping st;
        st.pingfen();
        // With only the excel module enabled, nothing is started and no pause is requested.
        QCOMPARE(runs, 0);
        QCOMPARE(sleeps, 0);
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test; the moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(tst_uo_ping)
#include "tst_uo_ping.moc"
