// Answer-file extraction: question ids from god.ini or ksksxx, the exam.ini
// keys, the files in the backup folder, the captions, and rows that are
// missing or empty.
#include "prepfixture.h"

#include "app/globals.h"
#include "platform/profile.h"
#include "platform/transaction.h"
#include "prepare/bankblob.h"
#include "prepare/blobtofile.h"
#include "prepare/uo_inital.h"
#include "shared/modules.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

class tst_prepare_extract : public QObject {
    Q_OBJECT
    prep_fixture* fx = nullptr;

    QString key(const char* section, const QString& k) { return profilestring(fx->exam_ini(), section, k, "<none>"); }
    QByteArray bank_file(const char* type, int id, int n)
    {
        // Reads the expected bytes straight from the bank's answer-file table, so each comparison
        // holds whatever the bank now stores rather than a copy kept in the test.
        return fx->blob("SELECT ans_file FROM ansfile_k WHERE ans_type = ? AND ans_id = ? AND ans_num = ?",
                        {QString(type), id, n});
    }
    QString caption(const char* type, int id, int n)
    {
        // Returns the bank's caption for one picture, or an empty string when the row is missing,
        // because value(0) of an empty row converts to an empty string.
        return fx
            ->row("SELECT pic_des FROM pic_k WHERE ans_type = ? AND ans_id = ? AND ans_num = ?", {QString(type), id, n})
            .value(0)
            .toString();
    }

private slots:
    void initTestCase()
    {
        fx = new prep_fixture;
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
    }
    void cleanupTestCase() { delete fx; }
    void init()
    {
        // Every test starts from a reset fixture with counts of 2 for the five operation modules
        // and with blank folders made first; a test stops here if blankfolders reports false.
        fx->reset();
        set_counts({{"wincz", 2}, {"word", 2}, {"excel", 2}, {"ppt", 2}, {"fp", 2}});
        uo_inital u;
        QVERIFY(u.blankfolders());
    }

    // Another program holding the question bank. Its objects, read straight
    // through SQLite, wait for the lock as every connection does: one that
    // ends within the bound goes unnoticed, one that lasts fails naming the
    // file. A preparation step it stops says so in its box.
    void bank_held_by_another_program_data()
    {
        QTest::addColumn<QString>("reader"); // "bankblob" or "preparation"
        QTest::addColumn<int>("holdMs");     // below 0: held until the read has ended
        QTest::newRow("bank object, released within the bound") << "bankblob" << 1000;
        QTest::newRow("bank object, held") << "bankblob" << -1;
        QTest::newRow("preparation step, released within the bound") << "preparation" << 1000;
        QTest::newRow("preparation step, held") << "preparation" << -1;
    }
    void bank_held_by_another_program()
    {
        QFETCH(QString, reader);
        QFETCH(int, holdMs);
        const QString file = sqlca.sqlite_file();
        QVERIFY(!file.isEmpty());
        // The expected bytes are read before the holder takes the bank, so they do not depend on
        // how the held bank behaves.
        const QByteArray wanted = bank_file("word", 1, 1);
        database_holder holder;
        // A holdMs below 0 keeps the bank held until release() is called; 1000 lets the holder
        // give it up after a second, which is inside the wait bound of the readers.
        QVERIFY(holder.take(file, true, holdMs));
        QElapsedTimer t;
        t.start();
        if (reader == "bankblob") {
            bankblob blob(file);
            const bankblob::found found =
                blob.find("ansfile_k", "ans_file", "ans_type = ? AND ans_id = ? AND ans_num = ?", {QString("word"), 1, 1});
            // The 60-second bound checks that a held bank ends in a failure instead of a read that
            // waits forever.
            QVERIFY(t.elapsed() < 60000);
            // A hold released within the bound must still yield the value; only a hold that
            // outlasts the wait may fail, and its error must be the in-use text naming the file.
            QCOMPARE(found, holdMs < 0 ? bankblob::found::failed : bankblob::found::value);
            if (holdMs < 0) {
                QCOMPARE(blob.error(), transaction::in_use_text(file));
                return;
            }
            QCOMPARE(blob.write(fx->backup() + "/direct.wrd"), bankblob::written::ok);
            QCOMPARE(fx->read(fx->backup() + "/direct.wrd"), wanted);
            return;
        }
        uo_inital u;
        u.initword();
        QVERIFY(t.elapsed() < 60000);
        // The bank is released only after initword has returned, so in the held case the lock
        // lasts through the whole preparation step.
        holder.release();
        if (holdMs >= 0) {
            QVERIFY2(fx->boxes.calls.isEmpty(), qPrintable(fx->boxes.texts().join(" | ")));
            QCOMPARE(fx->read(fx->backup() + "/word1.wrd"), wanted);
            return;
        }
        QCOMPARE(fx->boxes.calls.size(), 1);
        // The single box has to contain the in-use text for the bank file and end with the message
        // that the exam preparation was not finished.
        QVERIFY2(fx->boxes.calls[0].text.contains(transaction::in_use_text(file)) &&
                     fx->boxes.calls[0].text.endsWith("考试准备没有完成！"),
                 qPrintable(fx->boxes.calls[0].text));
    }

    void practice_number_from_god_ini()
    {
        // In practice mode the question id comes from god.ini's [exam] section; word=2 selects
        // question 2 of the word module.
        setprofilestring(fx->god_ini(), "exam", "word", "2");
        uo_inital u;
        u.initword();
        QVERIFY(fx->boxes.calls.isEmpty());
        // The whole section is compared in order: one answer file and two pictures come from
        // question 2's counts, and each picN key holds that question's caption.
        QCOMPARE(fx->section(fx->exam_ini(), "word"),
                 (QStringList{"ansnum=1", "ans1=" + fx->backup() + "/word1.wrd", "picnum=2",
                              "pic1=" + caption("word", 2, 1), "pic2=" + caption("word", 2, 2)}));
        QCOMPARE(caption("word", 2, 2), QStringLiteral("图2　插入的表格"));
        QCOMPARE(fx->read(fx->backup() + "/word1.wrd"), bank_file("word", 2, 1));
        // With ansnum=1 only word1.wrd is written, and the blank backup folder holds no word2.wrd
        // from an earlier run.
        QVERIFY(!QFileInfo::exists(fx->backup() + "/word2.wrd"));
    }

    void practice_number_defaults_to_1()
    {
        uo_inital u;
        // Without a god.ini key the question id is 1. The module's section is "wincz" and its
        // files are named win1.win, win2.win, while the bank rows use the type "windows".
        u.initwincz();
        QCOMPARE(key("wincz", "ansnum"), QStringLiteral("2"));
        QCOMPARE(fx->read(fx->backup() + "/win1.win"), bank_file("windows", 1, 1));
        QCOMPARE(fx->read(fx->backup() + "/win2.win"), bank_file("windows", 1, 2));
        QCOMPARE(key("wincz", "ans2"), fx->backup() + "/win2.win");
        QCOMPARE(key("wincz", "pic1"), QStringLiteral("图1　操作完成后 Winkt 文件夹的结构"));
    }

    void practice_number_that_is_no_number_gives_no_question()
    {
        // A value that is no number gives a question with no rows: both counts are 0, no file keys
        // are written and no box appears.
        setprofilestring(fx->god_ini(), "exam", "excel", "abc");
        uo_inital u;
        u.initexcel();
        QVERIFY(fx->boxes.calls.isEmpty());
        QCOMPARE(fx->section(fx->exam_ini(), "excel"), (QStringList{"ansnum=0", "picnum=0"}));
    }

    // A god.ini that is there but cannot be read does not give question 1 of
    // every module: the preparation stops with a box naming it. A FIFO in its
    // place holds nothing up.
    void unreadable_god_ini_stops_the_preparation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO") << "fifo" << "不是普通文件";
        QTest::newRow("over the size bound") << "large" << "文件过大";
    }
    void unreadable_god_ini_stops_the_preparation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // The watchdog makes the FIFO and reports afterwards whether anything blocked waiting on
        // it.
        fifo_watchdog watchdog;
        if (kind == "fifo") {
            QVERIFY(watchdog.make(fx->god_ini()));
        } else {
            QFile f(fx->god_ini());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The header plus max_settings_file_size semicolons puts the file over the size bound
            // by exactly the header's length, while still holding a readable word=2.
            f.write("[exam]\r\nword=2\r\n" + QByteArray(max_settings_file_size, ';'));
        }
        // Three steps run, yet exactly one box is expected: after the first stop the later steps
        // raise no box of their own.
        uo_inital u;
        u.initword();
        u.initnet();
        u.initmail();
        QVERIFY2(!watchdog.fired(), "the preparation waited on god.ini");
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->boxes.calls[0].title, QStringLiteral("错误"));
        const QString text = fx->boxes.calls[0].text;
        // The box names god.ini in Chinese quotation marks and gives the reason for the row,
        // either not a regular file or too large.
        QVERIFY2(text.contains(QStringLiteral("“") + fx->god_ini() + QStringLiteral("”")) && text.contains(reason),
                 qPrintable(text));
        // Nothing of the word module is written: no section keys and no answer file.
        QCOMPARE(fx->section(fx->exam_ini(), "word"), QStringList());
        QVERIFY(!QFileInfo::exists(fx->backup() + "/word1.wrd"));
    }

    void exam_mode_reads_ksksxx()
    {
        // themode set to true selects exam mode, in which question ids come from the ksksxx row
        // for gs_examcode: 2 for excel and ppt, 1 for the web-page module.
        themode = true;
        QVERIFY(
            fx->exec("INSERT INTO ksksxx (examcode, lefttime, hasping, t_wincz, t_word, t_excel, t_ppt, t_fp, t_net) "
                     "VALUES (?, '9000', 0, 1, 1, 2, 2, 1, 1)",
                     {gs_examcode}));
        // A god.ini value that disagrees with ksksxx shows which source was read: ppt1.pwt must
        // hold question 2, not 1.
        setprofilestring(fx->god_ini(), "exam", "ppt", "1"); // not read in exam mode
        uo_inital u;
        u.initexcel();
        u.initppt();
        u.initfp();
        QCOMPARE(key("excel", "ansnum"), QStringLiteral("1"));
        QCOMPARE(key("excel", "picnum"), QStringLiteral("2"));
        QCOMPARE(fx->read(fx->backup() + "/excel1.exl"), bank_file("excel", 2, 1));
        QCOMPARE(fx->read(fx->backup() + "/ppt1.pwt"), bank_file("ppt", 2, 1));
        // The web-page module's list is in section "FP"; ppt1.pwt and FP1.pwt lie side by side.
        QCOMPARE(fx->section(fx->exam_ini(), "FP").value(1), "ans1=" + fx->backup() + "/FP1.pwt");
        QCOMPARE(fx->read(fx->backup() + "/FP1.pwt"), bank_file("FP", 1, 1));
        // The two files must differ, or a read of the wrong one could still pass the comparisons
        // above.
        QVERIFY(bank_file("FP", 1, 1) != bank_file("ppt", 2, 1));
    }

    void exam_mode_without_a_row_gives_question_0()
    {
        // In exam mode with no ksksxx row the question id is 0, which has no rows, so both counts
        // are 0 and no box appears.
        themode = true;
        uo_inital u;
        u.initword();
        QVERIFY(fx->boxes.calls.isEmpty());
        QCOMPARE(fx->section(fx->exam_ini(), "word"), (QStringList{"ansnum=0", "picnum=0"}));
    }

    void questions_on_paper_list_no_pictures()
    {
        // With ifshow false the picture keys are left out entirely, picnum included, while the
        // answer files are still listed.
        ifshow = false;
        uo_inital u;
        u.initword();
        QCOMPARE(fx->section(fx->exam_ini(), "word"), (QStringList{"ansnum=2", "ans1=" + fx->backup() + "/word1.wrd",
                                                                   "ans2=" + fx->backup() + "/word2.wrd"}));
    }

    void missing_answer_file_row_writes_no_file()
    {
        // With the first answer file's row gone, its ans1 key is still written but no file is
        // created, and the second file and the picture count are unaffected.
        QVERIFY(fx->bank_sql("DELETE FROM ansfile_k WHERE ans_type = 'word' AND ans_id = 1 AND ans_num = 1;"));
        uo_inital u;
        u.initword();
        QVERIFY(fx->boxes.calls.isEmpty());
        QCOMPARE(key("word", "ans1"), fx->backup() + "/word1.wrd");
        QVERIFY(!QFileInfo::exists(fx->backup() + "/word1.wrd"));
        QCOMPARE(fx->read(fx->backup() + "/word2.wrd"), bank_file("word", 1, 2));
        QCOMPARE(key("word", "picnum"), QStringLiteral("1"));
    }

    void missing_answer_file_after_a_found_one_reuses_nothing()
    {
        // Once the second row is gone, word2.wrd must not be created from the bytes just read for
        // word1.wrd.
        QVERIFY(fx->bank_sql("DELETE FROM ansfile_k WHERE ans_type = 'word' AND ans_id = 1 AND ans_num = 2;"));
        uo_inital u;
        u.initword();
        QCOMPARE(fx->read(fx->backup() + "/word1.wrd"), bank_file("word", 1, 1));
        QCOMPARE(key("word", "ans2"), fx->backup() + "/word2.wrd");
        QVERIFY(!QFileInfo::exists(fx->backup() + "/word2.wrd"));
    }

    void missing_or_empty_caption_lists_nothing()
    {
        // A missing caption row leaves its picN key unwritten, while picnum still gives the bank's
        // count of 2.
        QVERIFY(fx->bank_sql("DELETE FROM pic_k WHERE ans_type = 'word' AND ans_id = 2 AND ans_num = 1;"));
        setprofilestring(fx->god_ini(), "exam", "word", "2");
        uo_inital u;
        u.initword();
        QCOMPARE(key("word", "picnum"), QStringLiteral("2"));
        QCOMPARE(key("word", "pic1"), QStringLiteral("<none>"));
        QCOMPARE(key("word", "pic2"), QStringLiteral("图2　插入的表格"));

        // A NULL caption is handled like a missing row; the same uo_inital object then prepares a
        // second module.
        QVERIFY(
            fx->bank_sql("UPDATE pic_k SET pic_des = NULL WHERE ans_type = 'excel' AND ans_id = 2 AND ans_num = 2;"));
        setprofilestring(fx->god_ini(), "exam", "excel", "2");
        u.initexcel();
        QCOMPARE(key("excel", "pic1"), QStringLiteral("图1　计算完成后的数据表"));
        QCOMPARE(key("excel", "pic2"), QStringLiteral("<none>"));
    }

    void empty_counts_write_no_count_key()
    {
        // A NULL ans_num writes no ansnum key and no file for ppt; a NULL pic_num writes no picnum
        // key for FP, while each other count stays.
        QVERIFY(fx->bank_sql("UPDATE ans_k SET ans_num = NULL WHERE ans_type = 'ppt' AND ans_id = 1;\n"
                             "UPDATE ans_k SET pic_num = NULL WHERE ans_type = 'FP' AND ans_id = 1;"));
        uo_inital u;
        u.initppt();
        u.initfp();
        QCOMPARE(fx->section(fx->exam_ini(), "ppt"), (QStringList{"picnum=1", "pic1=图1　第一张幻灯片的效果"}));
        QVERIFY(!QFileInfo::exists(fx->backup() + "/ppt1.pwt"));
        QCOMPARE(fx->section(fx->exam_ini(), "FP"), (QStringList{"ansnum=1", "ans1=" + fx->backup() + "/FP1.pwt"}));
    }

    void ten_and_more_files()
    {
        QVERIFY(fx->bank_sql("INSERT INTO ans_k (ans_type, ans_id, ans_num, pic_num) VALUES ('excel', 7, 11, 0);"));
        // Eleven rows with distinct contents show that a two-digit number maps to its own file:
        // excel10.exl holds row 10, not row 1 followed by a 0.
        for (int i = 1; i <= 11; ++i)
            QVERIFY(fx->exec("INSERT INTO ansfile_k (ans_type, ans_id, ans_num, ans_file) VALUES ('excel', 7, ?, ?)",
                             {i, QByteArray("answer file ") + QByteArray::number(i)}));
        setprofilestring(fx->god_ini(), "exam", "excel", "7");
        uo_inital u;
        u.initexcel();
        QCOMPARE(key("excel", "ansnum"), QStringLiteral("11"));
        QCOMPARE(key("excel", "ans10"), fx->backup() + "/excel10.exl");
        QCOMPARE(fx->read(fx->backup() + "/excel10.exl"), QByteArray("answer file 10"));
        QCOMPARE(fx->read(fx->backup() + "/excel11.exl"), QByteArray("answer file 11"));
        const QStringList keys = fx->section(fx->exam_ini(), "excel");
        // The section holds ansnum, the eleven ansN keys and picnum, with picnum last.
        QCOMPARE(keys.size(), 1 + 11 + 1);
        QCOMPARE(keys.last(), QStringLiteral("picnum=0"));
    }

    // Counts of 30000 files and pictures stop at the pages' bound, with a word.
    void huge_file_counts_are_bounded()
    {
        // Question 8 has no answer-file rows, so the time spent comes from the counts alone; the
        // run must end within 60 seconds.
        QVERIFY(fx->bank_sql("INSERT INTO ans_k (ans_type, ans_id, ans_num, pic_num) VALUES ('excel', 8, 30000, 30000);"));
        setprofilestring(fx->god_ini(), "exam", "excel", "8");
        QElapsedTimer t;
        t.start();
        uo_inital u;
        u.initexcel();
        QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(key("excel", "ansnum"), QString::number(max_item_count));
        QCOMPARE(key("excel", "picnum"), QString::number(max_item_count));
        // The key at max_item_count names excel999.exl, and no ans1000 key exists, so the bound
        // stops the listing at 999 entries.
        QCOMPARE(key("excel", "ans" + QString::number(max_item_count)), fx->backup() + "/excel999.exl");
        QCOMPARE(key("excel", "ans1000"), QStringLiteral("<none>"));
        // Two boxes are expected here, the first naming the count of 30000 found in the bank.
        QCOMPARE(fx->boxes.calls.size(), 2);
        QVERIFY(fx->boxes.calls[0].text.contains("30000"));
    }

    void large_files_arrive_whole_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << 0;
        // The lengths sit on the blob_slice boundaries (empty, one slice, three slices, and three
        // slices plus one byte) so any slicing error at a boundary shows up.
        QTest::newRow("one slice exactly") << int(blob_slice);
        QTest::newRow("three slices exactly") << int(3 * blob_slice);
        QTest::newRow("one byte more") << int(3 * blob_slice + 1);
        QTest::newRow("1 MB") << (1 << 20);
    }
    void large_files_arrive_whole()
    {
        QFETCH(int, length);
        QByteArray bytes(length, Qt::Uninitialized);
        // Random bytes make a dropped, repeated or shifted slice change the contents, which a
        // constant fill could hide.
        for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
        QVERIFY(fx->exec("UPDATE ansfile_k SET ans_file = ? WHERE ans_type = 'ppt' AND ans_id = 1 AND ans_num = 2",
                         {bytes}));
        uo_inital u;
        u.initppt();
        // The file has to exist even for a length of 0, and its size must match before its
        // contents are compared.
        QVERIFY(QFileInfo(fx->backup() + "/ppt2.pwt").isFile());
        QCOMPARE(QFileInfo(fx->backup() + "/ppt2.pwt").size(), qint64(length));
        QCOMPARE(fx->read(fx->backup() + "/ppt2.pwt"), bytes);
    }

    void failing_read_stops_the_module()
    {
        // Renaming the table makes every read of answer files fail; the name is restored before
        // the checks, so a failure cannot leave the bank changed.
        QVERIFY(fx->bank_sql("ALTER TABLE ansfile_k RENAME TO ansfile_away;"));
        uo_inital u;
        u.initword();
        u.initexcel(); // fails the same way; the preparation has failed already: no second box
        QVERIFY(fx->bank_sql("ALTER TABLE ansfile_away RENAME TO ansfile_k;"));
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->boxes.calls[0].title, QStringLiteral("错误"));
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("数据库读取错误！\n")));
        // The word section stops after ans1: the key is written before the failed read, and no
        // picnum or later keys follow.
        QCOMPARE(fx->section(fx->exam_ini(), "word"), (QStringList{"ansnum=2", "ans1=" + fx->backup() + "/word1.wrd"}));
        QVERIFY(!QFileInfo::exists(fx->backup() + "/word1.wrd"));
    }

    void e_mail_material_goes_to_the_backup_folder()
    {
        // Only the e-mail module is counted, with one item.
        set_counts({{"outlook", 1}});
        uo_inital u;
        u.initmail();
        // The expected material is the type_memo of mail type 1, and it must not be empty, or the
        // comparison below would prove nothing.
        const QByteArray data = fx->blob("SELECT type_memo FROM mail_k WHERE type_id = 1");
        QVERIFY(!data.isEmpty());
        QCOMPARE(fx->read(fx->backup() + "/oe.oed"), data);
        // Nothing makes the "mail" folder: that file is reported after a few attempts.
        QVERIFY(!QFileInfo::exists(fx->work() + "/mail/oe.oed"));
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.contains(fx->work() + "/mail/oe.oed"));
    }
};

QTEST_GUILESS_MAIN(tst_prepare_extract)
#include "tst_prepare_extract.moc"
