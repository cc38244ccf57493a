// The first sitting of the exam-mode end-to-end test, as a program of its own
// so that the test can kill it: it starts the examination client on the
// program folder given as its argument (the environment of the test names the
// user folders), logs the examinee in, answers the first single-choice
// questions and the typing question through the windows, lets the status bar
// save the remaining time once, reports every answer exam.ini has taken and
// then waits to be killed.
#include "app/globals.h"
#include "app/qorvex.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "examdriver.h"
#include "login/w_login_ks.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/messagebox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int fail(const QString& why)
{
    say(QStringLiteral("FAIL ") + why);
    return 1;
}

int sitting()
{
    // Every box is reported; the examinee confirms his data.
    set_messagebox_handler([](const messagebox_call& c) {
        say(QStringLiteral("BOX ") + c.title + QLatin1Char('|') + QString(c.text).replace(QLatin1String("\r\n"), "/"));
        return 1;
    });
    set_first_window_opener(qorvex::first_window::w_login_ks, [] { open_window<w_login_ks>(); });
    application().create_event();
    if (application().open_event() != qorvex::first_window::w_login_ks) return fail(QStringLiteral("no exam-mode login"));

    w_login_ks* login = window_var<w_login_ks>();
    login->sle_1->setText(examdriver::examcode);
    QTest::mouseClick(login->cb_1, Qt::LeftButton);
    w_main* m = window_var<w_main>();
    if (!m || !m->isVisible()) return fail(QStringLiteral("no examination window"));

    const QString examini = paths::exam_ini_file(testdir, examdriver::examcode);
    uo_selsin* page = m->tabpage_9;
    for (int n = 1; n <= examdriver::answered_before_kill; ++n) {
        const QString code = examdriver::planned_code(examini, n);
        examdriver::answer(page, n, code);
        const QString stored = profilestring(examini, "selsin", "ans" + QString::number(n), "");
        if (stored != code) return fail(QStringLiteral("answer %1 not stored").arg(n));
        say(QStringLiteral("ACK selsin %1 %2").arg(n).arg(stored));
    }

    uo_typing* typing = m->tabpage_8;
    typing->mle_2->setFocus();
    QInputMethodEvent e;
    e.setCommitString(examdriver::typed);
    QApplication::sendEvent(typing->mle_2, &e);
    QTest::mouseClick(typing->cb_1, Qt::LeftButton);
    say(QStringLiteral("ACK wzlr ") + profilestring(examini, "wzlr", "context", ""));

    // One 30-second step of the status bar: the remaining time is saved.
    w_control* bar = window_var<w_control>();
    if (!bar) return fail(QStringLiteral("no status bar"));
    bar->timer_event();
    say(QStringLiteral("SAVED ") + gs_time);
    say(QStringLiteral("READY"));
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc != 2) return fail(QStringLiteral("usage: exam_first_sitting PROGRAM-FOLDER"));
    paths::set_program_folder(QString::fromLocal8Bit(argv[1]));
    return sitting();
}
