/*
 * Exercises the practice login window w_login_lx on a test installation that start builds per case
 * from sample options, such as the [number] counts. init puts a recorder in place of message boxes
 * and makes runtime sleeps return at once; cleanup closes any examination and login windows,
 * removes both runtime hooks, and then drops the installation and the recorder. Cases fill
 * drop-downs, press cb_1, cb_2 or keys, and check the boxes shown, the module counts held in
 * globals, god.ini's bytes and which window stays open. Several cases make god.ini unusable in
 * different ways and expect the login to stay open with nothing prepared.
 */
#include "platform/pbwindow.h"
#include "app/globals.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "login/w_login_lx.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <unistd.h>

// The practice login on a real test installation: the drop-downs it fills,
// the refused login, the login that prepares the paper and opens the
// examination window, the keys and the exit button.
class tst_w_login_lx : public QObject {
    Q_OBJECT

    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;

    // Built from gs_path at each call, not cached.
    QString god() const { return gs_path + "god.ini"; }

    // Item texts in list order, so whole drop-down contents can be compared at once.
    QStringList entries(const QComboBox* d)
    {
        QStringList out;
        for (int i = 0; i < d->count(); ++i) out << d->itemText(i);
        return out;
    }

    // A missing text fails with that text as the message instead of leaving the index at -1; the
    // QVERIFY2 returns only from this helper.
    void pick(QComboBox* d, const QString& text)
    {
        const int i = d->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        d->setCurrentIndex(i);
    }

    // ddlb_6 and ddlb_8 are left out; the window case expects them hidden.
    QList<QComboBox*> visibleDropDowns(w_login_lx* w)
    {
        return {w->ddlb_1, w->ddlb_2, w->ddlb_3, w->ddlb_4, w->ddlb_5, w->ddlb_7, w->ddlb_9};
    }

    // Closes the examination window and its status bar the way hand-in does.
    void closeExamination()
    {
        onoff = true;
        if (auto* c = window_var<w_control>().data()) c->close_window();
        if (auto* m = window_var<w_main>().data()) m->close_window();
        // Lets the queued close events run before the next step.
        QTest::qWait(20);
    }

    // On failure the installation's error is logged and false returned, so the caller's QVERIFY
    // fails with a reason in the log; inst stays set for cleanup to reset.
    bool start(const sample::options& opt = sample::options())
    {
        inst = std::make_unique<test_installation>(opt);
        if (!inst->ok() || !inst->start()) {
            qWarning("%s", qPrintable(inst->error()));
            return false;
        }
        return true;
    }

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        // Any sleep the code makes through runtime returns immediately in these cases.
        runtime::set_sleep_hook([](int) {});
    }

    void cleanup()
    {
        // Examination windows are closed first, then the login, and hooks and installation go
        // last.
        closeExamination();
        if (auto* w = window_var<w_login_lx>().data()) w->close_window();
        QTest::qWait(20);
        runtime::set_sleep_hook(nullptr);
        runtime::set_run_hook(nullptr);
        inst.reset();
        boxes.reset();
    }

    void windowAndDropDowns()
    {
        sample::options opt;
        // Worked counts: windows 12 gives ddlb_1 "不选择" plus 1 to 12; excel -1 leaves ddlb_3
        // enabled with only "不选择"; fp 0 leaves ddlb_5 disabled and empty.
        opt.number = {{"windows", "12"}, {"word", "3"}, {"excel", "-1"}, {"ppt", "1"}, {"fp", "0"}, {"net", "2"}};
        QVERIFY(start(opt));
        w_login_lx* w = open_window<w_login_lx>();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Vantrel"));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(w->size(), QSize(552, 407)); // the background picture's own size
        QCOMPARE(w->minimumSize(), w->maximumSize());
        const QRect s = w->screen()->geometry();
        // Centring is computed in window units: half of the screen width in units minus the
        // window's width in units, converted back to pixels.
        QCOMPARE(w->x(), pbwindow::ux_to_px((pbwindow::px_to_ux(s.width()) - w->width_units()) / 2));

        QStringList twelve{"不选择"};
        for (int i = 1; i <= 12; ++i) twelve << QString::number(i);
        QCOMPARE(entries(w->ddlb_1), twelve);
        QCOMPARE(entries(w->ddlb_2), (QStringList{"不选择", "1", "2", "3"}));
        QCOMPARE(entries(w->ddlb_3), QStringList{"不选择"}); // a count below 0
        QVERIFY(w->ddlb_3->isEnabled());
        QCOMPARE(entries(w->ddlb_4), (QStringList{"不选择", "1"}));
        QVERIFY(!w->ddlb_5->isEnabled()); // count 0: disabled, unfilled
        QCOMPARE(w->ddlb_5->count(), 0);
        QCOMPARE(entries(w->ddlb_9), (QStringList{"不选择", "选择"}));
        for (QComboBox* d : visibleDropDowns(w)) {
            QVERIFY(d->isVisible());
            // Empty drop-downs have no current text, so only filled ones are checked for "不选择".
            if (d->count()) QCOMPARE(d->currentText(), QStringLiteral("不选择"));
        }
        QVERIFY(!w->ddlb_6->isVisible());
        QVERIFY(!w->ddlb_8->isVisible());
        QVERIFY(!w->st_7->isVisible());
        QVERIFY(!w->st_9->isVisible());
        QCOMPARE(w->st_2->text(), QStringLiteral("Windows基本操作："));
        QCOMPARE(w->st_10->text(), QStringLiteral("单项选择："));
        QCOMPARE(w->cb_1->text(), QStringLiteral("登录[&R]"));
        QCOMPARE(w->cb_2->text(), QStringLiteral("退出[&Q]"));
        // Tab order over the enabled drop-downs; the buttons are not in it.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->ddlb_1->setFocus();
        QStringList order;
        // Six Tab presses record six focus holders; disabled ddlb_5 and the hidden drop-downs are
        // skipped, and the buttons never take the focus.
        for (int i = 0; i < 6; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"ddlb_1", "ddlb_2", "ddlb_3", "ddlb_4", "ddlb_7", "ddlb_9"}));
        w->grab().save("w_login_lx.png");
    }

    void nothingChosenIsRefused_data()
    {
        // Comma-separated [number] keys that start sets to "0".
        QTest::addColumn<QString>("zeroCounts"); // system.ini [number] keys set to 0
        QTest::newRow("all at 不选择") << "";
        QTest::newRow("some disabled, the rest at 不选择") << "word,ppt,selsin";
    }
    void nothingChosenIsRefused()
    {
        QFETCH(QString, zeroCounts);
        sample::options opt;
        // SkipEmptyParts makes the empty row change no count.
        for (const QString& k : zeroCounts.split(',', Qt::SkipEmptyParts)) opt.number[k] = "0";
        QVERIFY(start(opt));
        QFile::remove(god());
        // A snapshot of all ten module counts, so the refusal can be shown to change none.
        short before[10];
        for (int i = 0; i < 10; ++i) before[i] = module_count(i);
        w_login_lx* w = open_window<w_login_lx>();
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls[0].title, QStringLiteral("提示"));
        QCOMPARE(boxes->calls[0].text, QStringLiteral("请至少选择一个模块。"));
        QCOMPARE(boxes->calls[0].icon, mb_icon::exclamation);
        QCOMPARE(boxes->calls[0].buttons, mb_buttons::ok);
        QVERIFY(w->isVisible());
        QVERIFY(w->cb_1->isEnabled());
        QVERIFY(w->cb_2->isEnabled());
        for (int i = 0; i < 10; ++i) QCOMPARE(module_count(i), before[i]);
        // god.ini was removed before the login, and the refusal must not create it.
        QVERIFY(!QFile::exists(god()));
        QVERIFY(gs_examcode.isEmpty());
        QVERIFY(!window_var<w_main>());
    }

    // Only the single-choice questions: the six operation counts become 0, the
    // single-choice count stays; god.ini receives only the remaining time.
    void singleChoiceOnly()
    {
        QVERIFY(start());
        QFile::remove(god());
        // Kept so the single-choice count can be shown unchanged after the other counts drop to 0.
        const short selsinCount = selsin;
        QVERIFY(selsinCount > 0);
        QVERIFY(selmul != 0 && wzlr != 0 && outlook != 0); // the sample's, before the login
        w_login_lx* w = open_window<w_login_lx>();
        QPointer<w_login_lx> p(w);
        pick(w->ddlb_9, "选择");
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        QCOMPARE(wincz, short(0));
        QCOMPARE(word, short(0));
        QCOMPARE(excel, short(0));
        QCOMPARE(ppt, short(0));
        QCOMPARE(fp, short(0));
        QCOMPARE(net, short(0));
        QCOMPARE(selsin, selsinCount);
        QCOMPARE(selmul, short(0));
        QCOMPARE(outlook, short(0));
        QCOMPARE(wzlr, short(0));
        QCOMPARE(gs_examcode, QStringLiteral("11111111111"));
        QFile f(god());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte-exact: CRLF line ends and only lefttime, since no operation module was chosen.
        QCOMPARE(f.readAll(), QByteArray("[exam]\r\nlefttime=9000\r\n"));
        // The examination window is up, the login is gone.
        QVERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());
        QTRY_VERIFY(p.isNull() || p->is_closed());
    }

    // A chosen number is written under the module's key; a module left out
    // keeps its earlier god.ini value and gets the count 0; a count of 0 (no
    // drop-down) writes nothing.
    void chosenNumbersGoToGodIni()
    {
        sample::options opt;
        // word 3 gives ddlb_2 the entries 1 to 3; fp 0 gives it no drop-down.
        opt.number = {{"word", "3"}, {"fp", "0"}};
        QVERIFY(start(opt));
        // Earlier values for a module left out (wincz) and a module without a drop-down (fp), to
        // show that the login keeps both.
        QCOMPARE(setprofilestring(god(), "exam", "wincz", "2"), 1);
        QCOMPARE(setprofilestring(god(), "exam", "fp", "7"), 1);
        w_login_lx* w = open_window<w_login_lx>();
        pick(w->ddlb_2, "3");
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        QCOMPARE(profilestring(god(), "exam", "word", ""), QStringLiteral("3"));
        QCOMPARE(word, short(3));
        QCOMPARE(profilestring(god(), "exam", "wincz", ""), QStringLiteral("2"));
        QCOMPARE(wincz, short(0));
        QCOMPARE(profilestring(god(), "exam", "fp", ""), QStringLiteral("7"));
        // excel had no earlier value and is left out, so it stays absent.
        QCOMPARE(profilestring(god(), "exam", "excel", "<none>"), QStringLiteral("<none>"));
        QCOMPARE(profilestring(god(), "exam", "lefttime", ""), QStringLiteral("9000"));
        QCOMPARE(selsin, short(0));
        QVERIFY(window_var<w_main>());
    }

    // god.ini cannot be written: the box says so, the login stays open with its
    // counts, nothing is prepared.
    void unwritableGodIniKeepsTheLogin()
    {
        QVERIFY(start());
        // For root a folder is made at god.ini's path; otherwise the program folder loses its
        // write permission.
        const bool root = ::geteuid() == 0;
        // Root writes into read-only folders: a folder in god.ini's place
        // refuses the write for everyone.
        if (root) QVERIFY(QDir().mkpath(god()));
        else QFile::setPermissions(inst->program(), QFile::ReadOwner | QFile::ExeOwner);
        w_login_lx* w = open_window<w_login_lx>();
        pick(w->ddlb_2, "1");
        const short wordBefore = word;
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        // Write permission is restored right after the click and before any check, so an early
        // failure cannot leave the folder read-only when cleanup removes the installation.
        if (!root)
            QFile::setPermissions(inst->program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls[0].title, QStringLiteral("错误"));
        QCOMPARE(boxes->calls[0].icon, mb_icon::stopsign);
        QVERIFY2(boxes->calls[0].text.contains("god.ini"), qPrintable(boxes->calls[0].text));
        QVERIFY(!window_var<w_main>());
        QVERIFY(w->isVisible());
        QVERIFY(w->cb_1->isEnabled());
        QCOMPARE(word, wordBefore);
        // No exam folder on the volume means the paper was not prepared.
        QVERIFY(!QFile::exists(inst->volume() + "/testdir"));
    }

    // A god.ini that cannot take the choices: the box names the file and the
    // true cause, the file stays as it was (nothing is appended behind bytes
    // that are no GBK text), the login stays open and nothing is prepared.
    void godIniThatCannotTakeTheChoices_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a folder") << "folder" << QStringLiteral("文件夹");
        QTest::newRow("a FIFO") << "fifo" << QStringLiteral("管道（FIFO）");
        QTest::newRow("a link loop") << "loop" << QStringLiteral("循环的符号链接");
        QTest::newRow("UTF-16 text") << "utf16" << QStringLiteral("UTF-16");
        QTest::newRow("NUL bytes") << "nul" << QStringLiteral("空字节");
        QTest::newRow("at the size bound") << "bound" << QStringLiteral("4 MiB");
    }
    void godIniThatCannotTakeTheChoices()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QVERIFY(start());
        // Fires if the login blocks opening the FIFO; fired() is checked right after the click.
        fifo_watchdog watchdog;
        QByteArray before;
        if (kind == "folder") QVERIFY(QDir().mkpath(god()));
        if (kind == "fifo") QVERIFY(watchdog.make(god()));
        // A link pointing at itself, which resolves into a loop.
        if (kind == "loop") QVERIFY(QFile::link(god(), god()));
        // A byte-order mark, then "[exam]" and CRLF as two-byte characters: 2 + 8 × 2 = 18 bytes.
        if (kind == "utf16") before = QByteArray("\xFF\xFE[\0e\0x\0a\0m\0]\0\r\0\n\0", 18);
        // The length is given explicitly because the trailing NUL would otherwise end the array at
        // 16 bytes.
        if (kind == "nul") before = QByteArray("[exam]\r\nword=2\r\n\0", 17);
        // 17 bytes of text before the filler, plus max − 19 '#' bytes, plus CRLF, gives exactly
        // max_settings_file_size.
        if (kind == "bound") before = "[exam]\r\nword=2\r\n;" + QByteArray(max_settings_file_size - 19, '#') + "\r\n";
        // Folder, FIFO and loop leave before empty, so nothing is written and the content check
        // below is skipped.
        if (!before.isEmpty()) {
            QFile f(god());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(before);
        }
        w_login_lx* w = open_window<w_login_lx>();
        pick(w->ddlb_2, "1");
        const short wordBefore = word;
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(!watchdog.fired(), "the login waited on god.ini");
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls[0].title, QStringLiteral("错误"));
        const QString text = boxes->calls[0].text;
        // The text must quote the path in “ ” and name the cause, and must not fall back to saying
        // there is no write permission.
        QVERIFY2(text.contains(QStringLiteral("“") + god() + QStringLiteral("”")) && text.contains(cause) &&
                     !text.contains(QStringLiteral("没有写入权限")),
                 qPrintable(text));
        if (!before.isEmpty()) {
            QFile f(god());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Byte-for-byte unchanged, so nothing was appended or rewritten.
            QVERIFY(f.readAll() == before);
        }
        // The link and the FIFO must still be what they were, not replaced by a regular file.
        if (kind == "loop") QVERIFY(QFileInfo(god()).isSymLink());
        if (kind == "fifo") QVERIFY(!QFileInfo(god()).isFile());
        QVERIFY(!window_var<w_main>());
        QVERIFY(w->isVisible() && w->cb_1->isEnabled());
        QCOMPARE(word, wordBefore);
        QVERIFY(!QFile::exists(inst->volume() + "/testdir"));
    }

    // The same refusal as the real box shows it, answered with its OK button.
    void unwritableGodIniRealBox()
    {
        QVERIFY(start());
        // A folder refuses the write for root as well, so this case needs no permission branch.
        QVERIFY(QDir().mkpath(god())); // a folder in god.ini's place refuses every write
        boxes.reset();
        install_qt_messagebox();
        w_login_lx* w = open_window<w_login_lx>();
        pick(w->ddlb_2, "1");
        real_box box;
        // The answer is queued before the click, which returns only after the box is gone.
        box.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        set_messagebox_handler(nullptr);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.contains("god.ini") && box.text.contains(QStringLiteral("文件夹，不是普通文件")),
                 qPrintable(box.text));
        QVERIFY(!window_var<w_main>());
        QVERIFY(w->isVisible() && w->cb_1->isEnabled());
    }

    void enterLogsInEscExits()
    {
        QVERIFY(start());
        w_login_lx* w = open_window<w_login_lx>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->ddlb_9->setFocus();
        // Return on a drop-down presses the default login button; with every count at "不选择" that
        // gives the refusal.
        QTest::keyClick(w->ddlb_9, Qt::Key_Return); // all at 不选择: the login's refusal
        QCOMPARE(boxes->texts(), QStringList{"请至少选择一个模块。"});
        QPointer<w_login_lx> p(w);
        // The box count staying at 1 shows that Esc closes the window without a box.
        QTest::keyClick(w->ddlb_1, Qt::Key_Escape);
        QTRY_VERIFY(p.isNull() || p->is_closed());
        QVERIFY(!window_var<w_main>());
        QCOMPARE(boxes->calls.size(), 1);
    }

    void exitWritesNothing()
    {
        QVERIFY(start());
        QFile::remove(god());
        w_login_lx* w = open_window<w_login_lx>();
        pick(w->ddlb_9, "选择");
        QPointer<w_login_lx> p(w);
        // Exit after a choice is made must neither create god.ini nor set gs_examcode.
        QTest::mouseClick(w->cb_2, Qt::LeftButton);
        QTRY_VERIFY(p.isNull() || p->is_closed());
        QVERIFY(!QFile::exists(god()));
        QVERIFY(gs_examcode.isEmpty());
    }
};

QTEST_MAIN(tst_w_login_lx)
#include "tst_w_login_lx.moc"
