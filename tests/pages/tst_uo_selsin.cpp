// The single-choice page, and what both choice pages share: loading the drawn
// questions, the list items, navigation and the font controls.
#include "pagefixture.h"

#include "pages/uo_selmul.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"
#include "platform/lockwait.h"
#include "platform/profile.h"
#include "platform/transaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

namespace {

// Returns the page of the asked kind behind its choice_page base, so a data-driven test runs the
// same checks on both the single- and the multiple-choice page.
std::unique_ptr<choice_page> make_page(bool single) {
    if (single) return std::make_unique<uo_selsin>();
    return std::make_unique<uo_selmul>();
}

// Picks item index (from 0) of a drop-down list with the keyboard, as an
// examinee does (raises the list's selection event).
void choose(QComboBox* box, int index) {
    // Home first, so the number of Down presses counts from item 0 whatever item was current
    // before.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

} // namespace

// The fixture is rebuilt around every slot, because QtTest calls init before and cleanup after
// each test function; globals such as wzlr that a test changes are put back by that test.
class tst_uo_selsin : public QObject {
    Q_OBJECT
    page_fixture fx;

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    void itemText_data() {
        // Each row gives a question number, a stored code and the list item each page kind shows
        // for them.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QString>("multiple");
        // With no tick the single page shows Ｘ and the multiple page shows the number and colon
        // alone.
        QTest::newRow("1 0000") << 1 << "0000"
                                << "001：Ｘ"
                                << "001：";
        QTest::newRow("7 0100") << 7 << "0100"
                                << "007：Ｂ"
                                << "007：Ｂ";
        // Two ticks: the single page cannot show one letter and falls back to Ｘ, while the
        // multiple page lists ＢＤ in option order.
        QTest::newRow("12 0101") << 12 << "0101"
                                 << "012：Ｘ"
                                 << "012：ＢＤ";
        QTest::newRow("99 0001") << 99 << "0001"
                                 << "099：Ｄ"
                                 << "099：Ｄ";
        QTest::newRow("100 0010") << 100 << "0010"
                                  << "100：Ｃ"
                                  << "100：Ｃ";
        QTest::newRow("123 1111") << 123 << "1111"
                                  << "123：Ｘ"
                                  << "123：ＡＢＣＤ";
        // Numbers are padded to three digits but never cut: 1000 shows all four.
        QTest::newRow("1000 1000") << 1000 << "1000"
                                   << "1000：Ａ"
                                   << "1000：Ａ";
    }
    void itemText() {
        QFETCH(int, n);
        QFETCH(QString, code);
        QFETCH(QString, single);
        QFETCH(QString, multiple);
        // item_text is static, so the format is checked without building a page.
        QCOMPARE(choice_page::item_text(true, n, code), single);
        QCOMPARE(choice_page::item_text(false, n, code), multiple);
    }

    void loadsDrawnQuestions_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("uo_selsin") << true;
        QTest::newRow("uo_selmul") << false;
    }
    void loadsDrawnQuestions() {
        QFETCH(bool, single);
        // Kind 1 is the single-choice rows and kind 2 the multiple-choice rows in sel_k; each page
        // reads its own exam.ini section.
        const int sm = single ? 1 : 2;
        const QString section = single ? "selsin" : "selmul";
        QVERIFY(page_fixture::sel_k_series(sm, 3));
        // A row of the other page's kind with the same group and number must
        // not be taken.
        QVERIFY(page_fixture::sel_k(3 - sm, "1", 2, "别的题", "a", "b", "c", "d"));
        // No codes are drawn, so every ans key is absent and each question loads as 0000.
        fx.draw(section, 3);

        // The page loads in its constructor: everything below is checked before it is ever shown,
        // and no box may have come up.
        auto page = make_page(single);
        QVERIFY(fx.boxes->calls.isEmpty());
        QCOMPARE(page->total, 3);
        QCOMPARE(page->cur, 1);
        QCOMPARE(page->sinmul, section);
        // thedir holds the path of the exam.ini that the answers are read from and written to.
        QCOMPARE(page->thedir, fx.examini());
        QVERIFY(!page->autorun);
        QVERIFY(!page->cbx_3->isChecked());
        // isVisibleTo tells whether cbx_3 would show with the page; only the single page offers
        // the auto-advance switch.
        QCOMPARE(page->cbx_3->isVisibleTo(page.get()), single);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(page->tigan_at(n), page_fixture::text_of(sm, n));
        QCOMPARE(page->daan, QStringList({"0000", "0000", "0000"}));
        const QStringList want =
            single ? QStringList{"001：Ｘ", "002：Ｘ", "003：Ｘ"} : QStringList{"001：", "002：", "003："};
        QCOMPARE(items_of(page->lb_1), want);
        // After loading, question 1 is selected and its text is shown with no box ticked.
        QCOMPARE(selected_position(page->lb_1), 1);
        QCOMPARE(pagekit::mle_text(page->mle_1), page_fixture::text_of(sm, 1));
        QCOMPARE(ticks(*page), QString("0000"));
        // Loading greys the input controls; the page and the label stay white.
        QCOMPARE(page->mle_1->palette().color(QPalette::Base), QColor(240, 240, 240));
        QCOMPARE(page->rb_4->palette().color(QPalette::Window), QColor(240, 240, 240));
        QCOMPARE(page->palette().color(QPalette::Window), QColor(255, 255, 255));
        QCOMPARE(page->st_1->palette().color(QPalette::Window), QColor(255, 255, 255));
    }

    void badTotal_data() {
        QTest::addColumn<bool>("single");
        // Each bad value of the question count must bring up exactly one box.
        QTest::addColumn<QString>("total"); // "<none>": no key
        QTest::addColumn<int>("messages");
        for (bool single : {true, false}) {
            const char* p = single ? "selsin " : "selmul ";
            // The page kind is prefixed so the row names of both pages stay distinct.
            QTest::newRow(QByteArray(p).append("missing key").constData()) << single << "<none>" << 1;
            QTest::newRow(QByteArray(p).append("zero").constData()) << single << "0" << 1;
            QTest::newRow(QByteArray(p).append("empty").constData()) << single << "" << 1;
            QTest::newRow(QByteArray(p).append("not a number").constData()) << single << "3x" << 1;
            QTest::newRow(QByteArray(p).append("negative").constData()) << single << "-2" << 1;
            QTest::newRow(QByteArray(p).append("minus one").constData()) << single << "-1" << 1;
        }
    }
    void badTotal() {
        QFETCH(bool, single);
        QFETCH(QString, total);
        QFETCH(int, messages);
        QVERIFY(page_fixture::sel_k_series(single ? 1 : 2, 2));
        const QString section = single ? "selsin" : "selmul";
        // Answers are drawn for two questions, yet with a bad count none of them may show.
        fx.draw(section, 2, {"1000", "0100"});
        if (total == "<none>") {
            // Removing exam.ini and writing an unrelated [other] key leaves a file without the
            // page's section, so total is truly missing.
            QFile::remove(fx.examini());
            fx.ini("other", "x", "1");
        } else {
            fx.ini(section, "total", total);
        }
        auto page = make_page(single);
        QCOMPARE(fx.boxes->calls.size(), messages);
        if (messages) {
            QCOMPARE(fx.boxes->calls[0].title, QString("错误"));
            // The box names the file and the key it found wrong.
            const QString text = fx.boxes->calls[0].text;
            QVERIFY2(text.startsWith(QString("选择题答案配置文件出错！\r\n")), qPrintable(text));
            // The box may name exam.ini by its resolved path or as given; either passes.
            QVERIFY2(text.contains(QString("文件：") + paths::resolve(fx.examini())) || text.contains(QString("文件：") + fx.examini()),
                     qPrintable(text));
            QVERIFY2(text.contains("键：[" + section + "] total"), qPrintable(text));
            QCOMPARE(fx.boxes->calls[0].icon, mb_icon::stopsign);
            // After the error the page holds no questions: total 0, an empty list and text box,
            // cur 1 and no ticks.
            QCOMPARE(page->total, 0);
        }
        QCOMPARE(page->lb_1->count(), 0);
        QCOMPARE(page->cur, 1);
        QVERIFY(page->mle_1->toPlainText().isEmpty());
        QCOMPARE(ticks(*page), QString("0000"));
    }

    // A damaged exam.ini found at loading is kept as it was: the first write
    // into it (the typed text, an answer click) copies it aside once, byte for
    // byte, and then writes. Into a file that is no GBK text (NUL bytes,
    // UTF-16) nothing is written: the save is refused and said, the file
    // stays byte for byte.
    void damagedFileKeptAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        // why is a piece of the loading box's text naming the damage; text says whether the file
        // is GBK text that a later write may go into.
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("text");
        QTest::newRow("count not a number") << QByteArray("[selsin]\r\ntotal=3x\r\ntype1=1\r\nnum1=1\r\n") << "3x" << true;
        // The length 20 is passed so the embedded NUL byte stays in the array; built from the
        // literal alone it would end at that byte.
        QTest::newRow("NUL bytes") << QByteArray("[selsin]\r\ntot\0al=2\r\n", 20) << "空字节" << false;
        // 18 bytes: the FF FE byte-order mark and eight two-byte characters spelling [selsin].
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE[\0s\0e\0l\0s\0i\0n\0]\0", 18) << "UTF-16" << false;
        // A file with another section only: the box names the missing [selsin].
        QTest::newRow("section gone") << QByteArray("[wzlr]\r\ncontext=abc\r\n") << "[selsin]" << true;
    }
    void damagedFileKeptAside() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QFETCH(bool, text);
        QVERIFY(page_fixture::sel_k_series(1, 2));
        {
            QFile f(fx.examini());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        auto page = make_page(true);
        // Loading the damaged file brings up one box whose text names the damage.
        QCOMPARE(fx.boxes->calls.size(), 1);
        QVERIFY2(fx.boxes->calls[0].text.contains(why), qPrintable(fx.boxes->calls[0].text));
        QCOMPARE(fx.examini_bytes(), bytes); // reading leaves it alone

        // The typing page is built with wzlr set to 1; every way out of this test sets it back to
        // 0.
        wzlr = 1;
        uo_typing typing;
        typing.mle_2->setPlainText(QStringLiteral("春眠"));
        // Clicking cb_1 on the typing page saves the typed text into exam.ini, the first write
        // into the damaged file.
        QTest::mouseClick(typing.cb_1, Qt::LeftButton);
        // Exactly one copy named exam.ini.bad-* sits in the backup folder, and it holds the
        // damaged bytes unchanged.
        const QStringList copies = QDir(fx.backup_folder()).entryList({"exam.ini.bad-*"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(fx.backup_folder() + "/" + copies.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        if (!text) {
            // NUL bytes or UTF-16: a second box says the typed text was not saved, and exam.ini
            // stays exactly as it was.
            QCOMPARE(fx.boxes->calls.size(), 2);
            QVERIFY2(fx.boxes->calls[1].text.startsWith(QStringLiteral("录入的文字没有保存成功")),
                     qPrintable(fx.boxes->calls[1].text));
            QCOMPARE(fx.examini_bytes(), bytes);
            wzlr = 0;
            return;
        }
        // For a GBK text file the write goes ahead after the copy and the typed text reads back.
        QCOMPARE(fx.ini("wzlr", "context"), QStringLiteral("春眠"));
        // Later writes go on in the file; the copy is made once.
        typing.mle_2->setPlainText(QStringLiteral("春眠不觉晓"));
        QTest::mouseClick(typing.cb_1, Qt::LeftButton);
        // A second save adds no second copy, and the newer text replaces the first.
        QCOMPARE(QDir(fx.backup_folder()).entryList({"exam.ini.bad-*"}, QDir::Files).size(), 1);
        QCOMPARE(fx.ini("wzlr", "context"), QStringLiteral("春眠不觉晓"));
        wzlr = 0;
    }

    void moduleNotInExamination() {
        // With both choice modules off the page loads nothing: no box, total and cur 0, no answer
        // file, and the text box keeps the application's default base colour instead of the
        // loading grey.
        selsin = 0;
        selmul = 0;
        fx.draw("selsin", 2);
        QVERIFY(page_fixture::sel_k_series(1, 2));
        uo_selsin page;
        QVERIFY(fx.boxes->calls.isEmpty());
        QCOMPARE(page.total, 0);
        QCOMPARE(page.cur, 0);
        QCOMPARE(page.lb_1->count(), 0);
        QVERIFY(page.thedir.isEmpty());
        QCOMPARE(page.mle_1->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    }

    // What a stored code shows after loading: list item and ticks of
    // question 1. Codes are taken as four characters "0"/"1".
    void storedCodes_data() {
        // stored is the ans1 value before loading; question 2 is always stored as 0001.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("singleItem");
        QTest::addColumn<QString>("singleTicks");
        QTest::addColumn<QString>("multiItem");
        QTest::addColumn<QString>("multiTicks");
        // A lone tick shows as its letter on both pages.
        QTest::newRow("C") << "0010"
                           << "001：Ｃ"
                           << "0010"
                           << "001：Ｃ"
                           << "0010";
        // Two ticks: the single page shows Ｘ and ticks nothing, the multiple page shows and ticks
        // both.
        QTest::newRow("two chosen") << "1100"
                                    << "001：Ｘ"
                                    << "0000"
                                    << "001：ＡＢ"
                                    << "1100";
        QTest::newRow("none") << "0000"
                              << "001：Ｘ"
                              << "0000"
                              << "001："
                              << "0000";
        // A short code is filled up to four places: 01 is read as 0100.
        QTest::newRow("short code") << "01"
                                    << "001：Ｂ"
                                    << "0100"
                                    << "001：Ｂ"
                                    << "0100";
        // A long code is cut to four places: 00101 is read as 0010.
        QTest::newRow("long code") << "00101"
                                   << "001：Ｃ"
                                   << "0010"
                                   << "001：Ｃ"
                                   << "0010";
        // Only a \"1\" counts as a tick: x1y1 is read as 0101, two ticks, so the single page shows
        // Ｘ.
        QTest::newRow("malformed") << "x1y1"
                                   << "001：Ｘ"
                                   << "0000"
                                   << "001：ＢＤ"
                                   << "0101";
        QTest::newRow("empty") << ""
                               << "001：Ｘ"
                               << "0000"
                               << "001："
                               << "0000";
    }
    void storedCodes() {
        QFETCH(QString, stored);
        QFETCH(QString, singleItem);
        QFETCH(QString, singleTicks);
        QFETCH(QString, multiItem);
        QFETCH(QString, multiTicks);
        QVERIFY(page_fixture::sel_k_series(1, 2));
        QVERIFY(page_fixture::sel_k_series(2, 2));
        // Both sections get the same codes so one row checks both pages.
        fx.draw("selsin", 2, {stored, "0001"});
        fx.draw("selmul", 2, {stored, "0001"});
        uo_selsin sin;
        uo_selmul mul;
        QCOMPARE(sin.lb_1->item(0)->text(), singleItem);
        QCOMPARE(ticks(sin), singleTicks);
        QCOMPARE(mul.lb_1->item(0)->text(), multiItem);
        QCOMPARE(ticks(mul), multiTicks);
        // daan keeps the code in its four-place form from answer_code, not the raw stored value,
        // while exam.ini keeps the raw value.
        QCOMPARE(sin.daan_at(1), answer_code(stored));
        // Question 2 shows Ｄ whatever question 1 holds, so one question's code does not spill into
        // the next item.
        QCOMPARE(sin.lb_1->item(1)->text(), QString("002：Ｄ"));
        // Loading writes nothing back.
        QCOMPARE(fx.ini("selsin", "ans1"), stored);
    }

    // A question whose row is missing shows none of another question's text.
    void missingRow_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("missing");
        QTest::newRow("selsin question 2") << true << 2;
        // A missing first row checks that question 1 does not take question 2's text.
        QTest::newRow("selsin question 1") << true << 1;
        QTest::newRow("selmul question 2") << false << 2;
    }
    void missingRow() {
        QFETCH(bool, single);
        QFETCH(int, missing);
        const int sm = single ? 1 : 2;
        QVERIFY(page_fixture::sel_k_series(sm, 3));
        // The row for this kind and number is deleted, so the drawn question has nothing to read.
        QVERIFY(sqlca.exec("DELETE FROM sel_k WHERE chk_sm = ? AND chk_no = ?", {sm, missing}));
        fx.draw(single ? "selsin" : "selmul", 3);
        auto page = make_page(single);
        // A question without a row still shows the frame of the text: an empty stem, then each
        // option after a blank line as a full-width letter and colon with nothing after it.
        const QString bare = "\r\n\r\nＡ：\r\n\r\nＢ：\r\n\r\nＣ：\r\n\r\nＤ：";
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(page->tigan_at(n), n == missing ? bare : page_fixture::text_of(sm, n));
        // The missing question still gets its list item, so the count stays 3.
        QCOMPARE(page->lb_1->count(), 3);
    }

    // Another program holding the exam database while the questions load.
    // A lock that ends within the bound goes unnoticed. One that lasts keeps
    // the texts back, not the answers: one box names the file, the database
    // is asked once (twenty questions would each wait again), and every
    // answer shows.
    void databaseInUse_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("holdMs"); // below 0: held until the page is loaded
        QTest::newRow("uo_selsin, released within the bound") << true << 1000;
        QTest::newRow("uo_selsin, held") << true << -1;
        QTest::newRow("uo_selmul, held") << false << -1;
    }
    void databaseInUse() {
        QFETCH(bool, single);
        QFETCH(int, holdMs);
        const int sm = single ? 1 : 2;
        QVERIFY(page_fixture::sel_k_series(sm, 20));
        QStringList codes;
        // Odd questions hold 0100 and even ones 0010, so any mix-up of answers shows.
        for (int n = 1; n <= 20; ++n) codes << (n % 2 ? "0100" : "0010");
        fx.draw(single ? "selsin" : "selmul", 20, codes);
        // The exam database the question texts are read from, under the program folder.
        const QString db = fx.inst->program() + "VELBRAN/qorv.mdb";
        database_holder holder;
        QVERIFY(holder.take(db, true, holdMs));
        QElapsedTimer t;
        t.start();
        auto page = make_page(single);
        // Even when held, building the page with twenty questions stays under 60 seconds, because
        // the database is asked once.
        QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
        holder.release();
        // The answers come from exam.ini, so they load in full whether or not the database can be
        // read.
        QCOMPARE(page->daan, codes);
        QCOMPARE(page->lb_1->count(), 20);
        // A lock released within the bound: no box, and even question 20 has its text.
        if (holdMs >= 0) {
            QVERIFY(fx.boxes->calls.isEmpty());
            QCOMPARE(page->tigan_at(20), page_fixture::text_of(sm, 20));
            return;
        }
        // A lock that lasts: one box, its text opening with the fixed phrase followed by the
        // in-use text for this database.
        QCOMPARE(fx.boxes->calls.size(), 1);
        QCOMPARE(fx.boxes->calls[0].title, QStringLiteral("错误"));
        QVERIFY2(fx.boxes->calls[0].text.startsWith("选择题的题目无法读取：" + transaction::in_use_text(db)),
                 qPrintable(fx.boxes->calls[0].text));
        // Question 1 does not show its text from the database.
        QVERIFY(!page->tigan_at(1).contains(page_fixture::text_of(sm, 1)));
    }

    // The same box for real: it comes up while the page is made (no window
    // of its own yet), is answered with Enter, and the page is whole after it.
    void databaseInUseRealBox() {
        QVERIFY(page_fixture::sel_k_series(1, 3));
        const QStringList codes{"0100", "0010", "0100"};
        fx.draw("selsin", 3, codes);
        const QString db = fx.inst->program() + "VELBRAN/qorv.mdb";
        database_holder holder;
        QVERIFY(holder.take(db));
        // Resetting fx.boxes and installing the Qt message box makes boxes real; every_real_box
        // answers each one and records it as \"title|text\".
        fx.boxes.reset();
        install_qt_messagebox();
        every_real_box answer;
        auto page = make_page(true);
        holder.release();
        // One box comes up while the page is built, and the page still has all three answers and
        // items.
        QCOMPARE(answer.seen.size(), 1);
        QVERIFY2(answer.seen[0].startsWith("错误|选择题的题目无法读取：" + transaction::in_use_text(db)),
                 qPrintable(answer.seen[0]));
        QCOMPARE(page->daan, codes);
        QCOMPARE(page->lb_1->count(), 3);
    }

    void nullTexts() {
        // Option B is NULL in both kinds' rows.
        QVERIFY(page_fixture::sel_k(1, "1", 1, "题干", "甲", QVariant(), "丙", "丁"));
        QVERIFY(page_fixture::sel_k(2, "1", 1, "题干", "甲", QVariant(), "丙", "丁"));
        fx.draw("selsin", 1);
        fx.draw("selmul", 1);
        uo_selsin sin;
        uo_selmul mul;
        // The single page shows 空 in place of the NULL option and keeps the others.
        QCOMPARE(sin.tigan_at(1), QString("题干\r\n\r\nＡ：甲\r\n\r\nＢ：空\r\n\r\nＣ：丙\r\n\r\nＤ：丁"));
        // The multiple page drops the whole text: tigan is a null string and the box is empty,
        // though the question still gets its list item.
        QVERIFY(mul.tigan_at(1).isNull());
        QVERIFY(mul.mle_1->toPlainText().isEmpty());
        QCOMPARE(items_of(mul.lb_1), QStringList{"001："});
    }

    void totalIsBounded() {
        // A huge count is cut to max_questions, so loading stays within 60 seconds.
        fx.ini("selsin", "total", "2000000000");
        QElapsedTimer t;
        t.start();
        uo_selsin page;
        QCOMPARE(page.total, choice_page::max_questions);
        QCOMPARE(page.lb_1->count(), int(choice_page::max_questions));
        // Item 998 is question 999, with no answer stored, so it shows Ｘ.
        QCOMPARE(page.lb_1->item(998)->text(), QString("999：Ｘ"));
        QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
    }

    // Answer clicks on the single-choice page: questions 1..5, auto-advance
    // as given, the clicks made on question `at`.
    void answering_data() {
        QTest::addColumn<QStringList>("stored"); // codes of questions 1..5
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("autorun");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QString>("key");  // the clicked question's ans key afterwards
        QTest::addColumn<QString>("item"); // its list item
        QTest::addColumn<int>("curAfter");
        QTest::addColumn<QString>("ticksAfter");
        QTest::addColumn<int>("selectedAfter"); // 0: none
        // All five ans keys absent.
        const QStringList none{"-", "-", "-", "-", "-"};
        QTest::newRow("C without advance") << none << 4 << false << "C"
                                           << "0010"
                                           << "004：Ｃ" << 4 << "0010" << 0;
        // On the single page a later click replaces the earlier one: A then D leaves 0001.
        QTest::newRow("A then D") << none << 2 << false << "AD"
                                  << "0001"
                                  << "002：Ｄ" << 2 << "0001" << 0;
        // Question 2 is stored as 01, read as 0100; clicking B again writes 0100 into its key.
        QTest::newRow("same option again") << QStringList{"-", "01", "-", "-", "-"} << 2 << false << "B"
                                           << "0100"
                                           << "002：Ｂ" << 2 << "0100" << 0;
        // With auto-advance, B on question 3 moves to question 4, selects its item and shows its
        // stored 0000.
        QTest::newRow("advance to unanswered") << QStringList{"-", "-", "-", "0000", "-"} << 3 << true << "B"
                                               << "0100"
                                               << "003：Ｂ" << 4 << "0000" << 4;
        // The question moved to shows its own stored answer, here 0010 for question 4.
        QTest::newRow("advance to answered") << QStringList{"-", "-", "-", "0010", "-"} << 3 << true << "A"
                                             << "1000"
                                             << "003：Ａ" << 4 << "0010" << 4;
        // On the last question auto-advance stays put and, as after any answer click, leaves no
        // item selected.
        QTest::newRow("last question stays") << none << 5 << true << "D"
                                             << "0001"
                                             << "005：Ｄ" << 5 << "0001" << 0;
    }
    void answering() {
        QFETCH(QStringList, stored);
        QFETCH(int, at);
        QFETCH(bool, autorun);
        QFETCH(QString, clicks);
        QFETCH(QString, key);
        QFETCH(QString, item);
        QFETCH(int, curAfter);
        QFETCH(QString, ticksAfter);
        QFETCH(int, selectedAfter);
        QVERIFY(page_fixture::sel_k_series(1, 5));
        fx.draw("selsin", 5, stored);
        uo_selsin page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Auto-advance is off when the page loads; clicking cbx_3 turns it on.
        if (autorun) QTest::mouseClick(page.cbx_3, Qt::LeftButton);
        QCOMPARE(page.autorun, autorun);
        click_item(page.lb_1, at);
        QCOMPARE(page.cur, at);
        // The items before the clicks, to prove the other questions' items stay as they were.
        const QStringList itemsBefore = items_of(page.lb_1);

        for (QChar c : clicks) {
            // Clicks after an advance would answer the next question.
            if (page.cur != at) break;
            QTest::mouseClick(option(page, c), Qt::LeftButton);
        }

        // The clicked question's key, its code in memory and its item all agree afterwards.
        QCOMPARE(fx.ini("selsin", QString("ans%1").arg(at)), key);
        QCOMPARE(page.daan_at(at), key);
        QCOMPARE(page.lb_1->item(at - 1)->text(), item);
        QCOMPARE(page.lb_1->count(), 5);
        for (int n = 1; n <= 5; ++n)
            if (n != at) QCOMPARE(page.lb_1->item(n - 1)->text(), itemsBefore[n - 1]);
        QCOMPARE(page.cur, curAfter);
        QCOMPARE(ticks(page), ticksAfter);
        QCOMPARE(selected_position(page.lb_1), selectedAfter);
        // The text box shows the question the page ended on, after any advance.
        QCOMPARE(pagekit::mle_text(page.mle_1), page_fixture::text_of(1, curAfter));
        QVERIFY(fx.boxes->calls.isEmpty());
        // No other question's key was written.
        for (int n = 1; n <= 5; ++n)
            if (n != at)
                QCOMPARE(fx.ini("selsin", QString("ans%1").arg(n)),
                         stored[n - 1] == "-" ? "<missing>" : stored[n - 1]);
    }

    void autoAdvanceSwitch() {
        QVERIFY(page_fixture::sel_k_series(1, 10));
        fx.draw("selsin", 10);
        uo_selsin page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Switching auto-advance on: B on question 5 moves to 6; switched off, C on 6 stays there.
        QTest::mouseClick(page.cbx_3, Qt::LeftButton);
        QVERIFY(page.autorun);
        click_item(page.lb_1, 5);
        QTest::mouseClick(page.rb_2, Qt::LeftButton);
        QCOMPARE(page.cur, 6);
        QTest::mouseClick(page.cbx_3, Qt::LeftButton);
        QVERIFY(!page.autorun);
        QTest::mouseClick(page.rb_3, Qt::LeftButton);
        QCOMPARE(page.cur, 6);
        // Both answers were stored, each in its own question's key.
        QCOMPARE(fx.ini("selsin", "ans5"), QString("0100"));
        QCOMPARE(fx.ini("selsin", "ans6"), QString("0010"));
        // Back to an answered question: its answer is shown again.
        click_item(page.lb_1, 5);
        QCOMPARE(ticks(page), QString("0100"));
        QCOMPARE(pagekit::mle_text(page.mle_1), page_fixture::text_of(1, 5));
    }

    // After an answer click the item is no longer selected; choosing it again
    // shows the question with its new answer.
    void chooseAnsweredItemAgain() {
        QVERIFY(page_fixture::sel_k_series(1, 3));
        fx.draw("selsin", 3);
        uo_selsin page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        click_item(page.lb_1, 2);
        // D on question 2: the item is deselected and cur stays 2.
        QTest::mouseClick(page.rb_4, Qt::LeftButton);
        QCOMPARE(selected_position(page.lb_1), 0);
        QCOMPARE(page.cur, 2);
        // Question 1 shows its own 0000, so question 2's ticks do not linger.
        click_item(page.lb_1, 1);
        QCOMPARE(ticks(page), QString("0000"));
        click_item(page.lb_1, 2);
        QCOMPARE(page.cur, 2);
        // Choosing question 2 again shows 0001 and selects its item once more.
        QCOMPARE(ticks(page), QString("0001"));
        QCOMPARE(selected_position(page.lb_1), 2);
    }

    void keyboardNavigation() {
        QVERIFY(page_fixture::sel_k_series(1, 3));
        fx.draw("selsin", 3, {"-", "-", "0010"});
        uo_selsin page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Question 1 is current after loading; two Down keys reach question 3 and show its stored
        // 0010, as clicks on the list would.
        page.lb_1->setFocus();
        QTest::keyClick(page.lb_1, Qt::Key_Down);
        QTest::keyClick(page.lb_1, Qt::Key_Down);
        QCOMPARE(page.cur, 3);
        QCOMPARE(ticks(page), QString("0010"));
    }

    // A page that loaded no question still takes a click.
    void clickOnEmptyPage_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("uo_selsin") << true;
        QTest::newRow("uo_selmul") << false;
    }
    void clickOnEmptyPage() {
        QFETCH(bool, single);
        // A count of 0 brings up the error box at loading.
        fx.ini(single ? "selsin" : "selmul", "total", "0");
        auto page = make_page(single);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QCOMPARE(fx.boxes->calls.size(), 1);
        // C clicked on the empty page becomes question 1: its item appears and ans1 is written.
        QTest::mouseClick(page->rb_3, Qt::LeftButton);
        QCOMPARE(items_of(page->lb_1), QStringList{"001：Ｃ"});
        QCOMPARE(fx.ini(single ? "selsin" : "selmul", "ans1"), QString("0010"));
        QCOMPARE(page->cur, 1);
    }

    // An answer that cannot be written is reported at once; the examinee
    // stays on the question and the next click stores it.
    void failedWriteIsReported_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("uo_selsin") << true;
        QTest::newRow("uo_selmul") << false;
    }
    void failedWriteIsReported() {
        QFETCH(bool, single);
        const QString section = single ? "selsin" : "selmul";
        QVERIFY(page_fixture::sel_k_series(single ? 1 : 2, 3));
        fx.draw(section, 3);
        auto page = make_page(single);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Auto-advance is on for the single page, so the check below shows that an unsaved answer
        // does not move on.
        if (single) QTest::mouseClick(page->cbx_3, Qt::LeftButton);

        const QString moved = fx.backup_folder() + ".away";
        // With the backup folder moved away the answer write fails.
        QVERIFY(QDir().rename(fx.backup_folder(), moved));
        QTest::mouseClick(page->rb_2, Qt::LeftButton);
        QCOMPARE(fx.boxes->calls.size(), 1);
        QCOMPARE(fx.boxes->calls[0].title, QString("错误"));
        QCOMPARE(fx.boxes->calls[0].icon, mb_icon::stopsign);
        QVERIFY(fx.boxes->calls[0].text.contains("没有保存成功"));
        QCOMPARE(page->cur, 1); // no advance past an unsaved answer
        // The code in memory holds the clicked answer even though it was not saved.
        QCOMPARE(page->daan_at(1), QString("0100"));

        QVERIFY(QDir().rename(moved, fx.backup_folder()));
        // The failed click left nothing in exam.ini.
        QCOMPARE(fx.ini(section, "ans1"), QString("<missing>"));
        if (single) {
            // Once the folder is back, the single page saves the same click and advances to
            // question 2.
            QTest::mouseClick(page->rb_2, Qt::LeftButton);
            QCOMPARE(page->cur, 2);
        } else {
            // On the multiple page B stays ticked in memory, so ticking D stores 0101.
            QTest::mouseClick(page->rb_4, Qt::LeftButton);
        }
        // The later click that saved brought up no further box.
        QCOMPARE(fx.boxes->calls.size(), 1);
        QCOMPARE(fx.ini(section, "ans1"), single ? QString("0100") : QString("0101"));
    }

    // An answer click whose write cannot be made: one real box within the
    // bound, naming the answer file and the cause. Another program holding
    // the file: click again (once it lets go, the next click stores the
    // answer). A file the write would take past its size bound: it is full,
    // no click can help, the invigilator is called.
    void answerFileInUseOrFull_data() {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("todo");
        QTest::newRow("held by another program") << false << "正被其他程序使用（等待3秒后仍被锁定）"
                                                 << "请再单击一次你的选择；如果仍然不成功，请立即报告监考老师。";
        QTest::newRow("full") << true << "”已满：写入后文件将有" << "再单击也无法保存，请立即报告监考老师。";
    }
    void answerFileInUseOrFull() {
        QFETCH(bool, full);
        QFETCH(QString, cause);
        QFETCH(QString, todo);
        QVERIFY(page_fixture::sel_k_series(1, 3));
        fx.draw("selsin", 3);
        if (full) {
            // Up to the bound but for a few bytes: no answer fits any more.
            const QByteArray head = fx.examini_bytes() + "[pad]\r\nx=";
            QFile f(fx.examini());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(f.write(head + QByteArray(max_settings_file_size - head.size() - 6, 'a') + "\r\n") > 0);
        }
        // The bytes before the click, to show the refused write changes nothing.
        const QByteArray before = fx.examini_bytes();
        auto page = make_page(true);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        file_holder holder;
        // The file is held by another program only in the busy case.
        if (!full) QVERIFY(holder.take(fx.examini()));
        fx.boxes.reset();
        install_qt_messagebox();
        every_real_box answer;
        QElapsedTimer t;
        t.start();
        // One click on B, timed.
        QTest::mouseClick(page->rb_2, Qt::LeftButton);
        const qint64 took = t.elapsed();
        QCOMPARE(answer.seen.size(), 1);
        const QString text = answer.seen[0];
        QVERIFY2(text.startsWith("错误|第1题的答案没有保存成功！\n答案文件“" + fx.examini() + "”") &&
                     text.contains(cause) && text.endsWith(todo),
                 qPrintable(text));
        // When held, the click waits for the lock, so it takes at least bound_ms less 100 ms; a
        // full file is refused at once. Either way the box comes within bound_ms plus 1.5 seconds.
        const qint64 low = full ? 0 : lockwait::bound_ms - 100;
        QVERIFY2(took >= low && took < lockwait::bound_ms + 1500, qPrintable(QString::number(took)));
        // The page stays on question 1 and exam.ini keeps every byte.
        QCOMPARE(page->cur, 1);
        QCOMPARE(fx.examini_bytes(), before);
        if (full) return;
        // Once the file is let go, the next click stores the answer without a box.
        QVERIFY(holder.release());
        QTest::mouseClick(page->rb_2, Qt::LeftButton);
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(fx.ini("selsin", "ans1"), QString("0100"));
    }

    // The font controls act on the page's own question text box only.
    void fontSizes_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<QStringList>("sizes");
        // The sizes the drop-down must list, in this order.
        const QStringList s{"8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "36", "48", "72"};
        QTest::newRow("uo_selsin") << true << s;
        QTest::newRow("uo_selmul") << false << s;
    }
    void fontSizes() {
        QFETCH(bool, single);
        QFETCH(QStringList, sizes);
        QVERIFY(page_fixture::sel_k_series(1, 2));
        QVERIFY(page_fixture::sel_k_series(2, 2));
        fx.draw("selsin", 2);
        fx.draw("selmul", 2);
        auto page = make_page(single);
        // A page of the other kind built alongside, to show the controls do not reach its text
        // box.
        auto other = make_page(!single);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QStringList listed;
        for (int i = 0; i < page->ddlb_2->count(); ++i)
            listed << page->ddlb_2->itemText(i);
        QCOMPARE(listed, sizes);
        // The drop-down starts at 9 and is itself drawn in bold.
        QCOMPARE(page->ddlb_2->currentText(), QString("9"));
        QCOMPARE(page->ddlb_2->font().weight(), QFont::Bold);
        // Indexes 0, 12 and 4 pick 8, 72 and 12 points.
        for (int i : {0, 12, 4}) {
            choose(page->ddlb_2, i);
            QCOMPARE(page->mle_1->font().pointSize(), sizes[i].toInt());
        }
        // The other page's text box, and this page's list and option buttons, keep 9 points.
        QCOMPARE(other->mle_1->font().pointSize(), 9);
        QCOMPARE(page->lb_1->font().pointSize(), 9);
        QCOMPARE(page->rb_1->font().pointSize(), 9);
        // The font stays when the question changes.
        click_item(page->lb_1, 2);
        // 12 is the last size picked.
        QCOMPARE(page->mle_1->font().pointSize(), 12);
    }

    void fontFaceStyleAndDefault_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("uo_selsin") << true;
        QTest::newRow("uo_selmul") << false;
    }
    void fontFaceStyleAndDefault() {
        QFETCH(bool, single);
        QVERIFY(page_fixture::sel_k_series(single ? 1 : 2, 2));
        fx.draw(single ? "selsin" : "selmul", 2);
        auto page = make_page(single);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QStringList faces;
        for (int i = 0; i < page->ddlb_1->count(); ++i)
            faces << page->ddlb_1->itemText(i);
        // The faces offered, in this order.
        QCOMPARE(faces, QStringList({"宋体", "黑体", "幼圆", "隶书", "楷体_GB2312"}));

        choose(page->ddlb_1, 4);
        QCOMPARE(page->mle_1->font().family(), QString("楷体_GB2312"));
        // cbx_1 toggles bold on and off; a third click leaves it on before italic is added with
        // cbx_2.
        QTest::mouseClick(page->cbx_1, Qt::LeftButton);
        QCOMPARE(page->mle_1->font().weight(), QFont::Bold);
        QTest::mouseClick(page->cbx_1, Qt::LeftButton);
        QCOMPARE(page->mle_1->font().weight(), QFont::Normal);
        QTest::mouseClick(page->cbx_1, Qt::LeftButton);
        QTest::mouseClick(page->cbx_2, Qt::LeftButton);
        QVERIFY(page->mle_1->font().italic());
        // Index 10 is 36 points.
        choose(page->ddlb_2, 10);
        QCOMPARE(page->mle_1->font().pointSize(), 36);
        // The list keeps its own face.
        QCOMPARE(page->lb_1->font().family(), QString("宋体"));

        // cb_1 puts the text box back to 宋体, 9 points, not bold or italic, and sets the drop-downs
        // and check boxes to match.
        QTest::mouseClick(page->cb_1, Qt::LeftButton);
        const QFont f = page->mle_1->font();
        QCOMPARE(f.family(), QString("宋体"));
        QCOMPARE(f.pointSize(), 9);
        QCOMPARE(f.weight(), QFont::Normal);
        QVERIFY(!f.italic());
        QCOMPARE(page->ddlb_1->currentText(), QString("宋体"));
        QCOMPARE(page->ddlb_2->currentText(), QString("9"));
        QVERIFY(!page->cbx_1->isChecked());
        QVERIFY(!page->cbx_2->isChecked());
    }
};

QTEST_MAIN(tst_uo_selsin)
#include "tst_uo_selsin.moc"
