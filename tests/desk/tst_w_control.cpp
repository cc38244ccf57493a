// The status bar: countdown in 30-second steps with the remaining time saved
// at every step (god.ini in practice mode, the examinee's ksksxx row in exam
// mode), the hand-in on time-out or confirmation (once), hide/show of the
// examination window, the closing guard, dragging and placement.
#include "deskfixture.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "desk/w_picshow.h"
#include "grading/w_pingfen.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"
#include "grading/uo_ping.h"
#include "platform/durable.h"
#include "platform/transaction.h"
#include "shared/handin.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

using tick_texts = QMap<int, QString>;
using tick_minutes = QMap<int, int>;

namespace {

QString savedInDb()
{
    QVariantList out;
    sqlca.selectinto(QStringLiteral("SELECT lefttime FROM ksksxx WHERE examcode = ?"), {gs_examcode}, out);
    return out.isEmpty() ? QStringLiteral("<none>") : out.first().toString();
}

QString savedInGod() { return profilestring(deskfix::god_ini(), "exam", "lefttime", "<none>"); }

bool gradingOpen()
{
    w_pingfen* p = window_var<w_pingfen>();
    return p && !p->is_closed();
}

} // namespace

class tst_w_control : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;
    std::unique_ptr<deskfix::modal_releaser> releaser;

    w_control* openBar()
    {
        w_control* bar = open_window<w_control>();
        bar->timer(0); // the tests drive the ticks themselves
        return bar;
    }

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>(deskfix::options());
        QVERIFY2(deskfix::start(*inst), qPrintable(inst->error()));
        QVERIFY(deskfix::put_examinee(gs_examcode, QStringLiteral("张三"), 1, QStringLiteral("start")));
        releaser = std::make_unique<deskfix::modal_releaser>();
    }
    void cleanup()
    {
        releaser.reset();
        deskfix::close_all_windows();
        inst.reset();
        boxes.reset();
    }

    // Ticks until the hand-in and what is saved at the ticks looked at.
    void countdown_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("exam");
        QTest::addColumn<int>("shownAtOpen");
        QTest::addColumn<int>("handinTick");
        QTest::addColumn<tick_texts>("saved"); // tick -> gs_time written
        QTest::addColumn<tick_minutes>("shown");     // tick -> minutes on st_3
        QTest::newRow("9000 practice") << "9000" << false << 90 << 181
                                       << QMap<int, QString>{{1, "8930"}, {2, "8900"}, {3, "8830"}, {179, "030"}, {180, "000"}}
                                       << QMap<int, int>{{1, 89}, {2, 89}, {3, 88}, {180, 0}};
        QTest::newRow("9000 exam") << "9000" << true << 90 << 181
                                   << QMap<int, QString>{{1, "8930"}, {2, "8900"}, {180, "000"}}
                                   << QMap<int, int>{{1, 89}, {2, 89}};
        QTest::newRow("8930 second login") << "8930" << true << 89 << 180
                                           << QMap<int, QString>{{1, "8900"}, {2, "8830"}, {179, "000"}}
                                           << QMap<int, int>{{1, 89}, {2, 88}};
        QTest::newRow("100") << "100" << false << 1 << 3 << QMap<int, QString>{{1, "030"}, {2, "000"}}
                             << QMap<int, int>{{1, 0}, {2, 0}};
        QTest::newRow("000") << "000" << false << 0 << 1 << QMap<int, QString>{} << QMap<int, int>{};
        // Seconds other than 0 or 30 still reach the hand-in, never a
        // negative time.
        QTest::newRow("8945") << "8945" << false << 89 << 181
                              << QMap<int, QString>{{1, "8915"}, {2, "8900"}, {3, "8830"}, {180, "000"}}
                              << QMap<int, int>{{1, 89}, {3, 88}};
        QTest::newRow("045 exam") << "045" << true << 0 << 3 << QMap<int, QString>{{1, "015"}, {2, "000"}}
                                  << QMap<int, int>{{1, 0}, {2, 0}};
        QTest::newRow("negative") << "-130" << false << 0 << 2 << QMap<int, QString>{{1, "000"}} << QMap<int, int>{};
        QTest::newRow("empty") << "" << false << 0 << 1 << QMap<int, QString>{} << QMap<int, int>{};
        QTest::newRow("not a number") << "abcd" << false << 0 << 1 << QMap<int, QString>{} << QMap<int, int>{};
    }
    void countdown()
    {
        QFETCH(QString, start);
        QFETCH(bool, exam);
        QFETCH(int, shownAtOpen);
        QFETCH(int, handinTick);
        QFETCH(tick_texts, saved);
        QFETCH(tick_minutes, shown);
        themode = exam;
        gs_time = start;
        w_control* bar = openBar();
        QCOMPARE(bar->st_3->text(), QStringLiteral("剩余时间：%1分").arg(shownAtOpen));
        QString lastSaved = QStringLiteral("start");
        for (int tick = 1; tick <= handinTick; ++tick) {
            QVERIFY2(!gradingOpen(), qPrintable(QStringLiteral("handed in before tick %1").arg(tick)));
            bar->timer_event();
            if (tick == handinTick) break;
            QVERIFY(bar->si_sec >= 0 && bar->si_min >= 0);
            // Every tick before the hand-in saves the new time, in one place.
            lastSaved = gs_time;
            if (exam) {
                QCOMPARE(savedInDb(), gs_time);
                QCOMPARE(savedInGod(), QStringLiteral("<none>"));
            } else {
                QCOMPARE(savedInGod(), gs_time);
                QCOMPARE(savedInDb(), QStringLiteral("start"));
            }
            if (saved.contains(tick)) QCOMPARE(gs_time, saved.value(tick));
            if (shown.contains(tick)) QCOMPARE(bar->st_3->text(), QStringLiteral("剩余时间：%1分").arg(shown.value(tick)));
        }
        // The hand-in tick saves nothing and opens the grading window.
        QVERIFY(gradingOpen());
        QCOMPARE(exam ? savedInDb() : savedInGod(), exam ? lastSaved : (lastSaved == "start" ? "<none>" : lastSaved));
        QVERIFY(onoff);
        QVERIFY(bar->is_closed());
    }

    void examineeLine_data()
    {
        QTest::addColumn<int>("tiqian");
        QTest::addColumn<QString>("want");
        QTest::newRow("sheet A") << 1 << QStringLiteral("考生考号：11111111111　题签：A");
        QTest::newRow("no sheet") << 0 << QStringLiteral("考生考号：11111111111　题签：@");
        QTest::newRow("sheet C") << 3 << QStringLiteral("考生考号：11111111111　题签：C");
    }
    void examineeLine()
    {
        QFETCH(int, tiqian);
        QFETCH(QString, want);
        gs_tiqian = short(tiqian);
        w_control* bar = openBar();
        QCOMPARE(bar->st_2->text(), want);
        QCOMPARE(gbk::encode(bar->st_2->text()).mid(gbk::encode(QStringLiteral("考生考号：11111111111")).size(), 2),
                 QByteArray("\xA1\xA1"));
        QCOMPARE(bar->st_2->palette().color(QPalette::WindowText), QColor(80, 80, 80));
    }

    // Borderless, on top, fitted to its picture, centred across the top of
    // the screen for its design width.
    void placementAndLook()
    {
        w_control* bar = openBar();
        QVERIFY(bar->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(bar->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(bar->p_1->size(), QSize(560, 27));
        QCOMPARE(bar->size(), QSize(pbwindow::ux_to_px(2560 - 4), pbwindow::uy_to_px(108 - 4)));
        const QRect screen = bar->screen()->geometry();
        const int x = (pbwindow::px_to_ux(screen.width()) - 2615) / 2;
        QCOMPARE(bar->pos(), QPoint(pbwindow::ux_to_px(x), 0));
        QCOMPARE(bar->st_4->text(), QStringLiteral("交卷"));
    }

    void dragFromAnywhere_data()
    {
        QTest::addColumn<QPoint>("grab");
        QTest::newRow("picture") << QPoint(30, 13);
        QTest::newRow("examinee number") << QPoint(250, 13);
        QTest::newRow("remaining time") << QPoint(420, 13);
    }
    void dragFromAnywhere()
    {
        QFETCH(QPoint, grab);
        w_control* bar = openBar();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        const QPoint before = bar->pos();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grab);
        QTest::mouseMove(bar, grab + QPoint(40, 60));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grab + QPoint(40, 60));
        QTRY_COMPARE(bar->pos(), before + QPoint(40, 60));
    }

    void hideAndShow()
    {
        auto* main = open_window<w_main>();
        QVERIFY(main->isVisible());
        w_control* bar = window_var<w_control>();
        QVERIFY(bar);
        bar->timer(0);
        QCOMPARE(bar->st_1->text(), QStringLiteral("隐藏窗口"));
        QTest::mouseClick(bar->st_1, Qt::LeftButton);
        QVERIFY(!main->isVisible());
        QCOMPARE(bar->st_1->text(), QStringLiteral("显示窗口"));
        QTest::mouseClick(bar->st_1, Qt::LeftButton);
        QVERIFY(main->isVisible());
        QCOMPARE(bar->st_1->text(), QStringLiteral("隐藏窗口"));
        // The bar opened while the examination window is hidden offers to show it.
        deskfix::close_all_windows();
        auto* hidden = new w_main;
        window_var<w_main>() = hidden;
        w_control* bar2 = openBar();
        QCOMPARE(bar2->st_1->text(), QStringLiteral("显示窗口"));
        QTest::mouseClick(bar2->st_1, Qt::LeftButton);
        QVERIFY(hidden->isVisible());
    }

    // A window minimised by the window manager comes back, and "显示窗口"
    // restores, raises and activates it in any case.
    void showAfterMinimise()
    {
        auto* main = open_window<w_main>();
        w_control* bar = window_var<w_control>();
        bar->timer(0);
        main->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!(main->windowState() & Qt::WindowMinimized));
        QTest::mouseClick(bar->st_1, Qt::LeftButton);
        QVERIFY(!main->isVisible());
        main->setWindowState(Qt::WindowMinimized); // the manager minimised it while hidden
        QTest::mouseClick(bar->st_1, Qt::LeftButton);
        QVERIFY(main->isVisible());
        QVERIFY(!(main->windowState() & Qt::WindowMinimized));
        QCOMPARE(bar->st_1->text(), QStringLiteral("隐藏窗口"));
    }

    // Only the Save button stores the typed text: neither a 30-second step nor
    // the hand-in nor time-up writes what was typed after the last Save, and
    // the grading counts the saved text.
    void onlySaveStoresTypedText_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("exam");
        QTest::newRow("30-second step, practice") << "step" << false;
        QTest::newRow("30-second step, exam") << "step" << true;
        QTest::newRow("hand-in") << "handin" << false;
        QTest::newRow("time up") << "timeup" << false;
        QTest::newRow("exam, time up") << "timeup" << true;
    }
    void onlySaveStoresTypedText()
    {
        QFETCH(QString, after);
        QFETCH(bool, exam);
        themode = exam;
        wzlr = 1;
        const QString reference = QStringLiteral("春眠不觉晓，处处闻啼鸟。");
        QVERIFY(sqlca.exec(QStringLiteral("INSERT INTO type_k (type_id, type_memo) VALUES (1, ?)"), {reference}));
        QVERIFY(sqlca.exec(QStringLiteral("UPDATE ksksxx SET t_wzlr = 1 WHERE examcode = ?"), {gs_examcode}));
        QCOMPARE(setprofilestring(deskfix::god_ini(), "exam", "wzlr", "1"), 1);
        gs_time = after == "timeup" ? QStringLiteral("000") : QStringLiteral("9000");
        auto* main = open_window<w_main>();
        w_control* bar = window_var<w_control>();
        bar->timer(0);
        const auto context = [] { return profilestring(deskfix::exam_ini(), "wzlr", "context", "<none>"); };
        uo_typing* typing = main->tabpage_8;
        typing->mle_2->setPlainText(QStringLiteral("春眠"));
        QTest::mouseClick(typing->cb_1, Qt::LeftButton);
        QCOMPARE(context(), QStringLiteral("春眠"));
        typing->mle_2->setPlainText(QStringLiteral("春眠不觉晓"));

        if (after == "step") {
            bar->timer_event();
            bar->timer_event();
            QCOMPARE(gs_time, QStringLiteral("8900"));
            QCOMPARE(exam ? savedInDb() : savedInGod(), gs_time); // the time is stored
            QCOMPARE(context(), QStringLiteral("春眠"));
            QVERIFY(boxes->calls.isEmpty());
            QVERIFY(!gradingOpen());
            return;
        }
        if (after == "timeup") {
            bar->timer_event();
        } else {
            boxes->answers << 1;
            QTest::mouseClick(bar->st_4, Qt::LeftButton);
        }
        QTRY_VERIFY(gradingOpen());
        QCOMPARE(context(), QStringLiteral("春眠"));
        QVERIFY(!window_var<w_pingfen>()->handin_note().contains(QStringLiteral("文字录入")));
        // The grading counts the two saved characters (4 of 24 bytes).
        themode = false;
        uo_ping engine;
        engine.pingwzlr();
        QCOMPARE(profilestring(deskfix::god_ini(), "score", "wzlr", "<none>").toDouble(),
                 4.0 / 24.0 * uo_ping::weight_of(exam_module::wzlr));
        themode = exam;
    }

    // At the hand-in (confirmed or at time-up) every choice answer on screen
    // is written: answers whose click could not be stored reach exam.ini and the
    // grading once the disk takes them again. When they still cannot be
    // written the question says which; at time-up the grading window says it
    // and nothing waits for an answer. In exam mode the hand-in is recorded
    // in the examinee's row before grading.
    void handInWritesEveryAnswer_data()
    {
        QTest::addColumn<bool>("exam");
        QTest::addColumn<bool>("timeUp");
        QTest::addColumn<bool>("diskBack");
        QTest::newRow("confirmed, disk back") << false << false << true;
        QTest::newRow("time up, disk back") << false << true << true;
        QTest::newRow("confirmed, disk still full") << false << false << false;
        QTest::newRow("time up, disk still full") << false << true << false;
        QTest::newRow("exam, confirmed, disk back") << true << false << true;
        QTest::newRow("exam, time up, disk still full") << true << true << false;
    }
    void handInWritesEveryAnswer()
    {
        QFETCH(bool, exam);
        QFETCH(bool, timeUp);
        QFETCH(bool, diskBack);
        themode = exam;
        selsin = 1;
        wzlr = 1;
        QVERIFY(deskfix::put_choice_paper(1, 3));
        auto* main = open_window<w_main>();
        QPointer<w_control> bar = window_var<w_control>();
        bar->timer(0);
        uo_selsin* page = main->tabpage_9;
        QCOMPARE(page->total, 3L);
        auto full = std::make_unique<deskfix::examini_writes_fail>();
        // Question 2 answered B while the disk is full: the page says so.
        page->lb_1->setCurrentRow(1);
        QCOMPARE(page->cur, 2L);
        page->rb_2->click();
        QCOMPARE(boxes->calls.size(), 1);
        QVERIFY(boxes->calls[0].text.startsWith(QStringLiteral("第2题的答案没有保存成功")));
        main->tabpage_8->mle_2->setPlainText(QStringLiteral("spring"));
        if (diskBack) full.reset();
        boxes->clear();

        if (timeUp) {
            bar->si_min = 0;
            bar->si_sec = 0;
            bar->timer_event();
            QVERIFY(boxes->calls.isEmpty()); // nothing waits at time-up
        } else {
            boxes->answers << 1;
            QTest::mouseClick(bar->st_4, Qt::LeftButton);
            QTRY_COMPARE(boxes->calls.size(), 1);
            const QString question = boxes->calls[0].text;
            QVERIFY(question.startsWith(QStringLiteral("真的要退出么？")));
            QCOMPARE(question.contains(QStringLiteral("单选题目第2题的答案")), !diskBack);
            QVERIFY(!question.contains(QStringLiteral("文字录入")));
        }
        QTRY_VERIFY(gradingOpen());
        const QString note = window_var<w_pingfen>()->handin_note();
        QCOMPARE(note.contains(QStringLiteral("单选题目第2题的答案")), !diskBack);
        QVERIFY(!note.contains(QStringLiteral("文字录入")));
        QCOMPARE(note.contains(QStringLiteral("2、")), false); // only the question that is missing
        full.reset();

        const QString examini = deskfix::exam_ini();
        QCOMPARE(profilestring(examini, "selsin", "ans2", "<none>"), diskBack ? QStringLiteral("0100") : "<none>");
        QCOMPARE(profilestring(examini, "wzlr", "context", "<none>"), QStringLiteral("<none>")); // never saved
        if (diskBack) {
            QCOMPARE(profilestring(examini, "selsin", "ans1", "<none>"), QStringLiteral("0000"));
            // The grading gives the point of the answer on screen.
            themode = false;
            uo_ping engine;
            engine.pingsin();
            QCOMPARE(profilestring(deskfix::god_ini(), "score", "selsin", "<none>").toDouble(),
                     std::round(uo_ping::weight_of(exam_module::selsin) / 3));
            themode = exam;
        }
        if (exam) QCOMPARE(savedInDb(), QStringLiteral("000"));
    }

    // An answer whose click could not be written and that a later click
    // wrote is off the list of unsaved answers: at a hand-in that still
    // cannot write exam.ini, the question and the grading window name only
    // the answer that is missing.
    void laterClickTakesAnswerOffTheList_data()
    {
        QTest::addColumn<bool>("timeUp");
        QTest::newRow("confirmed") << false;
        QTest::newRow("time up") << true;
    }
    void laterClickTakesAnswerOffTheList()
    {
        QFETCH(bool, timeUp);
        themode = false;
        selsin = 1;
        QVERIFY(deskfix::put_choice_paper(1, 3));
        auto* main = open_window<w_main>();
        QPointer<w_control> bar = window_var<w_control>();
        bar->timer(0);
        uo_selsin* page = main->tabpage_9;
        const QString examini = deskfix::exam_ini();
        auto full = std::make_unique<deskfix::examini_writes_fail>();
        page->lb_1->setCurrentRow(1);
        page->rb_2->click();
        full.reset();
        page->rb_3->click(); // written now
        QCOMPARE(profilestring(examini, "selsin", "ans2", "<none>"), QStringLiteral("0010"));
        full = std::make_unique<deskfix::examini_writes_fail>();
        page->lb_1->setCurrentRow(2);
        QCOMPARE(page->cur, 3L);
        page->rb_1->click();
        QCOMPARE(boxes->calls.size(), 2);
        QVERIFY(boxes->calls[1].text.startsWith(QStringLiteral("第3题的答案没有保存成功")));
        boxes->clear();
        if (timeUp) {
            bar->si_min = 0;
            bar->si_sec = 0;
            bar->timer_event();
            QVERIFY(boxes->calls.isEmpty());
        } else {
            boxes->answers << 1;
            QTest::mouseClick(bar->st_4, Qt::LeftButton);
            QTRY_COMPARE(boxes->calls.size(), 1);
            const QString question = boxes->calls[0].text;
            QVERIFY2(question.contains(QStringLiteral("单选题目第3题的答案")) && !question.contains(QStringLiteral("第2")),
                     qPrintable(question));
        }
        QTRY_VERIFY(gradingOpen());
        const QString note = window_var<w_pingfen>()->handin_note();
        QVERIFY2(note.contains(QStringLiteral("单选题目第3题的答案")) && !note.contains(QStringLiteral("第2")),
                 qPrintable(note));
        full.reset();
        QCOMPARE(profilestring(examini, "selsin", "ans2", "<none>"), QStringLiteral("0010"));
        QCOMPARE(profilestring(examini, "selsin", "ans3", "<none>"), QStringLiteral("<none>"));
    }

    // The hand-in record cannot be made (the examinee's row is gone): the
    // grading window says so, and the grading still opens. The hand-in mark
    // keeps it, and the note says where; a mark that cannot be written
    // either is said too, with the word to tell the invigilator; a mark an
    // earlier hand-in left there still keeps it, and no box is needed.
    void handInRecordFailureIsSaid_data()
    {
        QTest::addColumn<bool>("markFails");
        QTest::addColumn<bool>("earlierMark");
        QTest::newRow("mark kept") << false << false;
        QTest::newRow("mark cannot be written either") << true << false;
        QTest::newRow("mark cannot be written, an earlier one is there") << true << true;
    }
    void handInRecordFailureIsSaid()
    {
        QFETCH(bool, markFails);
        QFETCH(bool, earlierMark);
        themode = true;
        open_window<w_main>();
        w_control* bar = window_var<w_control>();
        bar->timer(0);
        QVERIFY(sqlca.exec("DELETE FROM ksksxx WHERE examcode = ?", {gs_examcode}));
        if (earlierMark) QCOMPARE(setprofilestring(handin::mark_file(), "handin", "examcode", gs_examcode), 1);
        if (markFails)
            set_durable_replace_hook([](const QString& temporary) {
                if (temporary.contains(QStringLiteral("/handin.ini.tmp-"))) QFile::remove(temporary);
            });
        boxes->answers << 1;
        QTest::mouseClick(bar->st_4, Qt::LeftButton);
        QTRY_VERIFY(gradingOpen());
        set_durable_replace_hook(nullptr);
        const QString note = window_var<w_pingfen>()->handin_note();
        QVERIFY2(note.startsWith(QStringLiteral("交卷记录没有保存成功：没有考号为") + gs_examcode), qPrintable(note));
        const QString mark = handin::mark_file();
        QCOMPARE(QFileInfo::exists(mark), !markFails || earlierMark);
        QCOMPARE(handin::pending(), !markFails || earlierMark);
        if (earlierMark) {
            QVERIFY2(note.contains(QStringLiteral("交卷标记“") + mark + QStringLiteral("”也没有保存")) &&
                         note.endsWith(QStringLiteral("原有的交卷标记仍在，再次登录时进入评分。")) &&
                         !note.contains(QStringLiteral("交卷没有保存")),
                     qPrintable(note));
            QCOMPARE(boxes->calls.size(), 1); // the question only
        } else if (markFails) {
            QVERIFY2(note.contains(QStringLiteral("交卷标记“") + mark + QStringLiteral("”也没有保存")) &&
                         note.endsWith(QStringLiteral("交卷没有保存：评分完成标记保存以前再次登录会重新打开试卷，保存以后再次登录会提示该考号考生已经考试完毕。请立即报告监考老师。")),
                     qPrintable(note));
            // Said in a box as well, after the question.
            QCOMPARE(boxes->calls.size(), 2);
            QCOMPARE(boxes->calls[1].text, QString(note).replace("\n", "\r\n"));
        } else {
            QVERIFY2(note.contains(QStringLiteral("交卷已记在“") + mark + QStringLiteral("”中")), qPrintable(note));
            QCOMPARE(boxes->calls.size(), 1);
        }
    }

    // Another program holding the exam database at the 30-second steps. A
    // lock that ends within the bound goes unnoticed. One that lasts leaves
    // the time in memory, says so once in a box naming the file, and the
    // next step writes it again; once a save went through, a new lock is
    // said again. The countdown never stops.
    void timeSaveWithDatabaseInUse_data()
    {
        QTest::addColumn<QList<int>>("locks"); // per step: 0 none, 1 held, 2 released within the bound
        QTest::addColumn<QList<int>>("boxes"); // boxes shown so far, after each step
        QTest::newRow("released within the bound") << QList<int>{2, 2} << QList<int>{0, 0};
        QTest::newRow("held, gone, held again") << QList<int>{1, 1, 0, 1, 0} << QList<int>{1, 1, 1, 2, 2};
    }
    void timeSaveWithDatabaseInUse()
    {
        QFETCH(QList<int>, locks);
        QFETCH(QList<int>, boxes);
        themode = true;
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        w_control* bar = openBar();
        QString saved = savedInDb();
        for (int step = 0; step < locks.size(); ++step) {
            database_holder holder;
            if (locks[step] != 0) QVERIFY(holder.take(db, true, locks[step] == 2 ? 1000 : -1));
            QElapsedTimer t;
            t.start();
            bar->timer_event();
            QVERIFY2(t.elapsed() < 60000, "the step waited for the lock");
            holder.release();
            if (locks[step] != 1) saved = gs_time;
            QCOMPARE(savedInDb(), saved);
            QCOMPARE(this->boxes->calls.size(), boxes[step]);
            QCOMPARE(gs_time, QStringLiteral("%1%2").arg(89 - step / 2).arg(step % 2 == 0 ? "30" : "00"));
        }
        for (const messagebox_call& c : this->boxes->calls) {
            QCOMPARE(c.title, QStringLiteral("错误"));
            QCOMPARE(c.icon, mb_icon::stopsign);
            QVERIFY2(c.text.startsWith("剩余时间没有保存：" + transaction::in_use_text(db)), qPrintable(c.text));
        }
        QVERIFY(!gradingOpen());
        QVERIFY(bar->isVisible());
    }

    // The in-use box of a time save for real, answered with Enter; the
    // examination goes on. A hand-in while the lock lasts names the file
    // in the grading window, which opens all the same.
    void timeSaveInUseRealBoxAndHandIn()
    {
        themode = true;
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        open_window<w_main>();
        w_control* bar = window_var<w_control>();
        bar->timer(0);
        boxes.reset();
        install_qt_messagebox();
        database_holder holder;
        QVERIFY(holder.take(db));
        real_box box;
        box.answer_with(Qt::Key_Return);
        bar->timer_event();
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.contains("“" + db + "”") && box.text.contains("正被其他程序使用"), qPrintable(box.text));
        QVERIFY(bar->isVisible() && !gradingOpen());
        set_messagebox_handler(nullptr);
        boxes = std::make_unique<messagebox_recorder>();
        boxes->answers << 1;
        QTest::mouseClick(bar->st_4, Qt::LeftButton);
        QTRY_VERIFY(gradingOpen());
        QVERIFY2(window_var<w_pingfen>()->handin_note().contains("交卷记录没有保存成功：" + transaction::in_use_text(db)),
                 qPrintable(window_var<w_pingfen>()->handin_note()));
        holder.release();
        QCOMPARE(savedInDb(), QStringLiteral("start"));
    }

    // The bar counts down on its own timer every 30 seconds.
    void timerIntervalIsThirtySeconds()
    {
        w_control* bar = open_window<w_control>();
        QCOMPARE(bar->timer_seconds(), 30.0);
    }

    void closingIsRefusedUntilHandIn()
    {
        auto* main = open_window<w_main>();
        w_control* bar = window_var<w_control>();
        bar->timer(0);
        QVERIFY(!bar->close());
        QVERIFY(!main->close());
        QVERIFY(bar->isVisible() && main->isVisible());
        QVERIFY(!onoff);
    }

    void handInConfirmation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("handsIn");
        QTest::newRow("yes") << 1 << true;
        QTest::newRow("no") << 2 << false;
    }
    void handInConfirmation()
    {
        QFETCH(int, answer);
        QFETCH(bool, handsIn);
        auto* main = open_window<w_main>();
        w_control* bar = window_var<w_control>();
        bar->timer(0);
        QPointer<w_picshow> viewer = open_window<w_picshow>();
        viewer->init(QStringLiteral("windows"), 1, 1);
        QPointer<w_main> mainGuard(main);
        const int minBefore = bar->si_min;
        boxes->answers << answer;
        QTest::mouseClick(bar->st_4, Qt::LeftButton);
        QTRY_COMPARE(boxes->calls.size(), 1);
        const messagebox_call& c = boxes->calls.first();
        QCOMPARE(c.title, QStringLiteral("考试系统"));
        QCOMPARE(c.text, QStringLiteral("真的要退出么？退出后必须评分，\r而且不能再次登录本考试系统。\r确认要退出吗？"));
        QCOMPARE(c.icon, mb_icon::stopsign);
        QCOMPARE(c.buttons, mb_buttons::yesno);
        QCOMPARE(c.default_button, 2);
        QCOMPARE(gradingOpen(), handsIn);
        QCOMPARE(onoff, handsIn);
        if (handsIn) {
            QTRY_VERIFY(mainGuard.isNull() || mainGuard->is_closed());
            QTRY_VERIFY(viewer.isNull() || viewer->is_closed());
            QTRY_VERIFY(window_var<w_control>().isNull());
        } else {
            QVERIFY(main->isVisible() && bar->isVisible() && viewer->isVisible());
            bar->timer_event(); // the countdown goes on
            QCOMPARE(bar->si_min, minBefore - 1);
        }
    }

    // The time runs out while the hand-in question is open: the paper is
    // handed in once, and answering the question afterwards does nothing.
    void timeOutDuringConfirmation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("then yes") << 1;
        QTest::newRow("then no") << 2;
    }
    void timeOutDuringConfirmation()
    {
        QFETCH(int, answer);
        gs_time = QStringLiteral("000");
        open_window<w_main>();
        QPointer<w_control> bar = window_var<w_control>();
        bar->timer(0);
        int gradingWindows = 0;
        set_messagebox_handler([&](const messagebox_call&) {
            bar->timer_event(); // the tick that finds the time up
            const QWidgetList tops = QApplication::topLevelWidgets();
            gradingWindows = int(std::count_if(tops.begin(), tops.end(), [](QWidget* w) { return qobject_cast<w_pingfen*>(w); }));
            // Let the closed windows go, as an event loop inside the box would.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return answer;
        });
        QTest::mouseClick(bar->st_4, Qt::LeftButton);
        QTRY_VERIFY(gradingWindows > 0);
        set_messagebox_handler(nullptr);
        QCOMPARE(gradingWindows, 1);
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<w_pingfen*>(w); p && !p->is_closed()) ++open;
        QCOMPARE(open, 1);
        QTRY_VERIFY(bar.isNull() || bar->is_closed());
        QVERIFY(window_var<w_main>().isNull() || window_var<w_main>()->is_closed());
    }

    // The real timer ticks every 30 seconds.
    void timerRunsEveryThirtySeconds()
    {
        w_control* bar = open_window<w_control>();
        const QList<QTimer*> none = bar->findChildren<QTimer*>();
        QVERIFY(none.isEmpty()); // the window's own timer, not a child timer
        // 30 seconds is too long to wait: a restart with a short interval
        // shows that the timer drives timer_event.
        bar->timer(1);
        QTRY_VERIFY_WITH_TIMEOUT(gs_time != QStringLiteral("9000"), 5000);
        bar->timer(0);
        QCOMPARE(gs_time, QStringLiteral("8930"));
        QCOMPARE(savedInGod(), QStringLiteral("8930"));
    }
};

QTEST_MAIN(tst_w_control)
#include "tst_w_control.moc"
