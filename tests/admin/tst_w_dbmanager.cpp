// The data-management window: the status lists and the examinee table, the
// tab colours, and the pages that send through the score client (absence,
// violation, resend) against a real UDP peer, plus the re-grading hand-over.
// The score client binds port 6666 (resource lock udp6666).
#include "adminfixture.h"

#include "../scorenet/udp_peer.h"
#include "app/qorvex.h"
#include "grading/w_pingfen.h"
#include "platform/paths.h"
#include "platform/transaction.h"
#include "scorenet/win_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

using namespace admin_fixture;

namespace {
const QString kCode = QStringLiteral("E001");
const QString kSentOk = QStringLiteral("已经将该考号的成绩发送到收分服务器。");
const QString kSendFailed = QStringLiteral("发送分数失败，请确认收分服务器的IP地址和端口重新发送。");
const QString kIdentity = QStringLiteral(
    "请确认以下身份认证信息是否正确：\r\r考生姓名：张三\r\r考生性别：男\r\r考生班级：计算机1班\r\r考生学号：SE001");
} // namespace

// Each private slot is a QtTest case; QtTest runs them in declaration order, wrapping every case
// in init and cleanup, so a case may depend on what an earlier one left, as the roster dialog case
// does after re-grading.
class tst_w_dbmanager : public QObject {
    Q_OBJECT
    std::unique_ptr<test_installation> inst;
    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<udp_peer> server;
    w_dbmanager* w = nullptr;
    // Declared after the window and the peer, but cleanup resets it explicitly after deleting the
    // window, so no answerer outlives the window it would poke.
    std::unique_ptr<QObject> scope; // owns this test's pending answerers

    w_dbmanager* open()
    {
        // Kept in the member so cleanup can close and delete the window even when a QVERIFY
        // returns early from the case.
        w = open_window<w_dbmanager>();
        return w;
    }

    // Sets up net.ini and the peer: "ack" acknowledges, "silent" never
    // answers, "wrongport" names a port nobody listens on.
    void serve(const QString& how)
    {
        // The peer listens on an OS-chosen localhost port; its reply stays unset unless the mode
        // is "ack", so "silent" and "wrongport" get no acknowledgement.
        server = std::make_unique<udp_peer>(QHostAddress(QHostAddress::LocalHost));
        QVERIFY(server->ok());
        if (how == QLatin1String("ack")) server->reply = "QVRX-ScoreACK";
        quint16 port = server->port();
        if (how == QLatin1String("wrongport")) {
            // The temporary peer only borrows a free port number; it is destroyed at the end of
            // this block, leaving that port with no listener, so nothing sent there is ever
            // received.
            udp_peer gone(QHostAddress(QHostAddress::LocalHost));
            port = gone.port();
        }
        // A multicast address: the score client refuses it, nothing is sent.
        write_net(how == QLatin1String("multicast") ? QStringLiteral("224.0.0.1") : QStringLiteral("127.0.0.1"), port);
    }

    // Answers the score client once it shows: "send" presses its button,
    // "close" closes it from its title bar.
    void answer_client(const QString& how)
    {
        // Armed before the click that opens the score client; owning it by scope means cleanup
        // discards it if the client never shows. It keeps returning false until the client is
        // visible with its button enabled.
        keep_trying(scope.get(), [how] {
            win_main* c = window_var<win_main>();
            if (!c || !c->isVisible() || !c->cb_1->isEnabled()) return false;
            if (how == QLatin1String("close")) c->close();
            else c->cb_1->click();
            return true;
        });
    }

    // The received datagram's status field.
    QByteArray sent_status(int i = 0)
    {
        if (!server || server->datagrams.size() <= i) return {};
        // Fields are separated by backslashes and the status is the fourth one; value(3) yields an
        // empty array when the datagram has fewer fields, and so does a missing datagram.
        return server->datagrams[i].data.split('\\').value(3);
    }

private slots:
    void initTestCase()
    {
        inst = std::make_unique<test_installation>();
        // The installation lives for the whole run; a failed start aborts every case with its
        // error text.
        QVERIFY2(inst->start(), qPrintable(inst->error()));
    }
    void cleanupTestCase() { inst.reset(); }

    void init()
    {
        // A fresh recorder per case, so texts and calls only hold this case's boxes.
        boxes = std::make_unique<messagebox_recorder>();
        scope = std::make_unique<QObject>();
        // Each case starts from empty examinee tables and adds exactly the rows it needs.
        clear_examinees();
        // A sentinel: cases compare gs_examcode with "BEFORE" to prove a path did not set the
        // current examinee, and with the code to prove it did.
        gs_examcode = QStringLiteral("BEFORE");
        // Registration copies this time into the new examination row's lefttime, checked in the
        // absence case.
        gs_time = QStringLiteral("4500");
    }
    void cleanup()
    {
        if (w) {
            // Cases that swap in real boxes recreate the recorder before returning, so every
            // window is closed with a recorder in place.
            w->close_window();
            delete w;
            w = nullptr;
        }
        scope.reset();
        server.reset();
        boxes.reset();
        // Flushes objects queued with deleteLater so nothing from this case is destroyed during
        // the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void framePagesAndTabs()
    {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("考生数据管理"));
        QCOMPARE(w->tab_1->count(), 7);
        const QStringList captions{"缺考管理", "违纪管理", "数据导入", "软盘收分", "发送分数", "重新评分", "考生信息"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(w->tab_1->tabText(i), captions[i]);
            QVERIFY(!w->tab_1->tabIcon(i).isNull());
        }
        QCOMPARE(w->tab_1->currentIndex(), 0);
        QTabBar* bar = w->tab_1->tabBar();
        // The current tab is painted blue; moving away turns it black, while a tab never selected
        // keeps its initial colour, checked against tab 6 below.
        QCOMPARE(bar->tabTextColor(0), QColor(0, 0, 255));
        const QColor untouched = bar->tabTextColor(4);
        QVERIFY(untouched != QColor(0, 0, 255));
        // A real click on the tab bar, not setCurrentIndex, so the colouring follows user input.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(w->tab_1->currentIndex(), 2);
        QCOMPARE(bar->tabTextColor(0), QColor(0, 0, 0));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
        QCOMPARE(bar->tabTextColor(4), QColor(0, 0, 255));
        QCOMPARE(bar->tabTextColor(2), QColor(0, 0, 0));
        // Tab 6 was never selected, so it must still have the colour tab 4 had before its click.
        QCOMPARE(bar->tabTextColor(6), untouched);
        // Tabs keep horizontal captions: wider than tall.
        QVERIFY(bar->tabRect(0).width() > bar->tabRect(0).height());
    }

    void listsAndTableByStatus()
    {
        // Delivered out of order; one score row without a roster row, one
        // roster row without a score row.
        roster("E010"); roster("E001"); roster("E003"); roster("E004"); roster("E005"); roster("E099");
        // Status values by the expected table: 1 normal, 10 absent, 100 or 0 violation; E006 has a
        // null status.
        score_row("E010", 1); score_row("E001", 1); score_row("E003", 10); score_row("E004", 100);
        score_row("E005", 0); score_row("E006", QVariant()); score_row("E002", 10);
        open();
        QVERIFY(boxes->calls.isEmpty());
        // Lists are sorted by code whatever the insertion order: list 1 holds status 10 only, list
        // 2 statuses 1 and 10, list 3 every score row including E006's null one, list 4 status 1
        // only; E005's 0 and E004's 100 appear only in list 3.
        QCOMPARE(entries(w->ddlb_1), QStringList({"E002", "E003"}));
        QCOMPARE(entries(w->ddlb_2), QStringList({"E001", "E002", "E003", "E010"}));
        QCOMPARE(entries(w->ddlb_3), QStringList({"E001", "E002", "E003", "E004", "E005", "E006", "E010"}));
        QCOMPARE(entries(w->ddlb_4), QStringList({"E001", "E010"}));
        // Filling the lists selects nothing, which later cases use to detect a refresh.
        for (QComboBox* c : {w->ddlb_1, w->ddlb_2, w->ddlb_3, w->ddlb_4}) QCOMPARE(c->currentText(), QString());

        auto* m = qobject_cast<QStandardItemModel*>(w->dw_1->model());
        // The table joins roster and score rows: E001, E003, E004, E005 and E010 are in both, so 5
        // rows.
        QCOMPARE(m->rowCount(), 5); // E002 and E006 lack a roster row, E099 a score row
        QMap<QString, int> rowOf;
        // Rows are looked up by code because the table's order is not what is checked here.
        for (int r = 0; r < m->rowCount(); ++r) rowOf[m->item(r, 0)->text()] = r;
        struct want { const char* code; const char* status; QColor back, fore; };
        const want wants[] = {{"E001", "正常", {239, 239, 255}, {0, 0, 100}},
                              {"E003", "缺考", {239, 255, 239}, {0, 100, 0}},
                              {"E004", "违纪", {255, 239, 239}, {100, 0, 0}},
                              {"E005", "违纪", {255, 239, 239}, {100, 0, 0}}};
        for (const want& x : wants) {
            QVERIFY(rowOf.contains(x.code));
            const int r = rowOf[x.code];
            QCOMPARE(m->item(r, 1)->text(), QStringLiteral("张三"));
            // The fixture's roster gives each examinee the name 张三 and the student number S plus
            // the code.
            QCOMPARE(m->item(r, 4)->text(), QStringLiteral("S") + x.code);
            QCOMPARE(m->item(r, 5)->text(), QString::fromUtf8(x.status));
            for (int c = 0; c < 6; ++c) {
                // Every one of the six cells of a row carries its status's background and text
                // colours.
                QCOMPARE(m->item(r, c)->background().color(), x.back);
                QCOMPARE(m->item(r, c)->foreground().color(), x.fore);
            }
        }
        QCOMPARE(w->dw_1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(w->dw_1_total->text(), QStringLiteral("总计\n5个考生"));
    }

    void emptyScoreTable()
    {
        open();
        QVERIFY(boxes->calls.isEmpty());
        // With no score rows all four lists are empty and the total still shows, with 0.
        for (QComboBox* c : {w->ddlb_1, w->ddlb_2, w->ddlb_3, w->ddlb_4}) QCOMPARE(c->count(), 0);
        QCOMPARE(w->dw_1->model()->rowCount(), 0);
        QCOMPARE(w->dw_1_total->text(), QStringLiteral("总计\n0个考生"));
    }

    void readFailureIsReported()
    {
        // Renaming the score table away makes the window's initial read fail; it is put back at
        // once so cleanup and later cases find it.
        QVERIFY(exec("ALTER TABLE ksfshk RENAME TO ksfshk_away"));
        open();
        QVERIFY(exec("ALTER TABLE ksfshk_away RENAME TO ksfshk"));
        // The failure is reported in exactly one box.
        QCOMPARE(boxes->texts(), QStringList{"读取数据失败！"});
        QCOMPARE(boxes->calls[0].title, QStringLiteral("考试系统"));
    }

    // Absence registration: every outcome of the Part's table.
    void absence_data()
    {
        QTest::addColumn<QString>("setup");
        // Button numbers handed to the recorded boxes in order of appearance; 2 answers No,
        // matching the questions' default button checked below.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("serverMode");
        QTest::addColumn<QStringList>("texts");
        // Expected status of the score row afterwards, -1 for no row; hasping is likewise -1 for
        // no examination row.
        QTest::addColumn<int>("memo");
        QTest::addColumn<int>("hasping");
        // Datagrams the peer received: the silent peer receives one yet sends no reply, the wrong
        // port receives none.
        QTest::addColumn<int>("datagrams");
        const QString first = "考号E001成功登录为缺考。请发送到收分服务器。";
        const QString again = "考号E001已经登录为缺考!请发送到收分服务器。";
        const QString attended = "该考生已经参加了考试，是否继续登录缺考？";
        QTest::newRow("unknown number") << "unknown" << QList<int>{} << "ack" << QStringList{"准考证号输入有误！"} << -1 << -1 << 0;
        QTest::newRow("first, acknowledged") << "new" << QList<int>{1} << "ack" << QStringList{kIdentity, first, kSentOk} << 10 << 1 << 1;
        QTest::newRow("first, answered No") << "new" << QList<int>{2} << "ack" << QStringList{kIdentity} << -1 << -1 << 0;
        QTest::newRow("first, silent server") << "new" << QList<int>{1} << "silent" << QStringList{kIdentity, first, kSendFailed} << 10 << 1 << 1;
        QTest::newRow("first, wrong port") << "new" << QList<int>{1} << "wrongport" << QStringList{kIdentity, first, kSendFailed} << 10 << 1 << 0;
        QTest::newRow("logged in, two Yes") << "logged" << QList<int>{1, 1} << "ack" << QStringList{attended, kIdentity, again, kSentOk} << 10 << 1 << 1;
        // Answering No to the attendance question leaves the normal status and the examination row
        // untouched and shows no identity box.
        QTest::newRow("logged in, No") << "logged" << QList<int>{2} << "ack" << QStringList{attended} << 1 << 0 << 0;
        QTest::newRow("violation becomes absence") << "violation" << QList<int>{1, 1} << "ack" << QStringList{attended, kIdentity, again, kSentOk} << 10 << 1 << 1;
        QTest::newRow("exam row, no score row") << "examrow" << QList<int>{1, 1} << "ack" << QStringList{attended, kIdentity, again, kSentOk} << 10 << 1 << 1;
        // An examinee already absent is refused in one box before any question, and nothing is
        // resent.
        QTest::newRow("already absent") << "absent" << QList<int>{} << "ack" << QStringList{"该考号已经登录为缺考！"} << 10 << 1 << 0;
    }
    void absence()
    {
        QFETCH(QString, setup);
        QFETCH(QList<int>, answers);
        QFETCH(QString, serverMode);
        QFETCH(QStringList, texts);
        QFETCH(int, memo);
        QFETCH(int, hasping);
        QFETCH(int, datagrams);
        // Every setup except "unknown" has a roster row; exam_row with true marks an examination
        // row already registered as absent.
        if (setup != "unknown") roster(kCode);
        if (setup == "logged" || setup == "violation" || setup == "examrow") exam_row(kCode);
        if (setup == "absent") exam_row(kCode, true);
        if (setup == "logged") score_row(kCode, 1, 42);
        if (setup == "violation") score_row(kCode, 100, 42);
        if (setup == "absent") score_row(kCode, 10, 42);
        serve(serverMode);
        open();
        // Something is chosen in list 3 first so the check after the click can tell whether the
        // lists were refilled.
        choose(w->ddlb_3, kCode);
        boxes->answers = answers;
        // The client answerer is armed before the click because the score client opens while the
        // click is handled.
        answer_client("send");
        w->sle_1->setText(kCode);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->texts(), texts);
        for (const messagebox_call& c : boxes->calls) {
            QCOMPARE(c.title, QStringLiteral("考试系统"));
            // The two question boxes are the identity confirmation and the attendance question;
            // they must offer Yes and No with No as default.
            const bool question = c.text == kIdentity || c.text.startsWith(QStringLiteral("该考生已经参加了考试"));
            QCOMPARE(c.buttons, question ? mb_buttons::yesno : mb_buttons::ok);
            if (question) QCOMPARE(c.default_button, 2);
            if (c.text == kIdentity) QCOMPARE(c.icon, mb_icon::question);
            else if (question || c.text == QStringLiteral("准考证号输入有误！")) QCOMPARE(c.icon, mb_icon::stopsign);
            else QCOMPARE(c.icon, mb_icon::information);
        }
        QCOMPARE(memo_of(kCode), memo);
        QCOMPARE(hasping_of(kCode), hasping);
        QCOMPARE(server->datagrams.size(), datagrams);
        if (datagrams) QCOMPARE(sent_status(), QByteArray("10"));
        // The lists were refilled: nothing chosen any more.
        QCOMPARE(w->ddlb_3->currentText(), QString());
        // The code is in the absence list after the click exactly when the row ended as absent.
        QCOMPARE(w->ddlb_1->findText(kCode) >= 0, memo == 10);
        if (setup == "new" && memo == 10) {
            // The rows of a first registration.
            QVariantList r{0, 0, 0, 0};
            // The examination row and the score row of a first registration are read in one join,
            // proving both were written.
            QVERIFY(sqlca.selectinto("SELECT lefttime, t_wincz, t_outlook, sc_selmul FROM ksksxx, ksfshk "
                                     "WHERE ksksxx.examcode = ksfshk.examcode AND ksksxx.examcode = ?",
                                     {kCode}, r));
            QCOMPARE(r[0].toString(), QStringLiteral("4500"));
            QCOMPARE(r[1].toInt(), 1);
            QCOMPARE(r[2].toInt(), 1);
            // A new score row starts with sc_selmul at gd_zero.
            QCOMPARE(r[3].toDouble(), gd_zero);
            QCOMPARE(gs_examcode, kCode);
        }
        if (setup == "logged" && memo == 10) {
            QVariantList r{0};
            QVERIFY(sqlca.selectinto("SELECT sc_word FROM ksfshk WHERE examcode = ?", {kCode}, r));
            // Re-registering a logged-in examinee as absent changes the status only.
            QCOMPARE(r[0].toDouble(), 42.0); // the scores stay
        }
        if (setup == "unknown") {
            // After the wrong-number box the entry's text is selected, ready to be typed over.
            QCOMPARE(w->sle_1->selectedText(), kCode);
        }
    }

    void absenceTakenAsTyped()
    {
        roster(kCode);
        serve("ack");
        open();
        // The padded code is not trimmed, so it matches no roster row and nothing is written.
        w->sle_1->setText(QStringLiteral(" E001 "));
        w->cb_1->click();
        QCOMPARE(boxes->texts(), QStringList{"准考证号输入有误！"});
        QCOMPARE(count_of("ksksxx"), 0);
    }

    // A refused score row leaves no examination row behind and sends nothing.
    void failedFirstRegistrationWritesNothing()
    {
        roster(kCode);
        // The trigger aborts every insert into the score table, so the transaction writing both
        // rows fails.
        QVERIFY(exec("CREATE TRIGGER block_ksfshk BEFORE INSERT ON ksfshk BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        serve("ack");
        open();
        boxes->answers = {1};
        w->sle_1->setText(kCode);
        w->cb_1->click();
        // Two boxes: the identity question answered Yes, then the failure report carrying the
        // database's error text.
        QCOMPARE(boxes->calls.size(), 2);
        QVERIFY(boxes->calls[1].text.startsWith(QStringLiteral("考号E001登录缺考失败。")));
        QVERIFY(boxes->calls[1].text.contains(QStringLiteral("refused")));
        // No examination row remains even though it is a separate table: both rows fail together.
        QCOMPARE(count_of("ksksxx"), 0);
        QCOMPARE(count_of("ksfshk"), 0);
        QCOMPARE(server->datagrams.size(), 0);
        // After a failed write the score client is never opened and gs_examcode is untouched.
        QVERIFY(window_var<win_main>().isNull());
        QCOMPARE(gs_examcode, QStringLiteral("BEFORE"));
    }

    // The identity confirmation and the answers through real message boxes.
    void absenceWithRealBoxes()
    {
        roster(kCode);
        serve("ack");
        // Without the recorder the window shows real message boxes; real_boxes answers them by
        // button caption and records their texts.
        boxes.reset();
        real_boxes real;
        real.answers = {"是", "确定", "确定"};
        open();
        answer_client("send");
        w->sle_1->setText(kCode);
        w->cb_1->click();
        QCOMPARE(real.texts.size(), 3);
        // The real box shows line feeds where the recorded text has carriage returns.
        QCOMPARE(real.texts[0], QString(kIdentity).replace('\r', '\n'));
        QCOMPARE(real.texts[2], kSentOk);
        QCOMPARE(memo_of(kCode), 10);
        // No on the real box: nothing written.
        real.answers = {"否"};
        roster("E002");
        w->sle_1->setText("E002");
        w->cb_1->click();
        // Only the identity box appeared for E002, and answering No left it without a score row.
        QCOMPARE(real.texts.size(), 4);
        QCOMPARE(memo_of("E002"), -1);
        // The recorder is put back so the rest of the run sees recorded boxes again.
        boxes = std::make_unique<messagebox_recorder>();
    }

    // Absence registration while another program holds the database: held
    // for reading too (the roster read fails, and so does the lists' reload
    // after it) or for writing only (the identity question, then the two
    // rows fail together). The click waits about the bound in all and says
    // so in one real box naming the file; nothing is written.
    void absenceUnderLock_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("question");
        QTest::addColumn<QString>("boxStart");
        QTest::newRow("held for reading too") << true << QStringList{} << 0 << "读取数据失败！";
        QTest::newRow("held for writing") << false << QStringList{"是"} << 1 << "考号E001登录缺考失败。";
    }
    void absenceUnderLock()
    {
        QFETCH(bool, exclusive);
        QFETCH(QStringList, answers);
        QFETCH(int, question);
        QFETCH(QString, boxStart);
        // The lock is taken on the program's database file, whose path must also appear, in
        // quotes, in the reported text.
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        roster(kCode);
        boxes.reset();
        real_boxes real;
        real.answers = answers;
        open();
        w->sle_1->setText(kCode);
        database_holder holder;
        // exclusive also blocks reads, so the roster read fails; otherwise only writes are
        // blocked.
        QVERIFY(holder.take(db, exclusive));
        QElapsedTimer t;
        t.start();
        // The click returns only after the write has waited for the lock; its duration is measured
        // here.
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        const qint64 stepMs = t.elapsed();
        // Held a little longer, then released, so the lock is known to have lasted throughout the
        // click.
        QTest::qWait(100);
        holder.release();
        qInfo("absence registration under a lock: %lld ms, %lld boxes", stepMs, qlonglong(real.texts.size()));
        // Held for reading, the failure box is the only one; held for writing, the identity
        // question answered Yes comes first.
        QVERIFY2(real.texts.size() == question + 1, qPrintable(real.texts.join(" | ")));
        const QString told = real.texts.last();
        QVERIFY2(told.startsWith(boxStart) && told.contains("“" + db + "”") &&
                     told.contains(QStringLiteral("正被其他程序使用（等待3秒后仍被锁定）")),
                 qPrintable(told));
        // The click must last about transaction::lock_wait_ms: from 100 ms under it to 1.5 s over
        // it, for slow machines.
        QVERIFY2(stepMs >= transaction::lock_wait_ms - 100 && stepMs < transaction::lock_wait_ms + 1500,
                 qPrintable(QString::number(stepMs)));
        QCOMPARE(count_of("ksksxx"), 0);
        QCOMPARE(count_of("ksfshk"), 0);
        boxes = std::make_unique<messagebox_recorder>();
    }

    // Cancellation, violation and resend boxes on real message boxes.
    void otherPagesWithRealBoxes()
    {
        roster(kCode);
        roster("E002");
        exam_row(kCode, true);
        // E001 is absent and E002 normal, so the cancellation and violation pages each have an
        // entry to choose.
        score_row(kCode, 10);
        score_row("E002", 1);
        // A silent peer: the resend below times out and shows the failure text.
        serve("silent");
        boxes.reset();
        real_boxes real;
        open();
        real.answers = {"是"};
        QVERIFY(choose(w->ddlb_1, kCode));
        w->cb_2->click();
        QCOMPARE(real.texts.size(), 1);
        // Yes on the cancellation removed the score row.
        QCOMPARE(memo_of(kCode), -1);
        real.answers = {"否"};
        QVERIFY(choose(w->ddlb_2, "E002"));
        w->cb_3->click();
        QCOMPARE(real.texts.size(), 2);
        // No on the violation question left E002 normal.
        QCOMPARE(memo_of("E002"), 1);
        real.answers = {"确定"};
        // Closing the score client by hand also counts as a failed send.
        answer_client("close");
        QVERIFY(choose(w->ddlb_3, "E002"));
        w->cb_4->click();
        QCOMPARE(real.texts.size(), 3);
        QCOMPARE(real.texts[2], kSendFailed);
        boxes = std::make_unique<messagebox_recorder>();
    }

    void cancellation_data()
    {
        // The list is filled while the status is 10; the status is then changed to memoNow before
        // the click.
        QTest::addColumn<int>("memoNow"); // status by the time of the click
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("memoAfter");
        QTest::addColumn<int>("examRowAfter");
        QTest::addColumn<int>("boxCount");
        QTest::newRow("Yes removes both rows") << 10 << 1 << -1 << -1 << 1;
        QTest::newRow("No keeps them") << 10 << 2 << 10 << 1 << 1;
        // When the status changed after the list was filled, the confirmation is followed by a
        // second box and both rows stay.
        QTest::newRow("logged in meanwhile: kept") << 1 << 1 << 1 << 1 << 2;
        QTest::newRow("violation meanwhile: kept") << 100 << 1 << 100 << 1 << 2;
    }
    void cancellation()
    {
        QFETCH(int, memoNow);
        QFETCH(int, answer);
        QFETCH(int, memoAfter);
        QFETCH(int, examRowAfter);
        QFETCH(int, boxCount);
        roster(kCode);
        exam_row(kCode, true);
        score_row(kCode, 10);
        open();
        QVERIFY(choose(w->ddlb_1, kCode));
        QVERIFY(exec("UPDATE ksfshk SET exammemo = ? WHERE examcode = ?", {memoNow, kCode}));
        boxes->answers = {answer};
        w->cb_2->click();
        QCOMPARE(boxes->calls.size(), boxCount);
        // The confirmation is the identity text followed by a line about deleting the examination
        // data.
        QCOMPARE(boxes->calls[0].text, kIdentity + QStringLiteral("\r\n单击是将删除该考生的考试信息，是否继续？"));
        QCOMPARE(memo_of(kCode), memoAfter);
        QCOMPARE(hasping_of(kCode), examRowAfter);
        // The absence list is refilled in every outcome, so nothing stays chosen.
        QCOMPARE(w->ddlb_1->currentText(), QString());
        QCOMPARE(gs_examcode, QStringLiteral("BEFORE"));
    }

    void cancellationNothingChosen()
    {
        roster(kCode);
        score_row(kCode, 10);
        open();
        // A choice in list 3 does not count for cancellation, which only reads list 1.
        choose(w->ddlb_3, kCode);
        w->cb_2->click();
        QCOMPARE(boxes->texts(), QStringList{"请选择要取消缺考的考生考号！"});
        // This refusal does not refill the lists, so list 3 keeps its choice.
        QCOMPARE(w->ddlb_3->currentText(), kCode); // no refresh
        QCOMPARE(memo_of(kCode), 10);
    }

    void violation_data()
    {
        QTest::addColumn<int>("memoListed");
        // Status written after the list was filled; -1 deletes the score row instead.
        QTest::addColumn<int>("memoNow"); // -1: score row gone meanwhile
        QTest::addColumn<bool>("examRow");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("memoAfter");
        // Whether list 2 was refilled, seen by its choice being cleared; only the absent examinee
        // answered No keeps it.
        QTest::addColumn<bool>("refreshed");
        const QString ok = "考号E001成功登录为违纪。请发送到收分服务器。";
        const QString wasAbsent = "该考生已经登录为缺考！是否登录为违纪？";
        QTest::newRow("normal, Yes") << 1 << 1 << true << QList<int>{1} << QStringList{kIdentity, ok, kSentOk} << 100 << true;
        QTest::newRow("normal, No") << 1 << 1 << true << QList<int>{2} << QStringList{kIdentity} << 1 << true;
        QTest::newRow("absent, Yes Yes") << 10 << 10 << true << QList<int>{1, 1} << QStringList{wasAbsent, kIdentity, ok, kSentOk} << 100 << true;
        QTest::newRow("absent, No") << 10 << 10 << true << QList<int>{2} << QStringList{wasAbsent} << 10 << false;
        // A row that became a violation meanwhile is refused with one box and no question.
        QTest::newRow("violation meanwhile") << 1 << 100 << true << QList<int>{} << QStringList{"该考生已经登录为作弊"} << 100 << true;
        // With the score row gone the violation still goes through, creating a fresh score row.
        QTest::newRow("score row gone") << 1 << -1 << false << QList<int>{1} << QStringList{kIdentity, ok, kSentOk} << 100 << true;
    }
    void violation()
    {
        QFETCH(int, memoListed);
        QFETCH(int, memoNow);
        QFETCH(bool, examRow);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, texts);
        QFETCH(int, memoAfter);
        QFETCH(bool, refreshed);
        roster(kCode);
        if (examRow) exam_row(kCode);
        score_row(kCode, memoListed, 42);
        serve("ack");
        open();
        QVERIFY(choose(w->ddlb_2, kCode));
        // Changes every score row, which is only E001's here, after the list was filled.
        if (memoNow < 0) QVERIFY(exec("DELETE FROM ksfshk"));
        else QVERIFY(exec("UPDATE ksfshk SET exammemo = ?", {memoNow}));
        boxes->answers = answers;
        answer_client("send");
        w->cb_3->click();
        QCOMPARE(boxes->texts(), texts);
        QCOMPARE(memo_of(kCode), memoAfter);
        QCOMPARE(w->ddlb_2->currentText().isEmpty(), refreshed);
        if (memoAfter == 100 && memoNow != 100) {
            QCOMPARE(server->datagrams.size(), 1);
            QCOMPARE(sent_status(), QByteArray("100"));
            // Registering a violation never creates an examination row; one only exists if the
            // setup made it.
            QCOMPARE(hasping_of(kCode), examRow ? 1 : -1); // never created here
            QVariantList r{0};
            QVERIFY(sqlca.selectinto("SELECT sc_word FROM ksfshk WHERE examcode = ?", {kCode}, r));
            // A score row recreated by the violation starts at gd_zero; an existing one keeps its
            // 42.
            QCOMPARE(r[0].toDouble(), memoNow < 0 ? gd_zero : 42.0);
        } else {
            QCOMPARE(server->datagrams.size(), 0);
        }
    }

    void violationNothingChosenAndFailedWrite()
    {
        roster(kCode);
        score_row(kCode, 1);
        serve("ack");
        open();
        // Nothing is chosen in list 2 yet, so the click is refused before any question.
        w->cb_3->click();
        QCOMPARE(boxes->texts(), QStringList{"请选择要登记为违纪的考生考号！"});
        // A refused write is reported and nothing is sent.
        boxes->clear();
        // From here on every update of the score table is aborted, so registering the violation
        // fails.
        QVERIFY(exec("CREATE TRIGGER block_ksfshk BEFORE UPDATE ON ksfshk BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY(choose(w->ddlb_2, kCode));
        boxes->answers = {1};
        w->cb_3->click();
        // The identity question answered Yes, then the failure report; the status stays 1 and
        // nothing is sent.
        QCOMPARE(boxes->calls.size(), 2);
        QVERIFY(boxes->calls[1].text.startsWith(QStringLiteral("考号E001登录违纪失败。")));
        QCOMPARE(memo_of(kCode), 1);
        QCOMPARE(server->datagrams.size(), 0);
    }

    void resend_data()
    {
        QTest::addColumn<QString>("serverMode");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("datagrams");
        QTest::newRow("acknowledged") << "ack" << "send" << kSentOk << 1;
        QTest::newRow("silent") << "silent" << "send" << kSendFailed << 1;
        QTest::newRow("wrong port") << "wrongport" << "send" << kSendFailed << 0;
        // The client is closed from its title bar instead of sending, which shows the failure text
        // and sends nothing.
        QTest::newRow("closed by hand") << "ack" << "close" << kSendFailed << 0;
        // One box for one refusal, naming its cause (the score client shows none).
        QTest::newRow("multicast address")
            << "multicast" << "send"
            << QStringLiteral("分数没有发送：服务器地址“224.0.0.1”是组播地址，不是任何服务器的地址。\r请确认收分服务器的IP地址和端口重新发送。")
            << 0;
    }
    void resend()
    {
        QFETCH(QString, serverMode);
        QFETCH(QString, client);
        QFETCH(QString, text);
        QFETCH(int, datagrams);
        roster(kCode);
        score_row(kCode, 100);
        serve(serverMode);
        open();
        QVERIFY(choose(w->ddlb_3, kCode));
        answer_client(client);
        // Records every address the send tries; each must be an IPv4 loopback address, 127 in the
        // top octet, so no case reaches a real network.
        loopback_only guard;
        w->cb_4->click();
        QCOMPARE(boxes->texts(), QStringList{text});
        QCOMPARE(server->datagrams.size(), datagrams);
        for (const ip_address& to : guard.tried) QVERIFY2(to.is_ipv4() && (to.ipv4() >> 24) == 127, qPrintable(to.toString()));
        // A resend sets the current examinee even when the send fails.
        QCOMPARE(gs_examcode, kCode);
        QCOMPARE(w->ddlb_3->currentText(), kCode); // lists not refreshed
    }

    void resendRefusals()
    {
        roster(kCode);
        score_row(kCode, 1);
        serve("ack");
        open();
        // Nothing chosen: refused without setting the current examinee.
        w->cb_4->click();
        QCOMPARE(boxes->texts(), QStringList{"请选择要发送的分数！"});
        QCOMPARE(gs_examcode, QStringLiteral("BEFORE"));
        // The score row went after the list was filled: nothing to send from here.
        boxes->clear();
        QVERIFY(choose(w->ddlb_3, kCode));
        // The score row is deleted after the list was filled, so the resend finds nothing to send
        // and never opens the score client.
        QVERIFY(exec("DELETE FROM ksfshk"));
        w->cb_4->click();
        QCOMPARE(boxes->texts(), QStringList{"考号E001的成绩不在本机上，无法发送。"});
        QVERIFY(window_var<win_main>().isNull());
        QCOMPARE(server->datagrams.size(), 0);
    }

    void regrading()
    {
        roster(kCode);
        score_row(kCode, 1);
        open();
        // Nothing chosen in list 4 yet, so the click is refused.
        w->cb_5->click();
        QCOMPARE(boxes->texts(), QStringList{"请选择要重新评分的考生准考证号。"});
        // The paper is not on this PC.
        boxes->clear();
        QVERIFY(choose(w->ddlb_4, kCode));
        w->cb_5->click();
        QCOMPARE(boxes->texts(), QStringList{"考号E001的试卷不在本机上，无法重新评分。"});
        QVERIFY(window_var<w_pingfen>().isNull());
        QCOMPARE(gs_examcode, QStringLiteral("BEFORE"));
        // With the paper here the grading window takes over and this window closes.
        QVERIFY(QDir().mkpath(paths::examinee_folder(testdir, kCode)));
        QVERIFY(QDir().mkpath(paths::examinee_backup_folder(testdir, kCode)));
        // setprofilestring returns 1 when the value was written.
        QCOMPARE(setprofilestring(paths::exam_ini_file(testdir, kCode), "selsin", "total", "0"), 1);
        QVERIFY(choose(w->ddlb_4, kCode));
        w->cb_5->click();
        // Handing over sets the current examinee, shows the grading window and closes this one.
        QCOMPARE(gs_examcode, kCode);
        QVERIFY(window_var<w_pingfen>());
        QVERIFY(window_var<w_pingfen>()->isVisible());
        QVERIFY(w->is_closed());
        ifquit = true;
        window_var<w_pingfen>()->close_window();
        // The grading window is deleted here because cleanup only handles this test's own window.
        delete window_var<w_pingfen>().data();
    }
    // The roster import's file dialog opens in the user's home folder, not in
    // the folder the program was started from, and is Chinese throughout: Qt's
    // texts, the type of a folder, sizes and dates. Cancelled, the real box
    // says no file was chosen.
    void rosterDialogInChineseFromHome()
    {
        QVERIFY(load_qt_translations());
        // Reconnected only when needed, so the case also works when run alone.
        if (!sqlca.connected()) QCOMPARE(sqlca.connect(), 0); // the re-grading before ended the connection
        QTemporaryDir home, startedIn;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("资料")));
        QFile roster(home.filePath(QStringLiteral("名单.mdb")));
        QVERIFY(roster.open(QIODevice::WriteOnly));
        // 3000 bytes, so the size column can be compared with the Chinese locale's formatting of
        // 3000.
        QCOMPARE(roster.write(QByteArray(3000, 'x')), qint64(3000));
        roster.close();
        boxes.reset();
        real_boxes real;
        open();
        // Tab 2 holds the roster import page.
        w->tab_1->setCurrentIndex(2);
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCwd = QDir::currentPath();
        // HOME and the working directory point at two different empty folders, so the dialog's
        // starting folder shows which one it used; the guard restores both on every exit.
        qputenv("HOME", home.path().toLocal8Bit());
        QVERIFY(QDir::setCurrent(startedIn.path()));
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            QDir::setCurrent(oldCwd);
        });
        QString folder, folderType, folderDate, fileSize;
        QStringList texts;
        bool seen = false;
        int tries = 0;
        // Armed before the click because the file dialog is modal; it polls for the dialog's
        // detail view and, once it has read it, rejects the dialog, with up to 120000 ms to
        // appear.
        keep_trying(scope.get(), [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* view = d ? d->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
            if (!view) return false;
            folder = d->directory().absolutePath();
            QAbstractItemModel* m = view->model();
            const QModelIndex root = view->rootIndex();
            // Still being read (given up after a while: the dialog is closed all the same).
            if (folder == home.path() && m->rowCount(root) < 2 && ++tries < 2000) return false;
            // Column 0 is the name; 1, 2 and 3 give the size, type and date compared below.
            for (int r = 0; r < m->rowCount(root); ++r) {
                const QString name = m->index(r, 0, root).data().toString();
                if (name == QStringLiteral("资料")) {
                    folderType = m->index(r, 2, root).data().toString();
                    folderDate = m->index(r, 3, root).data().toString();
                }
                if (name == QStringLiteral("名单.mdb")) fileSize = m->index(r, 1, root).data().toString();
            }
            // Header captions, label texts, button texts and tooltips all go into the language
            // check below.
            for (int c = 0; c < m->columnCount(root); ++c) texts << m->headerData(c, Qt::Horizontal).toString();
            for (QLabel* l : d->findChildren<QLabel*>()) texts << l->text();
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) texts << b->text() << b->toolTip();
            seen = true;
            d->reject();
            return true;
        }, 120000);
        w->cb_6->click();
        QVERIFY(seen);
        QCOMPARE(folder, home.path());
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        QCOMPARE(folderType, QStringLiteral("文件夹"));
        // The date must be the folder's modification time in the Chinese locale's short format.
        QCOMPARE(folderDate, chinese.toString(QFileInfo(home.filePath(QStringLiteral("资料"))).lastModified(),
                                              QLocale::ShortFormat));
        QCOMPARE(fileSize, chinese.formattedDataSize(3000));
        // No English word: only the keys of the shortcuts, "(&O)", are Latin.
        const QRegularExpression latin(QStringLiteral("[A-Za-z]")), shortcut(QStringLiteral("&[A-Za-z]"));
        // Shortcut markers such as &O are stripped before looking for Latin letters.
        for (QString t : std::as_const(texts))
            QVERIFY2(!t.remove(shortcut).contains(latin), qPrintable(texts.join(" | ")));
        // Cancelling the dialog leaves exactly one real box, telling no file was chosen.
        QVERIFY2(real.texts == QStringList{"您没能选择正确地文件"}, qPrintable(real.texts.join(" | ")));
        boxes = std::make_unique<messagebox_recorder>();
    }
};

// Creates the application object QtTest needs for widgets and runs every slot above.
QTEST_MAIN(tst_w_dbmanager)
#include "tst_w_dbmanager.moc"
