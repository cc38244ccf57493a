/*
 * Tests the pbwindow base: closequery vetoes every way a window can be closed, opening a window a
 * second time returns the open instance, response windows hand a text back to their opener, size
 * and position convert between layout units and pixels, a restart closes windows, and the timer
 * starts and stops. The window class and the open and response helpers share the global message,
 * whose stringparm carries the text in both directions.
 */
#include "platform/pbwindow.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

class guarded : public pbwindow {
    Q_OBJECT
public:
    explicit guarded(QWidget* parent = nullptr) : pbwindow(kind::main, parent) {}
    bool allow = false;
    int asked = 0;
    QString openedWith;
    // A nonzero return refuses the close; each call is counted so the test can see that every way
    // out asked.
    int closequery() override
    {
        ++asked;
        return allow ? 0 : 1;
    }
    void open_event() override { openedWith = message.stringparm; }
};

class responder : public pbwindow {
    Q_OBJECT
public:
    explicit responder(QWidget* parent = nullptr) : pbwindow(kind::response, parent) {}
    void open_event() override
    {
        const QString parm = message.stringparm;
        if (parm == "hidden") set_start_hidden(true);
        // After 50 ms the window closes itself, returning "sendok" if it was started hidden and
        // "error" otherwise.
        QTimer::singleShot(50, this, [this, parm] { closewithreturn(parm == "hidden" ? "sendok" : "error"); });
    }
};

class tst_pbwindow : public QObject {
    Q_OBJECT
private slots:
    void closeQueryGuardsEveryWayOut()
    {
        auto* w = open_window<guarded>("parm");
        QCOMPARE(w->openedWith, QStringLiteral("parm"));
        QVERIFY(w->isVisible());
        QVERIFY(!w->close());
        QTest::keyClick(w, Qt::Key_Escape);
        w->reject();
        w->done(0);
        QVERIFY(w->isVisible());
        // close, Escape, reject and done each ask closequery at least once.
        QVERIFY(w->asked >= 4);
        // Opening again activates the open window.
        QCOMPARE(open_window<guarded>(), w);
        w->allow = true;
        QVERIFY(w->close_window());
        QVERIFY(w->is_closed());
        // The window is deleted later, not at once, so the test waits until the tracked pointer is
        // cleared.
        QTRY_VERIFY(window_var<guarded>().isNull());
    }

    void responseWindowHandsBackItsText_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("want");
        QTest::newRow("shown") << "handsend" << "error";
        QTest::newRow("hidden keeps the opener waiting") << "hidden" << "sendok";
    }
    void responseWindowHandsBackItsText()
    {
        QFETCH(QString, parm);
        QFETCH(QString, want);
        QCOMPARE(open_response<responder>(parm), want);
        // The returned text is also left in the shared message.
        QCOMPARE(message.stringparm, want);
    }

    void layoutUnits()
    {
        guarded w;
        w.resize_units(2560, 108);
        // Horizontal units turn into pixels as units*7/32 (2560 → 560, 855 → 187) and vertical
        // units as units/4 (108 → 27, 320 → 80).
        QCOMPARE(w.size(), QSize(560, 27));
        QCOMPARE(pbwindow::ux_to_px(855), 187);
        QCOMPARE(pbwindow::uy_to_px(320), 80);
    }

    void centre()
    {
        guarded w;
        w.resize_units(855, 320);
        QVERIFY(w.centre());
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        // The screen width in units is its pixel width times 32/7. The window is centred in units,
        // and that position is then converted back to pixels.
        const int x = (s.width() * 32 / 7 - w.width_units()) / 2;
        const int y = (s.height() * 4 - w.height_units()) / 2;
        QCOMPARE(w.pos(), QPoint(pbwindow::ux_to_px(x), pbwindow::uy_to_px(y)));
    }

    void restartClosesGuardedWindowsAndStartsAgain()
    {
        int started = 0;
        set_restart_handler([&] { ++started; });
        auto* w = open_window<guarded>();
        QPointer<guarded> p(w);
        restart_application();
        QTRY_COMPARE(started, 1);
        // The window refuses to close (allow stays false), yet after the restart it is gone or
        // hidden.
        QTRY_VERIFY(p.isNull() || !p->isVisible());
        QVERIFY(!pbwindow::force_close());
        set_restart_handler(nullptr);
    }

    void timerTicks()
    {
        struct ticking : pbwindow {
            int ticks = 0;
            ticking() : pbwindow(kind::main) {}
            void timer_event() override { ++ticks; }
        } w;
        // The interval is in seconds; zero stops the timer, and the unchanged count after the 150
        // ms wait shows it.
        w.timer(0.05);
        QTRY_VERIFY(w.ticks >= 2);
        w.timer(0);
        const int n = w.ticks;
        QTest::qWait(150);
        QCOMPARE(w.ticks, n);
    }
};

QTEST_MAIN(tst_pbwindow)
#include "tst_pbwindow.moc"
