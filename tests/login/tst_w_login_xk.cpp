#include "admin/w_login_scorexk.h"
#include "login/w_login_xk.h"
#include "login/w_relogin_xk.h"
#include "loginfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace loginfixture;

// The question-sheet login: the sheet letters from the module counts, the
// sheet number at every attempt, the roads it shares with the exam-mode login
// leading to its own second-login and administrator windows.
class tst_w_login_xk : public exam_room_test {
    Q_OBJECT

    static QStringList entries(const QComboBox* d)
    {
        QStringList out;
        for (int i = 0; i < d->count(); ++i) out << d->itemText(i);
        return out;
    }

    static QStringList letters(int n)
    {
        QStringList out;
        for (int j = 1; j <= n; ++j) out << QString(QChar(j + 64));
        return out;
    }

private slots:
    void init()
    {
        begin_case();
        ifshow = false;
    }

    void cleanup() { end_case(); }

    void window()
    {
        wincz = 3;
        w_login_xk* w = open_window<w_login_xk>();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Pellaro(Version Brandle)"));
        QCOMPARE(w->st_2->text(), QStringLiteral("选择题签："));
        QCOMPARE(w->ddlb_1->palette().color(QPalette::Base), QColor(240, 240, 240));
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), w->sle_1);
        QStringList order;
        for (int i = 0; i < 3; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"sle_1", "ddlb_1", "cb_1"}));
        w->grab().save("w_login_xk.png");
    }

    // The smallest non-zero pool among the eight counts; past "Z" the list
    // goes on with the characters that follow it.
    void sheetLetters_data()
    {
        QTest::addColumn<QList<int>>("counts"); // wincz, wzlr, word, excel, ppt, fp, net, outlook
        QTest::addColumn<int>("letters");       // 0: the list is disabled
        QTest::newRow("wincz 5, word 4") << QList<int>{5, 0, 4, 0, 0, 0, 0, 0} << 4;
        QTest::newRow("wincz 0, word 4, ppt 2") << QList<int>{0, 0, 4, 0, 2, 0, 0, 0} << 2;
        QTest::newRow("only wincz 12") << QList<int>{12, 0, 0, 0, 0, 0, 0, 0} << 12;
        QTest::newRow("outlook 1 limits all") << QList<int>{8, 6, 7, 9, 8, 8, 5, 1} << 1;
        QTest::newRow("26 pools: A to Z") << QList<int>{26, 0, 30, 0, 0, 0, 0, 0} << 26;
        QTest::newRow("27 pools go past Z") << QList<int>{27, 0, 0, 0, 0, 0, 0, 0} << 27;
        QTest::newRow("40 pools") << QList<int>{40, 0, 0, 0, 0, 0, 0, 0} << 40;
        QTest::newRow("wincz 0, net 300") << QList<int>{0, 0, 0, 0, 0, 0, 300, 0} << 300;
        QTest::newRow("wincz 0, outlook 600: 500 stands in") << QList<int>{0, 0, 0, 0, 0, 0, 0, 600} << 500;
        QTest::newRow("only choice questions") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << 0;
    }
    void sheetLetters()
    {
        QFETCH(QList<int>, counts);
        QFETCH(int, letters);
        short* order[] = {&wincz, &wzlr, &word, &excel, &ppt, &fp, &net, &outlook};
        for (int i = 0; i < 8; ++i) *order[i] = short(counts[i]);
        gs_tiqian = 7;
        w_login_xk* w = open_window<w_login_xk>();
        QCOMPARE(entries(w->ddlb_1), this->letters(letters));
        QCOMPARE(w->ddlb_1->isEnabled(), letters > 0);
        if (letters > 0) QCOMPARE(w->ddlb_1->currentText(), QStringLiteral("A"));
        else QCOMPARE(gs_tiqian, short(0));
        QCOMPARE(w_login_xk::sheet_count(), letters);
    }

    // Every attempt takes the sheet number from the list first, also one
    // that is refused; the buttons come back and the pointer is the arrow.
    void sheetNumberAtEveryAttempt_data()
    {
        QTest::addColumn<int>("wincz_");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("tiqian");
        QTest::newRow("B, unknown number") << 5 << "B" << "9999" << 2;
        QTest::newRow("E, empty number") << 5 << "E" << "" << 5;
        QTest::newRow("A, graded") << 5 << "A" << graded << 1;
        QTest::newRow("list disabled") << 0 << "" << "9999" << 0;
    }
    void sheetNumberAtEveryAttempt()
    {
        QFETCH(int, wincz_);
        QFETCH(QString, letter);
        QFETCH(QString, typed);
        QFETCH(int, tiqian);
        wincz = short(wincz_);
        QPointer<w_login_xk> w = open_window<w_login_xk>();
        if (!letter.isEmpty()) w->ddlb_1->setCurrentIndex(w->ddlb_1->findText(letter));
        gs_tiqian = 99;
        w->sle_1->setText(typed);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(gs_tiqian, short(tiqian));
        QVERIFY(w && w->isVisible());
        QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        if (!letter.isEmpty()) QCOMPARE(w->ddlb_1->currentText(), letter);
    }

    // A confirmed first login: the new ksksxx row carries the chosen sheet's
    // number in every question-id column (questions on paper: no random
    // draw), and the status bar shows the sheet's mark. Marks past "Z" are
    // sheets of their own ("a" is not "A").
    void firstLoginWritesTheSheet_data()
    {
        QTest::addColumn<int>("pool");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<int>("sheet");
        QTest::newRow("D") << 6 << "D" << 4;
        QTest::newRow("first mark past Z") << 27 << "[" << 27;
        QTest::newRow("a is sheet 33") << 40 << "a" << 33;
    }
    void firstLoginWritesTheSheet()
    {
        QFETCH(int, pool);
        QFETCH(QString, mark);
        QFETCH(int, sheet);
        wzlr = short(pool); // a text-entry pool: letters without operation-module folders
        // The bank holds the typing text of every sheet of the pool.
        QVERIFY(sqlca.exec("INSERT OR REPLACE INTO type_k (type_id, type_memo) VALUES (?, '题签文字')", {sheet}));
        QPointer<w_login_xk> w = open_window<w_login_xk>();
        QCOMPARE(w->ddlb_1->count(), pool);
        const int at = w->ddlb_1->findText(mark);
        QVERIFY(at >= 0);
        QCOMPARE(w->ddlb_1->findText(mark.toUpper()) == at, mark == mark.toUpper());
        w->ddlb_1->setCurrentIndex(at);
        w->sle_1->setText(first);
        boxes->answers = {1};
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(boxes->calls.size() == 1, qPrintable(boxes->texts().join(" | ")));
        QCOMPARE(gs_tiqian, short(sheet));
        QTRY_VERIFY(!w || w->is_closed());
        QVERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());
        QVariantList row{0, 0, 0};
        QVERIFY(sqlca.selectinto("SELECT t_wincz, t_wzlr, t_outlook FROM ksksxx WHERE examcode = ?", {first}, row));
        QCOMPARE(row, (QVariantList{sheet, sheet, sheet}));
        QVERIFY(window_var<w_control>());
        QVERIFY2(window_var<w_control>()->st_2->text().endsWith(QStringLiteral("题签：") + mark),
                 qPrintable(window_var<w_control>()->st_2->text()));
    }

    // A confirmed second login opens the question-sheet twin of the
    // second-login window.
    void secondLoginOpensItsOwnWindow()
    {
        QVERIFY(sqlca.exec("INSERT INTO ksksxx (examcode, lefttime, hasping) VALUES (?, '3000', 0)", {first}));
        QPointer<w_login_xk> w = open_window<w_login_xk>();
        w->sle_1->setText(first);
        boxes->answers = {1};
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QTRY_VERIFY(!w || w->is_closed());
        QVERIFY(window_var<w_relogin_xk>() && window_var<w_relogin_xk>()->isVisible());
    }

    // Ctrl+F12 opens the question-sheet administrator login, whose Back
    // brings a fresh question-sheet login with a freshly filled list.
    void shortcutAndBack()
    {
        wincz = 3;
        QPointer<w_login_xk> w = open_window<w_login_xk>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->sle_1, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w && w->isVisible());
        QTest::keyClick(w->sle_1, Qt::Key_F12, Qt::ControlModifier);
        QTRY_VERIFY(!w || w->is_closed());
        QPointer<w_login_scorexk> admin = window_var<w_login_scorexk>().data();
        QVERIFY(admin && admin->isVisible());
        wincz = 2;
        QTest::mouseClick(admin->cb_2, Qt::LeftButton);
        QTRY_VERIFY(!admin || admin->is_closed());
        w_login_xk* again = window_var<w_login_xk>();
        QVERIFY(again && again->isVisible());
        QCOMPARE(entries(again->ddlb_1), (QStringList{"A", "B"}));
    }
};

QTEST_MAIN(tst_w_login_xk)
#include "tst_w_login_xk.moc"
