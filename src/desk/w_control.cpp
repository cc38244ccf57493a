#include "desk/w_control.h"

#include "app/globals.h"
#include "desk/layout.h"
#include "desk/w_main.h"
#include "grading/w_pingfen.h"
#include "platform/profile.h"
#include "shared/handin.h"
#include "shared/messagebox.h"
#include "shared/modules.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace {

QLabel* makeText(QWidget* parent, const QString& text, const QColor& colour, int x, int w)
{
    auto* l = new QLabel(text, parent);
    ::place_units(l, x, 32, w, 48);
    l->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Window, Qt::white);
    l->setPalette(pal);
    l->setAutoFillBackground(true);
    return l;
}

} // namespace

w_control::w_control(QWidget* parent) : pbwindow(kind::popup, parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    set_background(this, Qt::black);
    setCursor(Qt::SizeAllCursor);
    move_units(101, 100);
    resize_units(2615, 152);

    // The picture takes its own size; the window is fitted to it at open.
    p_1 = new QLabel(this);
    const QPixmap bar(QStringLiteral(":/picsource/bar.jpg"));
    p_1->setPixmap(bar);
    p_1->move(0, 0);
    p_1->resize(bar.isNull() ? QSize(ux_to_px(2560), uy_to_px(108)) : bar.size());
    p_1->setCursor(Qt::SizeAllCursor);

    st_1 = makeText(this, QStringLiteral("隐藏窗口"), QColor(0, 0, 128), 366, 274);
    st_1->setCursor(Qt::PointingHandCursor);
    st_2 = makeText(this, QStringLiteral("考生考号：12345678900"), QColor(128, 128, 128), 686, 928);
    st_2->setCursor(Qt::ArrowCursor);
    st_3 = makeText(this, QStringLiteral("剩余时间：99分59秒"), QColor(255, 0, 0), 1659, 562);
    st_3->setCursor(Qt::ArrowCursor);
    st_4 = makeText(this, QStringLiteral("交卷"), QColor(128, 0, 128), 2277, 215);
    st_4->setCursor(Qt::PointingHandCursor);

    // The picture and the two plain texts are part of the draggable surface;
    // the two clickable texts answer clicks.
    for (QWidget* w : {static_cast<QWidget*>(p_1), static_cast<QWidget*>(st_2), static_cast<QWidget*>(st_3)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    st_1->installEventFilter(this);
    st_4->installEventFilter(this);
}

void w_control::bring_texts_to_top()
{
    st_1->raise();
    st_2->raise();
    st_3->raise();
    st_4->raise();
}

void w_control::show_minutes()
{
    st_3->setText(QStringLiteral("剩余时间：") + QString::number(si_min) + QStringLiteral("分"));
}

void w_control::open_event()
{
    // Centred across the top of the screen for the design width.
    desk::centre_units(this, 2615, 152, false, true);
    QPalette pal = st_2->palette();
    pal.setColor(QPalette::WindowText, QColor(80, 80, 80));
    st_2->setPalette(pal);
    onoff = false;
    w_main* m = window_var<w_main>();
    st_1->setText(m && m->isVisible() ? QStringLiteral("隐藏窗口") : QStringLiteral("显示窗口"));

    // A stored time outside minutes >= 0 and seconds 0..59 is taken at its
    // nearest sound value, so the countdown always reaches the hand-in.
    const remaining_time t = parse_time_text(gs_time);
    si_min = qMax(0, t.minutes);
    si_sec = qBound(0, t.seconds, 59);
    show_minutes();
    st_2->setText(QStringLiteral("考生考号：") + gs_examcode + QStringLiteral("　题签：") + QChar(ushort(gs_tiqian + 64)));
    setFixedSize(ux_to_px(px_to_ux(p_1->width()) - 4), uy_to_px(px_to_uy(p_1->height()) - 4));
    bring_texts_to_top();
    timer(30);
}

void w_control::timer_event()
{
    if (m_handedIn) return;
    if (si_sec != 0) {
        // Seconds step; a stored odd second count (e.g. 45) steps to 15, then 0.
        si_sec = qMax(0, si_sec - 30);
        show_minutes();
        gs_time = make_time_text(si_min, si_sec);
        save_time();
    } else if (si_min != 0) {
        si_min -= 1;
        si_sec = 30;
        show_minutes();
        gs_time = make_time_text(si_min, si_sec);
        save_time();
    } else {
        handin();
    }
}

void w_control::save_time()
{
    if (themode) {
        sqlca.exec(QStringLiteral("UPDATE ksksxx SET lefttime = ? WHERE examcode = ?"), {gs_time, gs_examcode});
        // A database another program holds: the time stays in memory and the
        // next step writes it again. Said once, until a save succeeds again.
        if (sqlca.sqlcode == 0) {
            m_timeUnsaved = false;
        } else if (sqlca.in_use() && !m_timeUnsaved) {
            m_timeUnsaved = true;
            messagebox(QStringLiteral("错误"),
                       QStringLiteral("剩余时间没有保存：") + sqlca.sqlerrtext +
                           QStringLiteral("\r\n考试继续进行，剩余时间每30秒再保存一次。"),
                       mb_icon::stopsign);
        }
    } else {
        setprofilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("exam"), QStringLiteral("lefttime"),
                         gs_time);
    }
}

// Every choice answer the pages show goes into exam.ini; what still could not
// be written comes back, one line each. The typed text is not among them: only
// its Save button stores it.
QStringList w_control::save_answers()
{
    w_main* m = window_var<w_main>();
    if (!m || m->is_closed()) return {};
    return m->save_answers();
}

// The hand-in is recorded before grading starts: in exam mode the examinee's
// ksksxx row keeps no remaining time ("000"), which a second login takes as a
// paper handed in and answers with the grading, never the examination again.
// The row keeps its form: lefttime stays a remaining-time text and hasping
// stays false until the scores are stored. A record the database cannot take
// is kept by the hand-in mark until a later write succeeds.
bool w_control::record_handin(QString* why, bool* lost)
{
    gs_time = make_time_text(0, 0);
    if (!themode) return true;
    return handin::record(why, lost);
}

// Ends the examination: the choice answers on screen are written, the hand-in is
// recorded, the grading window opens, then the examination window and the bar
// close. Runs once, also when a time-out and the examinee's confirmation meet.
// Whatever could not be written is named in the grading window, which the
// hand-in never waits for.
void w_control::handin()
{
    if (m_handedIn) return;
    m_handedIn = true;
    QPointer<w_control> self(this);
    timer(0);
    // The time ran out under the hand-in question: it is settled, and must
    // not stay on screen over the grading.
    if (m_question) m_question->close();
    QStringList notes;
    if (const QStringList missing = save_answers(); !missing.isEmpty())
        notes << QStringLiteral("注意：下列答案没有保存成功，评分时不能计入：") << missing;
    bool lost = false;
    if (QString why; !record_handin(&why, &lost)) notes << QStringLiteral("交卷记录没有保存成功：") + why;
    for (const QString& n : notes) qWarning("hand-in: %s", qPrintable(n));
    // Not kept at all: said in a box too, before the grading (and its lock)
    // comes up, for the invigilator to be called now.
    if (lost)
        messagebox(QStringLiteral("错误"), QString(notes.last()).replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
                   mb_icon::stopsign);
    open_window<w_pingfen>(notes.join(QLatin1Char('\n')));
    if (self) onoff = true;
    if (w_main* m = window_var<w_main>(); m && !m->is_closed()) m->close_window();
    if (self && !self->is_closed()) self->close_window();
}

int w_control::closequery() { return onoff ? 0 : 1; }

void w_control::st_1_clicked()
{
    w_main* m = window_var<w_main>();
    if (st_1->text() == QStringLiteral("隐藏窗口")) {
        if (m) m->setVisible(false);
        st_1->setText(QStringLiteral("显示窗口"));
    } else {
        // Also after the window manager minimised it.
        if (m) m->bring_to_front();
        st_1->setText(QStringLiteral("隐藏窗口"));
    }
}

void w_control::st_4_clicked()
{
    QPointer<w_control> self(this);
    // The choice answers on screen are written first, so that the question can say
    // which of them exam.ini still lacks.
    QString text = QStringLiteral("真的要退出么？退出后必须评分，\r而且不能再次登录本考试系统。\r确认要退出吗？");
    if (const QStringList missing = save_answers(); !missing.isEmpty())
        text += QStringLiteral("\r\r注意：下列答案没有保存成功，交卷后评分时不能计入：\r") +
                missing.join(QLatin1Char('\r')) + QStringLiteral("\r请先报告监考老师。");
    if (m_handedIn) return;
    // Kept here, not in the window: the bar may be gone when the box returns.
    messagebox_closer question;
    m_question = &question;
    const int li_yes = messagebox(QStringLiteral("考试系统"), text, mb_icon::stopsign, mb_buttons::yesno, 2, &question);
    // The time may have run out while the question was open: the paper is
    // then handed in already (the question closed) and this window may be gone.
    if (!self) return;
    m_question = nullptr;
    if (m_handedIn) return;
    if (li_yes == 1) handin();
}

bool w_control::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        auto* me = static_cast<QMouseEvent*>(e);
        auto* w = static_cast<QWidget*>(o);
        if (w->rect().contains(me->position().toPoint())) {
            if (o == st_1) st_1_clicked();
            // The hand-in question runs from the event loop, not inside the
            // label's own mouse event: the bar and its labels may be gone by
            // the time the question is answered.
            else if (o == st_4) QTimer::singleShot(0, this, &w_control::st_4_clicked);
            return true;
        }
    }
    return pbwindow::eventFilter(o, e);
}

void w_control::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
        e->accept();
        return;
    }
    pbwindow::mousePressEvent(e);
}

void w_control::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPosition().toPoint() - m_dragOffset);
        e->accept();
        return;
    }
    pbwindow::mouseMoveEvent(e);
}

void w_control::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        e->accept();
        return;
    }
    pbwindow::mouseReleaseEvent(e);
}
