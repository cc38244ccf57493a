#include "login/w_relogin_ks.h"

#include "app/globals.h"
#include "desk/w_main.h"
#include "grading/w_pingfen.h"
#include "login/w_login_ks.h"
#include "platform/paths.h"
#include "shared/answerfile.h"
#include "shared/handin.h"
#include "shared/messagebox.h"
#include "shared/modules.h"
#include "shared/secure_compare.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

w_relogin_ks::w_relogin_ks(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowTitle(QStringLiteral("二次登录"));
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    set_background(this, Qt::white);
    setAutoFillBackground(true);
    setFixedSize(ux_to_px(1189), uy_to_px(536));

    st_1 = new QLabel(QStringLiteral("请监考教师输入二次登录密码"), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    QPalette purple = st_1->palette();
    purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
    st_1->setPalette(purple);
    place_units(st_1, 297, 64, 782, 56);
    st_1->resize(st_1->width(), qMax(st_1->height(), st_1->sizeHint().height()));

    p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    p_1->setPixmap(QPixmap(QStringLiteral(":/picsource/relogin.jpg")));
    p_1->move(ux_to_px(50), uy_to_px(104));
    p_1->adjustSize();

    sle_1 = new QLineEdit(this);
    sle_1->setObjectName(QStringLiteral("sle_1"));
    sle_1->setEchoMode(QLineEdit::Password);
    place_units(sle_1, 306, 168, 782, 84);

    cb_1 = new QPushButton(QStringLiteral("登录[&R]"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    place_units(cb_1, 206, 328, 402, 84);
    cb_2 = new QPushButton(QStringLiteral("返回[&B]"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    place_units(cb_2, 690, 328, 402, 84);
    for (QPushButton* b : {cb_1, cb_2}) b->setAutoDefault(false);
    cb_1->setDefault(true);
    setTabOrder(sle_1, cb_1);
    setTabOrder(cb_1, cb_2);

    connect(cb_1, &QPushButton::clicked, this, &w_relogin_ks::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_relogin_ks::cb_2_clicked);
}

void w_relogin_ks::open_event()
{
    centre();
    QPalette pal = sle_1->palette();
    pal.setColor(QPalette::Base, QColor(240, 240, 240));
    sle_1->setPalette(pal);
    i_off = false;
    sle_1->setFocus();
}

int w_relogin_ks::closequery() { return i_off ? 0 : 1; }

void w_relogin_ks::cb_1_clicked()
{
    if (!is_invigilator_password(sle_1->text())) {
        messagebox(QStringLiteral("错误"), QStringLiteral("密码错误！"), mb_icon::stopsign);
        sle_1->setText(QString());
        sle_1->setFocus();
        return;
    }
    cb_1->setEnabled(false);
    // The sitting goes on from the answers in exam.ini: one that cannot be
    // read, is damaged or lost would open a blank paper or grade it 0. The
    // window stays, and the file is left as it is for the invigilator.
    const QString paper = paths::resolve(paths::exam_ini_file(testdir, gs_examcode));
    const QString unusable = answer_file_problem(paper, true);
    if (!unusable.isEmpty()) {
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("答案文件“") + paper + QStringLiteral("”无法使用：") + unusable +
                       QStringLiteral("。\r\n考试无法继续，请立即报告监考老师。"),
                   mb_icon::stopsign);
        cb_1->setEnabled(true);
        return;
    }
    // A hand-in whose record the database could not take at the time stands
    // all the same: the grading (the lock first), never the paper. Its record
    // is written now if the database takes it.
    if (handin::pending()) {
        QString why;
        const QString note = handin::retry(&why) ? QString() : QStringLiteral("交卷记录没有保存成功：") + why;
        open_window<w_pingfen>(note);
        i_off = true;
        cb_1->setEnabled(true);
        close_window();
        return;
    }
    // The remaining time saved for the examinee. A failed lookup is reported
    // and the window stays, rather than giving the full time again; a row
    // without a stored time keeps the start value.
    QVariantList out{QVariant()};
    sqlca.selectinto(QStringLiteral("SELECT lefttime FROM ksksxx WHERE examcode = ?"), {gs_examcode}, out);
    if (sqlca.sqlcode == -1) {
        messagebox(QStringLiteral("错误"), QStringLiteral("读取考生剩余时间出错！\r\n") + sqlca.sqlerrtext,
                   mb_icon::stopsign);
        cb_1->setEnabled(true);
        return;
    }
    if (sqlca.sqlcode == 0 && !out.value(0).isNull()) gs_time = out.value(0).toString();
    // A row that keeps no remaining time is a paper handed in (the hand-in
    // records it so before grading starts) or one whose time ran out: the
    // examinee goes to the grading (the lock first), never back to the paper.
    if (sqlca.sqlcode == 0 && !out.value(0).isNull() && handed_in(gs_time)) open_window<w_pingfen>();
    else open_window<w_main>();
    i_off = true;
    cb_1->setEnabled(true);
    close_window();
}

bool w_relogin_ks::handed_in(const QString& lefttime)
{
    // Read as the status bar reads it: what it would hand in at its first
    // step has no time left.
    const remaining_time t = parse_time_text(lefttime);
    return t.minutes <= 0 && t.seconds <= 0;
}

void w_relogin_ks::cb_2_clicked()
{
    i_off = true;
    open_login();
    close_window();
}

void w_relogin_ks::reject() { cb_2_clicked(); }

void w_relogin_ks::open_login() { open_window<w_login_ks>(); }
