#include "platform/pbwindow.h"
#include "app/globals.h"
#include "grading/htmlcheck.h"
#include "grading/uo_ping.h"
#include "grading/w_lock.h"
#include "grading/w_pingfen.h"
#include "scorenet/win_main.h"
#include "grading/w_showscore.h"
#include "platform/component.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "support/answerfile_damage.h"
#include "platform/transaction.h"
#include "shared/handin.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

// The grading window in both modes, driven by clicks: the lock in front, the
// grading, the score display, marking, hiding, sending with its retries, the
// closing guard and the restart at the end (recorded, never done).
// Presses Enter on every real message box that comes up (polled every 50 ms),
// keeping their titles and texts in order.
struct every_box {
    QStringList texts, titles;
    QTimer timer;
    every_box()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << b->text();
                titles << b->windowTitle();
                QTest::keyClick(b, Qt::Key_Return);
            }
        });
        timer.start(50);
    }
};

// Reads the module rows ("caption|score") of the practice score display once
// it is up (polled every 50 ms), then closes it with its button.
struct display_rows {
    QStringList rows;
    bool seen = false;
    QTimer timer;
    display_rows()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            w_showscore* d = window_var<w_showscore>();
            if (!d || !d->isVisible() || seen) return;
            for (int r = 2; r < d->dw_1->rowCount(); ++r)
                rows << d->dw_1->item(r, 0)->text() + "|" + d->dw_1->item(r, 1)->text();
            seen = true;
            QTest::mouseClick(d->cb_1, Qt::LeftButton);
        });
        timer.start(50);
    }
};

class tst_w_pingfen : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;
    std::unique_ptr<QUdpSocket> server; // a score-collection server that acknowledges
    quint16 clientPort = 0;             // the score client's own port, free when chosen
    int restarts = 0;
    bool closedBeforeRestart = false;
    int datagrams = 0;

    const QString startPageKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main";

    void setUpPaper(const QString& examcode, bool withNullScore = false)
    {
        gs_examcode = examcode;
        for (int i = 0; i < 10; ++i) module_count(i) = 0;
        selsin = 1;
        const QString bak = paths::examinee_backup_folder(testdir, gs_examcode);
        QVERIFY(QDir().mkpath(bak));
        QVERIFY(QDir().mkpath(paths::examinee_folder(testdir, gs_examcode)));
        QVERIFY(sqlca.exec("DELETE FROM sel_k"));
        QVERIFY(sqlca.exec("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) VALUES (1, '1', 1, '0100')"));
        QCOMPARE(setprofilestring(bak + "/exam.ini", "selsin", "total", "1"), 1);
        QCOMPARE(setprofilestring(bak + "/exam.ini", "selsin", "type1", "1"), 1);
        QCOMPARE(setprofilestring(bak + "/exam.ini", "selsin", "num1", "1"), 1);
        QCOMPARE(setprofilestring(bak + "/exam.ini", "selsin", "ans1", "0100"), 1);
        QVERIFY(sqlca.exec("INSERT INTO ksxx (examcode, stuname) VALUES (?, ?)", {gs_examcode, QStringLiteral("张三")}));
        QVERIFY(sqlca.exec("INSERT INTO ksksxx (examcode, lefttime, hasping, t_wzlr) VALUES (?, '000', 0, 1)",
                           {gs_examcode}));
        insertScoreRow(withNullScore);
    }

    // The examinee's score row as the preparation leaves it: every score at its start value.
    // An exam-mode paper of the web-page module only (question 8, weight 10),
    // with a score server that acknowledges.
    void setUpPageExam(const QString& examcode)
    {
        themode = true;
        setUpPaper(examcode);
        startServer(true);
        fp = 1;
        QVERIFY(sqlca.exec("UPDATE ksksxx SET t_fp = 8 WHERE examcode = ?", {gs_examcode}));
        QCOMPARE(setprofilestring(inifile, "score", "fp", "10"), 1);
    }

    void insertScoreRow(bool withNullScore = false)
    {
        QVariantList binds{gs_examcode, 1};
        for (int i = 0; i < 10; ++i) binds << gd_zero;
        if (withNullScore) binds[7] = QVariant(QMetaType::fromType<double>()); // sc_mail
        QVERIFY(sqlca.exec("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, sc_net, "
                           "sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                           binds));
    }

    void startServer(bool acknowledge)
    {
        server = std::make_unique<QUdpSocket>();
        QVERIFY(server->bind(QHostAddress::LocalHost, 0));
        connect(server.get(), &QUdpSocket::readyRead, this, [this, acknowledge] {
            while (server->hasPendingDatagrams()) {
                QHostAddress from;
                quint16 port = 0;
                QByteArray d(int(server->pendingDatagramSize()), 0);
                server->readDatagram(d.data(), d.size(), &from, &port);
                ++datagrams;
                if (acknowledge) server->writeDatagram("QVRX-ScoreACK", from, port);
            }
        });
        const QString net = gs_path + "net.ini";
        QCOMPARE(setprofilestring(net, "Server", "ServerIP", "127.0.0.1"), 1);
        QCOMPARE(setprofilestring(net, "Server", "ServerPort", QString::number(server->localPort())), 1);
        {
            // A free port, not the usual one: whatever else holds that port
            // on this machine cannot fail the automatic send.
            QUdpSocket probe;
            QVERIFY(probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
            clientPort = probe.localPort();
        }
        QCOMPARE(setprofilestring(net, "Server", "ClientPort", QString::number(clientPort)), 1);
    }

    // Opens the grading window; in exam mode the lock comes first and is
    // released with the grading password.
    w_pingfen* openGrading(const QString& note = QString())
    {
        bool lockSeen = false;
        if (themode)
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(window_var<w_lock>() && window_var<w_lock>()->isVisible());
                // The grading window waits behind the lock.
                QVERIFY(!window_var<w_pingfen>() || !window_var<w_pingfen>()->isVisible());
                lockSeen = true;
                window_var<w_lock>()->sle_1->setText(profilestring(inifile, "system", "pingpw", "?"));
                window_var<w_lock>()->cb_1->click();
            });
        w_pingfen* w = open_window<w_pingfen>(note);
        if (themode && !lockSeen) return nullptr;
        return w;
    }

    // The end of an exam grading that stored everything: the acknowledgement,
    // one score message, the restart, the examinee marked graded.
    void expectSentAndMarked()
    {
        QCOMPARE(boxes->texts(), QStringList{"已经将该考号的成绩发送到收分服务器。单击确定按钮重新启动计算机。"});
        QCOMPARE(datagrams, 1);
        QCOMPARE(restarts, 1);
        sqlca.connect();
        QCOMPARE(hasping().toInt(), 1);
    }

    QVariant hasping()
    {
        QVariantList row;
        if (!sqlca.selectinto("SELECT hasping FROM ksksxx WHERE examcode = ?", {gs_examcode}, row)) return {};
        return row.value(0);
    }

    bool folderHidden()
    {
        QFile f(paths::exam_root_folder(testdir) + "/.hidden");
        if (!f.open(QIODevice::ReadOnly)) return false;
        return QString::fromUtf8(f.readAll()).split('\n').contains(gs_examcode);
    }

    // Once the cause is gone, grading again (real boxes answered) stores,
    // marks and sends, with the one acknowledgement box.
    void gradeAgainSends(w_pingfen* w, every_box& answer)
    {
        answer.texts.clear();
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        answer.timer.stop();
        set_messagebox_handler(nullptr);
        QCOMPARE(answer.texts, QStringList{"已经将该考号的成绩发送到收分服务器。单击确定按钮重新启动计算机。"});
        QCOMPARE(datagrams, 1);
        QCOMPARE(restarts, 1);
        sqlca.connect();
        QCOMPARE(hasping().toInt(), 1);
    }

    QString startPage()
    {
        QVariant v;
        registry::get(startPageKey, "Start Page", v);
        return v.toString();
    }

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        QVERIFY2(inst->start(), qPrintable(inst->error()));
        restarts = 0;
        datagrams = 0;
        closedBeforeRestart = false;
        runtime::set_restart_computer_hook([this] {
            ++restarts;
            closedBeforeRestart = !window_var<w_pingfen>() || window_var<w_pingfen>()->is_closed();
        });
        QCOMPARE(registry::set_string(startPageKey, "Start Page", "http://example.invalid/"), 1);
    }

    void cleanup()
    {
        if (auto* w = window_var<w_pingfen>().data()) {
            ifquit = true;
            w->close_window();
        }
        QTest::qWait(20);
        runtime::set_restart_computer_hook(nullptr);
        server.reset();
        inst.reset();
        boxes.reset();
    }

    // --- practice ---------------------------------------------------------

    void practiceRun()
    {
        setUpPaper("11111111111");
        w_pingfen* w = openGrading();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Vantrel——评分窗口"));
        QCOMPARE(w->st_1->text(), QStringLiteral("评分前先关闭其他窗口再评分"));
        QVERIFY(w->cb_1->isEnabled());
        QVERIFY(!w->cb_2->isEnabled());
        QVERIFY(!window_var<w_lock>());
        // Centred.
        const QRect s = w->screen()->geometry();
        QCOMPARE(w->x(), pbwindow::ux_to_px((pbwindow::px_to_ux(s.width()) - w->width_units()) / 2));
        w->grab().save("w_pingfen.png");

        // The close box is refused.
        QVERIFY(!w->close());
        w->reject();
        QVERIFY(w->isVisible());

        bool displaySeen = false;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(window_var<w_showscore>() && window_var<w_showscore>()->isVisible());
            w_showscore* d = window_var<w_showscore>();
            // While the display is up the exit button stays disabled.
            QVERIFY(!w->cb_1->isEnabled());
            QVERIFY(!w->cb_2->isEnabled());
            QCOMPARE(w->st_1->text(), QStringLiteral("评分结束"));
            QCOMPARE(d->dw_1->rowCount(), 3);
            QCOMPARE(d->dw_1->item(2, 1)->text(), QStringLiteral("20"));
            displaySeen = true;
            QTest::mouseClick(d->cb_1, Qt::LeftButton);
        });
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY(displaySeen);
        QCOMPARE(profilestring(gs_path + "god.ini", "score", "selsin", ""), QStringLiteral("20"));
        QVERIFY(!w->cb_1->isEnabled());
        QVERIFY(w->cb_2->isEnabled());
        QCOMPARE(startPage(), QStringLiteral("about:blank"));
        QVERIFY(w->isVisible());
        QVERIFY(!w->close()); // still guarded until the exit button

        QPointer<w_pingfen> p(w);
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        QTRY_VERIFY(p.isNull() || p->is_closed());
        QVERIFY(boxes->calls.isEmpty());
        QCOMPARE(restarts, 0);
        QVERIFY(!sqlca.connected()); // the close disconnects the exam database
    }

    // No module's score is kept in god.ini through the whole practice
    // grading: another program holds it, or it is at its size bound (each
    // write's words then name its own size). One real box names every module
    // not kept as the score display does and their cause once; the display
    // shows no score for them rather than god.ini's values of an earlier run.
    void practiceScoresNotKeptAreSaidInOneBox_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("cause");
        QTest::newRow("held") << false << QStringLiteral("正被其他程序使用");
        QTest::newRow("at its size bound") << true << QStringLiteral("超过程序能读取的上限");
    }
    void practiceScoresNotKeptAreSaidInOneBox()
    {
        QFETCH(bool, full);
        QFETCH(QString, cause);
        setUpPaper("11111111111");
        wincz = 1;
        word = 1;
        runtime::set_sleep_hook([](int) {}); // the pause after Word's start
        const QString god = gs_path + "god.ini";
        // Scores of an earlier run (none when full: a score written anew
        // makes the file longer).
        if (!full) {
            QCOMPARE(setprofilestring(god, "score", "selsin", "77"), 1);
            QCOMPARE(setprofilestring(god, "score", "wincz", "88"), 1);
            QCOMPARE(setprofilestring(god, "score", "word", "99"), 1);
        } else {
            // Filled up to the bound.
            QFile f(god);
            QVERIFY(f.open(QIODevice::Append));
            f.write("\r\n[filler]\r\n");
            const QByteArray line = "k=" + QByteArray(96, 'a') + "\r\n";
            while (f.size() + line.size() <= max_settings_file_size) f.write(line);
            f.write(QByteArray(max_settings_file_size - f.size() - 2, 'b') + "\r\n");
            f.close();
            QCOMPARE(QFileInfo(god).size(), max_settings_file_size);
        }
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        file_holder holder;
        if (!full) QVERIFY(holder.take(god));
        // The display comes after the box: looked for at every turn of the
        // event loop, as the box is.
        display_rows display;
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        display.timer.stop();
        const QStringList& shown = display.rows;
        const bool displaySeen = display.seen;
        answer.timer.stop();
        set_messagebox_handler(nullptr);
        runtime::set_sleep_hook(nullptr);
        if (!full) QVERIFY(holder.release());
        QCOMPARE(answer.texts.size(), 1);
        QCOMPARE(answer.titles[0], QStringLiteral("错误"));
        const QString text = answer.texts[0];
        // The modules as the score display names them; their one cause once.
        QVERIFY2(text.startsWith(QStringLiteral("下列成绩没有保存成功：单选题目、Windows操作、Word操作\n")) &&
                     text.count(QStringLiteral("“") + god + QStringLiteral("”")) == 1 &&
                     text.count(cause) == 1,
                 qPrintable(text));
        QVERIFY(displaySeen);
        QCOMPARE(shown, (QStringList{"Windows操作模块得分情况（成绩没有保存）|", "Word操作模块得分情况（成绩没有保存）|",
                                     "单选题目得分情况（成绩没有保存）|"}));
        QCOMPARE(profilestring(god, "score", "selsin", ""), QString(full ? "" : "77"));
        QCOMPARE(profilestring(god, "score", "wincz", ""), QString(full ? "" : "88"));
        QCOMPARE(profilestring(god, "score", "word", ""), QString(full ? "" : "99"));
        QVERIFY(w->cb_2->isEnabled());
    }

    // Another program holds the exam database through the whole practice
    // grading: the choice modules are not graded. The one real box names
    // them and carries the database's own cause, once; the display shows no
    // score for them.
    void practiceGradingWithDatabaseInUse()
    {
        setUpPaper("11111111111");
        selmul = 1;
        QCOMPARE(setprofilestring(paths::exam_ini_file(testdir, gs_examcode), "selmul", "total", "1"), 1);
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        display_rows display;
        database_holder holder;
        QVERIFY(holder.take(db));
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY(holder.release());
        display.timer.stop();
        answer.timer.stop();
        set_messagebox_handler(nullptr);
        QCOMPARE(answer.texts.size(), 1);
        QCOMPARE(answer.titles[0], QStringLiteral("错误"));
        // (A real box shows "\r" as a line break.)
        QCOMPARE(answer.texts[0], QStringLiteral("下列成绩没有保存成功：单选题目、多选题目\n") +
                                      transaction::in_use_text(db) + QStringLiteral("\n成绩查看中这些模块不显示分数。"));
        QCOMPARE(display.rows, QStringList{"单选题目得分情况（成绩没有保存）|"});
    }

    // --- exam mode ---------------------------------------------------------

    void examRunAcknowledged()
    {
        themode = true;
        setUpPaper("20240001");
        startServer(true);
        w_pingfen* w = openGrading();
        QVERIFY(w && w->isVisible());
        QVERIFY(!w->close());
        QPointer<w_pingfen> p(w);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->texts(), QStringList{"已经将该考号的成绩发送到收分服务器。单击确定按钮重新启动计算机。"});
        QCOMPARE(boxes->calls[0].title, QStringLiteral("考试系统"));
        QCOMPARE(boxes->calls[0].buttons, mb_buttons::ok);
        QCOMPARE(datagrams, 1);
        QCOMPARE(restarts, 1);
        QVERIFY(closedBeforeRestart);
        QTRY_VERIFY(p.isNull());
        sqlca.connect();
        QCOMPARE(hasping().toInt(), 1);
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_selsin FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        QCOMPARE(row[0].toDouble(), 20.0);
        QVERIFY(folderHidden());
        QCOMPARE(startPage(), QStringLiteral("about:blank"));
    }

    // Sending fails (the scores cannot be sent): automatic attempt, then manual
    // attempts for as long as the answer is Yes; No restarts.
    void examRunSendingFails()
    {
        themode = true;
        setUpPaper("20240002");
        startServer(true);
        // The client port is taken: every send fails at once.
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, clientPort, QAbstractSocket::DontShareAddress));
        // The manual score window of each retry is sent from at once.
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [] {
            if (win_main* c = window_var<win_main>(); c && c->isVisible() && c->cb_1->isEnabled()) c->cb_1->click();
        });
        clicker.start(20);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes->answers = {1, 1, 2, 1}; // OK, Yes (again), No, OK
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        // The automatic send's box and each manual send's one question name
        // why nothing went out.
        const QString cause = QStringLiteral("本机端口 %1 无法使用：Address already in use。").arg(clientPort);
        const QString again = QStringLiteral("分数没有发送：") + cause + QStringLiteral("\r是否重新发送？");
        QCOMPARE(boxes->texts(), (QStringList{QStringLiteral("自动发送分数失败：") + cause +
                                                  QStringLiteral("\r请确认收分服务器的IP地址和端口重新发送。"),
                                              again, again, "单击确定按钮重新启动计算机。"}));
        const messagebox_call& ask = boxes->calls[1];
        QCOMPARE(ask.title, QStringLiteral("考试系统"));
        QCOMPARE(ask.icon, mb_icon::question);
        QCOMPARE(ask.buttons, mb_buttons::yesno);
        QCOMPARE(ask.default_button, 2); // No
        QCOMPARE(restarts, 1);
        QVERIFY(closedBeforeRestart);
        sqlca.connect();
        QCOMPARE(hasping().toInt(), 1);
    }

    // A multicast address as the server's: nothing goes there (its server
    // stored the score, answered from its own address, and every send again
    // stored it once more). The automatic send's real box names the cause,
    // then each manual send says it in the one question; typed right, the
    // scores go out once.
    void examRunToMulticastAddress_data()
    {
        QTest::addColumn<bool>("corrected"); // the second manual send goes to the server
        QTest::newRow("not corrected: no") << false;
        QTest::newRow("corrected") << true;
    }
    void examRunToMulticastAddress()
    {
        QFETCH(bool, corrected);
        themode = true;
        setUpPaper("20240002");
        startServer(true);
        QCOMPARE(setprofilestring(gs_path + "net.ini", "Server", "ServerIP", "224.0.0.1"), 1);
        // Nothing may go anywhere but to the loopback server.
        QList<QString> tried;
        winsock::set_send_hook([&](const ip_address& to, quint16) {
            tried << to.toString();
            return to.toString() == QLatin1String("127.0.0.1");
        });
        int manualSends = 0;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            win_main* c = window_var<win_main>();
            if (!c || !c->isVisible() || !c->cb_1->isEnabled()) return;
            if (++manualSends == 2 && corrected) c->sle_ip->setText("127.0.0.1");
            c->cb_1->click();
        });
        clicker.start(20);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        // Real boxes: Yes to the first question, Enter (No) to a later one.
        QStringList seen;
        int questions = 0;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!b) return;
            seen << b->text();
            if (b->buttons().size() == 2 && ++questions == 1) QTest::mouseClick(b->buttons().first(), Qt::LeftButton);
            else QTest::keyClick(b, Qt::Key_Return);
        });
        answer.start(50);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        answer.stop();
        clicker.stop();
        set_messagebox_handler(nullptr);
        winsock::set_send_hook(nullptr);
        // (A real box shows "\r" as a line break.)
        const QString cause = QStringLiteral("服务器地址“224.0.0.1”是组播地址，不是任何服务器的地址。");
        QStringList want{QStringLiteral("自动发送分数失败：") + cause +
                             QStringLiteral("\n请确认收分服务器的IP地址和端口重新发送。"),
                         QStringLiteral("分数没有发送：") + cause + QStringLiteral("\n是否重新发送？")};
        if (corrected) {
            want << QStringLiteral("已经将该考号的成绩发送到收分服务器。单击确定按钮重新启动计算机。");
            QCOMPARE(tried, QList<QString>{"127.0.0.1"});
        } else {
            want << want.last() << QStringLiteral("单击确定按钮重新启动计算机。");
            QVERIFY(tried.isEmpty());
        }
        QCOMPARE(seen, want);
        QCOMPARE(datagrams, corrected ? 1 : 0);
        QCOMPARE(restarts, 1);
    }

    // A net.ini that cannot be read gives no address: its box (and the one
    // that the typed address cannot be saved) comes once for the whole
    // delivery, not at every opening of the score client. The automatic
    // opening was a manual one: no word of an automatic send.
    void examRunWithUnreadableNetIni()
    {
        themode = true;
        setUpPaper("20240002");
        startServer(true);
        {
            const QString text = "[Server]\r\nServerIP=127.0.0.1\r\n";
            QFile f(gs_path + "net.ini");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        }
        // The port typed is no port: nothing is bound or sent.
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [] {
            win_main* c = window_var<win_main>();
            if (!c || !c->isVisible() || !c->cb_1->isEnabled()) return;
            c->sle_ip->setText("127.0.0.1");
            c->sle_port->setText("abc");
            c->cb_1->click();
        });
        clicker.start(20);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes->answers = {1, 1, 1, 2, 1}; // OK, OK, Yes (again), No, OK
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        clicker.stop();
        const QStringList texts = boxes->texts();
        QCOMPARE(texts.size(), 5);
        QVERIFY2(texts[0].startsWith(QStringLiteral("收分设置文件“") + gs_path + "net.ini”无法使用：") &&
                     texts[0].contains("UTF-16"),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].contains(QStringLiteral("无法保存服务器的地址和端口")), qPrintable(texts[1]));
        const QString again = QStringLiteral("分数没有发送：服务器端口“abc”不是 1 到 65535 之间的整数。\r是否重新发送？");
        QCOMPARE(texts.mid(2), (QStringList{again, again, QStringLiteral("单击确定按钮重新启动计算机。")}));
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 1);
    }

    // No stored scores (a null score makes no message): the real cause is
    // said once, no resending loop, and the window stays for its exit button.
    void examRunWithoutScores()
    {
        themode = true;
        setUpPaper("20240003", true);
        startServer(true);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->texts(),
                 QStringList{QStringLiteral("没有找到考号为 20240003 的成绩记录，分数无法发送。\r请立即报告监考老师。")});
        QCOMPARE(boxes->calls[0].icon, mb_icon::stopsign);
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 0);
        QVERIFY(!w->is_closed() && w->cb_2->isEnabled());
        // The exit button: send? yes -> the same cause again; then no -> the run ends.
        boxes->clear();
        boxes->answers = {1, 1};
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        QCOMPARE(boxes->texts().size(), 2);
        QVERIFY(boxes->texts()[1].startsWith(QStringLiteral("没有找到考号为 20240003 的成绩记录")));
        QCOMPARE(restarts, 0);
        boxes->clear();
        boxes->answers = {2, 1};
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        QCOMPARE(restarts, 1);
    }

    // The missing-scores cause as the real box shows it, owned by the grading
    // window and answered with its OK button.
    void examRunWithoutScoresRealBox()
    {
        themode = true;
        setUpPaper("20240003", true);
        startServer(true);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        real_box box;
        box.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        set_messagebox_handler(nullptr);
        QVERIFY(box.seen);
        QVERIFY2(box.text.startsWith(QStringLiteral("没有找到考号为 20240003 的成绩记录")), qPrintable(box.text));
        QCOMPARE(datagrams, 0);
        QVERIFY(!w->is_closed() && w->cb_2->isEnabled());
    }

    // Without the file component the grading button's work ends at the real
    // box: the scores and the graded mark are stored, but the folder stays
    // visible, the start page is not reset and nothing is sent. The exit
    // button is given back: it leaves without sending and says so.
    void examRunWithoutFileComponent()
    {
        themode = true;
        setUpPaper("20240003");
        startServer(true);
        QCOMPARE(registry::set_string(startPageKey, "Start Page", "file:///exam/startpage.htm"), 1);
        QCOMPARE(registry::remove_key(oleobject::classes_key("PathKit.pathops")), 1);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        real_box box;
        box.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        set_messagebox_handler(nullptr);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QCOMPARE(box.text, QStringLiteral("物件实例化出错，请重新安装应用程序！"));
        QCOMPARE(hasping().toInt(), 1);
        QVERIFY(!folderHidden());
        QCOMPARE(startPage(), QStringLiteral("file:///exam/startpage.htm"));
        QCOMPARE(restarts, 0);
        QVERIFY(w->isVisible() && !w->close());
        QVERIFY(!w->cb_1->isEnabled());
        QVERIFY(w->cb_2->isEnabled());

        boxes = std::make_unique<messagebox_recorder>();
        QPointer<w_pingfen> p(w);
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        QCOMPARE(boxes->texts(), QStringList{"分数没有发送。单击确定按钮重新启动计算机。"});
        QCOMPARE(restarts, 1);
        QVERIFY(closedBeforeRestart);
        QTRY_VERIFY(p.isNull() || p->is_closed());
        QCOMPARE(datagrams, 0);
        QVERIFY(!folderHidden());
    }

    // The exit button in exam mode (reached when the grading button's work
    // stopped early): Yes sends; after an acknowledgement it does not ask
    // again; No closes with the restart message.
    void examExitButton_data()
    {
        QTest::addColumn<bool>("sendable"); // false: the scores cannot be sent
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("sent");
        QTest::newRow("no: closing message")
            << true << QList<int>{2, 1} << QStringList{"没有发送分数请发送。是否发送？单击是将发送分数，单击否则退出。",
                                                       "评分结束，单击确定按钮重新启动机器。"}
            << 1 << 0;
        QTest::newRow("yes, sent: done")
            << true << QList<int>{1, 1}
            << QStringList{"没有发送分数请发送。是否发送？单击是将发送分数，单击否则退出。",
                           "已经将该考号的成绩发送到收分服务器。单击确定按钮重新启动计算机。"}
            << 1 << 1;
        QTest::newRow("yes, refused: the cause, asked again, then no")
            << false << QList<int>{1, 1, 2, 1}
            << QStringList{"没有发送分数请发送。是否发送？单击是将发送分数，单击否则退出。",
                           "分数没有发送：本机端口 %1 无法使用：Address already in use。",
                           "没有发送分数请发送。是否发送？单击是将发送分数，单击否则退出。",
                           "评分结束，单击确定按钮重新启动机器。"}
            << 2 << 0;
    }
    void examExitButton()
    {
        QFETCH(bool, sendable);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, texts);
        QFETCH(int, presses);
        QFETCH(int, sent);
        themode = true;
        setUpPaper("20240004");
        startServer(true);
        // Not sendable: the client port is taken, so every send fails at once.
        QUdpSocket holder;
        if (!sendable) QVERIFY(holder.bind(QHostAddress::AnyIPv4, clientPort, QAbstractSocket::DontShareAddress));
        w_pingfen* w = openGrading();
        QVERIFY(w);
        message.stringparm = "autosend";
        w->cb_2->setEnabled(true);
        boxes->answers = answers;
        QPointer<w_pingfen> p(w);
        for (int i = 0; i < presses; ++i) {
            QVERIFY(p && p->isVisible());
            QCOMPARE(restarts, 0);
            QTest::mouseClick(p->cb_2, Qt::LeftButton);
        }
        for (QString& t : texts)
            if (t.contains("%1")) t = t.arg(clientPort);
        QCOMPARE(boxes->texts(), texts);
        const messagebox_call& ask = boxes->calls[0];
        QCOMPARE(ask.icon, mb_icon::stopsign);
        QCOMPARE(ask.buttons, mb_buttons::yesno);
        QCOMPARE(ask.default_button, 1); // Yes: Enter sends
        QCOMPARE(restarts, 1);
        QVERIFY(closedBeforeRestart);
        QCOMPARE(datagrams, sent);
    }

    // The exit button's send refused (the client port is taken): its real
    // box says why nothing went out, and the window stays for another try.
    void examExitButtonRefusedRealBox()
    {
        themode = true;
        setUpPaper("20240004");
        startServer(true);
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, clientPort, QAbstractSocket::DontShareAddress));
        w_pingfen* w = openGrading();
        QVERIFY(w);
        message.stringparm = "autosend";
        w->cb_2->setEnabled(true);
        boxes.reset();
        install_qt_messagebox();
        every_box answer; // Enter: Yes to send, then OK
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        answer.timer.stop();
        set_messagebox_handler(nullptr);
        QCOMPARE(answer.texts,
                 (QStringList{"没有发送分数请发送。是否发送？单击是将发送分数，单击否则退出。",
                              QStringLiteral("分数没有发送：本机端口 %1 无法使用：Address already in use。").arg(clientPort)}));
        QCOMPARE(answer.titles[1], QStringLiteral("考试系统"));
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 0);
        QVERIFY(w->isVisible() && w->cb_2->isEnabled());
    }

    // A score or the graded mark that cannot be stored stops the send: the
    // box names what failed, hasping stays false (the examinee is not taken
    // as graded), nothing is sent, the exit button restarts without sending,
    // and grading again once the cause is gone stores and sends.
    void examStoreFails_data()
    {
        QTest::addColumn<QString>("breakSql");
        QTest::addColumn<QString>("named");
        QTest::newRow("score refused")
            << "CREATE TRIGGER full BEFORE UPDATE ON ksfshk BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END"
            << "单选题目";
        QTest::newRow("graded mark refused")
            << "CREATE TRIGGER full BEFORE UPDATE OF hasping ON ksksxx BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END"
            << "评分完成标记";
        QTest::newRow("examinee row gone") << "DELETE FROM ksksxx" << "的考试记录";
        QTest::newRow("score row gone") << "DELETE FROM ksfshk" << "单选题目";
    }
    void examStoreFails()
    {
        QFETCH(QString, breakSql);
        QFETCH(QString, named);
        themode = true;
        setUpPaper("20240006");
        startServer(true);
        QVERIFY(sqlca.exec(breakSql));
        w_pingfen* w = openGrading();
        QVERIFY(w);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        const QStringList texts = boxes->texts();
        QVERIFY(!texts.isEmpty());
        QVERIFY2(texts.last().startsWith(QStringLiteral("下列成绩没有保存成功：")) && texts.last().contains(named),
                 qPrintable(texts.join(" | ")));
        QCOMPARE(boxes->calls.last().title, QStringLiteral("错误"));
        QVERIFY(!texts.join("|").contains(QStringLiteral("已经将该考号的成绩发送")));
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 0);
        QVERIFY(w->store_failed());
        QVERIFY(hasping().toInt() != 1);
        QVERIFY(!folderHidden());
        QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());

        // Grading again after the cause is gone stores and sends.
        if (breakSql == "DELETE FROM ksksxx")
            QVERIFY(sqlca.exec("INSERT INTO ksksxx (examcode, lefttime, hasping) VALUES (?, '000', 0)", {gs_examcode}));
        else if (breakSql == "DELETE FROM ksfshk")
            insertScoreRow();
        else
            QVERIFY(sqlca.exec("DROP TRIGGER full"));
        boxes->clear();
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        expectSentAndMarked();
    }

    // An exam.ini that cannot be read, is damaged or is lost is no paper of
    // zeros: a box (a real one) names it, nothing is graded, stored, marked,
    // shown or sent, the exit button leaves without sending, and grading again
    // once the file is mended grades the answers in it. A FIFO holds nothing up.
    void unreadableAnswerFile_data()
    {
        QTest::addColumn<bool>("exam");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("exam: a FIFO") << true << "fifo" << "不是普通文件";
        QTest::newRow("exam: over the size bound") << true << "large" << "文件过大";
        QTest::newRow("practice: a FIFO") << false << "fifo" << "不是普通文件";
        for (const answerfile_damage::kind& k : answerfile_damage::kinds())
            QTest::newRow(QByteArray("exam: ") + k.name) << true << QString::fromLatin1(k.name) << QString::fromUtf8(k.reason);
        QTest::newRow("practice: NUL bytes") << false << QString::fromLatin1(answerfile_damage::kinds().first().name)
                                             << QString::fromUtf8(answerfile_damage::kinds().first().reason);
    }
    void unreadableAnswerFile()
    {
        QFETCH(bool, exam);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        themode = exam;
        setUpPaper("20240008");
        startServer(true);
        const QString examini = paths::resolve(paths::exam_ini_file(testdir, gs_examcode));
        QFile f(examini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray answers = f.readAll();
        f.close();
        fifo_watchdog watchdog;
        if (kind == "fifo") {
            QVERIFY(watchdog.make(examini));
        } else if (kind == "large") {
            QVERIFY(f.open(QIODevice::Append));
            f.write(QByteArray(max_settings_file_size, ';'));
            f.close();
        } else {
            QVERIFY(answerfile_damage::apply(examini, kind));
        }
        w_pingfen* w = openGrading();
        QVERIFY(w);
        QPointer<w_pingfen> p(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        QStringList& seen = answer.texts;
        const QStringList& titles = answer.titles;
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(!watchdog.fired(), "the grading waited on exam.ini");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(titles[0], QStringLiteral("错误"));
        QVERIFY2(seen[0].contains(QStringLiteral("“") + examini + QStringLiteral("”")) && seen[0].contains(reason),
                 qPrintable(seen[0]));
        QVERIFY(!window_var<w_showscore>());
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 0);
        QCOMPARE(profilestring(gs_path + "god.ini", "score", "selsin", "none"), QStringLiteral("none"));
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_selsin FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        QCOMPARE(row[0].toDouble(), gd_zero);
        QVERIFY(hasping().toInt() != 1);
        QVERIFY(!folderHidden());
        QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());

        // Mended: grading again grades the answers in it.
        QFile::remove(examini);
        QVERIFY(!QFileInfo::exists(examini));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(answers);
        f.close();
        seen.clear();
        if (!exam) {
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(window_var<w_showscore>() && window_var<w_showscore>()->isVisible());
                QTest::mouseClick(window_var<w_showscore>()->cb_1, Qt::LeftButton);
            });
        }
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        answer.timer.stop();
        set_messagebox_handler(nullptr);
        if (exam) {
            QCOMPARE(seen, QStringList{"已经将该考号的成绩发送到收分服务器。单击确定按钮重新启动计算机。"});
            QCOMPARE(datagrams, 1);
            sqlca.connect();
            QCOMPARE(hasping().toInt(), 1);
            QVERIFY(sqlca.selectinto("SELECT sc_selsin FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
            QCOMPARE(row[0].toDouble(), 20.0);
        } else {
            QVERIFY(seen.isEmpty());
            QCOMPARE(profilestring(gs_path + "god.ini", "score", "selsin", ""), QStringLiteral("20"));
        }
    }

    // The exit button after an exam.ini that could not be read: nothing is
    // sent, a real box says so, the run restarts.
    void unreadableAnswerFileExit()
    {
        themode = true;
        setUpPaper("20240009");
        startServer(true);
        fifo_watchdog watchdog;
        QVERIFY(watchdog.make(paths::resolve(paths::exam_ini_file(testdir, gs_examcode))));
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        real_box box;
        box.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY(box.seen);
        QVERIFY2(box.text.startsWith(QStringLiteral("答案文件“")), qPrintable(box.text));
        real_box exit;
        exit.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        set_messagebox_handler(nullptr);
        QVERIFY(exit.seen);
        QCOMPARE(exit.text, QStringLiteral("成绩没有保存，分数没有发送。单击确定按钮重新启动计算机。"));
        QVERIFY(!watchdog.fired());
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 1);
        sqlca.connect();
        QVERIFY(hasping().toInt() != 1);
    }

    // After a failed store the exit button sends nothing: it says so (a real
    // box) and restarts.
    void examStoreFailsExitRealBox()
    {
        themode = true;
        setUpPaper("20240007");
        startServer(true);
        QVERIFY(sqlca.exec("CREATE TRIGGER full BEFORE UPDATE ON ksfshk BEGIN SELECT RAISE(FAIL, 'disk full'); END"));
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        QStringList& seen = answer.texts;
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(!seen.isEmpty() && seen.last().startsWith(QStringLiteral("下列成绩没有保存成功：单选题目")),
                 qPrintable(seen.join(" | ")));
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        answer.timer.stop();
        set_messagebox_handler(nullptr);
        QCOMPARE(seen.last(), QStringLiteral("成绩没有保存，分数没有发送。单击确定按钮重新启动计算机。"));
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 1);
        sqlca.connect();
        QVERIFY(hasping().toInt() != 1);
    }

    // A choice count in exam.ini that the answer page refused (here -5, with
    // the answer given) is named on a real box at grading: the module is not
    // graded, nothing is sent, the examinee is not marked graded. Once the
    // file is mended, grading again stores and sends.
    void examDamagedChoiceCountRealBoxes()
    {
        themode = true;
        setUpPaper("20240008");
        startServer(true);
        const QString ini = paths::exam_ini_file(testdir, gs_examcode);
        QCOMPARE(setprofilestring(ini, "selsin", "total", "-5"), 1);
        QCOMPARE(setprofilestring(inifile, "score", "selsin", "25"), 1);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        QStringList& seen = answer.texts;
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen[0].startsWith(QStringLiteral("选择题答案配置文件出错！")) && seen[0].contains("[selsin] total") &&
                     seen[0].contains("-5"),
                 qPrintable(seen[0]));
        QVERIFY2(seen[1].startsWith(QStringLiteral("下列成绩没有保存成功：单选题目")), qPrintable(seen[1]));
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 0);
        QVERIFY(hasping().toInt() != 1);
        QVERIFY(!folderHidden());
        QVERIFY(w->cb_1->isEnabled());

        QCOMPARE(setprofilestring(ini, "selsin", "total", "1"), 1);
        gradeAgainSends(w, answer);
        if (QTest::currentTestFailed()) return;
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_selsin FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        QCOMPARE(row.value(0).toDouble(), 25.0);
    }

    // A paper without choice questions may leave exam.ini empty (text entry
    // saved never): it is graded, marked and sent as before. A lost one is
    // refused in exam mode as for a paper with choice questions (every
    // preparation makes the file): a real box names it, nothing is stored,
    // marked or sent, and grading again once it is back sends.
    void answerFileOfTextOnlyPaper_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("empty: graded and sent") << false;
        QTest::newRow("lost: refused, nothing sent") << true;
    }
    void answerFileOfTextOnlyPaper()
    {
        QFETCH(bool, lost);
        themode = true;
        setUpPaper("20240010");
        selsin = 0;
        wzlr = 1;
        startServer(true);
        const QString examini = paths::resolve(paths::exam_ini_file(testdir, gs_examcode));
        QFile f(examini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        if (lost) QVERIFY(QFile::remove(examini));
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        if (lost) {
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
            QCOMPARE(answer.texts.size(), 1);
            QCOMPARE(answer.titles[0], QStringLiteral("错误"));
            QVERIFY2(answer.texts[0].contains(QStringLiteral("“") + examini + QStringLiteral("”")) &&
                         answer.texts[0].contains(QStringLiteral("文件不存在")) &&
                         answer.texts[0].contains(QStringLiteral("分数没有发送")),
                     qPrintable(answer.texts[0]));
            QCOMPARE(datagrams, 0);
            QCOMPARE(restarts, 0);
            QVERIFY(hasping().toInt() != 1);
            QVariantList row;
            QVERIFY(sqlca.selectinto("SELECT sc_wzlr FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
            QCOMPARE(row.value(0).toDouble(), gd_zero);
            QVERIFY(!folderHidden());
            QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
        }
        gradeAgainSends(w, answer);
    }

    // Another program holding the exam database while the paper is graded
    // (real boxes, each answered with Enter). A lock that ends within the
    // bound goes unnoticed. One that lasts, for reading or for writing, keeps
    // every score from being stored and nothing is sent: one box names the
    // file as in use (the modules after it do not wait for the lock again),
    // the examinee is not marked graded, a score already stored stays, and
    // grading again once the lock is gone stores and sends.
    void examGradingWithDatabaseInUse_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<int>("holdMs"); // below 0: held until the grading has ended
        QTest::newRow("released within the bound") << true << 1000;
        QTest::newRow("held") << true << -1;
        QTest::newRow("held for writing") << false << -1;
    }
    void examGradingWithDatabaseInUse()
    {
        QFETCH(bool, exclusive);
        QFETCH(int, holdMs);
        themode = true;
        setUpPaper("20240009");
        selmul = 1;
        const QString ini = paths::exam_ini_file(testdir, gs_examcode);
        QCOMPARE(setprofilestring(ini, "selmul", "total", "1"), 1);
        QCOMPARE(setprofilestring(inifile, "score", "selsin", "25"), 1);
        startServer(true);
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        QStringList& seen = answer.texts;
        database_holder holder;
        QVERIFY(holder.take(db, exclusive, holdMs));
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(t.elapsed() < 60000, "the grading waited for the lock");
        QVERIFY(holder.release());
        auto stored = [this] {
            QVariantList row;
            return sqlca.selectinto("SELECT sc_selsin FROM ksfshk WHERE examcode = ?", {gs_examcode}, row)
                       ? row.value(0).toDouble()
                       : -1.0;
        };
        if (holdMs < 0) {
            QCOMPARE(seen.size(), 2);
            QVERIFY2(seen[0].startsWith(QStringLiteral("单选题目没有评分：")) && seen[0].contains("“" + db + "”") &&
                         seen[0].contains(QStringLiteral("正被其他程序使用")),
                     qPrintable(seen[0]));
            QVERIFY2(seen[1].startsWith(QStringLiteral("下列成绩没有保存成功：单选题目、多选题目")), qPrintable(seen[1]));
            QCOMPARE(datagrams, 0);
            QCOMPARE(restarts, 0);
            QVERIFY(w->store_failed());
            QVERIFY(hasping().toInt() != 1);
            QCOMPARE(stored(), gd_zero);
            QVERIFY(!folderHidden());
            QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());
            // Once the lock is gone.
            seen.clear();
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
        }
        answer.timer.stop();
        set_messagebox_handler(nullptr);
        QCOMPARE(seen, QStringList{"已经将该考号的成绩发送到收分服务器。单击确定按钮重新启动计算机。"});
        QCOMPARE(datagrams, 1);
        sqlca.connect();
        QCOMPARE(hasping().toInt(), 1);
        QCOMPARE(stored(), 25.0);
    }

    // A hand-in whose record the database could not take (its mark beside
    // exam.ini) is recorded by the grading as soon as the database takes
    // writes: the row keeps no remaining time and the mark is gone. While
    // another program holds the database nothing is stored and the mark
    // stays; grading again once it is gone records it. Without a mark the
    // row's time is left as it is.
    void handInRecordedAtGrading_data()
    {
        QTest::addColumn<bool>("mark");
        QTest::addColumn<bool>("held");
        QTest::newRow("no mark: the time stays") << false << false;
        QTest::newRow("mark: recorded") << true << false;
        QTest::newRow("mark, database held: recorded at the next grading") << true << true;
    }
    void handInRecordedAtGrading()
    {
        QFETCH(bool, mark);
        QFETCH(bool, held);
        themode = true;
        setUpPaper("20240011");
        startServer(true);
        QVERIFY(sqlca.exec("UPDATE ksksxx SET lefttime = '8830' WHERE examcode = ?", {gs_examcode}));
        if (mark) QCOMPARE(setprofilestring(handin::mark_file(), "handin", "examcode", gs_examcode), 1);
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        const QString note = mark ? QStringLiteral("交卷记录没有保存成功：") : QString();
        w_pingfen* w = openGrading(note);
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        auto lefttime = [this] {
            QVariantList row;
            return sqlca.selectinto("SELECT lefttime FROM ksksxx WHERE examcode = ?", {gs_examcode}, row)
                       ? row.value(0).toString()
                       : QStringLiteral("?");
        };
        if (held) {
            database_holder holder;
            QVERIFY(holder.take(db));
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
            QVERIFY(holder.release());
            QVERIFY2(!answer.texts.isEmpty() && answer.texts.last().startsWith(QStringLiteral("下列成绩没有保存成功")),
                     qPrintable(answer.texts.join(" | ")));
            QCOMPARE(datagrams, 0);
            QVERIFY(hasping().toInt() != 1);
            QCOMPARE(lefttime(), QStringLiteral("8830"));
            QVERIFY(handin::pending());
            QVERIFY(!w->handin_note().contains(QStringLiteral("补存")));
            QVERIFY(w->cb_1->isEnabled());
        }
        QString shown; // the note while the grading runs (the window is gone after the send)
        connect(w->st_1, &uo_ping::progress, this, [&shown, w] { shown = w->handin_note(); });
        gradeAgainSends(w, answer);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(lefttime(), mark ? QStringLiteral("000") : QStringLiteral("8830"));
        QVERIFY(!handin::pending());
        QCOMPARE(shown.endsWith(QStringLiteral("交卷记录已经补存。")), mark);
    }

    // A page checker that cannot run is a damaged installation, not a page
    // of 0 points: real boxes say so and name the module not stored; nothing
    // is sent and the examinee is not marked graded. Once the checker is back,
    // grading again judges the page, stores and sends.
    void examPageCheckerMissingRealBoxes()
    {
        setUpPageExam("20240010");
        if (QTest::currentTestFailed()) return;
        const QString poem = paths::examinee_folder(testdir, gs_examcode) + "/fropkt/web8/poem.html";
        QVERIFY(QDir().mkpath(QFileInfo(poem).path()));
        QFile page(poem);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>古诗欣赏</title></head><body><h2 align=center>静夜思</h2><p><i>李白</i></p>"
                   "<p>床前明月光，疑是地上霜。</p><p>举头望明月，低头思故乡。</p><hr></body></html>");
        page.close();
        const QString checker = gs_path + "pagecheck";
        QVERIFY(QFile::rename(checker, checker + ".aside"));
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        every_box answer;
        QStringList& seen = answer.texts;
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], QStringLiteral("系统文件被破坏！"));
        QCOMPARE(answer.titles[0], QStringLiteral("警告"));
        QVERIFY2(seen[1].startsWith(QStringLiteral("下列成绩没有保存成功：FrontPage操作")), qPrintable(seen[1]));
        QCOMPARE(datagrams, 0);
        QCOMPARE(restarts, 0);
        QVERIFY(hasping().toInt() != 1);
        QVERIFY(!folderHidden());
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_fp FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        QCOMPARE(row.value(0).toDouble(), gd_zero);
        QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());

        QVERIFY(QFile::rename(checker + ".aside", checker));
        gradeAgainSends(w, answer);
        if (QTest::currentTestFailed()) return;
        QVERIFY(sqlca.selectinto("SELECT sc_fp FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        QCOMPARE(row.value(0).toDouble(), 10.0);
    }

    // A page checker that makes no progress (it sleeps in short steps and
    // ignores SIGTERM, as a damaged or replaced one may) holds the grading
    // for its wait bound on the page and once more on the probe page, not
    // longer: then the real box says the installation is damaged. While it
    // waits, the window is drawn and its progress text counts the seconds.
    void examStuckPageCheckerRealBoxes()
    {
        setUpPageExam("20240011");
        if (QTest::currentTestFailed()) return;
        const QString checker = gs_path + "pagecheck";
        QVERIFY(QFile::remove(checker));
        QFile script(checker);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 0.1; done\n");
        script.close();
        QVERIFY(QFile::setPermissions(checker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const int waitMs = 1500;
        htmlcheck::set_checker_wait_limit(waitMs);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        boxes.reset();
        install_qt_messagebox();
        QElapsedTimer clock;
        qint64 firstBoxAt = -1;
        QStringList progress; // the progress texts drawn while the grading runs
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (firstBoxAt < 0 && qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                firstBoxAt = clock.elapsed();
            if (!progress.contains(w->st_1->text())) progress << w->st_1->text();
        });
        watch.start(20);
        every_box answer;
        clock.start();
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        htmlcheck::set_checker_wait_limit(0);
        watch.stop();
        QVERIFY(!answer.texts.isEmpty());
        QCOMPARE(answer.texts[0], QStringLiteral("系统文件被破坏！"));
        QCOMPARE(answer.titles[0], QStringLiteral("警告"));
        // Both runs of the checker ended by the wait bound, each at about
        // waitMs; the old watch of processor time never ended this one.
        QVERIFY2(firstBoxAt >= 2 * waitMs && firstBoxAt < 2 * waitMs + 8000,
                 qPrintable(QStringLiteral("the box came after %1 ms").arg(firstBoxAt)));
        const QString stepText = QStringLiteral("开始进行FrontPage操作题目评分……");
        QVERIFY2(progress.contains(stepText + QStringLiteral("（已进行 1 秒）")), qPrintable(progress.join(" | ")));
        QCOMPARE(datagrams, 0);
        QVERIFY(hasping().toInt() != 1);
        QVariantList row;
        QVERIFY(sqlca.selectinto("SELECT sc_fp FROM ksfshk WHERE examcode = ?", {gs_examcode}, row));
        QCOMPARE(row.value(0).toDouble(), gd_zero);
    }

    void closeBoxRefusedInExamMode()
    {
        themode = true;
        setUpPaper("20240005");
        w_pingfen* w = openGrading();
        QVERIFY(w);
        QVERIFY(!w->close());
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(!ifquit);
        QVERIFY(!ifsend);
    }

    // The sample exam room (install.ini restart=no) does not restart the
    // computer: the last box says that the program ends, and it does. Last,
    // since the program has then ended.
    void restartNoEndsTheProgram()
    {
        themode = true;
        setUpPaper("20240006");
        startServer(true);
        QCOMPARE(setprofilestring(inst->program() + "install.ini", "install", "restart", "no"), 1);
        w_pingfen* w = openGrading();
        QVERIFY(w);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->texts(), QStringList{"已经将该考号的成绩发送到收分服务器。单击确定按钮结束程序。"});
        QCOMPARE(datagrams, 1);
        QCOMPARE(restarts, 0);
    }
};

QTEST_MAIN(tst_w_pingfen)
#include "tst_w_pingfen.moc"
