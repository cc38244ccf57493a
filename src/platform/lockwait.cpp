#include "platform/lockwait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace {

qint64 g_spent = 0;     // what the current step waited so far (main thread)
int g_stepLevel = -1;   // the event-loop depth at which it first waited; -1: no wait yet
bool g_told = false;    // the current step has shown a box saying a file is in use

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int loopLevel() { return int(QThread::currentThread()->loopLevel()); }

// Ends the step once the program is back where the step began: input
// arrives there, or its event loop waits for events again.
class stepwatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::Close:
            back_where_begun();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, e);
    }
    static void back_where_begun()
    {
        if (g_stepLevel >= 0 && loopLevel() <= g_stepLevel) lockwait::new_step();
    }
};

// Watches the main thread's input and event loop from the first wait on.
void watch()
{
    static bool watching = false;
    if (watching) return;
    watching = true;
    static stepwatch* w = new stepwatch;
    QCoreApplication::instance()->installEventFilter(w);
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QThread::currentThread()))
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, w, &stepwatch::back_where_begun);
}

} // namespace

namespace lockwait {

int remaining_ms()
{
    if (!onMainThread()) return bound_ms;
    return int(qMax<qint64>(0, bound_ms - g_spent));
}

// The current step begins here unless it began already.
static void begin_step()
{
    watch();
    if (g_stepLevel < 0) g_stepLevel = loopLevel();
}

void waited(qint64 ms)
{
    if (!onMainThread() || ms <= 0) return;
    begin_step();
    g_spent += ms;
}

bool pause(int* pause)
{
    const int left = remaining_ms();
    if (left <= 0) return false;
    const int ms = qBound(1, *pause, left);
    QElapsedTimer t;
    t.start();
    QThread::msleep(unsigned(ms));
    waited(qMax<qint64>(ms, t.elapsed()));
    *pause = qMin(*pause * 2, 50);
    return true;
}

int sqlite_busy(void*, int count)
{
    static thread_local int next = 1;
    if (count == 0) next = 1;
    return pause(&next) ? 1 : 0;
}

QString in_use_words() { return QStringLiteral("正被其他程序使用"); }

bool first_in_use_box(const QString& text)
{
    if (!onMainThread() || !text.contains(in_use_words())) return true;
    if (g_told) return false;
    begin_step();
    g_told = true;
    return true;
}

void new_step()
{
    g_spent = 0;
    g_stepLevel = -1;
    g_told = false;
}

} // namespace lockwait
