#include "login/w_login_ks.h"
#include "login/w_login_xk.h"
#include "login/w_relogin_ks.h"
#include "login/w_relogin_xk.h"
#include "loginfixture.h"
#include "platform/transaction.h"
#include "grading/w_lock.h"
#include "grading/w_pingfen.h"
#include "pages/uo_selsin.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/handin.h"
#include "support/answerfile_damage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

using namespace loginfixture;

// The second-login windows on an installation of the exam-mode sample: the
// invigilator's password (system.ini loginpw, the installation's fallback),
// the remaining time restored from ksksxx, the closing guard, Back; and a
// whole second login through the exam-mode login that finds the examinee's
// answers again.
class tst_w_relogin : public exam_room_test {
    Q_OBJECT

    // system.ini without its loginpw key, or with the value given.
    void setLoginpw(const QString& value, bool present)
    {
        QFile f(inifile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
        f.close();
        lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("loginpw="); }),
                    lines.end());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join("\r\n").toLatin1());
        f.close();
        if (present) QCOMPARE(setprofilestring(inifile, "system", "loginpw", value), 1);
    }

    void addRecord(const QString& lefttime)
    {
        QVERIFY(sqlca.exec("INSERT INTO ksksxx (examcode, lefttime, hasping) VALUES (?, ?, 0)",
                           {first, lefttime.isNull() ? QVariant() : QVariant(lefttime)}));
    }

    // The second-login window for the first examinee; an examination without
    // module pages, as no paper has been prepared for him here: his exam.ini
    // is the empty file the preparation of such a paper leaves.
    w_relogin_ks* openRelogin()
    {
        selsin = 0;
        gs_examcode = first;
        const QString examini = paths::resolve(paths::exam_ini_file(testdir, first));
        if (!QFileInfo::exists(examini)) {
            QDir().mkpath(QFileInfo(examini).absolutePath());
            QFile(examini).open(QIODevice::WriteOnly);
        }
        w_relogin_ks* w = open_window<w_relogin_ks>();
        return w;
    }

    // A first login through the exam-mode login: the examination window.
    w_main* firstLogin()
    {
        QPointer<w_login_ks> login = open_window<w_login_ks>();
        login->sle_1->setText(first);
        boxes->answers = {1};
        QTest::mouseClick(login->cb_1, Qt::LeftButton);
        boxes->clear();
        return window_var<w_main>();
    }

    // The grading lock, whenever it is up, is released with the grading
    // password; counts the locks seen.
    int locks = 0;
    QTimer lockOpener;
    void releaseLocks()
    {
        locks = 0;
        lockOpener.disconnect();
        lockOpener.setInterval(20);
        connect(&lockOpener, &QTimer::timeout, this, [this] {
            w_lock* l = window_var<w_lock>();
            if (!l || !l->isVisible() || l->is_closed()) return;
            ++locks;
            l->sle_1->setText(profilestring(inifile, "system", "pingpw", "?"));
            l->cb_1->click();
        });
        lockOpener.start();
    }

    // Types the password into the waiting window and confirms; box answers
    // the real message box that comes up with Enter.
    void confirmWithRealBox(w_relogin_ks* w, const QString& typed, real_box& box)
    {
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClicks(w->sle_1, typed);
        box.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        set_messagebox_handler(nullptr);
    }

    // The answer file stopped the second login: the box named it and the
    // reason, the window waits, nothing opened.
    void expectStopped(w_relogin_ks* w, const real_box& box, const QString& examini, const QString& reason)
    {
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.startsWith(QStringLiteral("答案文件“") + examini + QStringLiteral("”无法使用：")) &&
                     box.text.contains(reason) && box.text.contains(QStringLiteral("考试无法继续")),
                 qPrintable(box.text));
        QVERIFY(w && w->isVisible());
        QVERIFY(w->cb_1->isEnabled());
        QVERIFY(!window_var<w_main>());
        QVERIFY(!window_var<w_pingfen>());
        QCOMPARE(locks, 0);
    }

    static void goTo(choice_page* p, int n)
    {
        QListWidgetItem* item = p->lb_1->item(n - 1);
        QVERIFY(item);
        QTest::mouseClick(p->lb_1->viewport(), Qt::LeftButton, {}, p->lb_1->visualItemRect(item).center());
        QCOMPARE(p->cur, long(n));
    }

private slots:
    void init()
    {
        begin_case();
    }

    void cleanup() { end_case(); }

    void window()
    {
        w_relogin_ks* w = openRelogin();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("二次登录"));
        QCOMPARE(w->st_1->text(), QStringLiteral("请监考教师输入二次登录密码"));
        QCOMPARE(w->st_1->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        QCOMPARE(w->sle_1->echoMode(), QLineEdit::Password);
        QCOMPARE(w->sle_1->palette().color(QPalette::Base), QColor(240, 240, 240));
        QCOMPARE(w->size(), QSize(pbwindow::ux_to_px(1189), pbwindow::uy_to_px(536)));
        QVERIFY(w->cb_1->isDefault());
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), w->sle_1);
        QVERIFY(!w->i_off);
        w->grab().save("w_relogin_ks.png");
    }

    // The password in force: system.ini loginpw when present (also empty),
    // otherwise the installation's fallback.
    void password_data()
    {
        QTest::addColumn<bool>("keyPresent");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<QString>("fallback"); // install.ini loginpw ("" = as shipped)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("key missing, shipped fallback") << false << "" << "" << "pemdor" << true;
        QTest::newRow("key missing, wrong") << false << "" << "" << "pemdo" << false;
        QTest::newRow("key missing, fallback of the installation") << false << "" << "jianjiao" << "jianjiao" << true;
        QTest::newRow("key missing, shipped fallback replaced") << false << "" << "jianjiao" << "pemdor" << false;
        QTest::newRow("key present") << true << "Room-7" << "" << "Room-7" << true;
        QTest::newRow("key present, fallback refused") << true << "Room-7" << "" << "pemdor" << false;
        QTest::newRow("key present, other case") << true << "Room-7" << "" << "room-7" << false;
        QTest::newRow("key present, longer") << true << "Room-7" << "" << "Room-77" << false;
        QTest::newRow("key empty, empty entry") << true << "" << "" << "" << true;
        QTest::newRow("key empty, fallback refused") << true << "" << "" << "pemdor" << false;
    }
    void password()
    {
        QFETCH(bool, keyPresent);
        QFETCH(QString, keyValue);
        QFETCH(QString, fallback);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        setLoginpw(keyValue, keyPresent);
        if (!fallback.isEmpty())
            QCOMPARE(setprofilestring(inst->program() + "install.ini", "install", "loginpw", fallback), 1);
        addRecord("4530");
        QPointer<w_relogin_ks> w = openRelogin();
        QVERIFY(QTest::qWaitForWindowActive(w));
        for (int attempt = 0; attempt < (accepted ? 1 : 3); ++attempt) {
            QTest::keyClicks(w->sle_1, typed);
            QTest::keyClick(w->sle_1, Qt::Key_Return);
            if (accepted) break;
            QCOMPARE(boxes->calls.size(), attempt + 1);
            QCOMPARE(boxes->calls.last().title, QStringLiteral("错误"));
            QCOMPARE(boxes->calls.last().text, QStringLiteral("密码错误！"));
            QCOMPARE(boxes->calls.last().icon, mb_icon::stopsign);
            QVERIFY(w && w->isVisible());
            QCOMPARE(w->sle_1->text(), QString());
            QVERIFY(w->sle_1->hasFocus());
            QCOMPARE(gs_time, QStringLiteral("9000"));
        }
        if (accepted) {
            QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
            QTRY_VERIFY(!w || w->is_closed());
            QVERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());
            QCOMPARE(gs_time, QStringLiteral("4530"));
        } else {
            QVERIFY(!window_var<w_main>());
        }
    }

    // The remaining time after a correct password.
    void remainingTime_data()
    {
        QTest::addColumn<QString>("setup"); // "row", "null", "none", "broken"
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("opens");
        QTest::newRow("stored time") << "row" << "4530" << true;
        QTest::newRow("null time keeps the start value") << "null" << "9000" << true;
        QTest::newRow("row gone: the full time") << "none" << "9000" << true;
        QTest::newRow("lookup fails: reported, window stays") << "broken" << "9000" << false;
        // Another program holding the exam database: within the bound it goes
        // unnoticed; beyond it the box names the file as in use.
        QTest::newRow("database held briefly by another program") << "locked briefly" << "4530" << true;
        QTest::newRow("database held by another program: named, window stays") << "locked" << "9000" << false;
    }
    void remainingTime()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QFETCH(bool, opens);
        if (setup == "row") addRecord("4530");
        if (setup == "null") addRecord(QString());
        if (setup == "broken") QVERIFY(sqlca.exec("ALTER TABLE ksksxx RENAME TO ksksxx_gone"));
        if (setup.startsWith("locked")) addRecord("4530");
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        database_holder holder;
        if (setup.startsWith("locked")) QVERIFY(holder.take(db, true, setup == "locked" ? -1 : 1000));
        QPointer<w_relogin_ks> w = openRelogin();
        w->sle_1->setText("pemdor");
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        holder.release();
        QCOMPARE(gs_time, expected);
        if (opens) {
            QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
            QTRY_VERIFY(!w || w->is_closed());
            w_control* c = window_var<w_control>();
            QVERIFY(c && c->isVisible());
        } else {
            QCOMPARE(boxes->calls.size(), 1);
            QCOMPARE(boxes->calls[0].title, QStringLiteral("错误"));
            QVERIFY2(boxes->calls[0].text.startsWith("读取考生剩余时间出错！\r\n"), qPrintable(boxes->calls[0].text));
            if (setup == "locked")
                QCOMPARE(boxes->calls[0].text, "读取考生剩余时间出错！\r\n" + transaction::in_use_text(db));
            QVERIFY(w && w->isVisible());
            QVERIFY(w->cb_1->isEnabled());
            QVERIFY(!window_var<w_main>());
            if (setup == "broken") QVERIFY(sqlca.exec("ALTER TABLE ksksxx_gone RENAME TO ksksxx"));
        }
    }

    // Closing from the title bar (or Alt+F4) is refused; Esc is Back, which
    // opens the login window the examinee came from.
    void guardAndBack_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("w_relogin_ks") << false;
        QTest::newRow("w_relogin_xk") << true;
    }
    void guardAndBack()
    {
        QFETCH(bool, sheet);
        gs_examcode = first;
        QPointer<w_relogin_ks> w = sheet ? static_cast<w_relogin_ks*>(open_window<w_relogin_xk>())
                                         : open_window<w_relogin_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(!w->close());
        QVERIFY(w && w->isVisible());
        QTest::keyClick(w->sle_1, Qt::Key_Escape);
        QTRY_VERIFY(!w || w->is_closed());
        if (sheet) {
            QVERIFY(window_var<w_login_xk>() && window_var<w_login_xk>()->isVisible());
            QVERIFY(!window_var<w_login_ks>());
        } else {
            QVERIFY(window_var<w_login_ks>() && window_var<w_login_ks>()->isVisible());
        }
        QVERIFY(boxes->calls.isEmpty());
    }

    // A wrong password for real: the box's OK, then the entry empty and
    // focused.
    void realWrongPasswordBox()
    {
        boxes.reset();
        install_qt_messagebox();
        QPointer<w_relogin_ks> w = openRelogin();
        real_box box;
        confirmWithRealBox(w, "guess", box);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QCOMPARE(box.text, QStringLiteral("密码错误！"));
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->sle_1->text(), QString());
        QCOMPARE(w->focusWidget(), w->sle_1);
    }

    // A failed remaining-time lookup for real: the box's OK, then the window
    // waits with the confirm button enabled.
    void realLookupFailureBox()
    {
        QVERIFY(sqlca.exec("ALTER TABLE ksksxx RENAME TO ksksxx_gone"));
        boxes.reset();
        install_qt_messagebox();
        QPointer<w_relogin_ks> w = openRelogin();
        real_box box;
        confirmWithRealBox(w, "pemdor", box);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.startsWith("读取考生剩余时间出错！\n"), qPrintable(box.text));
        QVERIFY(w && w->isVisible());
        QVERIFY(w->cb_1->isEnabled());
        QVERIFY(!window_var<w_main>());
        QCOMPARE(gs_time, QStringLiteral("9000"));
    }

    // An exam.ini that is there but cannot be read stops the second login
    // with a box naming it (a real one): no blank paper opens, no grading of
    // a paper of zeros; the window waits. A FIFO in its place holds nothing up.
    void unreadableAnswerFileStops_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lefttime");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO, time left") << "fifo" << "4530" << "不是普通文件";
        QTest::newRow("a FIFO, handed in") << "fifo" << "000" << "不是普通文件";
        QTest::newRow("over the size bound") << "large" << "000" << "文件过大";
    }
    void unreadableAnswerFileStops()
    {
        QFETCH(QString, kind);
        QFETCH(QString, lefttime);
        QFETCH(QString, reason);
        addRecord(lefttime);
        releaseLocks();
        const QString examini = paths::resolve(paths::exam_ini_file(testdir, first));
        QVERIFY(QDir().mkpath(QFileInfo(examini).absolutePath()));
        fifo_watchdog watchdog;
        QByteArray before;
        if (kind == "fifo") {
            QVERIFY(watchdog.make(examini));
        } else {
            before = "[selsin]\r\nans1=0100\r\n" + QByteArray(max_settings_file_size, ';');
            QFile f(examini);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(before);
        }
        boxes.reset();
        install_qt_messagebox();
        QPointer<w_relogin_ks> w = openRelogin();
        real_box box;
        confirmWithRealBox(w, "pemdor", box);
        QVERIFY2(!watchdog.fired(), "the second login waited on exam.ini");
        expectStopped(w, box, examini, reason);
        if (QTest::currentTestFailed()) return;
        lockOpener.stop();
        if (kind == "large") {
            QFile f(examini);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == before);
        }
        QVariantList row{QVariant()};
        QVERIFY(sqlca.selectinto("SELECT hasping FROM ksksxx WHERE examcode = ?", {first}, row));
        QCOMPARE(row[0].toInt(), 0);
    }

    // An exam.ini that is damaged or lost (a real paper's, killed at its
    // 30-second step) stops the second login with a box naming it (a real
    // one): no blank paper opens, nothing is graded, the file stays as it is,
    // and the window waits. Once the file is mended the sitting goes on with
    // the answers in it (or, handed in, goes to the grading).
    void damagedAnswerFileStops_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lefttime");
        QTest::addColumn<QString>("reason");
        for (const answerfile_damage::kind& k : answerfile_damage::kinds())
            QTest::newRow(k.name) << QString::fromLatin1(k.name) << "4530" << QString::fromUtf8(k.reason);
        const answerfile_damage::kind& nul = answerfile_damage::kinds().first();
        QTest::newRow("NUL bytes, handed in") << QString::fromLatin1(nul.name) << "000" << QString::fromUtf8(nul.reason);
    }
    void damagedAnswerFileStops()
    {
        QFETCH(QString, kind);
        QFETCH(QString, lefttime);
        QFETCH(QString, reason);
        releaseLocks();
        w_main* m = firstLogin();
        QVERIFY(m && m->isVisible());
        window_var<w_control>()->timer(0);
        goTo(m->tabpage_9, 1);
        QTest::mouseClick(m->tabpage_9->rb_2, Qt::LeftButton, {}, QPoint(8, m->tabpage_9->rb_2->height() / 2));
        close_all();
        QTRY_VERIFY(!window_var<w_main>());
        QVERIFY(sqlca.exec("UPDATE ksksxx SET lefttime = ? WHERE examcode = ?", {lefttime, first}));
        const QString examini = paths::resolve(paths::exam_ini_file(testdir, first));
        QFile f(examini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray paper = f.readAll();
        f.close();
        QVERIFY(paper.contains("ans1=0100"));
        QVERIFY(answerfile_damage::apply(examini, kind));
        const bool missing = !QFileInfo::exists(examini);
        QByteArray damaged;
        if (!missing) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            damaged = f.readAll();
            f.close();
        }

        gs_time = "9000";
        boxes.reset();
        install_qt_messagebox();
        gs_examcode = first;
        QPointer<w_relogin_ks> w = open_window<w_relogin_ks>();
        real_box box;
        confirmWithRealBox(w, "pemdor", box);
        expectStopped(w, box, examini, reason);
        if (QTest::currentTestFailed()) return;
        // Nothing touched the file, the examinee's row or his scores.
        QCOMPARE(QFileInfo::exists(examini), !missing);
        if (!missing) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == damaged);
            f.close();
        }
        QVariantList row{QVariant(), QVariant()};
        QVERIFY(sqlca.selectinto("SELECT lefttime, hasping FROM ksksxx WHERE examcode = ?", {first}, row));
        QCOMPARE(row[0].toString(), lefttime);
        QCOMPARE(row[1].toInt(), 0);

        // Mended: the same window goes on.
        QFile::remove(examini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(paper), paper.size());
        f.close();
        boxes = std::make_unique<messagebox_recorder>();
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QTRY_VERIFY(!w || w->is_closed());
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        if (lefttime == "000") {
            QCOMPARE(locks, 1);
            QVERIFY(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible());
            QVERIFY(!window_var<w_main>());
        } else {
            m = window_var<w_main>();
            QVERIFY(m && m->isVisible());
            QCOMPARE(gs_time, lefttime);
            QCOMPARE(m->tabpage_9->daan_at(1), QStringLiteral("0100"));
        }
        lockOpener.stop();
    }

    // A sound paper goes on as before: a text-only paper's exam.ini may be
    // empty.
    void soundAnswerFileGoesOn_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("0 bytes") << QByteArray("");
        QTest::newRow("typed text saved") << QByteArray("[wzlr]\r\ncontext=abc\r\n");
    }
    void soundAnswerFileGoesOn()
    {
        QFETCH(QByteArray, content);
        addRecord("4530");
        const QString examini = paths::resolve(paths::exam_ini_file(testdir, first));
        QVERIFY(QDir().mkpath(QFileInfo(examini).absolutePath()));
        QFile f(examini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        QPointer<w_relogin_ks> w = openRelogin();
        w->sle_1->setText("pemdor");
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(boxes->calls.isEmpty(), qPrintable(boxes->texts().join(" | ")));
        QTRY_VERIFY(!w || w->is_closed());
        QVERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());
        QCOMPARE(gs_time, QStringLiteral("4530"));
    }

    // The stored remaining time that counts as a paper handed in: none left,
    // as the status bar reads it.
    void handedInTime_data()
    {
        QTest::addColumn<QString>("lefttime");
        QTest::addColumn<bool>("handedIn");
        QTest::newRow("000") << "000" << true;
        QTest::newRow("00") << "00" << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("030: half a minute") << "030" << false;
        QTest::newRow("100") << "100" << false;
        QTest::newRow("4530") << "4530" << false;
        QTest::newRow("-130: 30 seconds at the bar") << "-130" << false;
    }
    void handedInTime()
    {
        QFETCH(QString, lefttime);
        QFETCH(bool, handedIn);
        addRecord(lefttime);
        releaseLocks();
        QPointer<w_relogin_ks> w = openRelogin();
        w->sle_1->setText("pemdor");
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QTRY_VERIFY(!w || w->is_closed());
        if (handedIn) {
            QCOMPARE(locks, 1);
            QVERIFY(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible());
            QVERIFY(!window_var<w_main>());
            QVERIFY(!window_var<w_control>());
        } else {
            QCOMPARE(locks, 0);
            QVERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());
            QVERIFY(!window_var<w_pingfen>());
        }
        lockOpener.stop();
    }

    // A paper handed in (confirmed, or at time-up) and the program killed
    // before the grading ended: the next login of the examinee leads to the
    // lock and the grading window, never to the paper again; the answer given
    // is in exam.ini for the grading.
    void handedInPaperNeverReopens_data()
    {
        QTest::addColumn<bool>("timeUp");
        QTest::newRow("hand-in confirmed") << false;
        QTest::newRow("time up") << true;
    }
    void handedInPaperNeverReopens()
    {
        QFETCH(bool, timeUp);
        releaseLocks();
        w_main* m = firstLogin();
        QVERIFY(m && m->isVisible());
        w_control* bar = window_var<w_control>();
        QVERIFY(bar);
        bar->timer(0);
        QCOMPARE(row_count("ksksxx", first), 1);
        goTo(m->tabpage_9, 1);
        QTest::mouseClick(m->tabpage_9->rb_2, Qt::LeftButton, {}, QPoint(8, m->tabpage_9->rb_2->height() / 2));
        const QString examini = paths::exam_ini_file(testdir, first);
        QCOMPARE(profilestring(examini, "selsin", "ans1", ""), QStringLiteral("0100"));

        if (timeUp) {
            bar->si_min = 0;
            bar->si_sec = 0;
            bar->timer_event();
        } else {
            boxes->answers = {1};
            bar->st_4_clicked();
            QCOMPARE(boxes->calls.size(), 1);
            QVERIFY(boxes->calls[0].text.startsWith("真的要退出么"));
        }
        QCOMPARE(locks, 1);
        QVERIFY(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible());
        QVERIFY(window_var<w_pingfen>()->handin_note().isEmpty());
        // The program dies here, before the grading: only what is stored counts.
        close_all();
        QTRY_VERIFY(!window_var<w_pingfen>() || window_var<w_pingfen>()->is_closed());
        sqlca.connect(); // the grading window's close let the database go, as the end of a run does
        QVariantList row{QVariant(), QVariant()};
        QVERIFY(sqlca.selectinto("SELECT lefttime, hasping FROM ksksxx WHERE examcode = ?", {first}, row));
        QCOMPARE(row[0].toString(), QStringLiteral("000"));
        QCOMPARE(row[1].toInt(), 0);

        // The second login: the grading, not the paper.
        gs_time = "9000";
        boxes->clear();
        QPointer<w_login_ks> login = open_window<w_login_ks>();
        login->sle_1->setText(first);
        boxes->answers = {1};
        QTest::mouseClick(login->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->calls.size(), 1);
        QVERIFY(boxes->calls[0].text.startsWith("二次登录信息：\r\n"));
        QPointer<w_relogin_ks> re = window_var<w_relogin_ks>().data();
        QVERIFY(re && re->isVisible());
        re->sle_1->setText("pemdor");
        QTest::mouseClick(re->cb_1, Qt::LeftButton);
        QTRY_VERIFY(!re || re->is_closed());
        QCOMPARE(locks, 2);
        QVERIFY(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible());
        QVERIFY(!window_var<w_main>() || window_var<w_main>()->is_closed());
        QVERIFY(!window_var<w_control>() || window_var<w_control>()->is_closed());
        QCOMPARE(profilestring(examini, "selsin", "ans1", ""), QStringLiteral("0100"));
        lockOpener.stop();
    }

    // Another program holds the exam database across the hand-in and the
    // grading, so the hand-in cannot be recorded in the examinee's row; the
    // program ends. The hand-in stands all the same: the next login leads to
    // the grading lock and the grading window, never back to the paper.
    // Once the database takes writes again the record is written (at that
    // login) and the mark is gone; while writes are still kept out the
    // grading window says so and the mark stays for the next chance. A lock
    // on the grading alone leaves the record written and no mark.
    void handInUnderLockNeverReopens_data()
    {
        QTest::addColumn<bool>("timeUp");
        QTest::addColumn<bool>("stepUnderLock"); // the 30-second step met the lock too
        QTest::addColumn<bool>("writesHeldAtRelogin");
        QTest::addColumn<bool>("gradingOnly"); // the lock comes after the hand-in
        QTest::newRow("confirmed, lock gone at the next login") << false << false << false << false;
        QTest::newRow("time up, time saves failed too") << true << true << false << false;
        QTest::newRow("confirmed, writes still kept out at the next login") << false << false << true << false;
        QTest::newRow("lock on the grading alone") << false << false << false << true;
    }
    void handInUnderLockNeverReopens()
    {
        QFETCH(bool, timeUp);
        QFETCH(bool, stepUnderLock);
        QFETCH(bool, writesHeldAtRelogin);
        QFETCH(bool, gradingOnly);
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        releaseLocks();
        w_main* m = firstLogin();
        QVERIFY(m && m->isVisible());
        w_control* bar = window_var<w_control>();
        QVERIFY(bar);
        bar->timer(0);
        goTo(m->tabpage_9, 1);
        QTest::mouseClick(m->tabpage_9->rb_2, Qt::LeftButton, {}, QPoint(8, m->tabpage_9->rb_2->height() / 2));
        // From here every box is a real one: Yes where it asks, else its default.
        boxes.reset();
        install_qt_messagebox();
        every_real_box answer;
        if (!stepUnderLock) bar->timer_event();
        const QString kept = gradingOnly ? QStringLiteral("000") : stepUnderLock ? QStringLiteral("9000") : QStringLiteral("8930");
        database_holder holder;
        if (!gradingOnly) QVERIFY(holder.take(db));
        if (stepUnderLock) {
            bar->timer_event();
            QCOMPARE(answer.seen.size(), 1);
            QVERIFY2(answer.seen[0].startsWith(QStringLiteral("错误|剩余时间没有保存")), qPrintable(answer.seen[0]));
        }
        answer.seen.clear();
        if (timeUp) {
            bar->si_min = 0;
            bar->si_sec = 0;
            bar->timer_event();
        } else {
            QTest::mouseClick(bar->st_4, Qt::LeftButton);
        }
        QTRY_VERIFY(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible());
        QCOMPARE(locks, 1);
        if (timeUp) QVERIFY(answer.seen.isEmpty());
        else QVERIFY2(answer.seen.size() == 1 && answer.seen[0].startsWith(QStringLiteral("考试系统|真的要退出么")),
                      qPrintable(answer.seen.join(" | ")));
        const QString note = window_var<w_pingfen>()->handin_note();
        if (gradingOnly) {
            QVERIFY2(note.isEmpty(), qPrintable(note));
            QVERIFY(holder.take(db));
            QTest::mouseClick(window_var<w_pingfen>()->cb_1, Qt::LeftButton);
            QVERIFY2(!answer.seen.isEmpty() && answer.seen.last().contains(QStringLiteral("下列成绩没有保存成功")),
                     qPrintable(answer.seen.join(" | ")));
        } else {
            QVERIFY2(note.startsWith("交卷记录没有保存成功：" + transaction::in_use_text(db)) &&
                         note.contains(QStringLiteral("再次登录时进入评分")),
                     qPrintable(note));
        }
        QCOMPARE(handin::pending(), !gradingOnly);
        // The program ends; then the lock ends.
        close_all();
        QTRY_VERIFY(!window_var<w_pingfen>() || window_var<w_pingfen>()->is_closed());
        QVERIFY(holder.release());
        sqlca.connect();
        QVariantList row{QVariant(), QVariant()};
        QVERIFY(sqlca.selectinto("SELECT lefttime, hasping FROM ksksxx WHERE examcode = ?", {first}, row));
        QCOMPARE(row[0].toString(), kept);
        QCOMPARE(row[1].toInt(), 0);

        // The second login: the grading, not the paper.
        database_holder writer;
        if (writesHeldAtRelogin) QVERIFY(writer.take(db, false));
        gs_time = "9000";
        answer.seen.clear();
        QPointer<w_login_ks> login = open_window<w_login_ks>();
        login->sle_1->setText(first);
        QTest::mouseClick(login->cb_1, Qt::LeftButton);
        QTRY_VERIFY(window_var<w_relogin_ks>() && window_var<w_relogin_ks>()->isVisible());
        QPointer<w_relogin_ks> re = window_var<w_relogin_ks>().data();
        re->sle_1->setText("pemdor");
        QTest::mouseClick(re->cb_1, Qt::LeftButton);
        QTRY_VERIFY(!re || re->is_closed());
        QCOMPARE(locks, 2);
        QVERIFY(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible());
        QVERIFY(!window_var<w_main>() || window_var<w_main>()->is_closed());
        QVERIFY(!window_var<w_control>() || window_var<w_control>()->is_closed());
        QVERIFY2(answer.seen.size() == 1 && answer.seen[0].contains(QStringLiteral("二次登录信息：")),
                 qPrintable(answer.seen.join(" | ")));
        QCOMPARE(profilestring(paths::exam_ini_file(testdir, first), "selsin", "ans1", ""), QStringLiteral("0100"));
        const QString again = window_var<w_pingfen>()->handin_note();
        if (writesHeldAtRelogin) {
            QVERIFY2(again.startsWith("交卷记录没有保存成功：" + transaction::in_use_text(db)), qPrintable(again));
            QVERIFY(handin::pending());
            QVERIFY(writer.release());
        } else {
            QVERIFY2(again.isEmpty(), qPrintable(again));
            QVERIFY(!handin::pending());
        }
        QVERIFY(sqlca.selectinto("SELECT lefttime, hasping FROM ksksxx WHERE examcode = ?", {first}, row));
        QCOMPARE(row[0].toString(), writesHeldAtRelogin ? kept : QStringLiteral("000"));
        QCOMPARE(row[1].toInt(), 0);
        answer.poll.stop();
        set_messagebox_handler(nullptr);
        lockOpener.stop();
    }

    // Whatever stands at the hand-in mark's place counts as a mark, a
    // dangling link too (what a failed or half-done write may leave): the
    // second login goes to the grading, never back to the paper, though the
    // examinee's row still keeps time left. The record is written then and
    // the mark goes.
    void handInMarkOfAnyKindCounts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("mark file") << "file";
        QTest::newRow("dangling link") << "dangling link";
    }
    void handInMarkOfAnyKindCounts()
    {
        QFETCH(QString, kind);
        addRecord("4530");
        gs_examcode = first;
        const QString mark = handin::mark_file();
        QVERIFY(QDir().mkpath(QFileInfo(mark).absolutePath()));
        if (kind == "file") QCOMPARE(setprofilestring(mark, "handin", "examcode", first), 1);
        else QVERIFY(QFile::link(mark + ".gone", mark));
        releaseLocks();
        QPointer<w_relogin_ks> re = openRelogin();
        QVERIFY(re);
        re->sle_1->setText("pemdor");
        QTest::mouseClick(re->cb_1, Qt::LeftButton);
        QTRY_VERIFY(!re || re->is_closed());
        lockOpener.stop();
        QCOMPARE(locks, 1);
        QVERIFY(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible());
        QVERIFY(!window_var<w_main>());
        QVERIFY2(window_var<w_pingfen>()->handin_note().isEmpty(), qPrintable(window_var<w_pingfen>()->handin_note()));
        QVERIFY(!handin::pending());
        QVERIFY(!QFileInfo(mark).isSymLink());
        QVariantList row{QVariant()};
        QVERIFY(sqlca.selectinto("SELECT lefttime FROM ksksxx WHERE examcode = ?", {first}, row));
        QCOMPARE(row[0].toString(), QStringLiteral("000"));
    }

    // A second login through the exam-mode login: the answers given before
    // are back on the page, exam.ini keeps them, nothing is prepared anew and
    // the status bar counts on from the stored time.
    void secondLoginFindsTheAnswersAgain()
    {
        QPointer<w_login_ks> login = open_window<w_login_ks>();
        login->sle_1->setText(first);
        boxes->answers = {1};
        QTest::mouseClick(login->cb_1, Qt::LeftButton);
        QVERIFY2(boxes->calls.size() == 1, qPrintable(boxes->texts().join(" | ")));
        w_main* m = window_var<w_main>();
        QVERIFY(m);
        uo_selsin* page = m->tabpage_9;
        QVERIFY(page && page->total > 2);
        goTo(page, 2);
        QTest::mouseClick(page->rb_3, Qt::LeftButton, {}, QPoint(8, page->rb_3->height() / 2));
        const QString examini = paths::exam_ini_file(testdir, first);
        QCOMPARE(profilestring(examini, "selsin", "ans2", ""), QStringLiteral("0010"));
        const QString drawn = profilestring(examini, "selsin", "num1", "");
        QVERIFY(sqlca.exec("UPDATE ksksxx SET lefttime = '4530' WHERE examcode = ?", {first}));
        close_all();
        QTRY_VERIFY(!window_var<w_main>());

        gs_time = "9000";
        boxes->clear();
        login = open_window<w_login_ks>();
        login->sle_1->setText(first);
        boxes->answers = {1};
        QTest::mouseClick(login->cb_1, Qt::LeftButton);
        QCOMPARE(boxes->calls.size(), 1);
        QVERIFY(boxes->calls[0].text.startsWith("二次登录信息：\r\n"));
        QPointer<w_relogin_ks> re = window_var<w_relogin_ks>().data();
        QVERIFY(re && re->isVisible());
        re->sle_1->setText("pemdor");
        QTest::mouseClick(re->cb_1, Qt::LeftButton);
        QTRY_VERIFY(!re || re->is_closed());

        QCOMPARE(gs_time, QStringLiteral("4530"));
        m = window_var<w_main>();
        QVERIFY(m && m->isVisible());
        QCOMPARE(m->tabpage_9->daan_at(2), QStringLiteral("0010"));
        goTo(m->tabpage_9, 2);
        QVERIFY(m->tabpage_9->rb_3->isChecked());
        QCOMPARE(profilestring(examini, "selsin", "ans2", ""), QStringLiteral("0010"));
        QCOMPARE(profilestring(examini, "selsin", "num1", ""), drawn);
        QCOMPARE(row_count("ksksxx", first), 1);
        QCOMPARE(row_count("ksfshk", first), 1);
    }

    // Another program takes the database during a second login: before it
    // (the remaining-time read fails, the window waits) or right after the
    // remaining time was read (the examination window's reads fail: its
    // question texts, its name lookup; it does not go on). Either way the
    // step waits about the bound in all and says so in one real box naming
    // the file.
    void lockedDuringSecondLogin_data()
    {
        QTest::addColumn<bool>("midway");
        QTest::addColumn<QString>("boxStart");
        QTest::newRow("held from the start") << false << "错误|读取考生剩余时间出错！";
        QTest::newRow("taken after the remaining time was read") << true << "错误|";
    }
    void lockedDuringSecondLogin()
    {
        QFETCH(bool, midway);
        QFETCH(QString, boxStart);
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        releaseLocks();
        w_main* m = firstLogin();
        QVERIFY(m && m->isVisible());
        window_var<w_control>()->timer(0);
        close_all();
        QTRY_VERIFY(!window_var<w_main>());
        QVERIFY(sqlca.exec("UPDATE ksksxx SET lefttime = ? WHERE examcode = ?", {"4000", first}));

        boxes.reset();
        install_qt_messagebox();
        gs_examcode = first;
        QPointer<w_relogin_ks> w = open_window<w_relogin_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClicks(w->sle_1, "pemdor");
        database_holder holder;
        // Midway: the lock comes as the examination window is being made.
        bool taken = false, held = false;
        event_hook hook([&](QObject* o) {
            if (!midway || taken || !o->inherits("w_main")) return;
            taken = true;
            held = holder.take(db);
        });
        if (!midway) QVERIFY(holder.take(db));
        every_real_box answer;
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        const qint64 stepMs = t.elapsed();
        QTest::qWait(300);
        holder.release();
        QCOMPARE(taken, midway);
        QCOMPARE(held, midway);
        qInfo("second login under a lock: %lld ms, %lld boxes", stepMs, qlonglong(answer.seen.size()));
        QVERIFY2(answer.seen.size() == 1, qPrintable(answer.seen.join(" | ")));
        QVERIFY2(answer.seen[0].startsWith(boxStart) && answer.seen[0].contains("“" + db + "”") &&
                     answer.seen[0].contains(QStringLiteral("正被其他程序使用（等待3秒后仍被锁定）")),
                 qPrintable(answer.seen[0]));
        QVERIFY2(stepMs >= transaction::lock_wait_ms - 100 && stepMs < transaction::lock_wait_ms + 1500,
                 qPrintable(QString::number(stepMs)));
        // Nothing went on on what could not be read; the time is kept.
        QTRY_VERIFY(!window_var<w_main>() || !window_var<w_main>()->isVisible());
        QVariantList row{QVariant()};
        QVERIFY(sqlca.selectinto("SELECT lefttime FROM ksksxx WHERE examcode = ?", {first}, row));
        QCOMPARE(row[0].toString(), QStringLiteral("4000"));
        lockOpener.stop();
    }
};

QTEST_MAIN(tst_w_relogin)
#include "tst_w_relogin.moc"
