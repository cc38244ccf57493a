// The multiple-choice page: answer codes built from the ticks, stored at
// every click, and the next-question link.
#include "pagefixture.h"

#include "pages/uo_selmul.h"

#include <QAbstractButton>
#include <QCheckBox>

// Each slot runs on a fresh fixture: QtTest calls init before and cleanup after every test
// function, so no exam.ini keys or question rows carry over.
class tst_uo_selmul : public QObject {
    Q_OBJECT
    page_fixture fx;

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    // A run of clicks on question 7; after each click: the code in memory and
    // in exam.ini (ans7) and the item.
    void clicks_data() {
        QTest::addColumn<QString>("stored"); // "-": no key
        // Option letters A to D, each one click on that option's box; after the i-th click the
        // expected code and item are codes[i] and items[i].
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("items");
        // Ticking sets a place and unticking clears it: B gives 0100, D adds the fourth place for
        // 0101, B again leaves 0001.
        QTest::newRow("tick B, tick D, untick B, untick D")
            << "-"
            << "BDBD" << QStringList{"0100", "0101", "0001", "0000"}
            << QStringList{"007：Ｂ", "007：ＢＤ", "007：Ｄ", "007："};
        // Item letters follow option order, not click order: after D then C the item reads ＣＤ.
        QTest::newRow("letters in option order") << "-"
                                                 << "DCA" << QStringList{"0001", "0011", "1011"}
                                                 << QStringList{"007：Ｄ", "007：ＣＤ", "007：ＡＣＤ"};
        QTest::newRow("tick and untick restores")
            << "1010"
            << "BB" << QStringList{"1110", "1010"} << QStringList{"007：ＡＢＣ", "007：ＡＣ"};
        QTest::newRow("untick a stored option") << "1010"
                                                << "A" << QStringList{"0010"} << QStringList{"007：Ｃ"};
        // A malformed stored code is taken as four characters "0"/"1": the
        // click lands at its own place and the stored code is mended.
        QTest::newRow("short stored code") << ""
                                           << "B" << QStringList{"0100"} << QStringList{"007：Ｂ"};
        // Only the first four characters count: 100111 is read as 1001, and clicking D clears the
        // fourth place, leaving 1000.
        QTest::newRow("long stored code") << "100111"
                                          << "D" << QStringList{"1000"} << QStringList{"007：Ａ"};
        // x0y1 is read as 0001, since only a \"1\" counts as ticked; clicking C then gives 0011.
        QTest::newRow("other characters") << "x0y1"
                                          << "C" << QStringList{"0011"} << QStringList{"007：ＣＤ"};
    }
    void clicks() {
        QFETCH(QString, stored);
        QFETCH(QString, clicks);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, items);
        QVERIFY(page_fixture::sel_k_series(2, 9));
        // Index 6 is question 7; the other entries are \"-\", so their keys stay absent, except
        // question 8, whose stored 1111 is checked afterwards.
        QStringList st(9, "-");
        st[6] = stored;
        st[7] = "1111";
        fx.draw("selmul", 9, st);
        uo_selmul page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        click_item(page.lb_1, 7);
        QCOMPARE(page.cur, 7);
        for (int i = 0; i < clicks.size(); ++i) {
            QTest::mouseClick(option(page, clicks[i]), Qt::LeftButton);
            QCOMPARE(page.daan_at(7), codes[i]);
            QCOMPARE(fx.ini("selmul", "ans7"), codes[i]);
            QCOMPARE(page.lb_1->item(6)->text(), items[i]);
            QCOMPARE(ticks(page), codes[i]);
            // A click never moves on nor selects.
            QCOMPARE(page.cur, 7);
            // Position 0 means no list item is selected: an answer click clears the selection
            // while cur and the question text stay.
            QCOMPARE(selected_position(page.lb_1), 0);
            QCOMPARE(pagekit::mle_text(page.mle_1), page_fixture::text_of(2, 7));
        }
        // The clicks touch only question 7: question 8 keeps its item and its stored 1111, and
        // question 6 still has no key.
        QCOMPARE(page.lb_1->count(), 9);
        QCOMPARE(page.lb_1->item(7)->text(), QString("008：ＡＢＣＤ"));
        QCOMPARE(fx.ini("selmul", "ans8"), QString("1111"));
        QCOMPARE(fx.ini("selmul", "ans6"), QString("<missing>"));
        QVERIFY(fx.boxes->calls.isEmpty());
        // No box came up, and the multiple page neither advances by itself nor shows the cbx_3
        // switch.
        QVERIFY(!page.autorun);
        QVERIFY(!page.cbx_3->isVisible());
    }

    void nextLink() {
        QVERIFY(page_fixture::sel_k_series(2, 4));
        fx.draw("selmul", 4, {"-", "-", "-", "1010"});
        uo_selmul page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.st_2->text(), QString("下一题"));
        QVERIFY(page.st_2->font().underline());
        QCOMPARE(page.st_2->palette().color(QPalette::WindowText), QColor(0, 0, 255));

        // B answers question 3, then the link moves to question 4, selects its item and shows its
        // stored 1010.
        click_item(page.lb_1, 3);
        QTest::mouseClick(page.rb_2, Qt::LeftButton);
        QTest::mouseClick(page.st_2, Qt::LeftButton);
        QCOMPARE(page.cur, 4);
        QCOMPARE(selected_position(page.lb_1), 4);
        QCOMPARE(ticks(page), QString("1010"));
        QCOMPARE(pagekit::mle_text(page.mle_1), page_fixture::text_of(2, 4));
        // On the last question the link does nothing.
        QTest::mouseClick(page.st_2, Qt::LeftButton);
        QCOMPARE(page.cur, 4);
        QCOMPARE(selected_position(page.lb_1), 4);
        QCOMPARE(fx.ini("selmul", "ans3"), QString("0100"));
        // Back through the list: question 3 keeps its answer.
        click_item(page.lb_1, 3);
        QCOMPARE(ticks(page), QString("0100"));
    }

    void nextLinkOnEmptyPage() {
        // With a count of 0 the list is empty; the link then leaves cur at 1 and adds no item.
        fx.ini("selmul", "total", "0");
        uo_selmul page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(page.st_2, Qt::LeftButton);
        QCOMPARE(page.cur, 1);
        QCOMPARE(page.lb_1->count(), 0);
    }

    // Choosing an item sets every box from that question's code, clearing ticks too: question 2
    // has no key, so after question 3's 1010 all four boxes end unticked.
    void listSelectionTicksEachOption() {
        QVERIFY(page_fixture::sel_k_series(2, 3));
        fx.draw("selmul", 3, {"-", "-", "1010"});
        uo_selmul page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        click_item(page.lb_1, 3);
        QCOMPARE(page.cur, 3);
        QCOMPARE(ticks(page), QString("1010"));
        click_item(page.lb_1, 2);
        QCOMPARE(ticks(page), QString("0000"));
    }
};

QTEST_MAIN(tst_uo_selmul)
#include "tst_uo_selmul.moc"
