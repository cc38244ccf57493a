#include "app/globals.h"
#include "app/qorvex.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "grading/uo_ping.h"
#include "grading/w_pingfen.h"
#include "grading/w_showscore.h"
#include "login/w_login_lx.h"
#include "pages/pagekit.h"
#include "pages/uo_selmul.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "prepare/uo_inital.h"
#include "platform/paths.h"
#include "support/testenv.h"
#include "../components/solutions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QThread>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

// A practice examination end to end on a test installation of the sample:
// the start-up, the practice login, the prepared paper, answers given with
// clicks and typing, the hand-in, the grading and the score display. The
// random draws are scripted, so the paper is fixed and the expected scores
// are worked out below from the sample question bank by hand.
class tst_practice_exam : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;
    QList<int> draws;
    int restarts = 0;

    QString god() const { return gs_path + "god.ini"; }

    static void clickTab(w_main* m, QWidget* page)
    {
        const int i = m->tab_1->indexOf(page);
        QVERIFY(i >= 0);
        QTest::mouseClick(m->tab_1->bar(), Qt::LeftButton, {}, m->tab_1->bar()->tabRect(i).center());
        QCOMPARE(m->tab_1->currentWidget(), page);
    }

    // Shows question n of a choice page by clicking its item in the list.
    static void goTo(choice_page* p, int n)
    {
        QListWidgetItem* item = p->lb_1->item(n - 1);
        QVERIFY(item);
        p->lb_1->scrollToItem(item);
        QTest::mouseClick(p->lb_1->viewport(), Qt::LeftButton, {}, p->lb_1->visualItemRect(item).center());
        QCOMPARE(p->cur, long(n));
    }

    static void clickOption(choice_page* p, int k)
    {
        QAbstractButton* b = k == 1 ? p->rb_1 : k == 2 ? p->rb_2 : k == 3 ? p->rb_3 : p->rb_4;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }

    static void typeText(QWidget* box, const QString& text)
    {
        box->setFocus();
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(box, &e);
        QTest::keyRelease(box, Qt::Key_Shift);
    }

    // Hands in through the status bar (confirming the question) and returns
    // the grading window it opened.
    w_pingfen* handIn()
    {
        w_control* c = window_var<w_control>();
        if (!c) return nullptr;
        boxes->answers = {1}; // "真的要退出么？……" Yes
        QTest::mouseClick(c->st_4, Qt::LeftButton);
        if (!wait_until([] { return window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible(); })) return nullptr;
        return window_var<w_pingfen>();
    }

    struct shown_row {
        QString desc, score;
        QColor colour;
    };

    // Presses the grading button; reads and pictures the score display while it
    // is up and closes it with its button.
    QList<shown_row> grade(w_pingfen* w, const QString& png)
    {
        QList<shown_row> rows;
        QTimer::singleShot(0, this, [&] {
            if (!wait_until([] { return window_var<w_showscore>() && window_var<w_showscore>()->isVisible(); })) return;
            w_showscore* d = window_var<w_showscore>();
            for (int r = 0; r < d->dw_1->rowCount(); ++r)
                rows.append({d->dw_1->item(r, 0)->text(), d->dw_1->item(r, 1)->text(),
                             d->dw_1->item(r, 1)->background().color()});
            d->grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + png);
            QTest::mouseClick(d->cb_1, Qt::LeftButton);
        });
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        return rows;
    }

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        draws.clear();
        restarts = 0;
        runtime::set_rand_hook([this](int n) { return draws.isEmpty() ? n : draws.takeFirst(); });
        runtime::set_restart_computer_hook([this] { ++restarts; });
        runtime::set_sleep_hook([](int) {});
    }

    void cleanup()
    {
        onoff = true;
        ifquit = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<pbwindow*>(w)) p->close_window();
        QTest::qWait(50);
        runtime::set_rand_hook(nullptr);
        runtime::set_restart_computer_hook(nullptr);
        runtime::set_sleep_hook(nullptr);
        runtime::set_run_hook(nullptr);
        inst.reset();
        boxes.reset();
    }

    // The program starts on the installation, a student chooses Windows
    // question 1 and the single-choice questions, answers them, hands in and
    // grades.
    void practiceWithSingleChoice()
    {
        // Single-choice draws: 5 of 12 in group 1, then 5 of 10 in group 2.
        //   n  group/number  correct  given       points
        //   1  1/12          0010     0010 (3)    1
        //   2  1/3           0100     0100 (2)    1
        //   3  1/7           1000     1000 (1)    1
        //   4  1/1           1000     0100 (2)    0
        //   5  1/5           0010     0010 (3)    1
        //   6  2/10          0100     0100 (2)    1
        //   7  2/2           0100     0001 (4)    0
        //   8  2/6           0100     0100 (2)    1
        //   9  2/9           1000     1000 (1)    1
        //  10  2/4           1000     (none)      0
        // 7 of 10 at the sample's weight 20: 14.
        draws = {12, 3, 7, 1, 5, 10, 2, 6, 9, 4};
        const QList<int> given{3, 2, 1, 2, 3, 2, 4, 2, 1, 0};

        QVERIFY(inst->register_components());
        set_first_window_opener(qorvex::first_window::w_login_lx, [] { open_window<w_login_lx>(); });
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));

        w_login_lx* login = window_var<w_login_lx>();
        QVERIFY(login && login->isVisible());
        login->ddlb_1->setCurrentIndex(login->ddlb_1->findText("1"));
        login->ddlb_9->setCurrentIndex(login->ddlb_9->findText("选择"));
        QTest::mouseClick(login->cb_1, Qt::LeftButton);
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        QCOMPARE(profilestring(god(), "exam", "wincz", ""), QStringLiteral("1"));
        QVERIFY(draws.isEmpty());

        w_main* m = window_var<w_main>();
        QVERIFY(m && m->isVisible());
        QVERIFY(window_var<w_control>());
        clickTab(m, m->tabpage_9);
        uo_selsin* page = m->tabpage_9;
        QCOMPARE(page->total, 10L);
        for (int n = 1; n <= 10; ++n) {
            goTo(page, n);
            if (given[n - 1]) clickOption(page, given[n - 1]);
        }
        // Changing one's mind: question 4 first right, then wrong again.
        goTo(page, 4);
        clickOption(page, 1);
        clickOption(page, 2);

        w_pingfen* w = handIn();
        QVERIFY(w);
        QTRY_VERIFY(!window_var<w_main>() || window_var<w_main>()->is_closed());
        boxes->clear();
        const QList<shown_row> rows = grade(w, "e2e_practice_showscore.png");
        QCOMPARE(w->st_1->text(), QStringLiteral("评分结束"));
        // The Windows grading component is part of the installation: no warning.
        QVERIFY(boxes->texts().isEmpty());

        QCOMPARE(profilestring(god(), "score", "selsin", ""), QStringLiteral("14"));
        // Windows question 1 left undone: nothing of it is right.
        QCOMPARE(profilestring(god(), "score", "wincz", "<none>"), QStringLiteral("0"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[2].desc, QStringLiteral("Windows操作模块得分情况"));
        QCOMPARE(rows[2].score, QStringLiteral("0"));
        QCOMPARE(rows[2].colour, QColor(255, 218, 218));
        QCOMPARE(rows[3].desc, QStringLiteral("单选题目得分情况"));
        QCOMPARE(rows[3].score, QStringLiteral("14"));
        QCOMPARE(rows[3].colour, QColor(218, 218, 255));

        QPointer<w_pingfen> p(w);
        QVERIFY(w->cb_2->isEnabled());
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        QTRY_VERIFY(p.isNull() || p->is_closed());
        QCOMPARE(restarts, 0);
    }

    // A student chooses Windows question 1, Word question 1, web-page
    // question 8 and network question 2, does the tasks on the prepared work
    // folder as he would with the desktop's programs (files moved, the
    // document edited and saved, the page edited, the picture and text saved),
    // hands in and grades: every module earns its weight.
    void practiceOperationTasks()
    {
        // The seed program runs as a process of its own; the preparation's
        // waits for it are real, but short.
        runtime::set_sleep_hook([](int ms) { QThread::msleep(std::min(ms, 200)); });
        // The seed program runs as a child of the test, which can then wait
        // for it to end before touching the material it writes.
        QList<std::shared_ptr<QProcess>> started;
        runtime::set_run_hook([&](const QString& program, const QStringList& args, const QString& dir) {
            auto p = std::make_shared<QProcess>();
            p->setWorkingDirectory(dir);
            p->start(program, args);
            started << p;
            return p->waitForStarted(60000);
        });
        QVERIFY(inst->register_components());
        set_first_window_opener(qorvex::first_window::w_login_lx, [] { open_window<w_login_lx>(); });
        QCOMPARE(application().open_event(), qorvex::first_window::w_login_lx);
        w_login_lx* login = window_var<w_login_lx>();
        QVERIFY(login && login->isVisible());
        for (auto [box, n] : {std::pair{login->ddlb_1, "1"}, {login->ddlb_2, "1"}, {login->ddlb_3, "不选择"},
                              {login->ddlb_4, "不选择"}, {login->ddlb_5, "8"}, {login->ddlb_7, "2"},
                              {login->ddlb_9, "不选择"}}) {
            const int i = box->findText(QString::fromUtf8(n));
            QVERIFY2(i >= 0, n);
            box->setCurrentIndex(i);
        }
        QTest::mouseClick(login->cb_1, Qt::LeftButton);
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        QVERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());

        const QString work = paths::examinee_folder(testdir, gs_examcode);
        // Every program started so far (the seed program among them) has
        // ended: the seed program has written everything.
        QVERIFY(std::any_of(started.begin(), started.end(),
                            [](const auto& p) { return p->program().endsWith("/seedkit.exe"); }));
        for (const auto& p : std::as_const(started)) {
            QVERIFY(p->waitForFinished(120000));
            if (p->program().endsWith("/seedkit.exe")) QCOMPARE(p->exitCode(), 0);
        }
        runtime::set_run_hook(nullptr);
        for (const char* f : {"Winkt/素材/临时.tmp", "wordkt/word1.fodt", "fropkt/web8/poem.html", "netkt/book.html",
                              "netkt/cover.svg"})
            QVERIFY2(QFileInfo::exists(work + "/" + QString::fromUtf8(f)), f);

        QVERIFY(solutions::windows(work, 1));
        QVERIFY(solutions::write(work + "/wordkt/word1.fodt", solutions::word1(solutions::read(work + "/wordkt/word1.fodt"))));
        QString poem = solutions::read(work + "/fropkt/web8/poem.html");
        poem.replace("<title>未命名网页</title>", "<title>古诗欣赏</title>")
            .replace("<p>静夜思</p>", "<h2 style=\"text-align: center\">静夜思</h2>")
            .replace("<p>李白</p>", "<p><i>李白</i></p>")
            .replace("低头思故乡。</p>", "低头思故乡。</p>\n<hr>");
        QVERIFY(solutions::write(work + "/fropkt/web8/poem.html", poem));
        QVERIFY(QFile::copy(work + "/netkt/cover.svg", work + "/netkt/封面.svg"));
        QVERIFY(solutions::write(work + "/netkt/书目.txt", "计算机应用基础\n办公软件高级应用\n网页设计与制作\n"));

        w_pingfen* w = handIn();
        QVERIFY(w);
        boxes->clear();
        const QList<shown_row> rows = grade(w, "e2e_operations_showscore.png");
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        for (const char* key : {"wincz", "word", "fp", "net"})
            QCOMPARE(profilestring(god(), "score", key, "<none>"), QStringLiteral("10"));
        QStringList shown;
        for (const shown_row& r : rows) shown << r.desc + "=" + r.score;
        QVERIFY2(shown.contains("Windows操作模块得分情况=10"), qPrintable(shown.join(" ")));

        QPointer<w_pingfen> p(w);
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        QTRY_VERIFY(p.isNull() || p->is_closed());
    }

    // Multiple choice and text entry, which a practice login never offers: the
    // paper is prepared for them directly (as a login with these counts would
    // leave it), then answered, handed in and graded through the windows.
    void multipleChoiceAndTyping()
    {
        QVERIFY2(inst->start(), qPrintable(inst->error()));
        for (int i = 0; i < 10; ++i) module_count(i) = 0;
        selmul = 1;
        wzlr = 1;
        gs_examcode = QStringLiteral("11111111111");
        QCOMPARE(setprofilestring(god(), "exam", "wzlr", "2"), 1);
        QCOMPARE(setprofilestring(god(), "exam", "lefttime", gs_time), 1);
        // Multiple-choice draws: 4 of 10 in group 1.
        //   n  number  correct  ticked              code   points
        //   1  3       1110     1, 2, 3             1110   2
        //   2  10      1101     1, 2, then 2 off    1000   1
        //   3  1       1101     1, 3                1010   0
        //   4  7       1110     nothing             0000   0
        // 3 of 8 points at the sample's weight 10: 3.75.
        draws = {3, 10, 1, 7};
        {
            uo_inital prepare;
            QVERIFY(prepare.init());
        }
        QVERIFY(draws.isEmpty());
        open_window<w_main>();
        w_main* m = window_var<w_main>();
        QVERIFY(m && m->isVisible());

        clickTab(m, m->tabpage_10);
        uo_selmul* mul = m->tabpage_10;
        QCOMPARE(mul->total, 4L);
        goTo(mul, 1);
        for (int k : {1, 2, 3}) clickOption(mul, k);
        goTo(mul, 2);
        for (int k : {1, 2, 2}) clickOption(mul, k);
        goTo(mul, 3);
        for (int k : {1, 3}) clickOption(mul, k);

        // Typing question 2 (179 characters, 358 GBK bytes). Typed: its first
        // 18 characters right, then "路" for "络" (C2B7 for C2E7: the lead byte
        // matches): 36 + 1 = 37 matching bytes. 37 / 358 at weight 10.
        clickTab(m, m->tabpage_8);
        uo_typing* typing = m->tabpage_8;
        typeText(typing->mle_2, QStringLiteral("互联网让世界变成了“地球村”。通过网路"));
        QTest::mouseClick(typing->cb_1, Qt::LeftButton);

        w_pingfen* w = handIn();
        QVERIFY(w);
        boxes->clear();
        const QList<shown_row> rows = grade(w, "e2e_typing_showscore.png");
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        QCOMPARE(profilestring(god(), "score", "selmul", ""), QStringLiteral("3.75"));
        QCOMPARE(profilestring(god(), "score", "wzlr", ""), QString::number(37.0 / 358.0 * 10.0, 'g', 15));
        QCOMPARE(profilestring(god(), "score", "wzlr", ""), QStringLiteral("1.03351955307263"));
        // Neither module has a row on the practice display.
        QCOMPARE(rows.size(), 2);

        QPointer<w_pingfen> p(w);
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        QTRY_VERIFY(p.isNull() || p->is_closed());
    }
};

QTEST_MAIN(tst_practice_exam)
#include "tst_practice_exam.moc"
