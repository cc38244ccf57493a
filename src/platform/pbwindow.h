#pragma once
// Base of the system's windows. A window is a main window (independent,
// non-modal), a response window (modal: its opener waits until it closes and
// may get one text back) or a popup window. The open event runs after the
// controls exist and before the window is shown; a window may hide itself in its
// open event and still run (a hidden response window keeps its opener waiting
// until it closes itself).
//
// Sizes and positions are given in layout units: x 7/32 pixel per unit,
// y 1/4 pixel per unit.
#include <QDialog>
#include <QPointer>
#include <QString>

class QEventLoop;

class pbwindow : public QDialog {
    Q_OBJECT
public:
    enum class kind { main, response, popup };

    explicit pbwindow(kind k, QWidget* parent = nullptr);
    ~pbwindow() override;

    kind window_kind() const { return m_kind; }

    // The window's events; override as needed.
    virtual void open_event() {}
    virtual int closequery() { return 0; } // 1 refuses the close
    virtual void close_event() {}

    // Closes the window (the close query may refuse); returns true when closed.
    bool close_window();
    // Closes a response window handing rv back to the opener.
    bool closewithreturn(const QString& rv);

    // Geometry in layout units.
    static int ux_to_px(int units) { return units * 7 / 32; }
    static int uy_to_px(int units) { return units / 4; }
    static int px_to_ux(int px) { return px * 32 / 7; }
    static int px_to_uy(int px) { return px * 4; }
    void move_units(int x, int y);
    void resize_units(int w, int h);
    int x_units() const { return px_to_ux(x()); }
    int y_units() const { return px_to_uy(y()); }
    int width_units() const { return px_to_ux(width()); }
    int height_units() const { return px_to_uy(height()); }
    // Centres the window on the screen (x and y each truncated toward zero).
    // Returns false, leaving the position, when the screen metrics cannot be read.
    bool centre(bool horizontal = true, bool vertical = true);

    // Runs the open event and shows the window unless it hid or closed itself.
    void run_open();
    // Set in an open event to keep the window from being shown.
    void set_start_hidden(bool hidden) { m_startHidden = hidden; }

    // The window's repeating timer (seconds, 0 stops it), as the runtime has one.
    void timer(double seconds);
    double timer_seconds() const; // 0 when stopped
    virtual void timer_event() {}

    // Restores the window when minimised, shows, raises and activates it.
    void bring_to_front();

    bool is_closed() const { return m_closed; }

    // While true every close is granted whatever the guards say (restart).
    static void set_force_close(bool on);
    static bool force_close();

    // Esc, reject() and done() go through the close query as well.
    void reject() override;
    void done(int r) override;

signals:
    void window_closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    kind m_kind;
    bool m_closed = false;
    bool m_startHidden = false;
    int m_timerId = 0;
    int m_timerMs = 0;
};

// Places a control at x, y with the size width x height, all in layout units.
void place_units(QWidget* w, int x, int y, int width, int height);

// Fills a window or control with one background colour.
void set_background(QWidget* w, const QColor& colour);

// The global message object: the text parameter of an opened window and the
// text a response window hands back.
struct message_object {
    QString stringparm;
    double doubleparm = 0;
};
extern message_object message;

// Each window class has one application-wide variable of its own.
template <class W> QPointer<W>& window_var()
{
    static QPointer<W> v;
    return v;
}

// Opens a main or popup window: when it is open already it is activated;
// otherwise it is created, its open event runs and it is shown.
template <class W> W* open_window(const QString& parm = QString(), QWidget* parent = nullptr)
{
    auto& v = window_var<W>();
    if (v && !v->is_closed()) {
        v->raise();
        v->activateWindow();
        return v;
    }
    message.stringparm = parm;
    W* w = new W(parent);
    v = w;
    w->run_open();
    return v;
}

// Opens a response window and waits until it has closed; returns the text it
// handed back (message.stringparm).
QString run_response(pbwindow* w);
template <class W> QString open_response(const QString& parm = QString(), QWidget* parent = nullptr)
{
    message.stringparm = parm;
    W* w = new W(parent);
    window_var<W>() = w;
    return run_response(w);
}

// Restart of the application from its start-up, deferred to the event loop:
// every window closes, whatever its guard says, then the start-up runs again.
void set_restart_handler(std::function<void()> startup);
void restart_application();

// The mouse pointer: hourglass while something long runs, arrow afterwards.
enum class pointer { arrow, hourglass };
void setpointer(pointer p);

// Installs the real QMessageBox behind messagebox().
void install_qt_messagebox();
