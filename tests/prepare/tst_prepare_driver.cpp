// The preparation driver: which steps run, in which order, under which flags;
// the examinee rows; stopping on a failed row or folder; unsafe names; whole
// papers from the sample bank with the real seed program.
#include "prepfixture.h"

#include "app/globals.h"
#include "platform/durable.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "prepare/uo_inital.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Records every step init() calls; runs the real step only when pass is set.
class recorder : public uo_inital {
public:
    // Step names in the order init() invoked them; each test compares this list with the steps it
    // expects, so a new step or a new order shows up here.
    QStringList calls;
    // False by default, so every override only records its name. copyfile and blankfolders then
    // report success, and init() goes on through the later steps without touching the disk.
    bool pass = false;

    // When pass is false this returns true without copying, so init() sees a made folder and calls
    // the steps that follow.
    bool copyfile() override
    {
        calls << QStringLiteral("copyfile");
        return pass ? uo_inital::copyfile() : true;
    }
    bool blankfolders() override
    {
        calls << QStringLiteral("blankfolders");
        return pass ? uo_inital::blankfolders() : true;
    }
    void randmode() override
    {
        // Each void step goes through step(), so its name is listed even when the real step runs
        // and stops the preparation.
        step("randmode", [this] { uo_inital::randmode(); });
    }
    void initwincz() override
    {
        step("initwincz", [this] { uo_inital::initwincz(); });
    }
    void initword() override
    {
        step("initword", [this] { uo_inital::initword(); });
    }
    void initexcel() override
    {
        step("initexcel", [this] { uo_inital::initexcel(); });
    }
    void initppt() override
    {
        step("initppt", [this] { uo_inital::initppt(); });
    }
    void initfp() override
    {
        step("initfp", [this] { uo_inital::initfp(); });
    }
    void initnet() override
    {
        step("initnet", [this] { uo_inital::initnet(); });
    }
    void selsin() override
    {
        step("selsin", [this] { uo_inital::selsin(); });
    }
    void selmul() override
    {
        step("selmul", [this] { uo_inital::selmul(); });
    }
    void checkwzlr() override
    {
        step("checkwzlr", [this] { uo_inital::checkwzlr(); });
    }

private:
    // Records the name before running the real step. A stopped preparation therefore lists the
    // failing step last, which is what failed_read_stops_everything and bank_without_the_paper
    // compare against.
    void step(const char* name, const std::function<void()>& real)
    {
        calls << QLatin1String(name);
        if (pass) real();
    }
};

// Turns "key=n,key=n" into a map. Empty parts are skipped, and a part without '=' gives 0. A
// repeated key keeps its last value. Example: "wincz=1,word=-1" gives {wincz: 1, word: -1}, and an
// empty string gives an empty map.
QMap<QString, int> parse_counts(const QString& text)
{
    QMap<QString, int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        out[kv.value(0).trimmed()] = kv.value(1).toInt();
    }
    return out;
}

// Counts for every module at once; outlook and selmul are 1 and all others 2, which
// draws_replace_the_sheet_number reads back as the drawn numbers.
const QString every = QStringLiteral("wincz=2,wzlr=2,word=2,excel=2,ppt=2,fp=2,outlook=1,net=2,selsin=2,selmul=1");

} // namespace

// The fixture fx is made once for the whole run, and init() resets it before each test function
// and each data row. Each test sets the globals it needs itself.
class tst_prepare_driver : public QObject {
    Q_OBJECT
    prep_fixture* fx = nullptr;

    // True when the table holds a row for the current gs_examcode. The table name is pasted into
    // the SQL, so only the fixed names used below are passed in.
    bool has_row(const char* table)
    {
        return !fx->row(QStringLiteral("SELECT examcode FROM %1 WHERE examcode = ?").arg(QLatin1String(table)),
                        {gs_examcode})
                    .isEmpty();
    }

    // The preparation stopped with one stop box that ends
    // "考试准备没有完成！" (its text into box) and left no row.
    void stopped_with_one_box(QString* box)
    {
        // Exactly one box; on failure every box text is printed so the extra or missing message
        // can be seen.
        QVERIFY2(fx->boxes.calls.size() == 1, qPrintable(fx->boxes.texts().join(" | ")));
        QCOMPARE(fx->boxes.calls[0].title, QStringLiteral("错误"));
        QCOMPARE(fx->boxes.calls[0].icon, mb_icon::stopsign);
        *box = fx->boxes.calls[0].text;
        // After the verdict only the account of the folders it made, which
        // are gone.
        const bool made = box->endsWith(removed());
        // The folder account is cut off first when present, so the verdict "考试准备没有完成！" must end
        // the text that remains.
        QVERIFY2(box->chopped(made ? removed().size() : 0).endsWith(QStringLiteral("考试准备没有完成！")),
                 qPrintable(*box));
        // The account is only checked against the disk when it is there: both folders it names
        // must be gone.
        if (made) QVERIFY(!QFileInfo::exists(fx->work()) && !QFileInfo::exists(fx->backup()));
        QVERIFY(!has_row("ksksxx"));
        QVERIFY(!has_row("ksfshk"));
    }

    // What the box of a stopped preparation adds once it removed the work and
    // backup folders it made.
    QString removed() const
    {
        // Work folder first, then backup, matching the %1/%2 order of this sentence.
        return QStringLiteral("\n本次考试准备建立的文件夹“%1”、“%2”已连同复制到其中的文件一起删除。")
            .arg(fx->work(), fx->backup());
    }

private slots:
    // Stops the whole run if the fixture could not be built, with its error text as the message.
    void initTestCase()
    {
        fx = new prep_fixture;
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
    }
    void cleanupTestCase() { delete fx; }
    // Every test starts from the fixture's reset state; tests rely on it for the globals they do
    // not set.
    void init() { fx->reset(); }

    // mode, show and xk set themode, ifshow and ifxk. counts is parsed by parse_counts, want is
    // the expected step list, and rows tells whether both examinee rows must exist afterwards.
    void order_data()
    {
        QTest::addColumn<bool>("mode");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("xk");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QStringList>("want");
        QTest::addColumn<bool>("rows");

        // The order init() calls the module steps in when all of their counts are set; checkwzlr
        // comes last.
        const QStringList modules{"initwincz", "initword", "initexcel", "initppt", "initfp",
                                  "initnet",   "selsin",   "selmul",    "checkwzlr"};
        // Practice mode: no draw and no examinee rows.
        QTest::newRow("practice, every module")
            << false << true << false << every << QStringList{"copyfile"} + modules << false;
        // Exam mode with the questions on screen adds randmode right after copyfile.
        QTest::newRow("exam, questions on screen")
            << true << true << false << every << QStringList{"copyfile", "randmode"} + modules << true;
        // A paper sheet (ifshow false) skips the draw but still writes the rows.
        QTest::newRow("exam, paper question sheet")
            << true << false << false << every << QStringList{"copyfile"} + modules << true;
        // The xk edition writes the rows even though themode is false.
        QTest::newRow("xk edition outside exam mode")
            << false << true << true << every << QStringList{"copyfile"} + modules << true;
        QTest::newRow("xk edition in exam mode on screen")
            << true << true << true << every << QStringList{"copyfile", "randmode"} + modules << true;
        // With no count for an operation module the folder step is blankfolders, not copyfile, and
        // nothing is drawn. selsin, selmul and checkwzlr still run.
        QTest::newRow("text entry and choice only, exam on screen")
            << true << true << false << QStringLiteral("wzlr=2,selsin=2,selmul=1")
            << QStringList{"blankfolders", "selsin", "selmul", "checkwzlr"} << true;
        // A lone outlook count needs the copied folders and the draw but has no step of its own.
        QTest::newRow("e-mail only, exam on screen")
            << true << true << false << QStringLiteral("outlook=1") << QStringList{"copyfile", "randmode"} << true;
        QTest::newRow("e-mail only, practice")
            << false << true << false << QStringLiteral("outlook=1") << QStringList{"copyfile"} << false;
        // wincz=1 plus word=-1 sums to 0, so blankfolders is chosen as if no module were asked
        // for, yet both modules with a nonzero count still get their steps.
        QTest::newRow("negative count cancels the sum")
            << false << true << false << QStringLiteral("wincz=1,word=-1")
            << QStringList{"blankfolders", "initwincz", "initword"} << false;
        // Same counts in exam mode: the zero sum also suppresses randmode, while the rows are
        // written.
        QTest::newRow("negative count in exam mode: no draw")
            << true << true << false << QStringLiteral("wincz=1,word=-1")
            << QStringList{"blankfolders", "initwincz", "initword"} << true;
        QTest::newRow("one Word question")
            << false << true << false << QStringLiteral("word=1") << QStringList{"copyfile", "initword"} << false;
        QTest::newRow("network only") << false << true << false << QStringLiteral("net=2")
                                      << QStringList{"copyfile", "initnet"} << false;
        // An empty counts string parses to an empty map: only blankfolders, no rows.
        QTest::newRow("nothing at all") << false << true << false << QString() << QStringList{"blankfolders"} << false;
    }
    // The recorder does no real work, so only the driver's choice and order of steps and its row
    // writing are tested here. No box may appear.
    void order()
    {
        QFETCH(bool, mode);
        QFETCH(bool, show);
        QFETCH(bool, xk);
        QFETCH(QString, counts);
        QFETCH(QStringList, want);
        QFETCH(bool, rows);
        themode = mode;
        ifshow = show;
        ifxk = xk;
        set_counts(parse_counts(counts));
        recorder r;
        QVERIFY(r.init());
        QCOMPARE(r.calls, want);
        QCOMPARE(has_row("ksksxx"), rows);
        QCOMPARE(has_row("ksfshk"), rows);
        QVERIFY(fx->boxes.calls.isEmpty());
    }

    // Exam mode with a paper sheet, so no draw. Every t_ column must hold the sheet number
    // gs_tiqian (3), and lefttime must hold gs_time.
    void rows_hold_the_sheet_number_and_zero_scores()
    {
        themode = true;
        ifshow = false;
        gs_tiqian = 3;
        gs_time = QStringLiteral("4500");
        gs_examcode = QStringLiteral("20240501");
        set_counts(parse_counts(every));
        recorder r;
        QVERIFY(r.init());
        const QVariantList k =
            fx->row(QStringLiteral("SELECT examcode, lefttime, hasping, t_wincz, t_wzlr, t_word, t_excel, "
                                   "t_net, t_ppt, t_fp, t_outlook FROM ksksxx"));
        // Eleven columns selected: examcode, lefttime, hasping, then eight t_ columns.
        QCOMPARE(k.size(), 11);
        QCOMPARE(k[0].toString(), QStringLiteral("20240501"));
        QCOMPARE(k[1].toString(), QStringLiteral("4500"));
        QCOMPARE(k[2].toInt(), 0);
        // Indexes 3 to 10 are the eight t_ columns, each the sheet number 3.
        for (int i = 3; i < 11; ++i) QCOMPARE(k[i].toInt(), 3);
        const QVariantList s = fx->row(QStringLiteral("SELECT * FROM ksfshk"));
        // The score row has twelve columns: the code, a 1, then ten scores that must all equal
        // gd_zero.
        QCOMPARE(s.size(), 12);
        QCOMPARE(s[0].toString(), QStringLiteral("20240501"));
        QCOMPARE(s[1].toInt(), 1);
        for (int i = 2; i < 12; ++i) QCOMPARE(s[i].toDouble(), gd_zero);
    }

    // pass is set, so the real randmode runs. With a random hook that returns its argument, each
    // module's number comes out as its count in every: 2, and 1 for outlook.
    void draws_replace_the_sheet_number()
    {
        themode = true;
        ifshow = true;
        set_counts(parse_counts(every));
        // Makes the draw deterministic: a draw over n gives n.
        runtime::set_rand_hook([](int n) { return n; });
        recorder r;
        r.pass = true;
        QVERIFY(r.init());
        const QVariantList k =
            fx->row(QStringLiteral("SELECT t_wincz, t_wzlr, t_word, t_excel, t_net, t_ppt, t_fp, t_outlook "
                                   "FROM ksksxx WHERE examcode = ?"),
                    {gs_examcode});
        QCOMPARE(k, (QVariantList{2, 2, 2, 2, 2, 2, 2, 1}));
        // The module preparations read the drawn numbers: Word question 2 has one answer file.
        QCOMPARE(profilestring(fx->exam_ini(), "word", "ansnum", "?"), QStringLiteral("1"));
        // The answer file in the backup folder must be byte for byte the bank's blob for Word
        // question 2, file 1.
        QCOMPARE(fx->read(fx->backup() + "/word1.wrd"),
                 fx->blob("SELECT ans_file FROM ansfile_k WHERE ans_type = 'word' AND ans_id = 2 AND ans_num = 1"));
    }

    // Without an operation module randmode is not called, so t_wzlr keeps the sheet number, which
    // is 0 after reset.
    void text_entry_and_choice_only_keep_the_sheet_number()
    {
        themode = true;
        ifshow = true;
        set_counts(parse_counts("wzlr=2,selsin=2,selmul=1"));
        runtime::set_rand_hook([](int n) { return n; });
        recorder r;
        QVERIFY(r.init());
        QCOMPARE(fx->row("SELECT t_wzlr FROM ksksxx").value(0).toInt(), 0);
    }

    // A row already stored under the same code makes the examination row insert fail before any
    // step runs.
    void failed_examination_row_stops_everything()
    {
        themode = true;
        set_counts(parse_counts(every));
        QVERIFY(fx->exec("INSERT INTO ksksxx (examcode, lefttime, hasping) VALUES (?, '1234', 0)", {gs_examcode}));
        recorder r;
        QVERIFY(!r.init());
        QVERIFY(r.calls.isEmpty());
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->boxes.calls[0].title, QStringLiteral("错误"));
        // The box text names the failing write before anything else.
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("考生考试记录写入失败")));
        // The row that was there before stays as it was; no score row is made.
        QCOMPARE(fx->row("SELECT lefttime FROM ksksxx WHERE examcode = ?", {gs_examcode}).value(0).toString(),
                 QStringLiteral("1234"));
        QVERIFY(!has_row("ksfshk"));
        // No folder was made on the exam volume.
        QVERIFY(QDir(fx->inst.volume()).isEmpty());
    }

    // Here the examination row goes in and the score row insert fails. The driver then deletes its
    // own examination row but leaves the older score row, with exammemo still 100.
    void failed_score_row_stops_and_removes_the_examination_row()
    {
        themode = true;
        set_counts(parse_counts(every));
        QVERIFY(fx->exec("INSERT INTO ksfshk (examcode, exammemo) VALUES (?, 100)", {gs_examcode}));
        recorder r;
        QVERIFY(!r.init());
        QVERIFY(r.calls.isEmpty());
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("考生成绩记录写入失败")));
        QVERIFY(!has_row("ksksxx"));
        QCOMPARE(fx->row("SELECT exammemo FROM ksfshk WHERE examcode = ?", {gs_examcode}).value(0).toInt(), 100);
    }

    // A plain file at the exam root makes the real copyfile fail. Nothing after it runs, both rows
    // are removed and the seed program is never started.
    void failed_folder_stops_and_removes_the_rows()
    {
        themode = true;
        set_counts(parse_counts(every));
        // Something that is not a folder stands where the exam root must be.
        QVERIFY(fx->write(fx->root(), "not a folder"));
        recorder r;
        r.pass = true;
        QVERIFY(!r.init());
        QCOMPARE(r.calls, QStringList{"copyfile"});
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("考生文件夹准备失败")));
        // The box names the path that could not be used as a folder.
        QVERIFY(fx->boxes.calls[0].text.contains(fx->root()));
        QVERIFY(!has_row("ksksxx"));
        QVERIFY(!has_row("ksfshk"));
        QVERIFY(fx->starts.isEmpty());
    }

    // exam.ini cannot take the drawn questions (a full disk): the preparation
    // says so once and stops like any failed step, rows removed.
    void failed_answer_file_write_stops_and_removes_the_rows()
    {
        // The real uo_inital runs, not the recorder. Sheet 1 is used so the typing step finds its
        // text and only the exam.ini write can fail.
        themode = true;
        gs_tiqian = 1; // the typing question: sheet 1, which the bank holds
        set_counts(parse_counts("wzlr=2,selsin=2,selmul=1"));
        // Deleting the temporary file before it is moved into place makes the durable write of
        // exam.ini fail.
        set_durable_replace_hook([](const QString& temporary) { QFile::remove(temporary); });
        uo_inital u;
        const bool ok = u.init();
        // Cleared before any check, so a failing QVERIFY cannot leave the hook set for later
        // tests.
        set_durable_replace_hook({});
        QVERIFY(!ok);
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("答案文件“")));
        QCOMPARE(fx->boxes.calls[0].icon, mb_icon::stopsign);
        QVERIFY(!has_row("ksksxx"));
        QVERIFY(!has_row("ksfshk"));
    }

    // A bank table that cannot be read stops the whole preparation at the
    // step that reads it: one box with the database's text, no later step,
    // no row left.
    void failed_read_stops_everything_data()
    {
        // table is renamed away before init(); want lists the steps called, with the failing one
        // last.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QStringList>("want"); // the steps called
        QTest::addColumn<QString>("text");     // the box's text starts so
        // Counts with wincz and word first, so the first module step that reads a table is
        // initwincz.
        const QString most = QStringLiteral("wincz=2,word=2,selsin=2,selmul=1");
        // ansfile_k and pic_k are first read by initwincz, so the preparation stops there.
        QTest::newRow("answer files") << "ansfile_k" << most << QStringList{"copyfile", "randmode", "initwincz"}
                                      << "数据库读取错误！\n";
        QTest::newRow("captions") << "pic_k" << most << QStringList{"copyfile", "randmode", "initwincz"}
                                  << "数据库读取错误！\n";
        // sel_id and sel_k are not read until selsin. wincz and word pass, and the box text
        // differs from the other tables.
        QTest::newRow("choice groups") << "sel_id" << most
                                       << QStringList{"copyfile", "randmode", "initwincz", "initword", "selsin"}
                                       << "数据库操作失败！\n";
        // net_k is read by initnet; selsin is never reached.
        QTest::newRow("network material") << "net_k" << QStringLiteral("net=2,selsin=2")
                                          << QStringList{"copyfile", "randmode", "initnet"} << "数据库读取错误！\n";
        QTest::newRow("choice questions") << "sel_k" << most
                                          << QStringList{"copyfile", "randmode", "initwincz", "initword", "selsin"}
                                          << "数据库操作失败！\n";
        // type_k is read by checkwzlr, after selsin has passed.
        QTest::newRow("typing texts") << "type_k" << QStringLiteral("word=2,wzlr=2,selsin=2")
                                      << QStringList{"copyfile", "randmode", "initword", "selsin", "checkwzlr"}
                                      << "数据库读取错误！\n";
    }
    // The table is renamed back right after init() and before any check, so a failing check does
    // not leave the bank broken for the next row.
    void failed_read_stops_everything()
    {
        QFETCH(QString, table);
        QFETCH(QString, counts);
        QFETCH(QStringList, want);
        QFETCH(QString, text);
        themode = true;
        ifshow = true;
        set_counts(parse_counts(counts));
        QVERIFY(fx->bank_sql(QStringLiteral("ALTER TABLE %1 RENAME TO away;").arg(table)));
        recorder r;
        r.pass = true;
        const bool ok = r.init();
        QVERIFY(fx->bank_sql(QStringLiteral("ALTER TABLE away RENAME TO %1;").arg(table)));
        QVERIFY(!ok);
        QCOMPARE(r.calls, want);
        QString box;
        stopped_with_one_box(&box);
        QVERIFY2(box.startsWith(text), qPrintable(box));
    }

    // A bank without the questions the paper draws: the pages would be empty
    // and the grading score nothing. The preparation stops at the step that
    // finds the gap with one box naming the question, no row is left and the
    // login can be tried again.
    void bank_without_the_paper_data()
    {
        // damage is SQL run on the bank before init(); an empty string runs nothing.
        QTest::addColumn<QString>("damage"); // SQL run on the bank first
        QTest::addColumn<QString>("counts");
        QTest::addColumn<bool>("mode"); // exam mode (else practice)
        QTest::addColumn<QStringList>("want");
        QTest::addColumn<QString>("text"); // the box names this
        const QString exam = QStringLiteral("word=2,wzlr=2,selsin=2,selmul=1");
        const QStringList all{"copyfile", "randmode", "initword", "selsin", "selmul", "checkwzlr"};
        // With sel_k empty, the first single-choice question drawn (group 1, question 12, per the
        // draw order below) is the one named.
        QTest::newRow("empty sel_k") << "DELETE FROM sel_k;" << exam << true
                                     << QStringList{"copyfile", "randmode", "initword", "selsin"}
                                     << QStringLiteral("单选题第 1 组第 12 题");
        // Only the drawn question 2 of group 2 is removed, so group 1 passes and the box names the
        // gap in group 2.
        QTest::newRow("drawn single-choice question missing")
            << "DELETE FROM sel_k WHERE chk_sm = 1 AND chk_type = '2' AND chk_no = 2;" << exam << true
            << QStringList{"copyfile", "randmode", "initword", "selsin"} << QStringLiteral("单选题第 2 组第 2 题");
        // Single choice passes; selmul stops on multiple-choice question 3 of group 1.
        QTest::newRow("drawn multiple-choice question missing")
            << "DELETE FROM sel_k WHERE chk_sm = 2 AND chk_no = 3;" << exam << true
            << QStringList{"copyfile", "randmode", "initword", "selsin", "selmul"}
            << QStringLiteral("多选题第 1 组第 3 题");
        // All choice steps pass and checkwzlr stops on typing text 2.
        QTest::newRow("empty type_k") << "DELETE FROM type_k;" << exam << true << all
                                      << QStringLiteral("文字录入第 2 题");
        QTest::newRow("drawn typing text missing") << "DELETE FROM type_k WHERE type_id = 2;" << exam << true << all
                                                   << QStringLiteral("文字录入第 2 题");
        // A NULL or empty typing text counts as missing, the same as a deleted row.
        QTest::newRow("typing text null") << "UPDATE type_k SET type_memo = NULL;" << exam << true << all
                                          << QStringLiteral("文字录入第 2 题");
        QTest::newRow("typing text empty") << "UPDATE type_k SET type_memo = '';" << exam << true << all
                                           << QStringLiteral("文字录入第 2 题");
        // Without an operation module nothing is drawn: the typing question is
        // the exam-mode login's sheet number 0, which no bank of ids from 1 holds.
        QTest::newRow("typing question 0 of an exam without operation modules")
            << "" << QStringLiteral("wzlr=2,selsin=2") << true << QStringList{"blankfolders", "selsin", "checkwzlr"}
            << QStringLiteral("文字录入第 0 题");
        // The xk edition outside exam mode takes the number from god.ini (1).
        QTest::newRow("xk edition, typing text missing")
            << "DELETE FROM type_k WHERE type_id = 1;" << QStringLiteral("wzlr=2") << false
            << QStringList{"blankfolders", "checkwzlr"} << QStringLiteral("文字录入第 1 题");
    }
    // mode sets themode, and ifxk is its opposite. So the practice rows run as the xk edition,
    // which reads its numbers from god.ini.
    void bank_without_the_paper()
    {
        QFETCH(QString, damage);
        QFETCH(QString, counts);
        QFETCH(bool, mode);
        QFETCH(QStringList, want);
        QFETCH(QString, text);
        themode = mode;
        ifxk = !mode;
        ifshow = true;
        set_counts(parse_counts(counts));
        // The last row passes an empty damage, so no SQL runs for it.
        if (!damage.isEmpty()) QVERIFY(fx->bank_sql(damage));
        // The last question of every pool first, then the lowest not drawn yet:
        // single choice 12, 1, 2, 3, 4 and 10, 1, 2, 3, 4; multiple choice 10, 1, 2, 3.
        runtime::set_rand_hook([](int n) { return n; });
        recorder r;
        r.pass = true;
        QVERIFY(!r.init());
        QCOMPARE(r.calls, want);
        QString box;
        stopped_with_one_box(&box);
        QVERIFY2(box.contains(text), qPrintable(box));
    }

    // An answer file that cannot be written stops the preparation too.
    void failed_answer_file_stops_everything()
    {
        // The run hook stands in for starting the seed program. It reports success after putting a
        // folder where the first Word answer file goes, so writing that file fails.
        themode = true;
        set_counts(parse_counts("word=2,selsin=2"));
        recorder r;
        r.pass = true;
        // A folder stands where the first answer file must go.
        runtime::set_run_hook([this](const QString&, const QStringList&, const QString&) {
            return QDir().mkpath(fx->backup() + "/word1.wrd");
        });
        QVERIFY(!r.init());
        // copyfile, randmode and initword ran; initword is where the write failed.
        QCOMPARE(r.calls, (QStringList{"copyfile", "randmode", "initword"}));
        QCOMPARE(fx->boxes.calls.size(), 1);
        // The box must start with the full path of the answer file that could not be written.
        QVERIFY2(fx->boxes.calls[0].text.startsWith(QStringLiteral("答案文件“") + fx->backup() + "/word1.wrd"),
                 qPrintable(fx->boxes.calls[0].text));
        QVERIFY(!has_row("ksksxx"));
        QVERIFY(!has_row("ksfshk"));
    }

    // A preparation that stops after the seed program was copied removes the
    // folders it made with all it put into them (the seed copy, answer files,
    // exam.ini, the seed program's material). What was there before stays:
    // another examinee's folders, the earlier sitting's folders in the trash.
    void failed_preparation_removes_what_it_copied_data()
    {
        // failure selects how the preparation is made to stop; first is how the box must begin.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("first");
        QTest::newRow("seed program does not start") << "seed" << QStringLiteral("考生文件夹准备失败");
        QTest::newRow("answer file cannot be written") << "answer" << QStringLiteral("答案文件“");
        QTest::newRow("typing text missing") << "text" << QStringLiteral("题库中没有文字录入");
    }
    void failed_preparation_removes_what_it_copied()
    {
        QFETCH(QString, failure);
        QFETCH(QString, first);
        themode = true;
        // Sheet 1 is a typing question the bank holds, so only the chosen failure stops the
        // preparation.
        gs_tiqian = 1;
        set_counts(parse_counts("word=2,wzlr=2"));
        // Files of another examinee, under the exam root and the backup root. They must come
        // through untouched.
        const QString other = fx->root() + "/22222222222/kept.fodt";
        const QString otherAnswers = fx->bakroot() + "/22222222222/exam.ini";
        QVERIFY(fx->write(other, "another examinee's work"));
        QVERIFY(fx->write(otherAnswers, "[selsin]\r\ntotal=1\r\n"));
        // Leftovers of an earlier sitting in this examinee's folders. The last check expects them
        // in the trash, not deleted.
        QVERIFY(fx->write(fx->work() + "/earlier.fodt", "the earlier sitting's work"));
        QVERIFY(fx->write(fx->backup() + "/earlier.wrd", "the earlier sitting's answer"));
        QStringList copied; // what was in the new folders when the preparation stopped
        // Lists what is in the new work and backup folders each time the step hook is called.
        // After the stop those folders are gone, so this is the only record of what was copied.
        uo_inital::set_step_hook([&](const QString&) {
            for (const QString& folder : {fx->work(), fx->backup()})
                for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
                    if (!copied.contains(f)) copied << f;
        });
        // "seed" makes the seed program fail to start. Otherwise the hook writes material into
        // wordkt under the given working folder, and for "answer" also puts a folder where
        // word1.wrd must go.
        runtime::set_run_hook([&](const QString&, const QStringList&, const QString& workdir) {
            if (failure == "seed") return false;
            // The seed program's material; where the first answer file goes, a folder.
            return fx->write(workdir + "/wordkt/material.fodt", "material") &&
                   (failure != "answer" || QDir().mkpath(fx->backup() + "/word1.wrd"));
        });
        // With no typing texts the preparation gets past the Word answer files and stops at the
        // typing step.
        if (failure == "text") QVERIFY(fx->bank_sql(QStringLiteral("DELETE FROM type_k;")));
        uo_inital u;
        const bool ok = u.init();
        // Cleared before the checks so a failing check cannot leave the hook set.
        uo_inital::set_step_hook({});
        QVERIFY(!ok);
        // Past the seed step, the seed copy and its material folder were in the new folders before
        // they were removed.
        if (failure != "seed") QVERIFY2(copied.contains("seedkit.exe") && copied.contains("wordkt"), qPrintable(copied.join(' ')));
        // The typing failure comes after the Word answer file was written, so that file must be
        // among what was removed.
        if (failure == "text") QVERIFY(copied.contains("word1.wrd"));
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->boxes.calls[0].icon, mb_icon::stopsign);
        const QString box = fx->boxes.calls[0].text;
        // Each box ends with the account of the removed work and backup folders.
        QVERIFY2(box.startsWith(first) && box.endsWith(removed()), qPrintable(box));
        QVERIFY(!has_row("ksksxx"));
        QVERIFY(!has_row("ksfshk"));
        QVERIFY(!QFileInfo::exists(fx->work()));
        QVERIFY(!QFileInfo::exists(fx->backup()));
        // Another examinee's files are left exactly as written.
        QCOMPARE(fx->read(other), QByteArray("another examinee's work"));
        QCOMPARE(fx->read(otherAnswers), QByteArray("[selsin]\r\ntotal=1\r\n"));
        QStringList trashed;
        // The earlier sitting's two files must be in the trash and nothing else, whatever
        // subfolders they sit in.
        for (QDirIterator it(fx->trash(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            trashed << QFileInfo(it.next()).fileName();
        trashed.sort();
        QCOMPARE(trashed, (QStringList{"earlier.fodt", "earlier.wrd"}));
    }

    // A folder made by the preparation that cannot be removed again: the box
    // says which and that copied files are left in it.
    void failed_preparation_that_cannot_remove_a_folder()
    {
        themode = true;
        set_counts(parse_counts("word=2"));
        runtime::set_run_hook([&](const QString&, const QStringList&, const QString&) {
            // The seed copy can no longer be removed from the backup folder.
            QFile::setPermissions(fx->backup(), QFile::ReadOwner | QFile::ExeOwner);
            return false;
        });
        bool ok = true;
        {
            permissions_apply as_user;
            QVERIFY(as_user.ok());
            uo_inital u;
            ok = u.init();
        }
        // Write permission is restored so the fixture can remove the folder later; this happens
        // before the checks so a failure cannot skip it.
        QVERIFY(QFile::setPermissions(fx->backup(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(!ok);
        QCOMPARE(fx->boxes.calls.size(), 1);
        const QString box = fx->boxes.calls[0].text;
        // %1 is the backup folder and %2 the work folder. The work folder is reported removed, and
        // the backup folder is reported as still holding copied files.
        QVERIFY2(box.endsWith(QStringLiteral("种子程序“%1/seedkit.exe”无法启动。"
                                             "\n本次考试准备建立的文件夹“%2”已连同复制到其中的文件一起删除。"
                                             "\n本次考试准备建立的文件夹“%1”无法全部删除，其中还留有本次考试准备复制的文件，"
                                             "请监考老师删除。")
                                  .arg(fx->backup(), fx->work())),
                 qPrintable(box));
        QVERIFY(!QFileInfo::exists(fx->work()));
        // The seed copy is still in the backup folder, as the box says.
        QVERIFY(QFileInfo::exists(fx->backup() + "/seedkit.exe"));
        QVERIFY(!has_row("ksksxx"));
    }

    // The exam database this user cannot write (the file, or the folder where
    // the database makes its journal): the box names the file and the cause.
    void database_this_user_cannot_write_data()
    {
        // folder false locks the database file itself; true locks the folder that holds it.
        QTest::addColumn<bool>("folder");
        QTest::newRow("database file read-only") << false;
        QTest::newRow("its folder read-only") << true;
    }
    void database_this_user_cannot_write()
    {
        QFETCH(bool, folder);
        themode = true;
        set_counts(parse_counts("word=2"));
        const QString file = sqlca.database_name();
        QVERIFY(QFileInfo(file).isFile());
        // The path whose write bits are cleared: the file, or its folder.
        const QString locked = folder ? QFileInfo(file).absolutePath() : file;
        const QFile::Permissions before = QFile::permissions(locked);
        // Clears every write bit and keeps the rest, so the same permissions can be put back from
        // before.
        QVERIFY(QFile::setPermissions(locked, before & ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther |
                                                          QFile::WriteUser)));
        bool ok = true;
        {
            permissions_apply as_user;
            QVERIFY(as_user.ok());
            // Connected as this user would be: the database opens for reading only.
            sqlca.disconnect();
            QCOMPARE(sqlca.connect(), 0);
            uo_inital u;
            ok = u.init();
            // Disconnects inside the scope, and reconnects only after the permissions are
            // restored.
            sqlca.disconnect();
        }
        // Restored before any check, so a failure cannot leave the database locked for later
        // tests.
        QVERIFY(QFile::setPermissions(locked, before));
        QCOMPARE(sqlca.connect(), 0);
        QVERIFY(!ok);
        QCOMPARE(fx->boxes.calls.size(), 1);
        // In the folder case arg(locked) fills %1 and leaves %2. In the file case %2 is the only
        // placeholder. Either way the later arg puts strerror(EACCES) in %2, because QString::arg
        // fills the lowest-numbered placeholder left.
        const QString cause = folder ? QStringLiteral("当前用户不能在它所在的文件夹“%1”中建立文件（%2）").arg(locked)
                                     : QStringLiteral("当前用户不能写入这个文件（%2）");
        const QString box = fx->boxes.calls[0].text;
        QVERIFY2(box.startsWith(QStringLiteral("考生考试记录写入失败，考试准备没有完成！\n数据库文件“") + file +
                                QStringLiteral("”无法写入：") + cause.arg(QString::fromLocal8Bit(std::strerror(EACCES)))),
                 qPrintable(box));
        QVERIFY(!has_row("ksksxx"));
        // The examination row write fails before any folder is made on the volume.
        QVERIFY(QDir(fx->inst.volume()).isEmpty());
    }

    // No operation module is asked for, so the folder step is blankfolders. It fails on the file
    // at the root, and no later step runs.
    void failed_folder_in_practice_stops()
    {
        set_counts(parse_counts("wzlr=2,selsin=2"));
        QVERIFY(fx->write(fx->root(), "not a folder"));
        recorder r;
        r.pass = true;
        QVERIFY(!r.init());
        QCOMPARE(r.calls, QStringList{"blankfolders"});
    }

    // code goes into gs_examcode and dir into testdir. Each row holds a value that must not be
    // used as a folder name.
    void unsafe_names_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("dir");
        QTest::newRow("number climbs up") << QStringLiteral("../victim") << QStringLiteral("testdir");
        QTest::newRow("number with a separator") << QStringLiteral("a/b") << QStringLiteral("testdir");
        QTest::newRow("number with a backslash") << QStringLiteral("a\\b") << QStringLiteral("testdir");
        QTest::newRow("number is ..") << QStringLiteral("..") << QStringLiteral("testdir");
        QTest::newRow("number is .") << QStringLiteral(".") << QStringLiteral("testdir");
        QTest::newRow("empty number") << QStringLiteral("") << QStringLiteral("testdir");
        QTest::newRow("folder name with a separator") << QStringLiteral("11111111111") << QStringLiteral("x/y");
        QTest::newRow("folder name is ..") << QStringLiteral("11111111111") << QStringLiteral("..");
    }
    // A folder beside the exam folders, holding keep.txt, is where a climbing number would lead.
    // After the refusal the volume must hold only that folder, with its file unchanged.
    void unsafe_names()
    {
        QFETCH(QString, code);
        QFETCH(QString, dir);
        themode = true;
        set_counts(parse_counts(every));
        QVERIFY(fx->write(fx->inst.volume() + "/victim/keep.txt", "keep"));
        gs_examcode = code;
        testdir = dir;
        recorder r;
        r.pass = true;
        QVERIFY(!r.init());
        // Names are checked before any step: no step is called, and no row is written for any
        // code.
        QVERIFY(r.calls.isEmpty());
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.contains(QStringLiteral("不能用作文件夹名称")));
        QCOMPARE(fx->row("SELECT COUNT(*) FROM ksksxx").value(0).toInt(), 0);
        QCOMPARE(QDir(fx->inst.volume()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"victim"});
        QCOMPARE(fx->read(fx->inst.volume() + "/victim/keep.txt"), QByteArray("keep"));

        // Called on its own, the folder step refuses as well.
        fx->boxes.clear();
        uo_inital u;
        QVERIFY(!u.copyfile());
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->read(fx->inst.volume() + "/victim/keep.txt"), QByteArray("keep"));
    }

    // A whole practice paper with the real seed program. Each module's number in god.ini is set to
    // 2, matching the ans_id = 2 and type_id = 2 bank rows read below.
    void whole_practice_paper_with_the_seed_program()
    {
        fx->real_programs();
        set_counts(parse_counts("wincz=2,word=2,excel=2,ppt=2,fp=2,net=2,selsin=2"));
        for (const char* key : {"wincz", "word", "excel", "ppt", "fp", "net"})
            setprofilestring(fx->god_ini(), "exam", key, "2");
        const QString here = QDir::currentPath();
        uo_inital u;
        QVERIFY(u.init());
        // init() leaves the process working directory as it found it.
        QCOMPARE(QDir::currentPath(), here);
        QVERIFY2(fx->boxes.calls.isEmpty(), qPrintable(fx->boxes.texts().join("\n")));

        // The seed program ran in the work folder.
        QCOMPARE(fx->starts.size(), 1);
        // The seed program is started once, by its absolute path in the backup folder, with the
        // work folder as working directory and no arguments.
        QCOMPARE(fx->starts[0].program, QFileInfo(fx->backup() + "/seedkit.exe").absoluteFilePath());
        QCOMPARE(fx->starts[0].workdir, fx->work());
        QVERIFY(fx->starts[0].args.isEmpty());
        // The seed program's output comes later, so the test waits, with a limit of 10000, for a
        // file it makes late.
        QVERIFY(wait_until([&] { return QFileInfo::exists(fx->work() + "/fropkt/web2/flower.svg"); }, 10000));
        for (const char* sub : {"wordkt", "Excelkt", "Powpitkt", "fropkt", "netkt"})
            QVERIFY2(QFileInfo(fx->work() + "/" + sub).isDir(), sub);
        QVERIFY(QFileInfo::exists(fx->work() + "/wordkt/word2.fodt"));

        // The network material, in the work subfolder and the backup folder.
        const QByteArray net = fx->blob("SELECT type_memo FROM net_k WHERE type_id = 2");
        QVERIFY(!net.isEmpty());
        // The network material is written both to netkt in the work folder and to the backup
        // folder.
        QCOMPARE(fx->read(fx->work() + "/netkt/net.net"), net);
        QCOMPARE(fx->read(fx->backup() + "/net.net"), net);

        // Every operation module's answer files and captions.
        const struct {
            const char* section;
            const char* type;
            const char* prefix;
            const char* ext;
        } modules[] = {{"wincz", "windows", "win", ".win"},
                       {"word", "word", "word", ".wrd"},
                       {"excel", "excel", "excel", ".exl"},
                       {"ppt", "ppt", "ppt", ".pwt"},
                       {"FP", "FP", "FP", ".pwt"}};
        for (const auto& m : modules) {
            // The bank's answer file and caption counts for question 2; exam.ini must report the
            // same numbers.
            const QVariantList counts =
                fx->row("SELECT ans_num, pic_num FROM ans_k WHERE ans_type = ? AND ans_id = 2", {QString(m.type)});
            const int files = counts.value(0).toInt(), pictures = counts.value(1).toInt();
            QVERIFY(files >= 1 && pictures >= 1);
            QCOMPARE(profilestring(fx->exam_ini(), m.section, "ansnum", "?"), QString::number(files));
            for (int i = 1; i <= files; ++i) {
                const QString path = fx->backup() + "/" + m.prefix + QString::number(i) + m.ext;
                // Each ans key holds the full path in the backup folder, e.g. backup +
                // "/word1.wrd" for Word file 1, and that file holds the bank's blob.
                QCOMPARE(profilestring(fx->exam_ini(), m.section, "ans" + QString::number(i), "?"), path);
                QCOMPARE(fx->read(path), fx->blob("SELECT ans_file FROM ansfile_k WHERE ans_type = ? AND ans_id = 2 "
                                                  "AND ans_num = ?",
                                                  {QString(m.type), i}));
            }
            QCOMPARE(profilestring(fx->exam_ini(), m.section, "picnum", "?"), QString::number(pictures));
            // The first caption's text starts with "图1".
            QVERIFY(profilestring(fx->exam_ini(), m.section, "pic1", "").startsWith(QStringLiteral("图1")));
        }
        // Ten single-choice questions: five from each group.
        QCOMPARE(profilestring(fx->exam_ini(), "selsin", "total", "?"), QStringLiteral("10"));
        QCOMPARE(profilestring(fx->exam_ini(), "selsin", "type10", "?"), QStringLiteral("2"));
        // selmul has no count here, so exam.ini gets no selmul section.
        QVERIFY(fx->section(fx->exam_ini(), "selmul").isEmpty());
        QVERIFY(QFileInfo::exists(fx->work() + "/Winkt/素材/成绩单.txt"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_prepare_driver)
#include "tst_prepare_driver.moc"
