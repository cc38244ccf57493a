#include "platform/pbwindow.h"

#include "shared/messagebox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>

message_object message;

namespace {
bool g_forceClose = false;
std::function<void()> g_startup;
} // namespace

namespace {
// The interface's font names stay as the windows give them; the CJK font that
// is installed stands in for each (monospaced for the Song face, whose Latin
// letters line up in the instructions' folder tree).
void substituteFonts()
{
    static bool done = false;
    if (done) return;
    done = true;
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei Mono"));
    QFont::insertSubstitution(QStringLiteral("新宋体"), QStringLiteral("WenQuanYi Zen Hei Mono"));
    QFont::insertSubstitution(QStringLiteral("黑体"), QStringLiteral("WenQuanYi Zen Hei"));
    QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("WenQuanYi Zen Hei"));
    QFont::insertSubstitution(QStringLiteral("仿宋_GB2312"), QStringLiteral("WenQuanYi Zen Hei"));
}
} // namespace

pbwindow::pbwindow(kind k, QWidget* parent) : QDialog(parent), m_kind(k)
{
    substituteFonts();
    setAttribute(Qt::WA_DeleteOnClose);
    // No minimise box unless a window asks for one (WindowMinimizeButtonHint).
    Qt::WindowFlags f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (k == kind::popup) f = Qt::Tool | Qt::WindowTitleHint;
    setWindowFlags(f);
    if (k == kind::response) setWindowModality(Qt::ApplicationModal);
    setFont(QFont(QStringLiteral("宋体"), 9));
}

pbwindow::~pbwindow() = default;

void pbwindow::set_force_close(bool on) { g_forceClose = on; }
bool pbwindow::force_close() { return g_forceClose; }

void place_units(QWidget* w, int x, int y, int width, int height)
{
    w->setGeometry(pbwindow::ux_to_px(x), pbwindow::uy_to_px(y), pbwindow::ux_to_px(width),
                   pbwindow::uy_to_px(height));
}

void set_background(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

void pbwindow::move_units(int x, int y) { move(ux_to_px(x), uy_to_px(y)); }
void pbwindow::resize_units(int w, int h) { resize(ux_to_px(w), uy_to_px(h)); }

bool pbwindow::centre(bool horizontal, bool vertical)
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return false;
    const QRect g = s->geometry();
    const int sw = px_to_ux(g.width()), sh = px_to_uy(g.height());
    int x = x_units(), y = y_units();
    if (horizontal) x = (sw - width_units()) / 2;
    if (vertical) y = (sh - height_units()) / 2;
    move(ux_to_px(x) + g.x(), uy_to_px(y) + g.y());
    return true;
}

void pbwindow::run_open()
{
    open_event();
    if (!m_closed && !m_startHidden) show();
}

bool pbwindow::close_window()
{
    if (m_closed) return true;
    return close();
}

bool pbwindow::closewithreturn(const QString& rv)
{
    const QString keep = message.stringparm;
    message.stringparm = rv;
    if (close_window()) return true;
    message.stringparm = keep;
    return false;
}

double pbwindow::timer_seconds() const { return m_timerId ? m_timerMs / 1000.0 : 0; }

void pbwindow::timer(double seconds)
{
    if (m_timerId) killTimer(m_timerId);
    m_timerId = 0;
    m_timerMs = seconds > 0 ? int(seconds * 1000) : 0;
    if (m_timerMs > 0) m_timerId = startTimer(m_timerMs, Qt::PreciseTimer);
}

void pbwindow::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_timerId) {
        timer_event();
        return;
    }
    QDialog::timerEvent(e);
}

// Some window managers offer to minimise every window whatever its hints say:
// a window without a minimise box comes straight back.
void pbwindow::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized) ||
        (windowFlags() & Qt::WindowMinimizeButtonHint))
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_closed || !isVisible() || !(windowState() & Qt::WindowMinimized)) return;
        bring_to_front();
    });
}

void pbwindow::bring_to_front()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void pbwindow::closeEvent(QCloseEvent* e)
{
    if (m_closed) {
        e->accept();
        return;
    }
    if (!g_forceClose && closequery() == 1) {
        e->ignore();
        return;
    }
    m_closed = true;
    if (m_timerId) killTimer(m_timerId);
    m_timerId = 0;
    close_event();
    e->accept();
    emit window_closed();
}

// Esc and the dialog's own reject/accept go through the close query too.
void pbwindow::reject() { close_window(); }

void pbwindow::done(int r)
{
    if (close_window()) QDialog::done(r);
}

QString run_response(pbwindow* w)
{
    QPointer<pbwindow> guard(w);
    QEventLoop loop;
    QObject::connect(w, &pbwindow::window_closed, &loop, &QEventLoop::quit);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->run_open();
    if (guard && !guard->is_closed()) loop.exec(QEventLoop::DialogExec);
    return message.stringparm;
}

void set_restart_handler(std::function<void()> startup) { g_startup = std::move(startup); }

void restart_application()
{
    QTimer::singleShot(0, qApp, [] {
        g_forceClose = true;
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops)
            if (auto* pw = qobject_cast<pbwindow*>(w)) pw->close();
        g_forceClose = false;
        if (g_startup) g_startup();
    });
}

void setpointer(pointer p)
{
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (p == pointer::hourglass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

namespace {
void centre_on_screen(QWidget* w)
{
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect r = w->frameGeometry();
    r.moveCenter(s->geometry().center());
    w->move(r.topLeft());
}
} // namespace

void install_qt_messagebox()
{
    set_messagebox_handler([](const messagebox_call& c) {
        // Owned by the active modal window (the grading lock, a login) and kept
        // on top, so a box never opens behind a topmost window. The box lives on
        // the heap: its owner may be closed and deleted while the box's own event
        // loop runs (the time runs out under it), which then deletes the box too.
        // Only a visible window owns a box: a hidden one (the score client sending
        // in the background) may close under the box and take it along unread.
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner || !owner->isVisible()) owner = QApplication::activeWindow();
        if (owner && !owner->isVisible()) owner = nullptr;
        QPointer<QMessageBox> guard = new QMessageBox(owner);
        QMessageBox& box = *guard;
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        box.setWindowTitle(c.title);
        QString text = c.text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        box.setText(text);
        switch (c.icon) {
        case mb_icon::stopsign: box.setIcon(QMessageBox::Critical); break;
        case mb_icon::exclamation: box.setIcon(QMessageBox::Warning); break;
        case mb_icon::question: box.setIcon(QMessageBox::Question); break;
        case mb_icon::information: box.setIcon(QMessageBox::Information); break;
        case mb_icon::none: box.setIcon(QMessageBox::NoIcon); break;
        }
        QList<QPushButton*> buttons;
        auto add = [&](const QString& t, QMessageBox::ButtonRole r) { buttons.append(box.addButton(t, r)); };
        switch (c.buttons) {
        case mb_buttons::ok: add(QStringLiteral("确定"), QMessageBox::AcceptRole); break;
        case mb_buttons::yesno:
            add(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            add(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            break;
        case mb_buttons::okcancel:
            add(QStringLiteral("确定"), QMessageBox::AcceptRole);
            add(QStringLiteral("取消"), QMessageBox::RejectRole);
            break;
        case mb_buttons::yesnocancel:
            add(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            add(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            add(QStringLiteral("取消"), QMessageBox::RejectRole);
            break;
        case mb_buttons::retrycancel:
            add(QStringLiteral("重试(&R)"), QMessageBox::AcceptRole);
            add(QStringLiteral("取消"), QMessageBox::RejectRole);
            break;
        }
        const int def = qBound(1, c.default_button, int(buttons.size()));
        box.setDefaultButton(buttons[def - 1]);
        box.setEscapeButton(buttons.size() > 1 ? buttons.last() : buttons.first());
        const int escape = buttons.size() > 1 ? int(buttons.size()) : 1;
        // Always in the middle of the screen, whatever window owns it (the status
        // bar is a strip at the top of the screen).
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        centre_on_screen(&box);
        // The asker may close it (its escape answer) while it is up.
        if (c.closer) c.closer->m_close = [guard] {
            if (guard) guard->reject();
        };
        box.exec();
        if (c.closer) c.closer->m_close = nullptr;
        // Deleted with its owner while it was open: nobody answered it.
        if (!guard) return escape;
        const int idx = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
        delete guard.data();
        return idx < 0 ? escape : idx + 1;
    });
}
