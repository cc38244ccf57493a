/*
 * Runs the administrator login: the password in sle_1 is checked with is_invigilator_password. A
 * match opens the data-management window through open_dbmanager and closes this one; a mismatch
 * shows an error box and clears the field. closequery answers 1 until a button sets i_off, and
 * open_event clears it again on every open. Back, and Esc through reject, reach the virtual
 * open_back_window, which the subclass redirects to the other opener.
 */
#include "admin/w_login_score.h"

#include "admin/w_dbmanager.h"

#include "app/globals.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/messagebox.h"
#include "shared/secure_compare.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

bool open_dbmanager()
{
    open_window<w_dbmanager>();
    return true;
}

w_login_score::opener& w_login_score::login_ks_opener()
{
    // A function-local static: one opener of each kind, shared by this class and its subclass,
    // empty until the login subsystem assigns it.
    static opener o;
    return o;
}

w_login_score::opener& w_login_score::login_xk_opener()
{
    static opener o;
    return o;
}

w_login_score::w_login_score(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowTitle(QStringLiteral("数据管理登录"));
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    set_background(this, Qt::white);

    // Creation order as the window lists its controls.
    p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    p_1->setPixmap(QPixmap(QStringLiteral(":/picsource/relogin.jpg")));
    p_1->move(ux_to_px(73), uy_to_px(64));
    p_1->adjustSize();

    cb_2 = new QPushButton(QStringLiteral("返回[&B]"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    place_units(cb_2, 777, 356, 366, 112);
    cb_1 = new QPushButton(QStringLiteral("登录[&R]"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    place_units(cb_1, 343, 356, 366, 112);
    // Enter presses Login wherever the focus is; Esc presses Back (reject).
    for (QPushButton* b : {cb_1, cb_2}) b->setAutoDefault(false);
    cb_1->setDefault(true);

    sle_1 = new QLineEdit(this);
    sle_1->setObjectName(QStringLiteral("sle_1"));
    sle_1->setEchoMode(QLineEdit::Password);
    place_units(sle_1, 343, 184, 800, 96);

    st_1 = new QLabel(QStringLiteral("请输入管理员密码（评分密码）"), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    QPalette tp = st_1->palette();
    tp.setColor(QPalette::WindowText, QColor(128, 0, 128));
    tp.setColor(QPalette::Window, Qt::white);
    st_1->setPalette(tp);
    st_1->setAutoFillBackground(true);
    place_units(st_1, 343, 64, 800, 88);
    // Grows the label to at least its size hint, so the prompt is not clipped if its text needs
    // more than the placed 800 by 88 units.
    st_1->resize(qMax(st_1->width(), st_1->sizeHint().width()), qMax(st_1->height(), st_1->sizeHint().height()));

    setTabOrder(sle_1, cb_1);
    setTabOrder(cb_1, cb_2);

    connect(cb_1, &QPushButton::clicked, this, &w_login_score::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_login_score::cb_2_clicked);

    resize_units(1189, 536);
    // Fixes the window at the size resize_units just set.
    setFixedSize(size());
}

void w_login_score::open_event()
{
    centre();
    QPalette pal = sle_1->palette();
    pal.setColor(QPalette::Base, QColor(240, 240, 240));
    sle_1->setPalette(pal);
    // Reset here so a window opened again refuses closing until a button is pressed.
    i_off = false;
    sle_1->setFocus();
}

int w_login_score::closequery() { return i_off ? 0 : 1; }

void w_login_score::cb_1_clicked()
{
    if (is_invigilator_password(sle_1->text())) {
        if (open_dbmanager()) {
            // Set before close_window so that closequery lets this window close.
            i_off = true;
            close_window();
            return;
        }
        // Nothing opened: the window stays, ready for Back.
        sle_1->clear();
        sle_1->setFocus();
        return;
    }
    messagebox(QStringLiteral("错误"), QStringLiteral("密码错误！"), mb_icon::stopsign);
    sle_1->clear();
    sle_1->setFocus();
}

void w_login_score::cb_2_clicked()
{
    // The guard is raised before the back window opens and this one closes.
    i_off = true;
    open_back_window();
    close_window();
}

void w_login_score::reject() { cb_2_clicked(); }

void w_login_score::open_back_window()
{
    // Checked first because calling an empty std::function throws std::bad_function_call.
    if (login_ks_opener()) login_ks_opener()();
}
