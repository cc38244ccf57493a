/*
 * Tests the grading lock window. Each test opens it modally through runLocked and drives it with
 * keys and clicks from a zero-delay timer that runs inside the modal wait, then checks that the
 * lock closes only for the right password. init gives every test a fresh installation whose
 * system.ini sets pingpw to "Grade7", plus a message-box recorder; cleanup drops both. main writes
 * an offscreen screen of the width under test before QApplication exists, so geometry can be
 * compared against a known screen.
 */
#include "app/globals.h"
#include "grading/w_lock.h"
#include "platform/profile.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The grading lock, opened as its opener opens it (modal, waiting), driven by
// keys and clicks. Built twice: for an 800-pixel and a 1024-pixel screen.
#ifndef LOCK_SCREEN_WIDTH
#define LOCK_SCREEN_WIDTH 800
#endif

class tst_w_lock : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;

    // Opens the lock modally and runs script while it is up; returns once the
    // lock has closed (or after the time-out).
    bool runLocked(const std::function<void(w_lock*)>& script, int ms = 10000)
    {
        bool closed = false;
        // open_response blocks, so this zero-delay timer only fires inside the lock's modal wait.
        // A failed check returns only from this lambda, which leaves the guard timer to end the
        // wait.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(window_var<w_lock>() && window_var<w_lock>()->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(window_var<w_lock>()));
            script(window_var<w_lock>());
        });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [&] {
            if (auto* w = window_var<w_lock>().data()) {
                w->ifclose = true; // let a failed test end
                w->close_window();
            }
        });
        guard.start(ms);
        // Returns once the lock has closed, either by the script or by the guard.
        open_response<w_lock>();
        // If the guard is still running, the lock closed before the time-out; a forced close by
        // the guard yields false.
        closed = guard.isActive();
        return closed;
    }

    void type(QWidget* w, const QString& text)
    {
        // Each character goes out as a Latin-1 key click, so only texts with a Latin-1 form can be
        // typed; every text typed here is ASCII.
        for (const QChar c : text) QTest::keyClick(w, c.toLatin1());
    }

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        // inifile is the shared global path that the lock reads its password from.
        inifile = inst->program() + "VELBRAN/system.ini";
        // setprofilestring reports success as 1.
        QCOMPARE(setprofilestring(inifile, "system", "pingpw", "Grade7"), 1);
    }
    void cleanup()
    {
        inst.reset();
        boxes.reset();
    }

    void layoutForTheScreen()
    {
        // Confirms the screen from main's configuration is in use, since every geometry check
        // below depends on it.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), LOCK_SCREEN_WIDTH);
        QVERIFY(runLocked([&](w_lock* w) {
            const QRect s = QGuiApplication::primaryScreen()->geometry();
            QCOMPARE(w->geometry(), s);
            QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(w->isModal());
            QTRY_VERIFY(w->holding());
            // A wider screen shows p_1 and an 800-pixel one shows p_2; exactly one of the two
            // labels is visible.
            QCOMPARE(w->p_1->isVisible(), LOCK_SCREEN_WIDTH > 800);
            QCOMPARE(w->p_2->isVisible(), LOCK_SCREEN_WIDTH <= 800);
            QLabel* shown = LOCK_SCREEN_WIDTH > 800 ? w->p_1 : w->p_2;
            QCOMPARE(shown->geometry(), QRect(QPoint(0, 0), s.size()));
            QVERIFY(!shown->pixmap().isNull());
            // Entry and button side by side, 50 units apart, centred as a pair just below the middle.
            const int ww = pbwindow::px_to_ux(s.width()), wh = pbwindow::px_to_uy(s.height());
            const int ew = pbwindow::px_to_ux(w->sle_1->width()), bw = pbwindow::px_to_ux(w->cb_1->width());
            // For example, a 1000-unit screen with a 300-unit entry and a 100-unit button gives ex
            // = (1000-300-100-50)/2 = 275, which puts the button at 275+300+50 = 625.
            const int ex = (ww - ew - bw - 50) / 2;
            QCOMPARE(w->sle_1->pos(), QPoint(pbwindow::ux_to_px(ex), pbwindow::uy_to_px(wh / 2 + 25)));
            QCOMPARE(w->cb_1->pos(), QPoint(pbwindow::ux_to_px(ex + ew + 50), pbwindow::uy_to_px(wh / 2 + 25)));
            QCOMPARE(w->sle_1->echoMode(), QLineEdit::Password);
            QCOMPARE(w->sle_1->palette().color(QPalette::Base), QColor(240, 240, 240));
            QCOMPARE(w->cb_1->text(), QStringLiteral("评分"));
            // The screenshot is written to the working directory, one file per screen width.
            w->grab().save(QStringLiteral("w_lock_%1.png").arg(LOCK_SCREEN_WIDTH));
            // Releasing the lock lets runLocked return true.
            w->sle_1->setText("Grade7");
            w->cb_1->click();
        }));
        // The right password raises no box at all.
        QVERIFY(boxes->calls.isEmpty());
    }

    // Every way out but the password is refused.
    void closingIsRefused()
    {
        QVERIFY(runLocked([&](w_lock* w) {
            // close() returns false when the close is refused.
            QVERIFY(!w->close());
            QTest::keyClick(w->sle_1, Qt::Key_Escape);
            QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier);
            w->reject();
            // Gives queued close and key events time to be handled before visibility is checked.
            QTest::qWait(50);
            QVERIFY(w->isVisible());
            QVERIFY(!w->is_closed());
            w->sle_1->setFocus();
            type(w->sle_1, "Grade7");
            QTest::keyClick(w->sle_1, Qt::Key_Return); // Enter presses the release button
        }));
        QVERIFY(boxes->calls.isEmpty());
    }

    void wrongPasswords_data()
    {
        QTest::addColumn<QString>("typed");
        // Each row differs from "Grade7" only slightly, which shows the comparison is exact:
        // case-sensitive and without trimming.
        QTest::newRow("empty entry") << "";
        QTest::newRow("other case") << "grade7";
        QTest::newRow("prefix") << "Grade";
        QTest::newRow("trailing blank") << "Grade7 ";
    }
    void wrongPasswords()
    {
        QFETCH(QString, typed);
        QVERIFY(runLocked([&](w_lock* w) {
            w->sle_1->setFocus();
            type(w->sle_1, typed);
            w->cb_1->click();
            // Exactly one box appears per wrong attempt.
            QCOMPARE(boxes->calls.size(), 1);
            QCOMPARE(boxes->calls[0].title, QStringLiteral("考试系统"));
            QCOMPARE(boxes->calls[0].text, QStringLiteral("密码错误！请重新输入密码。"));
            QCOMPARE(boxes->calls[0].icon, mb_icon::stopsign);
            QCOMPARE(boxes->calls[0].buttons, mb_buttons::ok);
            QVERIFY(w->isVisible());
            QVERIFY(w->holding());
            // The whole text is selected: the next typing replaces it.
            QCOMPARE(w->sle_1->selectedText(), typed);
            QVERIFY(w->sle_1->hasFocus() || QApplication::focusWidget() == w->sle_1);
            type(w->sle_1, "Grade7");
            QCOMPARE(w->sle_1->text(), QStringLiteral("Grade7"));
            QTest::keyClick(w->sle_1, Qt::Key_Enter);
        }));
        // The right password added no box after the one for the wrong attempt.
        QCOMPARE(boxes->calls.size(), 1);
    }

    // Without pingpw in system.ini the installation's fallback password applies.
    void fallbackPassword_data()
    {
        QTest::addColumn<QString>("installValue"); // null: install.ini without the key
        QTest::addColumn<QString>("password");
        // A null QString means install.ini's pingpw line is removed, so the shipped value "284620"
        // applies.
        QTest::newRow("shipped default") << QString() << "284620";
        QTest::newRow("installation's own") << "Lock-99" << "Lock-99";
    }
    void fallbackPassword()
    {
        QFETCH(QString, installValue);
        QFETCH(QString, password);
        // system.ini without pingpw
        QFile f(inifile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        // The removal matches the exact CRLF line; the check that follows confirms no pingpw is
        // left.
        text.replace("pingpw=Grade7\r\n", "");
        QVERIFY(!text.contains("pingpw"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        const QString install = inst->program() + "install.ini";
        if (installValue.isNull()) {
            QFile i(install);
            QVERIFY(i.open(QIODevice::ReadOnly));
            QByteArray t = i.readAll();
            i.close();
            t.replace("pingpw=284620\r\n", "");
            QVERIFY(!t.contains("pingpw"));
            QVERIFY(i.open(QIODevice::WriteOnly | QIODevice::Truncate));
            i.write(t);
        } else {
            QCOMPARE(setprofilestring(install, "install", "pingpw", installValue), 1);
        }
        QVERIFY(runLocked([&](w_lock* w) {
            w->sle_1->setText("Grade7");
            // With pingpw gone from system.ini, "Grade7" is now wrong and must raise one box.
            w->cb_1->click();
            QCOMPARE(boxes->calls.size(), 1);
            w->sle_1->setText(password);
            w->cb_1->click();
        }));
        QCOMPARE(boxes->calls.size(), 1);
    }

    void releaseLetsGo()
    {
        // The QPointer becomes null if the lock is deleted after it closes.
        QPointer<w_lock> seen;
        QVERIFY(runLocked([&](w_lock* w) {
            seen = w;
            w->sle_1->setText("Grade7");
            w->cb_1->click();
            QVERIFY(w->ifclose);
            QVERIFY(!w->holding());
        }));
        // After release the lock is either deleted or hidden.
        QTRY_VERIFY(seen.isNull() || !seen->isVisible());
    }
};

int main(int argc, char** argv)
{
    // A screen of the width under test.
    QTemporaryDir dir;
    // dir lives until main returns, so the configuration file outlasts the application.
    const QString conf = dir.filePath("screens.json");
    QFile f(conf);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"lock\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                           "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                .arg(LOCK_SCREEN_WIDTH)
                .arg(LOCK_SCREEN_WIDTH > 800 ? 768 : 600)
                .toUtf8());
    f.close();
    // Must be set before QApplication is built, since the platform plugin reads it at start.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + conf).toLocal8Bit());
    QApplication app(argc, argv);
    tst_w_lock t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_w_lock.moc"
