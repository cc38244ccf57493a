#include "admin/w_login_score.h"
#include "login/w_login_ks.h"
#include "login/w_relogin_ks.h"
#include "loginfixture.h"
#include "platform/transaction.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

using namespace loginfixture;

// The exam-mode login on an installation of the exam-mode sample: every road
// of the login button with its boxes, the entry afterwards and the next
// window; the administrator shortcut's keys; Enter and Esc.
class tst_w_login_ks : public exam_room_test {
    Q_OBJECT

    static QString info(const QString& name, const QString& sex, const QString& line, const QString& no)
    {
        return "考生姓名：" + name + "\r\n考生性别：" + sex + "\r\n考生专业：" + line + "\r\n考生学号：" + no +
               "\r\n\r\n请检查考生信息是否正确！";
    }

private slots:
    void init()
    {
        begin_case();
    }

    void cleanup() { end_case(); }

    void window()
    {
        w_login_ks* w = open_window<w_login_ks>();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Vantrel"));
        QCOMPARE(w->size(), QSize(552, 407)); // the background picture's own size
        QCOMPARE(w->st_1->text(), QStringLiteral("输入准考证号："));
        QCOMPARE(w->cb_1->text(), QStringLiteral("登录[&R]"));
        QCOMPARE(w->cb_2->text(), QStringLiteral("退出[&Q]"));
        QCOMPARE(w->sle_1->palette().color(QPalette::Base), QColor(240, 240, 240));
        QVERIFY(w->cb_1->isDefault());
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), w->sle_1);
        w->grab().save("w_login_ks.png");
    }

    // The login button's roads: the boxes in order, the entry and focus
    // afterwards and the window that is open at the end.
    void attempts_data()
    {
        QTest::addColumn<QString>("setup"); // SQL run before the attempt
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("entryAfter");
        QTest::addColumn<bool>("focusInEntry"); // the attempt puts the focus into the entry
        QTest::addColumn<QString>("next"); // "login", "w_main" or "w_relogin_ks"

        const QString zhang = info("张伟", "男", "计算机科学与技术", "S230001");
        const QString second = "二次登录信息：\r\n" + zhang;
        QTest::newRow("empty number") << "" << "" << QList<int>{} << QStringList{"错误"}
                                      << QStringList{"准考证号不能为空！"} << "" << true << "login";
        QTest::newRow("unknown number") << "" << "9999" << QList<int>{} << QStringList{"错误"}
                                        << QStringList{"不存在这个考号，请重新输入！"} << "" << true << "login";
        QTest::newRow("leading blank") << "" << " " + first << QList<int>{} << QStringList{"错误"}
                                       << QStringList{"不存在这个考号，请重新输入！"} << "" << true << "login";
        QTest::newRow("quote in the number") << "" << "1' OR '1'='1" << QList<int>{} << QStringList{"错误"}
                                             << QStringList{"不存在这个考号，请重新输入！"} << "" << true << "login";
        QTest::newRow("roster lookup fails") << "DROP TABLE ksxx" << first << QList<int>{} << QStringList{"错误"}
                                             << QStringList{"无法连接数据库！系统文件遭到破坏或ODBC损坏！"} << first
                                             << false << "login";
        QTest::newRow("already graded") << "" << graded << QList<int>{} << QStringList{"错误"}
                                        << QStringList{"该考号考生已经考试完毕！"} << graded << false << "login";
        QTest::newRow("first login, No") << "" << first << QList<int>{2} << QStringList{"考生信息"}
                                         << QStringList{zhang} << first << true << "login";
        QTest::newRow("first login, Yes") << "" << first << QList<int>{1} << QStringList{"考生信息"}
                                          << QStringList{zhang} << first << false << "w_main";
        const QString row = "INSERT INTO ksksxx (examcode, lefttime, hasping) VALUES ('" + first + "', '4530', ";
        QTest::newRow("second login, No") << row + "0)" << first << QList<int>{2} << QStringList{"考生信息"}
                                          << QStringList{second} << first << true << "login";
        QTest::newRow("second login, Yes") << row + "0)" << first << QList<int>{1} << QStringList{"考生信息"}
                                           << QStringList{second} << first << false << "w_relogin_ks";
        QTest::newRow("hasping null is a second login") << row + "NULL)" << first << QList<int>{1}
                                                        << QStringList{"考生信息"} << QStringList{second} << first
                                                        << false << "w_relogin_ks";
        QTest::newRow("record lookup fails") << "DROP TABLE ksksxx" << first << QList<int>{} << QStringList{"错误"}
                                             << QStringList{"无法连接数据库！系统文件遭到破坏或ODBC损坏！"} << first
                                             << false << "login";
        QTest::newRow("null roster data") << "UPDATE ksxx SET stuname = NULL, stuno = NULL WHERE examcode = '" + first +
                                                 "'"
                                          << first << QList<int>{2} << QStringList{"考生信息"}
                                          << QStringList{info("", "男", "计算机科学与技术", "")} << first << true
                                          << "login";
    }
    void attempts()
    {
        QFETCH(QString, setup);
        QFETCH(QString, typed);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, texts);
        QFETCH(QString, entryAfter);
        QFETCH(bool, focusInEntry);
        QFETCH(QString, next);

        if (!setup.isEmpty()) QVERIFY2(sqlca.exec(setup), qPrintable(sqlca.sqlerrtext));
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_1->setText(typed);
        w->cb_2->setFocus(); // the focus moves only where the attempt puts it
        boxes->answers = answers;
        QTest::mouseClick(w->cb_1, Qt::LeftButton);

        QStringList gotTitles;
        for (const auto& c : boxes->calls) gotTitles << c.title;
        QCOMPARE(gotTitles, titles);
        QCOMPARE(boxes->texts(), texts);
        for (const auto& c : boxes->calls) {
            if (c.title == "考生信息") {
                QCOMPARE(c.icon, mb_icon::question);
                QCOMPARE(c.buttons, mb_buttons::yesno);
                QCOMPARE(c.default_button, 2);
            } else {
                QCOMPARE(c.icon, mb_icon::stopsign);
                QCOMPARE(c.buttons, mb_buttons::ok);
            }
        }
        QCOMPARE(gs_examcode, typed);
        QVERIFY(!QGuiApplication::overrideCursor()); // the arrow again
        if (next == "login") {
            QVERIFY(w && w->isVisible());
            QVERIFY(w->cb_1->isEnabled());
            QVERIFY(w->cb_2->isEnabled());
            QCOMPARE(w->sle_1->text(), entryAfter);
            // Where the attempt does not put the focus, the window system moves
            // it off the disabled buttons as it likes.
            if (focusInEntry) QVERIFY(w->sle_1->hasFocus());
            if (!setup.startsWith("DROP")) QCOMPARE(row_count("ksksxx", first), setup.startsWith("INSERT") ? 1 : 0);
            QVERIFY(!window_var<w_main>());
            QVERIFY(!window_var<w_relogin_ks>());
        } else {
            QTRY_VERIFY(!w || w->is_closed());
            if (next == "w_main") {
                QVERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());
                QCOMPARE(row_count("ksksxx", first), 1);
                QCOMPARE(row_count("ksfshk", first), 1);
            } else {
                QVERIFY(window_var<w_relogin_ks>() && window_var<w_relogin_ks>()->isVisible());
                QVERIFY(!window_var<w_main>());
            }
        }
    }

    // Another program holding the exam database. A lock that ends within the
    // bound goes unnoticed: the confirmation comes. One that lasts ends the
    // attempt after a bounded wait with a box naming the file as in use (not
    // a broken database): the login stays open with the entry as typed and
    // nothing is written. A lock for writing lets the lookups through; the
    // preparation then stops with the same words and leaves no row.
    void lockedDatabase_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<int>("holdMs"); // below 0: held until the attempt is over
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("texts"); // the boxes' texts start so; "<in use>" stands for the in-use text
        QTest::newRow("released within the bound")
            << true << 1000 << QList<int>{2} << QStringList{"考生姓名：张伟\r\n"};
        QTest::newRow("held") << true << -1 << QList<int>{} << QStringList{"无法读取考生信息：<in use>"};
        QTest::newRow("held for writing")
            << false << -1 << QList<int>{1}
            << QStringList{"考生姓名：张伟\r\n", "考生考试记录写入失败，考试准备没有完成！\n<in use>"};
    }
    void lockedDatabase()
    {
        QFETCH(bool, exclusive);
        QFETCH(int, holdMs);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, texts);
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_1->setText(first);
        boxes->answers = answers;
        database_holder holder;
        QVERIFY(holder.take(db, exclusive, holdMs));
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(t.elapsed() < 60000, "the login waited for the lock");
        holder.release();
        QCOMPARE(boxes->calls.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QString text = texts[i];
            text.replace("<in use>", transaction::in_use_text(db));
            QVERIFY2(boxes->calls[i].text.startsWith(text), qPrintable(boxes->calls[i].text));
        }
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->sle_1->text(), first);
        QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(row_count("ksksxx", first), 0);
        QCOMPARE(row_count("ksfshk", first), 0);
        QVERIFY(!window_var<w_main>());
    }

    // The in-use box for real, answered with Enter; the next attempt, once
    // the lock is gone, goes on to the confirmation.
    void lockedDatabaseRealBox()
    {
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        boxes.reset();
        install_qt_messagebox();
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_1->setText(first);
        database_holder holder;
        QVERIFY(holder.take(db));
        real_box box;
        box.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.contains("“" + db + "”") && box.text.contains("正被其他程序使用") && !box.text.contains("损坏"),
                 qPrintable(box.text));
        QVERIFY(w && w->isVisible() && w->cb_1->isEnabled());
        QVERIFY(holder.release());
        real_box again;
        again.answer_with(Qt::Key_Return); // No, the default
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        set_messagebox_handler(nullptr);
        QVERIFY(again.seen);
        QCOMPARE(again.title, QStringLiteral("考生信息"));
    }

    // A preparation that stops (here: an exam folder that cannot be made)
    // leaves the login up with both buttons enabled and the arrow pointer.
    void preparationFailureGivesTheButtonsBack()
    {
        QFile::remove(inst->volume());
        QVERIFY(QDir().mkpath(inst->volume()));
        QFile blocker(inst->volume() + "/" + testdir);
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the exam folder must be
        blocker.close();
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        w->sle_1->setText(first);
        boxes->answers = {1};
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        QVERIFY2(boxes->calls.size() >= 2, qPrintable(boxes->texts().join(" | ")));
        QVERIFY(w && w->isVisible());
        QVERIFY(w->cb_1->isEnabled());
        QVERIFY(w->cb_2->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!window_var<w_main>());
        QCOMPARE(row_count("ksksxx", first), 0); // the next attempt is a first login again
    }

    // Ctrl alone with F9..F12 hands over to the administrator login, also
    // while the focus is in the entry; its Back brings a fresh login.
    void shortcutOpensAdministratorLogin_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inEntry");
        QTest::newRow("Ctrl+F9 in the entry") << int(Qt::Key_F9) << true;
        QTest::newRow("Ctrl+F10 on a button") << int(Qt::Key_F10) << false;
        QTest::newRow("Ctrl+F11 in the entry") << int(Qt::Key_F11) << true;
        QTest::newRow("Ctrl+F12 on a button") << int(Qt::Key_F12) << false;
    }
    void shortcutOpensAdministratorLogin()
    {
        QFETCH(int, key);
        QFETCH(bool, inEntry);
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(inEntry ? static_cast<QWidget*>(w->sle_1) : w->cb_2, Qt::Key(key), Qt::ControlModifier);
        QTRY_VERIFY(!w || w->is_closed());
        QPointer<w_login_score> admin = window_var<w_login_score>().data();
        QVERIFY(admin && admin->isVisible());
        QVERIFY(boxes->calls.isEmpty());
        QTest::mouseClick(admin->cb_2, Qt::LeftButton); // Back
        QTRY_VERIFY(!admin || admin->is_closed());
        w_login_ks* again = window_var<w_login_ks>();
        QVERIFY(again && again != w.data() && again->isVisible());
    }

    // F9 alone
    // and Ctrl+Shift+F9 do nothing.
    void shortcutKeysThatDoNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("F9 alone") << int(Qt::Key_F9) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+Shift+F9") << int(Qt::Key_F9) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+Shift+F12") << int(Qt::Key_F12) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+F8") << int(Qt::Key_F8) << int(Qt::ControlModifier);
        QTest::newRow("Alt+F10") << int(Qt::Key_F10) << int(Qt::AltModifier);
    }
    void shortcutKeysThatDoNothing()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->sle_1, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QTest::keyClick(w->cb_1, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QTest::qWait(20);
        QVERIFY(w && w->isVisible());
        QVERIFY(!window_var<w_login_score>());
        QVERIFY(boxes->calls.isEmpty());
    }

    // Enter in the entry presses the login button.
    void enterLogsIn()
    {
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClicks(w->sle_1, "9999");
        QTest::keyClick(w->sle_1, Qt::Key_Return);
        QCOMPARE(boxes->texts(), QStringList{"不存在这个考号，请重新输入！"});
    }

    // Esc is the exit button: the window closes and the application is told
    // to quit.
    void escapeExits()
    {
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->sle_1, Qt::Key_Escape);
        QTRY_VERIFY(!w || w->is_closed());
        QVERIFY(boxes->calls.isEmpty());
    }

    // The first-login box for real: Enter answers No (the default) and the
    // window waits again with the focus in the entry.
    void realConfirmationBoxDefaultsToNo()
    {
        boxes.reset();
        install_qt_messagebox();
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_1->setText(first);
        real_box box;
        box.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        set_messagebox_handler(nullptr);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("考生信息"));
        QVERIFY2(box.text.startsWith("考生姓名：张伟\n考生性别：男\n"), qPrintable(box.text));
        QVERIFY(w && w->isVisible());
        QVERIFY(w->cb_1->isEnabled());
        QCOMPARE(row_count("ksksxx", first), 0);
        QVERIFY(!window_var<w_main>());
    }

    // Every refusal and the second-login question for real, each answered
    // with Enter (OK, or No for the question).
    void realBoxes_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // the box's text starts so
        QTest::addColumn<QString>("entryAfter");
        QTest::newRow("empty") << "" << "" << "错误" << "准考证号不能为空！" << "";
        QTest::newRow("unknown") << "" << "9999" << "错误" << "不存在这个考号，请重新输入！" << "";
        QTest::newRow("graded") << "" << graded << "错误" << "该考号考生已经考试完毕！" << graded;
        QTest::newRow("database error") << "DROP TABLE ksksxx" << first << "错误"
                                        << "无法连接数据库！系统文件遭到破坏或ODBC损坏！" << first;
        QTest::newRow("second login, No")
            << "INSERT INTO ksksxx (examcode, lefttime, hasping) VALUES ('" + first + "', '4530', 0)" << first
            << "考生信息" << "二次登录信息：\n考生姓名：张伟\n" << first;
    }
    void realBoxes()
    {
        QFETCH(QString, setup);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, entryAfter);
        if (!setup.isEmpty()) QVERIFY2(sqlca.exec(setup), qPrintable(sqlca.sqlerrtext));
        boxes.reset();
        install_qt_messagebox();
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_1->setText(typed);
        real_box box;
        box.answer_with(Qt::Key_Return);
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        set_messagebox_handler(nullptr);
        QVERIFY(box.seen);
        QCOMPARE(box.title, title);
        QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->sle_1->text(), entryAfter);
        QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());
        QVERIFY(!window_var<w_relogin_ks>());
    }
};

QTEST_MAIN(tst_w_login_ks)
#include "tst_w_login_ks.moc"
