#include "app/globals.h"
#include "app/qorvex.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "examdriver.h"
#include "grading/w_lock.h"
#include "grading/w_pingfen.h"
#include "login/w_login_ks.h"
#include "login/w_relogin_ks.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "scorenet/udp_peer.h"
#include "support/testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

// An exam-mode examination end to end on the exam-mode sample: the first
// sitting runs in a program of its own (roster row, login, paper, answers,
// the remaining time saved) and is killed with SIGKILL; the program then
// starts again here, the invigilator's second login brings back the saved
// time and every answer exam.ini had taken, and the examinee hands in; the
// grading lock, the grading, the scores in ksfshk, the datagram acknowledged
// by a score server, and the refused next login follow.
class tst_exam_room : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;
    int restarts = 0;

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        restarts = 0;
        runtime::set_restart_computer_hook([this] { ++restarts; });
    }

    void cleanup()
    {
        onoff = true;
        ifquit = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<pbwindow*>(w)) {
                pbwindow::set_force_close(true);
                p->close_window();
                pbwindow::set_force_close(false);
            }
        QTest::qWait(50);
        runtime::set_restart_computer_hook(nullptr);
        inst.reset();
        boxes.reset();
    }

    void killedAndResumed()
    {
        // The exam-mode sample with a paper of single-choice questions and
        // text entry, which the program grades itself.
        sample::options opt = sample::exam_sample();
        for (const char* m : {"wincz", "word", "excel", "ppt", "fp", "net", "selmul"}) opt.system[m] = "false";
        inst = std::make_unique<test_installation>(opt);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        QVERIFY(examdriver::add_typing_text_of_sheet_zero(inst->program()));
        QVERIFY(inst->register_components());
        udp_peer server;
        QVERIFY(server.ok());
        server.reply = "QVRX-ScoreACK";
        const QString netini = inst->program() + "net.ini";
        QCOMPARE(profilestring(netini, "Server", "ServerIP", ""), QStringLiteral("127.0.0.1"));
        QCOMPARE(setprofilestring(netini, "Server", "ServerPort", QString::number(server.port())), 1);

        // --- The first sitting, killed once its answers are stored.
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QCoreApplication::applicationDirPath() + "/exam_first_sitting", {inst->program()});
        QVERIFY(first.waitForStarted());
        QStringList said;
        QVERIFY2(wait_until(
                     [&] {
                         while (first.canReadLine()) {
                             said << QString::fromUtf8(first.readLine()).trimmed();
                             qInfo("first sitting: %s", qPrintable(said.last()));
                         }
                         return said.contains("READY") || first.state() == QProcess::NotRunning;
                     },
                     120000),
                 qPrintable(said.join(" | ")));
        QVERIFY2(said.contains("READY"), qPrintable(said.join(" | ")));
        first.kill(); // SIGKILL: nothing of the program runs any more
        QVERIFY(first.waitForFinished());
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);

        QMap<int, QString> acknowledged;
        QString typedBack, saved;
        for (const QString& l : said) {
            const QStringList f = l.split(' ');
            if (f.value(0) == "ACK" && f.value(1) == "selsin") acknowledged[f.value(2).toInt()] = f.value(3);
            if (f.value(0) == "ACK" && f.value(1) == "wzlr") typedBack = l.section(' ', 2);
            if (f.value(0) == "SAVED") saved = f.value(1);
        }
        QCOMPARE(acknowledged.size(), examdriver::answered_before_kill);
        QCOMPARE(typedBack, examdriver::typed);
        QCOMPARE(saved, QStringLiteral("8930")); // 90 minutes less one 30-second step

        // --- The program starts again; the invigilator's second login.
        set_first_window_opener(qorvex::first_window::w_login_ks, [] { open_window<w_login_ks>(); });
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_ks);
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        QCOMPARE(gs_time, QStringLiteral("9000"));
        w_login_ks* login = window_var<w_login_ks>();
        QVERIFY(login && login->isVisible());
        QTest::keyClicks(login->sle_1, examdriver::examcode);
        boxes->answers = {1};
        QTest::keyClick(login->sle_1, Qt::Key_Return);
        QCOMPARE(boxes->calls.size(), 1);
        QVERIFY(boxes->calls[0].text.startsWith("二次登录信息：\r\n考生姓名：张伟\r\n"));
        QPointer<w_relogin_ks> relogin = window_var<w_relogin_ks>().data();
        QVERIFY(relogin && relogin->isVisible());
        QTest::keyClicks(relogin->sle_1, "pemdor");
        QTest::keyClick(relogin->sle_1, Qt::Key_Return);
        QTRY_VERIFY(!relogin || relogin->is_closed());
        boxes->clear();

        QCOMPARE(gs_time, saved);
        w_main* m = window_var<w_main>();
        QVERIFY(m && m->isVisible());
        QVERIFY(window_var<w_control>());
        uo_selsin* page = m->tabpage_9;
        const QString examini = paths::exam_ini_file(testdir, examdriver::examcode);
        for (auto it = acknowledged.begin(); it != acknowledged.end(); ++it) {
            QCOMPARE(page->daan_at(it.key()), it.value());
            QCOMPARE(profilestring(examini, "selsin", "ans" + QString::number(it.key()), ""), it.value());
        }
        QCOMPARE(m->tabpage_8->mle_2->toPlainText(), typedBack);

        // Question 5 answered now; the rest left open.
        const QString fifth = examdriver::planned_code(examini, 5);
        examdriver::answer(page, 5, fifth);
        QCOMPARE(profilestring(examini, "selsin", "ans5", ""), fifth);
        const int total = int(page->total);
        int right = 0;
        for (int n = 1; n <= 5; ++n) right += examdriver::planned_code(examini, n) == examdriver::correct_code(examini, n);
        QCOMPARE(right, 3);

        // --- Hand-in, grading lock, grading and sending. The score client
        // sends from the fixed port 6666, which no other program may hold.
        {
            QUdpSocket probe;
            QVERIFY2(probe.bind(QHostAddress::AnyIPv4, 6666), "UDP port 6666 is held by another program");
        }
        boxes->answers = {1}; // "真的要退出么？……" Yes
        // The grading lock comes up inside the grading window's opening and
        // runs its own event loop: it is answered from a polling timer.
        QTimer unlock;
        unlock.setInterval(50);
        connect(&unlock, &QTimer::timeout, this, [&unlock] {
            w_lock* lock = window_var<w_lock>();
            if (!lock || !lock->isVisible()) return;
            unlock.stop();
            QTest::keyClicks(lock->sle_1, "284620");
            QTest::mouseClick(lock->cb_1, Qt::LeftButton);
        });
        unlock.start();
        QTest::mouseClick(window_var<w_control>()->st_4, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible(), 20000);
        QVERIFY(window_var<w_lock>().isNull() || window_var<w_lock>()->is_closed());
        w_pingfen* grading = window_var<w_pingfen>();
        boxes->clear();
        QTest::mouseClick(grading->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->texts().size(), 1); // the scores were sent
        QCOMPARE(restarts, 1);

        // The scores in ksfshk: single choice 3 of the paper's questions at
        // the sample's weight 20, rounded; the module left out keeps the
        // scrambled zero it got at the first login.
        QVariantList row{QVariant(), QVariant(), QVariant()};
        QVERIFY(sqlca.connected() || sqlca.connect() == 0);
        QVERIFY(sqlca.selectinto("SELECT exammemo, sc_selsin, sc_selmul FROM ksfshk WHERE examcode = ?",
                                 {examdriver::examcode}, row));
        QCOMPARE(row[0].toInt(), 1);
        QCOMPARE(row[1].toDouble(), double(std::round(3.0 / total * 20)));
        QCOMPARE(row[2].toDouble(), gd_zero);
        QVariantList graded{QVariant()};
        QVERIFY(sqlca.selectinto("SELECT hasping FROM ksksxx WHERE examcode = ?", {examdriver::examcode}, graded));
        QVERIFY(graded[0].toBool());

        // The datagram the server acknowledged.
        QCOMPARE(server.datagrams.size(), 1);
        const QByteArray d = server.datagrams[0].data;
        QVERIFY2(d.startsWith("QVRX-TheScore-"), d.constData());
        // GBK on the wire; the fields compared here are ASCII.
        const QStringList fields = QString::fromLatin1(d).split('\\');
        QCOMPARE(fields.size(), 14);
        QCOMPARE(fields[2], examdriver::examcode);
        QCOMPARE(fields[3], QStringLiteral("1"));
        QCOMPARE(fields[12].toDouble(), row[1].toDouble());

        // --- The next login with that number is refused.
        boxes->clear();
        w_login_ks* again = open_window<w_login_ks>();
        QTest::keyClicks(again->sle_1, examdriver::examcode);
        QTest::mouseClick(again->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->texts(), QStringList{"该考号考生已经考试完毕！"});
        QVERIFY(again->isVisible());
    }
};

QTEST_MAIN(tst_exam_room)
#include "tst_exam_room.moc"
