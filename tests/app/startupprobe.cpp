// Preloaded into a Qt Widgets program (LD_PRELOAD) by bench_startup: reports
// each top-level window the moment it has been exposed and painted, with the
// monotonic clock and the process's peak resident size, on the descriptor
// named by QORVEX_PROBE_FD ("shown <class> <ns> <VmHWM kB>" lines). When the
// window of class QORVEX_PROBE_UNTIL has been painted the process ends at once
// (start-up is what is measured, not the shutdown).
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int g_fd = -1;
std::string g_until;

long long monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

long peak_kb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

class probe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::Expose) return false;
        auto* window = qobject_cast<QWindow*>(obj);
        if (!window || !window->isExposed()) return false;
        QWidget* top = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) top = w;
        if (!top || m_seen.contains(window)) return false;
        m_seen.append(window);
        // The window paints itself while it handles its expose event: hand it
        // over now and take the time once it has been painted.
        obj->event(e);
        const long long ns = monotonic_ns();
        const char* name = top->metaObject()->className();
        char line[256];
        const int n = std::snprintf(line, sizeof line, "shown %s %lld %ld\n", name, ns, peak_kb());
        if (n > 0 && ::write(g_fd, line, size_t(n)) < 0) _exit(3);
        if (g_until == name) _exit(0);
        return true;
    }

private:
    QList<QWindow*> m_seen;
};

void start_probe()
{
    const char* fd = std::getenv("QORVEX_PROBE_FD");
    const char* until = std::getenv("QORVEX_PROBE_UNTIL");
    // The programs this one starts are not measured.
    ::unsetenv("LD_PRELOAD");
    if (!fd || !until || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    g_fd = std::atoi(fd);
    g_until = until;
    ::fcntl(g_fd, F_SETFD, FD_CLOEXEC);
    QCoreApplication::instance()->installEventFilter(new probe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start_probe)
