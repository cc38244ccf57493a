// The examination window: tabs by module counts and their colours, title and
// heading, the name lookup of exam mode, the closing guard, and the task pages
// (question text, picture list, picture viewer, launch buttons).
#include "deskfixture.h"
#include "desk/readonly_mle.h"
#include "desk/uo_showtiqian.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "desk/w_picshow.h"
#include "pages/uo_typing.h"
#include "platform/runtime.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QScreen>

namespace {

// Maps a module key used in the data rows to the address of the global count it sets, so a row
// entry such as "excel=-1" can write that count; the keys in the rows must be among these ten,
// since an unknown key gives a null pointer.
short* countOf(const QString& key)
{
    static const QMap<QString, short*> m{{"wincz", &wincz}, {"word", &word},   {"excel", &excel},   {"ppt", &ppt},
                                         {"fp", &fp},       {"net", &net},     {"outlook", &outlook}, {"wzlr", &wzlr},
                                         {"selsin", &selsin}, {"selmul", &selmul}};
    return m.value(key);
}

// Collects 1-based numbers of the visible tabs to match the expected lists and chooseTab, e.g.
// with only indices 0 and 7 visible it returns {1, 8}.
QList<int> visibleTabs(w_main* m)
{
    QList<int> v;
    for (int i = 0; i < m->tab_1->count(); ++i)
        if (m->tab_1->isTabVisible(i)) v << i + 1;
    return v;
}

// Selects the tab with the 1-based number by clicking the centre of its rectangle on the tab bar,
// so the selection takes the mouse path a user takes.
void chooseTab(w_main* m, int number)
{
    QTabBar* bar = m->tab_1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(number - 1).center());
}

} // namespace

class tst_w_main : public QObject {
    Q_OBJECT
private:
    // Records each message-box call (title, text, icon) for the checks; recreated in init so every
    // test starts with an empty list.
    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;
    std::unique_ptr<deskfix::modal_releaser> releaser;

    // Opens the examination window and, when a status bar opened with it, calls timer(0) on it;
    // the bar can be absent, as nameLookupFailureRestarts shows.
    w_main* openMain()
    {
        w_main* m = open_window<w_main>();
        if (w_control* bar = window_var<w_control>()) bar->timer(0);
        return m;
    }

private slots:
    // The recorder comes first so boxes raised while the installation starts are captured too.
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>(deskfix::options());
        QVERIFY2(deskfix::start(*inst), qPrintable(inst->error()));
        releaser = std::make_unique<deskfix::modal_releaser>();
    }
    // The hooks are cleared first because the lambdas that set them capture locals of the finished
    // test function by reference; windows close before the installation goes.
    void cleanup()
    {
        runtime::set_run_hook(nullptr);
        set_restart_handler(nullptr);
        releaser.reset();
        deskfix::close_all_windows();
        inst.reset();
        boxes.reset();
    }

    void tabsByModuleCounts_data()
    {
        // Each entry is "key=count"; the expected visible tabs are 1-based, and tab 1 is in every
        // row.
        QTest::addColumn<QStringList>("modules"); // key=count
        QTest::addColumn<QList<int>>("visible");
        QTest::newRow("none") << QStringList{} << QList<int>{1};
        QTest::newRow("all") << QStringList{"wincz=1", "word=1", "excel=1", "ppt=1", "fp=1", "net=1", "wzlr=1",
                                            "selsin=1", "selmul=1"}
                             << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // The Outlook count has none of the ten tabs, so only tab 1 stays.
        QTest::newRow("outlook changes nothing") << QStringList{"outlook=3"} << QList<int>{1};
        // A nonzero count, here -1, still shows the Excel tab, together with tabs 1 and 10.
        QTest::newRow("negative count stays") << QStringList{"excel=-1", "selmul=2"} << QList<int>{1, 4, 10};
        QTest::newRow("word and text entry") << QStringList{"word=2", "wzlr=1"} << QList<int>{1, 3, 8};
    }
    void tabsByModuleCounts()
    {
        QFETCH(QStringList, modules);
        QFETCH(QList<int>, visible);
        // Splits e.g. "excel=-1" into the key "excel" and -1, stored as a short into that global
        // count.
        for (const QString& m : modules) *countOf(m.section('=', 0, 0)) = short(m.section('=', 1).toInt());
        w_main* m = openMain();
        // All ten tabs always exist and hidden ones are only made invisible, so each tab keeps its
        // index whatever the counts.
        QCOMPARE(m->tab_1->count(), 10);
        QCOMPARE(visibleTabs(m), visible);
        QVERIFY(m->isVisible());
        QVERIFY(window_var<w_control>()); // the status bar opened last
        QStringList texts;
        for (int i = 0; i < 10; ++i) texts << m->tab_1->tabText(i);
        QCOMPARE(texts, (QStringList{"说明", "Windows", "Word", "Excel", "PowerPoint", "FrontPage", "网络操作", "文字录入",
                                     "单选题目", "多选题目"}));
    }

    // Selected tab blue, tabs left black, tabs never selected in the
    // window-text colour; page numbers keep counting hidden pages.
    void tabColours()
    {
        // Three modules make tabs 1, 3, 8 and 9 visible; the others stay hidden but keep their
        // indices.
        word = 1;
        wzlr = 1;
        selsin = 1;
        w_main* m = openMain();
        QTabBar* bar = m->tab_1->tabBar();
        const QColor text = bar->palette().color(QPalette::WindowText);
        const QColor blue(0, 0, 255), black(0, 0, 0);
        // Tab 0 is blue at once because the window selects it while being built; every other tab
        // still has the palette colour.
        QCOMPARE(bar->tabTextColor(0), blue); // the first selection as the window is built
        for (int i = 1; i < 10; ++i) QCOMPARE(bar->tabTextColor(i), text);
        // Tab 3 becomes index 2 and turns blue, while index 0, selected before, turns black rather
        // than back to the palette colour.
        chooseTab(m, 3);
        QCOMPARE(m->tab_1->currentIndex(), 2);
        QCOMPARE(bar->tabTextColor(2), blue);
        QCOMPARE(bar->tabTextColor(0), black);
        // Choosing 9 and then 8 leaves index 7 blue and index 8 black; indices 1, 3, 4, 5, 6 and 9
        // were never selected and keep the palette colour.
        chooseTab(m, 9);
        chooseTab(m, 8);
        QCOMPARE(bar->tabTextColor(7), blue);
        QCOMPARE(bar->tabTextColor(8), black);
        QCOMPARE(bar->tabTextColor(2), black);
        QCOMPARE(bar->tabTextColor(0), black);
        for (int i : {1, 3, 4, 5, 6, 9}) QCOMPARE(bar->tabTextColor(i), text);
    }

    // Selecting the text-entry page puts the cursor into its entry box, also
    // when the pages before it are hidden.
    void textEntryTabFocusesEntryBox()
    {
        wzlr = 1;
        w_main* m = openMain();
        // The window must be exposed before focus can move inside it.
        QVERIFY(QTest::qWaitForWindowExposed(m));
        QCOMPARE(visibleTabs(m), (QList<int>{1, 8}));
        // Focus is put somewhere else first, so the later check shows that the tab change itself
        // moved it.
        m->uo_1->cb_1->setFocus();
        QCOMPARE(m->focusWidget(), m->uo_1->cb_1);
        chooseTab(m, 8);
        QCOMPARE(m->tab_1->currentIndex(), 7);
        QCOMPARE(m->tab_1->tabBar()->tabTextColor(7), QColor(0, 0, 255));
        // Finds the entry box by object name, and where the page type has a member mle_2 (checked
        // at compile time by the requires-expression) takes that member instead.
        QWidget* entry = m->tabpage_8->findChild<QWidget*>(QStringLiteral("mle_2"));
        if constexpr (requires { m->tabpage_8->mle_2; }) entry = m->tabpage_8->mle_2;
        QVERIFY(entry);
        // The status bar on top is the active window: the entry box is the
        // examination window's focus widget.
        QTRY_COMPARE(m->focusWidget(), entry);
    }

    void titleAndHeadingPractice()
    {
        w_main* m = openMain();
        // The examinee folder with a trailing slash; the run's default exam code gives
        // ".../testdir/11111111111/".
        const QString folder = paths::examinee_folder(testdir, gs_examcode) + "/";
        QVERIFY(folder.endsWith(QStringLiteral("/testdir/11111111111/")));
        QCOMPARE(m->windowTitle(), QStringLiteral("■-我是谁-") + folder);
        QCOMPARE(m->st_1->text(), QStringLiteral("考生目录：") + folder);
        QCOMPARE(m->st_1->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        // Sized to heading and tab control, centred for the outer size.
        QCOMPARE(m->size(), QSize(pbwindow::ux_to_px(2473), pbwindow::uy_to_px(128) + pbwindow::uy_to_px(1616)));
        const QRect s = m->screen()->geometry();
        // Centring uses the outer size of 2501 by 1833 units: the screen is converted to units,
        // the outer size is subtracted, the result is halved and then converted back, e.g. for x
        // it is ux_to_px((screenUnits - 2501) / 2).
        QCOMPARE(m->pos(), QPoint(pbwindow::ux_to_px((pbwindow::px_to_ux(s.width()) - 2501) / 2),
                                  pbwindow::uy_to_px((pbwindow::px_to_uy(s.height()) - 1833) / 2)));
        QVERIFY(boxes->calls.isEmpty());
    }

    void nameLookupExamMode()
    {
        // In exam mode the name comes from the roster row that put_examinee writes, and the folder
        // from the exam code.
        themode = true;
        gs_examcode = QStringLiteral("20230001");
        QVERIFY(deskfix::put_examinee(gs_examcode, QStringLiteral("李四"), 1));
        w_main* m = openMain();
        QVERIFY(m->windowTitle().startsWith(QStringLiteral("■-李四-")));
        QVERIFY(m->windowTitle().endsWith(QStringLiteral("/20230001/")));
    }

    // No roster row: the error box, then the application restarts; the
    // window goes no further (no status bar, not shown).
    void nameLookupFailureRestarts()
    {
        themode = true;
        gs_examcode = QStringLiteral("99999999");
        int restarts = 0;
        set_restart_handler([&] { ++restarts; });
        // open_window is used directly, since the status bar that openMain looks for never opens
        // here.
        QPointer<w_main> m = open_window<w_main>();
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls.first().title, QStringLiteral("错误"));
        QVERIFY(boxes->calls.first().text.startsWith(QStringLiteral("读取数据出错！\n\r")));
        QCOMPARE(boxes->calls.first().icon, mb_icon::stopsign);
        // The window may already be gone, hence the QPointer and the null test.
        QVERIFY(!m || !m->isVisible());
        QVERIFY(window_var<w_control>().isNull());
        // The restart may come later from the event loop, so the count is polled.
        QTRY_COMPARE(restarts, 1);
        QTRY_VERIFY(m.isNull() || m->is_closed());
    }

    void closingGuard()
    {
        w_main* m = openMain();
        // A plain close is refused while the examination runs, and the window stays visible.
        QVERIFY(!m->close());
        QVERIFY(m->isVisible());
        QPointer<w_picshow> viewer = open_window<w_picshow>();
        viewer->init(QStringLiteral("windows"), 1, 1);
        // With onoff set, close_window succeeds and the open picture viewer is closed or deleted
        // along with it.
        onoff = true;
        QVERIFY(m->close_window());
        QTRY_VERIFY(viewer.isNull() || viewer->is_closed());
    }

    // The Windows page: question text by the practice question number, and
    // the picture list from exam.ini (bounded).
    void picturesList_data()
    {
        QTest::addColumn<QString>("picnum"); // "<none>" for no key
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("enabled");
        // pic2 is never written, so item 2 exists with empty text and later items keep their
        // positions.
        QTest::newRow("three, second missing") << "3" << QStringList{"第一张", "<none>", "第三张"} << 3 << true;
        // As these rows show, a count that reads as zero, whether "0", a missing key or "abc",
        // gives an empty disabled list; "-1" gives an empty list that stays enabled.
        QTest::newRow("zero") << "0" << QStringList{} << 0 << false;
        QTest::newRow("missing") << "<none>" << QStringList{} << 0 << false;
        QTest::newRow("negative") << "-1" << QStringList{} << 0 << true;
        QTest::newRow("not a number") << "abc" << QStringList{} << 0 << false;
        // A count of 100000 is cut to 999 items.
        QTest::newRow("damaged: huge") << "100000" << QStringList{} << 999 << true;
    }
    void picturesList()
    {
        QFETCH(QString, picnum);
        QFETCH(QStringList, captions);
        QFETCH(int, items);
        QFETCH(bool, enabled);
        wincz = 1;
        QVERIFY(deskfix::put_question("windows", 1, QStringLiteral("第一题")));
        // setprofilestring gives 1 when the key was written.
        if (picnum != "<none>") QCOMPARE(setprofilestring(deskfix::exam_ini(), "wincz", "picnum", picnum), 1);
        for (int i = 0; i < captions.size(); ++i)
            if (captions[i] != "<none>")
                QCOMPARE(setprofilestring(deskfix::exam_ini(), "wincz", "pic" + QString::number(i + 1), captions[i]), 1);
        w_main* m = openMain();
        QComboBox* list = m->tabpage_2->ddlb;
        QCOMPARE(m->tabpage_2->uo->mle_1->text(), QStringLiteral("第一题"));
        QCOMPARE(list->count(), items);
        QCOMPARE(list->isEnabled(), enabled);
        // No caption is preselected, so the current index is -1 even when items exist.
        QCOMPARE(list->currentIndex(), -1);
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(list->itemText(i), captions[i] == "<none>" ? QString() : captions[i]);
    }

    // Choosing a caption opens the viewer with that picture of the page's
    // question; a second choice reuses the viewer.
    void pictureChoice()
    {
        word = 1;
        // The practice question number for Word is 2 from god.ini, so the page reads question 2
        // and its pictures.
        QCOMPARE(setprofilestring(deskfix::god_ini(), "exam", "word", "2"), 1);
        QVERIFY(deskfix::put_question("word", 2, QStringLiteral("Word 第二题")));
        QVERIFY(deskfix::put_picture("word", 2, 1, "图一", deskfix::picture(100, 80, Qt::red)));
        QVERIFY(deskfix::put_picture("word", 2, 2, "图二", deskfix::picture(200, 90, Qt::blue)));
        setprofilestring(deskfix::exam_ini(), "word", "picnum", "2");
        setprofilestring(deskfix::exam_ini(), "word", "pic1", "图一");
        setprofilestring(deskfix::exam_ini(), "word", "pic2", "图二");
        w_main* m = openMain();
        QCOMPARE(m->tabpage_3->uo->mle_1->text(), QStringLiteral("Word 第二题"));
        QComboBox* list = m->tabpage_3->ddlb;
        // setCurrentIndex does not emit activated, so the test emits it; index 1 is picture 2, the
        // 200x90 one.
        list->setCurrentIndex(1);
        emit list->activated(1);
        w_picshow* viewer = window_var<w_picshow>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->p_1->pixmap().size(), QSize(200, 90));
        list->setCurrentIndex(0);
        emit list->activated(0);
        // The second choice goes to the same viewer window, not to a new one.
        QCOMPARE(window_var<w_picshow>().data(), viewer);
        QCOMPARE(viewer->p_1->pixmap().size(), QSize(100, 80));
        // The same caption again loads it again.
        viewer->p_1->clear();
        emit list->activated(0);
        QCOMPARE(viewer->p_1->pixmap().size(), QSize(100, 80));
    }

    // Practice mode: the question number from god.ini (default 1), handed on
    // as its low 16 bits.
    void practiceQuestionNumber_data()
    {
        QTest::addColumn<QString>("god"); // "<none>" for no key
        QTest::addColumn<QString>("want");
        QTest::newRow("missing key") << "<none>" << QStringLiteral("演示文稿第一题");
        QTest::newRow("two") << "2" << QStringLiteral("演示文稿第二题");
        // 65538 is 65536 + 2, so its low 16 bits select question 2.
        QTest::newRow("above 16 bits") << "65538" << QStringLiteral("演示文稿第二题");
        // A value that is not a number reads no question, and the panel text is empty.
        QTest::newRow("not a number") << "abc" << QString();
    }
    void practiceQuestionNumber()
    {
        QFETCH(QString, god);
        QFETCH(QString, want);
        ppt = 1;
        QVERIFY(deskfix::put_question("ppt", 1, QStringLiteral("演示文稿第一题")));
        QVERIFY(deskfix::put_question("ppt", 2, QStringLiteral("演示文稿第二题")));
        if (god != "<none>") QCOMPARE(setprofilestring(deskfix::god_ini(), "exam", "ppt", god), 1);
        w_main* m = openMain();
        QCOMPARE(m->tabpage_5->uo->mle_1->text(), want);
    }

    // A page whose module is not in the examination reads nothing: its panel
    // keeps the design text and its list stays enabled and empty.
    void absentModulePageKeepsDesignState()
    {
        // A question and a picnum exist, but wincz stays zero, so the Windows page must not read
        // them; "none" is the design text.
        QVERIFY(deskfix::put_question("windows", 1, QStringLiteral("第一题")));
        setprofilestring(deskfix::exam_ini(), "wincz", "picnum", "0");
        w_main* m = openMain();
        QCOMPARE(m->tabpage_2->uo->mle_1->text(), QStringLiteral("none"));
        QVERIFY(m->tabpage_2->ddlb->isEnabled());
        QCOMPARE(m->tabpage_2->ddlb->count(), 0);
        QCOMPARE(m->tabpage_7->uo_6->mle_1->text(), QStringLiteral("none"));
    }

    // Exam mode: question ids from the examinee's row; no row gives id 0
    // silently; a failing database gives one message per page in the exam.
    void examModeQuestionIds()
    {
        themode = true;
        excel = 1;
        net = 1;
        // The examinee's row carries question id 2, which both the Excel and the network pages
        // read.
        QVERIFY(deskfix::put_examinee(gs_examcode, QStringLiteral("王五"), 2));
        QVERIFY(deskfix::put_question("excel", 2, QStringLiteral("表格第二题")));
        QVERIFY(deskfix::put_net_question(2, QStringLiteral("网络第二题")));
        w_main* m = openMain();
        QCOMPARE(m->tabpage_4->uo->mle_1->text(), QStringLiteral("表格第二题"));
        QCOMPARE(m->tabpage_7->uo_6->mle_1->text(), QStringLiteral("网络第二题"));
        QVERIFY(boxes->calls.isEmpty());
    }

    void examModeNoRowIsSilent()
    {
        themode = true;
        fp = 1;
        // The row has only code and name, so its question id reads as 0 and the page shows
        // question 0 without any message.
        QVERIFY(sqlca.exec("INSERT INTO ksxx (examcode, stuname) VALUES (?, ?)", {gs_examcode, QStringLiteral("赵六")}));
        QVERIFY(deskfix::put_question("FP", 0, QStringLiteral("网页第零题")));
        w_main* m = openMain();
        QCOMPARE(m->tabpage_6->uo->mle_1->text(), QStringLiteral("网页第零题"));
        QVERIFY(boxes->calls.isEmpty());
    }

    void examModeDatabaseFailure()
    {
        themode = true;
        wincz = 1;
        word = 1;
        net = 1;
        // With the database disconnected, every page read fails.
        sqlca.disconnect();
        // An empty restart handler lets a restart request do nothing during the test.
        set_restart_handler([] {});
        // Built with new instead of opened, so no status bar or showing follows; the error boxes
        // come from the constructor.
        w_main* m = new w_main; // the pages load as the window is built
        int dbErrors = 0;
        for (const auto& c : boxes->calls)
            if (c.text.startsWith(QStringLiteral("数据库读取错误！\n"))) ++dbErrors;
        // One message each for the three modules in the exam: wincz, word and net.
        QCOMPARE(dbErrors, 3);
        // The failing pages keep their design state.
        QCOMPARE(m->tabpage_2->uo->mle_1->text(), QStringLiteral("none"));
        QVERIFY(m->tabpage_2->ddlb->isEnabled());
        delete m;
    }

    // The launch buttons start the program by its absolute path with no
    // arguments and no shell; a missing program is reported.
    void launchButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("present");
        QTest::newRow("browser") << "cb_3" << "webstart.exe" << true;
        QTest::newRow("mail") << "cb_2" << "mailstart.exe" << true;
        QTest::newRow("browser missing") << "cb_3" << "webstart.exe" << false;
    }
    void launchButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, program);
        QFETCH(bool, present);
        net = 1;
        // The program file sits in gs_path; it is removed first so the missing row finds no file
        // left from a present row.
        const QString path = gs_path + program;
        QFile::remove(path);
        if (present) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        QStringList started;
        // The hook records the path and the argument count and reports success, so nothing really
        // starts.
        runtime::set_run_hook([&](const QString& p, const QStringList& args, const QString&) {
            started << p << QString::number(args.size());
            return true;
        });
        w_main* m = openMain();
        QPushButton* b = button == "cb_3" ? m->tabpage_7->cb_3 : m->tabpage_7->cb_2;
        QTest::mouseClick(b, Qt::LeftButton);
        if (present) {
            // Absolute path with zero arguments.
            QCOMPARE(started, (QStringList{QFileInfo(path).absoluteFilePath(), "0"}));
            QVERIFY(boxes->calls.isEmpty());
            // A second click adds two more entries, for four in all.
            QTest::mouseClick(b, Qt::LeftButton); // every click starts it again
            QCOMPARE(started.size(), 4);
        } else {
            QVERIFY(started.isEmpty());
            // The missing program gives one box whose text names it.
            QCOMPARE(boxes->calls.size(), 1);
            QVERIFY(boxes->calls.first().text.contains(program));
        }
    }

    void networkPageLook()
    {
        net = 1;
        w_main* m = openMain();
        tabpage_net* p = m->tabpage_7;
        QCOMPARE(p->cb_2->text(), QStringLiteral("Outlook Express[&O]"));
        QCOMPARE(p->cb_3->text(), QStringLiteral("Internet Explorer[&I]"));
        QCOMPARE(p->st_8->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(p->p_1->pixmap().size(), QSize(160, 40));
    }
};

QTEST_MAIN(tst_w_main)
#include "tst_w_main.moc"
