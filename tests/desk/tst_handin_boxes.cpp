// The time runs out while a real message box is open over the examination
// window or the status bar: the hand-in closes the box's owner inside the box's
// own event loop. The program goes on: one grading window, the box gone, no
// crash. The bar's own timer makes the last tick.
#include "deskfixture.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "grading/w_lock.h"
#include "grading/w_pingfen.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"
#include "shared/handin.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

QMessageBox* openBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
    return nullptr;
}

int gradingWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<w_pingfen*>(w); p && !p->is_closed()) ++n;
    return n;
}

} // namespace

class tst_handin_boxes : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test_installation> inst;

private slots:
    void initTestCase() { install_qt_messagebox(); }
    void init()
    {
        inst = std::make_unique<test_installation>(deskfix::options());
        QVERIFY2(deskfix::start(*inst), qPrintable(inst->error()));
        gs_time = QStringLiteral("000"); // the next tick finds the time up
    }
    void cleanup()
    {
        deskfix::close_all_windows();
        inst.reset();
    }

    void timeUpUnderOpenBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("hand-in question") << "handin" << QStringLiteral("真的要退出么");
        QTest::newRow("failed save") << "save" << QStringLiteral("录入的文字没有保存成功");
        QTest::newRow("launcher") << "launcher" << QStringLiteral("找不到程序");
    }
    void timeUpUnderOpenBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QPointer<w_main> main = open_window<w_main>();
        QPointer<w_control> bar = window_var<w_control>();
        QVERIFY(main && bar);
        bar->timer(0);

        // The box's owner is the window that was active when it opened.
        QPointer<QWidget> expectedOwner;
        if (box == QLatin1String("handin")) {
            expectedOwner = bar.data();
        } else {
            expectedOwner = main.data();
        }
        QWidget* const ownerAtOpen = expectedOwner.data();
        expectedOwner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(expectedOwner));

        // Watches for the box; once it is up, the bar's own timer makes the
        // last tick. A box still open after 10 s is closed so the test ends.
        QString seenText;
        QWidget* seenOwner = nullptr;
        bool started = false;
        QTimer watch;
        watch.setInterval(20);
        QElapsedTimer clock;
        clock.start();
        connect(&watch, &QTimer::timeout, [&] {
            QMessageBox* b = openBox();
            if (b && !started) {
                started = true;
                seenText = b->text();
                seenOwner = b->parentWidget();
                if (bar) bar->timer(0.05);
            }
            if (b && clock.elapsed() > 60000) b->reject();
        });
        watch.start();

        if (box == QLatin1String("handin")) {
            QTest::mouseClick(bar->st_4, Qt::LeftButton);
        } else if (box == QLatin1String("save")) {
            // exam.ini cannot be written: its folder is gone.
            QVERIFY(QDir(paths::examinee_backup_folder(testdir, gs_examcode)).removeRecursively());
            QTimer::singleShot(0, main->tabpage_8->cb_1, &QPushButton::click);
        } else {
            QVERIFY(QFile::remove(gs_path + QStringLiteral("webstart.exe")));
            QTimer::singleShot(0, main->tabpage_7->cb_3, &QPushButton::click);
        }

        QTRY_VERIFY_WITH_TIMEOUT(gradingWindows() > 0, 90000);
        QTRY_VERIFY(!openBox());
        QVERIFY2(seenText.contains(text), qPrintable(seenText));
        QVERIFY(seenOwner == ownerAtOpen); // the window the hand-in closes

        QVERIFY(clock.elapsed() < 60000); // the box went with its owner, nobody closed it
        QCOMPARE(gradingWindows(), 1);
        QTRY_VERIFY(main.isNull() || main->is_closed());
        QTRY_VERIFY(bar.isNull() || bar->is_closed());
        QVERIFY(onoff);
    }

    // The time runs out while the hand-in question is open: the hand-in
    // closes the question, so it is never over the grading lock or the
    // grading window, whichever window owned it.
    void timeUpClosesHandinQuestion_data()
    {
        QTest::addColumn<bool>("exam");
        QTest::addColumn<bool>("fromBar");
        QTest::newRow("practice, asked with the bar active") << false << true;
        QTest::newRow("exam, asked with the bar active") << true << true;
        QTest::newRow("exam, asked with the examination window active") << true << false;
    }
    void timeUpClosesHandinQuestion()
    {
        QFETCH(bool, exam);
        QFETCH(bool, fromBar);
        QPointer<w_main> main = open_window<w_main>();
        QPointer<w_control> bar = window_var<w_control>();
        QVERIFY(main && bar);
        bar->timer(0);
        themode = exam; // the hand-in and the grading of an exam sitting
        QWidget* active = fromBar ? static_cast<QWidget*>(bar.data()) : main.data();
        active->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(active));

        // Once the question is up, the bar's own timer makes the last tick;
        // the lock is released with the grading password, noting whether any
        // box was still on screen with it.
        bool asked = false, lockSeen = false, boxOverLock = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&] {
            QMessageBox* b = openBox();
            if (b && !asked && b->text().startsWith(QStringLiteral("真的要退出么"))) {
                asked = true;
                if (bar) bar->timer(0.05);
            }
            w_lock* l = window_var<w_lock>();
            if (l && l->isVisible() && !l->is_closed()) {
                lockSeen = true;
                boxOverLock = boxOverLock || b;
                l->sle_1->setText(profilestring(inifile, "system", "pingpw", "?"));
                l->cb_1->click();
            }
        });
        watch.start();
        QTimer::singleShot(0, bar, &w_control::st_4_clicked);
        QTRY_VERIFY_WITH_TIMEOUT(gradingWindows() > 0, 60000);
        QVERIFY(!openBox());
        watch.stop();
        QVERIFY(asked);
        QCOMPARE(lockSeen, exam);
        QVERIFY(!boxOverLock);
        QCOMPARE(gradingWindows(), 1);
        QTRY_VERIFY(main.isNull() || main->is_closed());
        QTRY_VERIFY(bar.isNull() || bar->is_closed());
        QVERIFY(!openBox());
    }

    // The hand-in record refused and its mark not writable either: nothing
    // keeps the hand-in, and a second login would open the paper again. A
    // real box says so (and to call the invigilator) before the grading and
    // its lock come up; the grading window's note says the same.
    void handinNotKeptIsSaidInABox()
    {
        QPointer<w_main> main = open_window<w_main>();
        QPointer<w_control> bar = window_var<w_control>();
        QVERIFY(main && bar);
        bar->timer(0);
        themode = true;
        QVERIFY(sqlca.exec("DELETE FROM ksksxx WHERE examcode = ?", {gs_examcode}));
        set_durable_replace_hook([](const QString& temporary) {
            if (temporary.contains(QStringLiteral("/handin.ini.tmp-"))) QFile::remove(temporary);
        });
        QStringList seen;
        bool boxBeforeLock = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&] {
            if (QMessageBox* b = openBox()) {
                seen << b->text();
                QTest::keyClick(b, Qt::Key_Return);
            }
            w_lock* l = window_var<w_lock>();
            if (l && l->isVisible() && !l->is_closed()) {
                boxBeforeLock = !seen.isEmpty();
                l->sle_1->setText(profilestring(inifile, "system", "pingpw", "?"));
                l->cb_1->click();
            }
        });
        watch.start();
        bar->timer(0.05); // the time runs out: the hand-in
        QTRY_VERIFY_WITH_TIMEOUT(gradingWindows() > 0, 60000);
        watch.stop();
        set_durable_replace_hook(nullptr);
        QVERIFY(boxBeforeLock);
        QCOMPARE(seen.size(), 1);
        const QString box = QString(seen[0]).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        QVERIFY2(box.startsWith(QStringLiteral("交卷记录没有保存成功：没有考号为") + gs_examcode) &&
                     box.contains(QStringLiteral("交卷标记“") + handin::mark_file() + QStringLiteral("”也没有保存")) &&
                     box.endsWith(QStringLiteral("交卷没有保存：评分完成标记保存以前再次登录会重新打开试卷，保存以后再次登录会提示该考号考生已经考试完毕。请立即报告监考老师。")),
                 qPrintable(seen[0]));
        QVERIFY(!handin::pending());
        const QString note = window_var<w_pingfen>()->handin_note();
        QVERIFY2(note.endsWith(QStringLiteral("交卷没有保存：评分完成标记保存以前再次登录会重新打开试卷，保存以后再次登录会提示该考号考生已经考试完毕。请立即报告监考老师。")) &&
                     !note.contains(QStringLiteral("不能再次登录")),
                 qPrintable(note));
        QTRY_VERIFY(main.isNull() || main->is_closed());
        QTRY_VERIFY(bar.isNull() || bar->is_closed());
    }

    // The hand-in question for real when an answer could not be written:
    // it names the answer; No keeps the examination.
    void handinQuestionNamesUnsavedAnswer()
    {
        gs_time = QStringLiteral("9000");
        selsin = 1;
        QVERIFY(deskfix::put_choice_paper(1, 2));
        QPointer<w_main> main = open_window<w_main>();
        QPointer<w_control> bar = window_var<w_control>();
        bar->timer(0);
        deskfix::examini_writes_fail full;
        real_box failed;
        failed.answer_with(Qt::Key_Return);
        main->tabpage_9->rb_3->click();
        QTRY_VERIFY(failed.seen);
        QVERIFY(failed.text.startsWith(QStringLiteral("第1题的答案没有保存成功")));
        real_box question;
        question.answer_with(Qt::Key_Return); // the default: No
        bar->st_4_clicked();
        QVERIFY(question.seen);
        QCOMPARE(question.title, QStringLiteral("考试系统"));
        QVERIFY2(question.text.contains(QStringLiteral("下列答案没有保存成功")) &&
                     question.text.contains(QStringLiteral("单选题目第1题的答案")),
                 qPrintable(question.text));
        QCOMPARE(gradingWindows(), 0);
        QVERIFY(bar && !bar->handed_in() && main->isVisible());
    }

    // Every box opens in the middle of the screen, whatever window owns it:
    // the hand-in question is never over the remaining time on the bar.
    void boxOpensCentred_data()
    {
        QTest::addColumn<int>("barY");
        QTest::newRow("bar at the top") << 0;
        QTest::newRow("bar dragged down") << 300;
        QTest::newRow("bar at the centre") << 390;
    }
    void boxOpensCentred()
    {
        QFETCH(int, barY);
        gs_time = QStringLiteral("9000");
        open_window<w_main>();
        QPointer<w_control> bar = window_var<w_control>();
        bar->timer(0);
        bar->move(bar->x(), barY);
        bar->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bar));
        QRect boxRect;
        QTimer::singleShot(0, bar, [&] { QTest::mouseClick(bar->st_4, Qt::LeftButton); });
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&] {
            if (QMessageBox* b = openBox()) {
                boxRect = b->frameGeometry();
                b->reject(); // "否"
            }
        });
        watch.start();
        QTRY_VERIFY(boxRect.isValid());
        QTRY_VERIFY(!openBox());
        const QPoint screenCentre = bar->screen()->geometry().center();
        QVERIFY2((boxRect.center() - screenCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box at %1,%2").arg(boxRect.x()).arg(boxRect.y())));
        QVERIFY(bar && !bar->handed_in());
    }
};

QTEST_MAIN(tst_handin_boxes)
#include "tst_handin_boxes.moc"
