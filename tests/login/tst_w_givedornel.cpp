/*
 * Drives the w_givedornel window through its modal opening, puts a number in its drop-down and
 * presses cb_1, then checks the recorded box, the [exam] keys in god.ini and gs_tiqian. Each case
 * gets a fresh box recorder and test installation in init, with gs_path set to the installation's
 * program folder and gs_tiqian reset to 0. runWindow queues the interaction before opening the
 * window, so the interaction runs while the window is up.
 */
#include "login/w_givedornel.h"
#include "loginfixture.h"
#include "platform/profile.h"

#include <QComboBox>
#include <QLineEdit>

// The question-number setter: the box with god.ini's path, the number written
// under the eight keys, gs_tiqian, and nothing written when it is closed.
class tst_w_givedornel : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;

    // The eight [exam] keys that a press of cb_1 is expected to fill with the same value.
    static constexpr const char* keys[] = {"wincz", "word", "excel", "ppt", "fp", "outlook", "net", "wzlr"};

    // Opens the modal window; act runs once it is up.
    void runWindow(const std::function<void(w_givedornel*)>& act)
    {
        // A zero-delay timer runs this from the event loop once open_response below has the window
        // showing; if wait_until gives up before the window is visible, act is skipped and the
        // case fails on its later checks.
        QTimer::singleShot(0, [act] {
            w_givedornel* w = nullptr;
            if (!wait_until([&] { return (w = window_var<w_givedornel>().data()) && w->isVisible(); })) return;
            act(w);
        });
        open_response<w_givedornel>();
    }

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>();
        QVERIFY(inst->ok());
        // god.ini goes into this case's own installation, so no value carries over between cases.
        gs_path = inst->program();
        gs_tiqian = 0;
    }

    void cleanup()
    {
        inst.reset();
        boxes.reset();
    }

    void writes_data()
    {
        QTest::addColumn<QString>("typed"); // "" = the list untouched
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("tiqian");
        // With the list untouched the default "1" is written and gs_tiqian becomes 1; for "abc"
        // the text is written as typed, but gs_tiqian is expected to be 0.
        QTest::newRow("untouched") << "" << "1" << 1;
        QTest::newRow("chosen 12") << "12" << "12" << 12;
        QTest::newRow("typed 15") << "15" << "15" << 15;
        QTest::newRow("typed text") << "abc" << "abc" << 0;
    }
    void writes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(int, tiqian);
        const QString god = gs_path + "god.ini";
        // A key outside the eight is seeded so the check after the press can show lefttime is kept
        // at 4530.
        QCOMPARE(setprofilestring(god, "exam", "lefttime", "4530"), 1);
        runWindow([typed](w_givedornel* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Untitled"));
            QCOMPARE(w->ddlb_1->count(), 12);
            QCOMPARE(w->ddlb_1->currentText(), QStringLiteral("1"));
            if (!typed.isEmpty()) {
                // Selecting first makes the typed text replace the default "1", so "12" yields
                // "12" and not "112".
                w->ddlb_1->lineEdit()->selectAll();
                QTest::keyClicks(w->ddlb_1->lineEdit(), typed);
            }
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
        });
        // Exactly one box, with god.ini's full path as both its title and its text.
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls[0].title, god);
        QCOMPARE(boxes->calls[0].text, god);
        for (const char* k : keys) QCOMPARE(profilestring(god, "exam", k, "<none>"), written);
        QCOMPARE(profilestring(god, "exam", "lefttime", ""), QStringLiteral("4530"));
        QCOMPARE(gs_tiqian, short(tiqian));
        QVERIFY(window_var<w_givedornel>().isNull() || window_var<w_givedornel>()->is_closed());
    }

    void closedWritesNothing()
    {
        // Seeded to 3 so that an unchanged 3 afterwards shows a close leaves gs_tiqian alone.
        gs_tiqian = 3;
        runWindow([](w_givedornel* w) { w->close(); });
        QVERIFY(boxes->calls.isEmpty());
        QVERIFY(!QFile::exists(gs_path + "god.ini"));
        QCOMPARE(gs_tiqian, short(3));
    }

    // The path box for real, answered with its OK button.
    void realPathBox()
    {
        // Without the recorder the real Qt box appears; the answer is set up before the click,
        // because the click returns only after the box and the window are done.
        boxes.reset();
        install_qt_messagebox();
        real_box box;
        runWindow([&box](w_givedornel* w) {
            box.answer_with(Qt::Key_Return);
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
        });
        set_messagebox_handler(nullptr);
        QVERIFY(box.seen);
        QCOMPARE(box.title, gs_path + "god.ini");
        // The untouched default "1" reaches wzlr through the real box path too.
        QCOMPARE(profilestring(gs_path + "god.ini", "exam", "wzlr", ""), QStringLiteral("1"));
    }
};

QTEST_MAIN(tst_w_givedornel)
#include "tst_w_givedornel.moc"
