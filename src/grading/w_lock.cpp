#include "grading/w_lock.h"

#include "app/globals.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/messagebox.h"
#include "shared/secure_compare.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

w_lock::w_lock(QWidget* parent) : pbwindow(kind::response, parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    set_background(this, QColor(0, 0, 255));

    // Creation order: the pictures first, the entry and the button in front.
    p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    p_1->setPixmap(QPixmap(QStringLiteral(":/picsource/lock1024.jpg")));
    p_1->setScaledContents(true);
    p_2 = new QLabel(this);
    p_2->setObjectName(QStringLiteral("p_2"));
    p_2->setPixmap(QPixmap(QStringLiteral(":/picsource/lock800.jpg")));
    p_2->setScaledContents(true);

    sle_1 = new QLineEdit(this);
    sle_1->setObjectName(QStringLiteral("sle_1"));
    sle_1->setEchoMode(QLineEdit::Password);
    sle_1->setFont(QFont(QStringLiteral("宋体"), 9));
    sle_1->resize(ux_to_px(571), uy_to_px(80));

    cb_1 = new QPushButton(QStringLiteral("评分"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_1->resize(ux_to_px(338), uy_to_px(92));
    cb_1->setAutoDefault(false);
    cb_1->setDefault(true);
    setTabOrder(sle_1, cb_1);

    connect(cb_1, &QPushButton::clicked, this, &w_lock::cb_1_clicked);
}

void w_lock::open_event()
{
    // Topmost (set with the window flags) and full screen; the hold on the
    // keyboard and mouse starts once the window is up (showEvent).
    setWindowState(Qt::WindowFullScreen);
    ifclose = false;
    QPalette pal = sle_1->palette();
    pal.setColor(QPalette::Base, QColor(240, 240, 240));
    sle_1->setPalette(pal);

    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect g = s->geometry();
    const int ww = px_to_ux(g.width()), wh = px_to_uy(g.height());
    setGeometry(g);
    if (g.width() <= 800) p_1->hide();
    else p_2->hide();
    const int ew = px_to_ux(sle_1->width()), bw = px_to_ux(cb_1->width());
    const int ex = (ww - ew - bw - 50) / 2;
    const int ey = wh / 2 + 25;
    sle_1->move(ux_to_px(ex), uy_to_px(ey));
    cb_1->move(ux_to_px(ex + ew + 50), uy_to_px(ey));
    p_1->setGeometry(0, 0, g.width(), g.height());
    p_2->setGeometry(0, 0, g.width(), g.height());
    sle_1->setFocus();
}

void w_lock::showEvent(QShowEvent* e)
{
    pbwindow::showEvent(e);
    activateWindow();
    if (!ifclose) QTimer::singleShot(0, this, [this] {
        if (!ifclose && isVisible()) hold(true);
    });
}

// Keyboard and mouse go to this window alone (the window system's grab), so
// nothing else on the screen can be used while the lock is up; the controls
// of the lock itself work as usual.
void w_lock::hold(bool on)
{
    m_holding = on;
    // A window system without input (offscreen) has nothing to hold.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    if (QWindow* w = windowHandle()) {
        w->setKeyboardGrabEnabled(on);
        w->setMouseGrabEnabled(on);
    }
}

int w_lock::closequery() { return ifclose ? 0 : 1; }

void w_lock::close_event() { hold(false); }

void w_lock::cb_1_clicked()
{
    if (is_grading_password(sle_1->text())) {
        hold(false);
        ifclose = true;
        close_window();
        return;
    }
    // The box must be able to take the keyboard and mouse itself.
    hold(false);
    messagebox(QStringLiteral("考试系统"), QStringLiteral("密码错误！请重新输入密码。"), mb_icon::stopsign);
    hold(true);
    sle_1->selectAll();
    sle_1->setFocus();
}
