/*
 * Checks the per-module grading routines of uo_ping against a recording component. Each test
 * writes answer-file lists and score weights into ini files, queues readings on the component's
 * "readings" property, and runs one ping routine. It then compares the component's "log" of
 * create, set, get, call and destroy entries, the score written to god.ini or to the ksfshk row,
 * and the message boxes captured. init builds a fresh installation, registers the recorder from
 * the program's ocx folder and loads the same file as a plugin so the test can steer it through
 * properties; cleanup undoes this. Exam-mode tests first insert a ksfshk row with 7.0 in each
 * score column, so an untouched score can be told apart from a stored one.
 */
#include "checker_abort.h"
#include "app/globals.h"
#include "grading/ue_pagegrade.h"
#include "grading/uo_ping.h"
#include "platform/component.h"
#include "platform/paths.h"
#include "platform/pbwindow.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPluginLoader>
#include <QProcess>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>

// The operation graders of the grading engine against a recording component
// registered under every grading ProgID: which members they set and read, in
// which order, what they store, and how they fail.
class tst_ping_operations : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    // A fresh installation for each test, started in init and reset in cleanup before the box
    // recorder.
    std::unique_ptr<test_installation> inst;
    // Root object of the loaded recorder plugin; its "log" and "readings" properties are the only
    // channel between the test and the component the grader creates.
    QObject* factory = nullptr;

    QString examini() const { return paths::exam_ini_file(testdir, gs_examcode); }
    // The trailing slash matters because expected log entries append file names and subfolders
    // directly, e.g. work() + "wordkt/".
    QString work() const { return paths::examinee_folder(testdir, gs_examcode) + QLatin1Char('/'); }
    QString backup() const { return paths::examinee_backup_folder(testdir, gs_examcode) + QLatin1Char('/'); }
    QString godScore(const QString& key) const { return profilestring(gs_path + "god.ini", "score", key, "<none>"); }
    QStringList log() const { return factory->property("log").toStringList(); }
    // Maps a member name to a list of values; as the tests use it, successive gets of one member
    // return the list's values in order, e.g. wingrade {60, 50} for two answer files.
    void readings(const QVariantMap& r) { factory->setProperty("readings", r); }
    // Writes ansnum and then ans1, ans2, … from the list, index i going to key ans(i+1); a null
    // entry writes no key at all, while "" writes an empty value that the grader skips.
    void answerFiles(const QString& section, const QString& ansnum, const QStringList& entries)
    {
        // Every write must report 1, so a failed ini write stops the test here instead of showing
        // up later as a wrong log.
        QCOMPARE(setprofilestring(examini(), section, "ansnum", ansnum), 1);
        for (int i = 0; i < entries.size(); ++i)
            if (!entries[i].isNull())
                QCOMPARE(setprofilestring(examini(), section, "ans" + QString::number(i + 1), entries[i]), 1);
    }
    // Deleting the class key of the ProgID makes creating that component fail, which
    // creationFailureRealBox uses for WordGrader.grade.
    void unregister(const QString& progid) { QCOMPARE(registry::remove_key(oleobject::classes_key(progid)), 1); }

private slots:
    void init()
    {
        fail_on_checker_abort();
        // Message boxes are captured by this recorder instead of being shown;
        // creationFailureRealBox resets it to get real boxes.
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        QVERIFY2(inst->start(), qPrintable(inst->error()));
        // All examinee, backup and exam-ini paths are derived from this code, so it is set before
        // any of them is built.
        gs_examcode = QStringLiteral("11111111111");
        // Counts for indices 0 to 9 are zeroed so values left by an earlier test do not carry into
        // the next.
        for (int i = 0; i < 10; ++i) module_count(i) = 0;
        QVERIFY(QDir().mkpath(backup()));
        QVERIFY(QDir().mkpath(work()));
        // Components load only from the program's ocx/ folder.
        const QString recorder = inst->program() + "ocx/recorder.ocx";
        // The recorder is copied under the program's own ocx folder, because components are loaded
        // only from there.
        QVERIFY(QFile::copy(RECORDER_OCX, recorder));
        QProcess reg;
        // regsvr32 runs silently with /s and must exit with 0 within 30 seconds, otherwise the
        // ProgIDs would not resolve.
        reg.start(inst->program() + "system/regsvr32", {"/s", recorder});
        QVERIFY(reg.waitForFinished(30000));
        QCOMPARE(reg.exitCode(), 0);
        // The same file is loaded as a Qt plugin so that the test holds the recorder's factory
        // object and can read and set its properties.
        QPluginLoader loader(recorder);
        factory = loader.instance();
        QVERIFY(factory);
        // The log and readings are cleared, so each test sees only the entries of its own run.
        factory->setProperty("log", QStringList());
        readings({});
        // Every module gets weight 10 in the score section; a test changes a weight only where it
        // matters (officeProtocol).
        for (const char* key : {"wincz", "word", "excel", "ppt", "fp", "net", "outlook"})
            QCOMPARE(setprofilestring(inifile, "score", key, "10"), 1);
        // The limit is static, so it is reset here each time; mailWaitIsBounded lowers it to 300.
        uo_ping::set_mail_wait_limit(60000);
        // A no-op sleep hook makes any sleep inside the grading return at once, so waits cost no
        // wall time.
        runtime::set_sleep_hook([](int) {});
    }
    void cleanup()
    {
        // The hook is cleared before the installation goes, so no later code calls the no-op
        // lambda.
        runtime::set_sleep_hook(nullptr);
        inst.reset();
        boxes.reset();
    }

    // Windows: four settings per listed answer file, then one reading; empty
    // entries skipped; the readings summed out of 100.
    void windowsProtocol()
    {
        // The empty second entry is skipped, so only a1.ini and a3.ini are graded.
        answerFiles("wincz", "3", {backup() + "a1.ini", "", backup() + "a3.ini"});
        readings({{"wingrade", QVariantList{60, 50}}});
        uo_ping().pingwin();
        // Per file, four settings and then one get; the component is created once before the first
        // file and destroyed once after the last.
        QCOMPARE(log(), (QStringList{"create WinGrader.grade",
                                     "set debugok=true", "set pathofstu=" + work(), "set pathofanswer=" + backup(),
                                     "set answername=a1.ini", "get wingrade",
                                     "set debugok=true", "set pathofstu=" + work(), "set pathofanswer=" + backup(),
                                     "set answername=a3.ini", "get wingrade", "destroy"}));
        // (60 + 50) / 100 × weight 10 = 11.
        QCOMPARE(godScore("wincz"), QStringLiteral("11"));
        QVERIFY(boxes->calls.isEmpty());
    }

    // The Office family: the member names of each, the zeroed reading before
    // every file (Word, Excel), points possible read before points achieved.
    void officeProtocol_data()
    {
        QTest::addColumn<QString>("module");
        // Each template line is filled per answer file; %2 becomes the work folder plus the
        // module's subfolder from the "sub" column.
        QTest::addColumn<QStringList>("perFile"); // %1: answer folder, %2: work place, %3: file name
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("achieved");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("weight"); // each module its own weight
        QTest::addColumn<QString>("stored");
        // Word: rounded achieved 8 + 5 = 13 of 10 + 10 = 20 possible, × weight 10 = 6.5; excel
        // with weight 20 gives 13 and ppt with weight 30 gives 19.5.
        QTest::newRow("word") << "word"
                              << QStringList{"set edebug2=true", "set stuexcelgradeget=0", "set isgetname=false",
                                             "set pathofans=%1", "set pathofwordfile=%2", "set ansname=%3",
                                             "get wordallgrade", "get stuexcelgradeget"}
                              << "wordallgrade" << "stuexcelgradeget" << "wordkt/" << "10" << "6.5";
        QTest::newRow("excel") << "excel"
                               << QStringList{"set edebug=true", "set excelgrade=0", "set pathofans=%1",
                                              "set pathofexl=%2", "set ansname=%3", "get excelallgrade",
                                              "get excelgrade"}
                               << "excelallgrade" << "excelgrade" << "Excelkt/" << "20" << "13";
        QTest::newRow("ppt") << "ppt"
                             << QStringList{"set edebug=true", "set pathofpptans=%1", "set pathofpptfile=%2",
                                            "set ansname=%3", "get stdpptallgrade", "get stdpptgrade"}
                             << "stdpptallgrade" << "stdpptgrade" << "Powpitkt/" << "30" << "19.5";
    }
    void officeProtocol()
    {
        QFETCH(QString, module);
        QFETCH(QStringList, perFile);
        QFETCH(QString, total);
        QFETCH(QString, achieved);
        QFETCH(QString, sub);
        QFETCH(QString, weight);
        QFETCH(QString, stored);
        // The word weight is put back to 10 first; for the word row the next line writes the same
        // key again.
        QCOMPARE(setprofilestring(inifile, "score", "word", "10"), 1);
        QCOMPARE(setprofilestring(inifile, "score", module, weight), 1);
        answerFiles(module, "2", {backup() + "k1.ini", backup() + "k2.ini"});
        // Fractional points are rounded into the sums: 8 + 5 of 20.
        readings({{total, QVariantList{10, 10}}, {achieved, QVariantList{7.5, 4.6}}});
        uo_ping st;
        if (module == "word") st.pingword();
        else if (module == "excel") st.pingexcel();
        else st.pingppt();
        // The ProgID the recorder logs when the grader creates the component for this module.
        const QString progid = module == "word" ? "WordGrader.grade" : module == "excel" ? "ExcelGrader.grade" : "SlideGrader.grade";
        QStringList want{"create " + progid};
        for (const QString& name : {QStringLiteral("k1.ini"), QStringLiteral("k2.ini")})
            for (const QString& line : perFile) want << QString(line).replace("%1", backup()).replace("%2", work() + sub).replace("%3", name);
        want << "destroy";
        QCOMPARE(log(), want);
        QCOMPARE(godScore(module), stored);
    }

    // Exam mode sets the debug flag false; points possible of 0 store 0.
    void zeroGuardAndExamMode()
    {
        // Turns on exam mode, in which the score goes to the ksfshk row instead of god.ini.
        themode = true;
        // examcode, exammemo 1, then 7.0 for each of the ten score columns.
        QVariantList binds{gs_examcode, 1};
        for (int i = 0; i < 10; ++i) binds << 7.0;
        QVERIFY(sqlca.exec("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, sc_net, "
                           "sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                           binds));
        answerFiles("excel", "1", {backup() + "k1.ini"});
        // Points possible of 0 with 5 achieved: the guard stores 0.
        readings({{"excelallgrade", QVariantList{0}}, {"excelgrade", QVariantList{5}}});
        uo_ping().pingexcel();
        QVERIFY(log().contains("set edebug=false"));
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_excel FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        // 0.0 in place of the inserted 7.0 shows the store took place.
        QCOMPARE(row.value(0).toDouble(), 0.0);
    }

    // A damaged answer-file count (too large, below 0, not a number) is
    // bounded as the choice questions' is, with a message naming it; the
    // files listed within the bound are graded.
    void answerFileCountBounded_data()
    {
        QTest::addColumn<QString>("ansnum");
        // This count and the next lie beyond the bound of 999; the next one is too large even for
        // a 64-bit integer.
        QTest::newRow("too large") << "2000000000";
        QTest::newRow("beyond any number") << "99999999999999999999";
        QTest::newRow("negative") << "-3";
        QTest::newRow("minus one") << "-1";
        QTest::newRow("not a number") << "2x";
        QTest::newRow("empty") << "";
    }
    void answerFileCountBounded()
    {
        QFETCH(QString, ansnum);
        answerFiles("wincz", ansnum, {backup() + "a1.ini", "", backup() + "a3.ini"});
        readings({{"wingrade", QVariantList{60, 20}}});
        QElapsedTimer t;
        t.start();
        uo_ping().pingwin();
        // Finishing well under 60 seconds shows the huge count was cut to the bound and not walked
        // through.
        QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
        // Exactly one error box, whose text names the section, the value in quotes and the bound
        // 999.
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls[0].title, QStringLiteral("错误"));
        const QString text = boxes->calls[0].text;
        QVERIFY2(text.contains("wincz") && text.contains("“" + ansnum + "”") && text.contains("上限 999"),
                 qPrintable(text));
        // Within the bound only ans1 to ans3 exist and ans2 is empty, so two files are graded
        // whatever the count was.
        QCOMPARE(log().count("get wingrade"), 2);
        // (60 + 20) / 100 × 10 = 8.
        QCOMPARE(godScore("wincz"), QStringLiteral("8"));
    }

    // Counts within the bound are taken without a word.
    void answerFileCountWithinBound_data()
    {
        QTest::addColumn<QString>("ansnum");
        QTest::addColumn<int>("graded");
        // "0" grades no file; " 3 " is read as 3 despite the blanks; "999" still grades only the
        // two present non-empty entries.
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("blanks around") << " 3 " << 2;
        QTest::newRow("the bound") << "999" << 2;
    }
    void answerFileCountWithinBound()
    {
        QFETCH(QString, ansnum);
        QFETCH(int, graded);
        answerFiles("wincz", ansnum, {backup() + "a1.ini", "", backup() + "a3.ini"});
        readings({{"wingrade", QVariantList{60, 20}}});
        uo_ping().pingwin();
        // On failure the texts of any boxes shown are printed.
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        QCOMPARE(log().count("get wingrade"), graded);
    }

    // No answer files: created and destroyed, 0 stored.
    void noAnswerFiles()
    {
        // "old" makes it visible that the 0 is a fresh store and not a leftover.
        QCOMPARE(setprofilestring(gs_path + "god.ini", "score", "word", "old"), 1);
        uo_ping().pingword();
        // With no ansnum key for word, the component is still created and destroyed, with nothing
        // set or read in between.
        QCOMPARE(log(), (QStringList{"create WordGrader.grade", "destroy"}));
        QCOMPARE(godScore("word"), QStringLiteral("0"));
    }

    // A reading without a value never stores a null score, and a reading out
    // of its range never a score above the module's weight: the module counts
    // as a failed component, nothing is stored.
    void damagedReading_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QVariantMap>("given");
        // The shared map holds wordallgrade and rate only, so wingrade, stuexcelgradeget, gogogo
        // and score have no value; rate at 100 lets the mail wait end and reach score.
        const QVariantMap noValue{{"wordallgrade", QVariantList{10}}, {"rate", QVariantList{100}}};
        QTest::newRow("wincz") << "wincz" << noValue;
        QTest::newRow("word achieved") << "word" << noValue;
        QTest::newRow("net") << "net" << noValue;
        QTest::newRow("mail score") << "mail" << noValue;
        // Range rows: wincz and net readings must lie in 0 to 100, word's achieved in 0 to points
        // possible with possible not below 0, and mail's score at most 100.
        QTest::newRow("wincz above 100") << "wincz" << QVariantMap{{"wingrade", QVariantList{1000}}};
        QTest::newRow("wincz below 0") << "wincz" << QVariantMap{{"wingrade", QVariantList{-1}}};
        QTest::newRow("word achieved above possible")
            << "word" << QVariantMap{{"wordallgrade", QVariantList{10}}, {"stuexcelgradeget", QVariantList{12}}};
        QTest::newRow("word possible below 0")
            << "word" << QVariantMap{{"wordallgrade", QVariantList{-10}}, {"stuexcelgradeget", QVariantList{-10}}};
        QTest::newRow("net above 100") << "net" << QVariantMap{{"gogogo", QVariantList{100.5}}};
        QTest::newRow("net below 0") << "net" << QVariantMap{{"gogogo", QVariantList{-5}}};
        QTest::newRow("mail score above 100")
            << "mail" << QVariantMap{{"rate", QVariantList{100}}, {"score", QVariantList{101}}};
    }
    void damagedReading()
    {
        QFETCH(QString, module);
        QFETCH(QVariantMap, given);
        QCOMPARE(setprofilestring(gs_path + "god.ini", "score", module, "old"), 1);
        // Word, net and mail rows all write their answer file under the word section.
        answerFiles(module == "wincz" ? "wincz" : "word", "1", {backup() + "k1.ini"});
        readings(given);
        uo_ping st;
        if (module == "wincz") st.pingwin();
        else if (module == "word") st.pingword();
        else if (module == "net") st.pingnet();
        else st.pingmail();
        // Exactly one box, the damaged-system-files message.
        QCOMPARE(boxes->texts(), QStringList{"系统文件被破坏！"});
        // The earlier "old" score stays, so a bad reading never overwrites a stored score.
        QCOMPARE(godScore(module), QStringLiteral("old"));
        // Counted as not stored: a grading window sends nothing of this run.
        QCOMPARE(st.failed_stores().size(), 1);
        // The component is destroyed even after the failed reading.
        QCOMPARE(log().last(), QStringLiteral("destroy"));
    }

    // In exam mode too: a component whose reading has no number (a key it
    // cannot read) or lies out of range shows the damaged-installation box,
    // leaves the examinee's stored score as it was and counts as not stored,
    // so the run's scores are not sent.
    void damagedReadingInExamMode_data()
    {
        QTest::addColumn<QVariantMap>("given");
        QTest::newRow("no number") << QVariantMap{{"wordallgrade", QVariantList{10}}};
        QTest::newRow("above the points possible")
            << QVariantMap{{"wordallgrade", QVariantList{10}}, {"stuexcelgradeget", QVariantList{1000}}};
    }
    void damagedReadingInExamMode()
    {
        QFETCH(QVariantMap, given);
        themode = true;
        QVariantList binds{gs_examcode, 1};
        for (int i = 0; i < 10; ++i) binds << 7.0;
        QVERIFY(sqlca.exec("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, sc_net, "
                           "sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                           binds));
        answerFiles("word", "1", {backup() + "k1.ini"});
        readings(given);
        uo_ping engine;
        engine.pingword();
        QCOMPARE(boxes->texts(), QStringList{"系统文件被破坏！"});
        // The failed store is listed under the module's display name.
        QCOMPARE(engine.failed_stores(), QStringList{"Word操作"});
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_word FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        // The inserted 7.0 is untouched.
        QCOMPARE(row.value(0).toDouble(), 7.0);
    }

    // The edges of the ranges are readings like any other.
    void readingAtItsBounds_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QVariantMap>("given");
        QTest::addColumn<QString>("stored");
        // 100 / 100 × 10 = 10; net at 0 stores 0, and word with 10 of 10 stores the full weight.
        QTest::newRow("wincz 100") << "wincz" << QVariantMap{{"wingrade", QVariantList{100}}} << "10";
        QTest::newRow("net 0") << "net" << QVariantMap{{"gogogo", QVariantList{0}}} << "0";
        QTest::newRow("net 100") << "net" << QVariantMap{{"gogogo", QVariantList{100}}} << "10";
        QTest::newRow("word all achieved")
            << "word" << QVariantMap{{"wordallgrade", QVariantList{10}}, {"stuexcelgradeget", QVariantList{10}}} << "10";
    }
    void readingAtItsBounds()
    {
        QFETCH(QString, module);
        QFETCH(QVariantMap, given);
        QFETCH(QString, stored);
        answerFiles(module == "wincz" ? "wincz" : "word", "1", {backup() + "k1.ini"});
        readings(given);
        uo_ping st;
        if (module == "wincz") st.pingwin();
        else if (module == "word") st.pingword();
        else st.pingnet();
        // No box: a reading exactly at a range edge is accepted.
        QVERIFY(boxes->calls.isEmpty());
        QCOMPARE(godScore(module), stored);
    }

    void network()
    {
        readings({{"gogogo", QVariantList{55}}});
        uo_ping().pingnet();
        // Net sets no member: a single call with the work folder returns its reading.
        QCOMPARE(log(), (QStringList{"create NetGrader.grade", "call gogogo(" + work() + ")", "destroy"}));
        // 55 / 100 × 10 = 5.5.
        QCOMPARE(godScore("net"), QStringLiteral("5.5"));
    }

    // rate is read until it is 100, with events processed in between; score
    // once, stored under "mail" with the weight of "outlook".
    void mail()
    {
        QCOMPARE(setprofilestring(inifile, "score", "outlook", "10"), 1);
        // rate returns 0, then no value, then 99, then 100; only 100 ends the wait, so it is read
        // four times before score.
        readings({{"rate", QVariantList{0, QVariant(), 99, 100}}, {"score", QVariantList{80}}});
        int ticks = 0;
        QTimer t;
        // A zero-interval timer counts ticks; a count above zero shows events were processed while
        // the wait ran.
        connect(&t, &QTimer::timeout, [&] { ++ticks; });
        t.start(0);
        uo_ping().pingmail();
        QCOMPARE(log(), (QStringList{"create MailGrader.grade", "call setstudentdir(" + work() + ")", "call gogogo()",
                                     "get rate", "get rate", "get rate", "get rate", "get score", "destroy"}));
        // 80 / 100 × outlook's weight 10 = 8, stored under "mail", and no "outlook" key is
        // written.
        QCOMPARE(godScore("mail"), QStringLiteral("8"));
        QCOMPARE(godScore("outlook"), QStringLiteral("<none>"));
        QVERIFY(ticks > 0);
    }

    void mailWaitIsBounded()
    {
        QCOMPARE(setprofilestring(gs_path + "god.ini", "score", "mail", "old"), 1);
        // rate never reaches 100, so the wait can only end at its limit.
        readings({{"rate", QVariantList{10}}, {"score", QVariantList{80}}});
        // A 300 ms limit keeps the test short.
        uo_ping::set_mail_wait_limit(300);
        uo_ping().pingmail();
        QCOMPARE(boxes->calls.size(), 1);
        // The box says grading was not finished; score is never read and "old" stays.
        QVERIFY(boxes->calls[0].text.contains("没有完成评分"));
        QVERIFY(!log().contains("get score"));
        QCOMPARE(godScore("mail"), QStringLiteral("old"));
    }

    // A component that cannot be created: one real warning box, nothing
    // stored, the next module graded.
    void creationFailureRealBox()
    {
        unregister("WordGrader.grade");
        answerFiles("excel", "1", {backup() + "k1.ini"});
        readings({{"excelallgrade", QVariantList{10}}, {"excelgrade", QVariantList{10}}});
        QCOMPARE(setprofilestring(gs_path + "god.ini", "score", "word", "old"), 1);
        // Dropping the recorder and installing the Qt box handler makes the grader show a real
        // modal QMessageBox.
        boxes.reset();
        install_qt_messagebox();
        QStringList seen;
        QTimer answer;
        // Every 50 ms the active modal box, if any, is recorded as title|text|icon and closed with
        // its first button; without this the modal loop would block the test.
        connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->windowTitle() + "|" + box->text() + "|" + QString::number(box->icon());
                box->buttons().first()->click();
            }
        });
        answer.start(50);
        // Selects the word and excel modules for pingfen.
        word = 1;
        excel = 1;
        uo_ping().pingfen();
        // The handler is cleared so later code shows no real boxes.
        set_messagebox_handler(nullptr);
        // One box with the warning title, the damaged-files text and the Critical icon.
        QCOMPARE(seen, QStringList{"警告|系统文件被破坏！|" + QString::number(QMessageBox::Critical)});
        QCOMPARE(godScore("word"), QStringLiteral("old"));
        // Excel is still graded after word fails: 10 / 10 × 10 = 10.
        QCOMPARE(godScore("excel"), QStringLiteral("10"));
    }

    // The web page: one grader instance for ids 1 to 8, none otherwise; an id
    // outside 1 to 8 stores 0 and says so in practice mode.
    void pageDispatch_data()
    {
        QTest::addColumn<QString>("id"); // null: no key
        QTest::addColumn<int>("made");
        QTest::addColumn<int>("boxes");
        // Without an exam/fp key the id counts as 1.
        QTest::newRow("no key is 1") << QString() << 1 << 0;
        QTest::newRow("1") << "1" << 1 << 0;
        QTest::newRow("8") << "8" << 1 << 0;
        // Ids outside 1 to 8 create no grader and show one box; every row stores 0, and no page is
        // written in this test.
        QTest::newRow("9") << "9" << 0 << 1;
        QTest::newRow("0") << "0" << 0 << 1;
        QTest::newRow("-1") << "-1" << 0 << 1;
        QTest::newRow("text") << "x" << 0 << 1;
    }
    void pageDispatch()
    {
        QFETCH(QString, id);
        QFETCH(int, made);
        QFETCH(int, boxes);
        if (!id.isNull()) QCOMPARE(setprofilestring(gs_path + "god.ini", "exam", "fp", id), 1);
        QCOMPARE(setprofilestring(gs_path + "god.ini", "score", "fp", "old"), 1);
        const int before = ue_pagegrade::instances_made();
        uo_ping().pingfp();
        QCOMPARE(ue_pagegrade::instances_made() - before, made);
        // this-> is needed because the fetched int boxes hides the member.
        QCOMPARE(this->boxes->calls.size(), boxes);
        QCOMPARE(godScore("fp"), QStringLiteral("0"));
    }

    // The grader of the question's id grades: a page done for question 8
    // earns the weight under id 8 and nothing under id 1.
    void pageGraderOfTheQuestion_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("stored");
        QTest::newRow("8") << "8" << "10";
        QTest::newRow("1") << "1" << "0";
    }
    void pageGraderOfTheQuestion()
    {
        QFETCH(QString, id);
        QFETCH(QString, stored);
        // The page sits under fropkt/web8, so only the grader for id 8 finds it.
        QVERIFY(QDir().mkpath(work() + "fropkt/web8"));
        QFile page(work() + "fropkt/web8/poem.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>古诗欣赏</title></head><body><h2 align=center>静夜思</h2><p><i>李白</i></p>"
                   "<p>床前明月光，疑是地上霜。</p><p>举头望明月，低头思故乡。</p><hr></body></html>");
        page.close();
        QCOMPARE(setprofilestring(gs_path + "god.ini", "exam", "fp", id), 1);
        uo_ping().pingfp();
        // Id 8 earns the full weight 10; id 1 stores 0 for the same folder.
        QCOMPARE(godScore("fp"), stored);
        QVERIFY(boxes->calls.isEmpty());
    }

    // A page checker that cannot run is a damaged installation, not a page
    // of 0 points: a box, nothing stored, the module counted as not stored
    // (so no score is sent), the next module graded. A checker that fails
    // only on the examinee's page costs that page its points: 0 is stored
    // without a box.
    void pageCheckerFaults_data()
    {
        // The script written under the checker's installed name, gs_path + "pagecheck".
        QTest::addColumn<QByteArray>("checker"); // the script in its place ("" for none)
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("installationFault");
        QTest::newRow("missing") << QByteArray() << true << true;
        // Would run the real checker, but has no execute permission.
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexec \"$0.real\" \"$@\"\n") << false << true;
        QTest::newRow("crashes on every page") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << true << true;
        // Kills itself only when its second argument starts with web8/, otherwise runs the real
        // checker.
        QTest::newRow("crashes on this page only")
            << QByteArray("#!/bin/sh\ncase \"$2\" in web8/*) kill -SEGV $$;; esac\nexec \"$0.real\" \"$@\"\n") << true
            << false;
    }
    void pageCheckerFaults()
    {
        QFETCH(QByteArray, checker);
        QFETCH(bool, executable);
        QFETCH(bool, installationFault);
        QVERIFY(QDir().mkpath(work() + "fropkt/web8"));
        QFile page(work() + "fropkt/web8/poem.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>古诗欣赏</title></head><body><h2 align=center>静夜思</h2><p><i>李白</i></p>"
                   "<p>床前明月光，疑是地上霜。</p><p>举头望明月，低头思故乡。</p><hr></body></html>");
        page.close();
        QCOMPARE(setprofilestring(gs_path + "god.ini", "exam", "fp", "8"), 1);
        // A first run with the real checker stores 10, so the page itself is worth full points.
        uo_ping().pingfp();
        QCOMPARE(godScore("fp"), QStringLiteral("10"));
        const QString installed = gs_path + "pagecheck";
        // The real checker moves to pagecheck.real; in the "missing" row nothing takes its place.
        QVERIFY(QFile::rename(installed, installed + ".real"));
        if (!checker.isEmpty()) {
            QFile script(installed);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(checker);
            script.close();
            // Owner read and write, plus execute only when the row asks for it.
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                                          (executable ? QFile::ExeOwner : QFile::Permissions())));
        }
        readings({{"gogogo", QVariantList{50}}});
        // fp and net are both selected, so pingfen grades net after the page module.
        fp = 1;
        net = 1;
        uo_ping engine;
        engine.pingfen();
        if (installationFault) {
            QCOMPARE(boxes->texts(), QStringList{"系统文件被破坏！"});
            QCOMPARE(boxes->calls[0].title, QStringLiteral("警告"));
            // The 10 from the first run stays.
            QCOMPARE(godScore("fp"), QStringLiteral("10"));
            QCOMPARE(engine.failed_stores(), QStringList{"FrontPage操作"});
        } else {
            QVERIFY(boxes->calls.isEmpty());
            QCOMPARE(godScore("fp"), QStringLiteral("0"));
            QVERIFY(engine.failed_stores().isEmpty());
        }
        // The network module after it is graded either way.
        QCOMPARE(godScore("net"), QStringLiteral("5"));
    }

    // Exam mode reads the drawn web-page question from its own column.
    void pageExamModeDrawnQuestion()
    {
        themode = true;
        QVariantList binds{gs_examcode, 1};
        for (int i = 0; i < 10; ++i) binds << 7.0;
        QVERIFY(sqlca.exec("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, sc_net, "
                           "sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                           binds));
        // Every other question column names question 1.
        QVERIFY(sqlca.exec("INSERT INTO ksksxx (examcode, lefttime, hasping, t_wincz, t_wzlr, t_word, t_excel, t_net, "
                           "t_ppt, t_fp, t_outlook) VALUES (?, '0', 0, 1, 1, 1, 1, 1, 1, 8, 1)",
                           {gs_examcode}));
        QVERIFY(QDir().mkpath(work() + "fropkt/web8"));
        QFile page(work() + "fropkt/web8/poem.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>古诗欣赏</title></head><body><h2 align=center>静夜思</h2><p><i>李白</i></p>"
                   "<p>床前明月光，疑是地上霜。</p><p>举头望明月，低头思故乡。</p><hr></body></html>");
        page.close();
        uo_ping().pingfp();
        QVERIFY(boxes->calls.isEmpty());
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_fp FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        // The page under web8 earns the full weight 10.
        QCOMPARE(row.value(0).toDouble(), 10.0);
    }

    // Exam mode reads the drawn question; without a row the id is 0: 0 stored, no box.
    void pageExamMode()
    {
        themode = true;
        QVariantList binds{gs_examcode, 1};
        for (int i = 0; i < 10; ++i) binds << 7.0;
        QVERIFY(sqlca.exec("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, sc_net, "
                           "sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                           binds));
        // With no ksksxx row the id is 0, so no grader instance is made.
        const int before = ue_pagegrade::instances_made();
        uo_ping().pingfp();
        QCOMPARE(ue_pagegrade::instances_made(), before);
        QVERIFY(boxes->calls.isEmpty());
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_fp FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        // 0 replaces the inserted 7.0, with no box shown.
        QCOMPARE(row.value(0).toDouble(), 0.0);
    }
};

// Runs each private slot in turn, with init before and cleanup after each one.
QTEST_MAIN(tst_ping_operations)
#include "tst_ping_operations.moc"
