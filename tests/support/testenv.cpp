/*
 * Builds and tears down what the tests share. test_installation makes a sample installation in a
 * temporary folder, points HOME and the XDG folders inside it, and start() sets the program's
 * globals and connects sqlca; the destructor resets the globals and restores HOME. Other helpers
 * record or answer message boxes, open waiting FIFOs from a thread, and run child processes that
 * hold a database or a file lock. Each holder starts its child, waits for a "held" line, and
 * releases by closing the child's input. wait_until keeps events flowing while polling a
 * condition.
 */
#include "support/testenv.h"

#include "app/datasource.h"
#include "app/gf_jiami.h"
#include "app/globals.h"
#include "app/qorvex.h"
#include "platform/lockwait.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <memory>
#include <vector>

test_installation::test_installation(const sample::options& optIn, const QString& progName)
    : m_prog(progName), m_oldHome(qgetenv("HOME"))
{
    // Without a temporary folder nothing is made; m_error records why, and start() will refuse.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    sample::options opt = optIn;
    // The exam volume and floppy default to folders inside the test root unless the caller named
    // them.
    if (opt.exam_volume.isEmpty()) opt.exam_volume = volume();
    if (opt.floppy.isEmpty()) opt.floppy = floppy();
    opt.copy_program = false;
    QDir().mkpath(volume());
    QDir().mkpath(config());
    QDir().mkpath(root() + QStringLiteral("/data"));
    QDir().mkpath(home());
    // What falls back to the home folder (an exam volume or floppy folder
    // install.ini does not name) stays inside the test's own folder, so two
    // runs of the tests by one user never meet there.
    qputenv("HOME", home().toLocal8Bit());
    // Config and data lookups land in the test's own folders as well.
    qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root() + QStringLiteral("/data")).toLocal8Bit());
    registry::prepare_odbc_environment();
    paths::set_program_folder(program());
    // The installation goes into root/progName, the folder program() returns with a trailing
    // slash.
    m_ok = sample::make_installation(root() + QLatin1Char('/') + m_prog, opt, &m_error);
}

test_installation::~test_installation()
{
    // Resets the globals start() wrote while the folder they point into still exists; m_dir goes
    // away only after this body.
    globals_reset();
    paths::set_program_folder(QString());
    // A HOME that was unset before stays unset rather than becoming empty.
    if (m_oldHome.isNull()) qunsetenv("HOME");
    else qputenv("HOME", m_oldHome);
}

QString test_installation::program() const { return root() + QLatin1Char('/') + m_prog + QLatin1Char('/'); }
QString test_installation::volume() const { return root() + QStringLiteral("/volume"); }
QString test_installation::floppy() const { return root() + QStringLiteral("/floppy"); }
QString test_installation::config() const { return root() + QStringLiteral("/config"); }
QString test_installation::home() const { return root() + QStringLiteral("/home"); }

bool test_installation::register_components()
{
    // All registrations at once: each takes its turn at the registry store's
    // lock, and the starts of the tool overlap.
    const QDir ocx(program() + QStringLiteral("ocx"));
    // Each QProcess is kept here until all have been waited on, because destroying a running one
    // would kill it.
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QString& f : ocx.entryList({QStringLiteral("*.ocx")}, QDir::Files)) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(program() + QStringLiteral("system/regsvr32"), {QStringLiteral("/s"), ocx.filePath(f)});
    }
    bool ok = true;
    for (const auto& p : running)
        ok = p->waitForFinished(120000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
    return ok;
}

bool test_installation::start(bool registering)
{
    // Nothing is set up if the installation failed or any registration failed.
    if (!m_ok || (registering && !register_components())) return false;
    gd_zero = gf_jiami(0.0);
    gs_tiqian = 0;
    // gs_path ends with "/", so the file names below are joined to it directly.
    gs_path = program();
    inifile = paths::resolve(gs_path + QStringLiteral("VELBRAN/system.ini"));
    write_odbc_data_source(QStringLiteral("velbran_system"), gs_path + QStringLiteral("VELBRAN/qorv.mdb"));
    write_odbc_data_source(QStringLiteral("VELBRAN_BAKUP"), gs_path + QStringLiteral("dbase.mdb"));
    qorvex::read_system_ini();
    ifxk = false;
    themode = false;
    ifshow = true;
    sqlca.dbms = QStringLiteral("ODBC");
    sqlca.autocommit = true;
    sqlca.dbparm = QStringLiteral("ConnectString='DSN=velbran_system;PWD=") + paths::odbc_password() + QStringLiteral("'");
    scoretoa.dbms = QStringLiteral("ODBC");
    scoretoa.autocommit = true;
    scoretoa.dbparm = QStringLiteral("ConnectString='DSN=VELBRAN_BAKUP;PWD=") + paths::odbc_password() + QStringLiteral("'");
    // Only sqlca is connected here; scoretoa is configured but left unconnected.
    if (sqlca.connect() != 0) {
        m_error = sqlca.sqlerrtext;
        return false;
    }
    return true;
}

messagebox_recorder::messagebox_recorder()
{
    set_messagebox_handler([this](const messagebox_call& c) {
        calls.append(c);
        // Queued answers are used in order, one per box; once they run out, each box gets its
        // default button.
        if (!answers.isEmpty()) return answers.takeFirst();
        return c.default_button;
    });
}

messagebox_recorder::~messagebox_recorder() { set_messagebox_handler(nullptr); }

QStringList messagebox_recorder::texts() const
{
    QStringList out;
    for (const auto& c : calls) out << c.text;
    return out;
}

// The object and its thread share this through a shared_ptr, so the thread keeps it alive. stop
// and fifos are guarded by lock; fired is atomic so fired() can read it without the lock.
struct fifo_watchdog::state {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<bool> fired{false};
    QList<QByteArray> fifos;
    std::thread thread;
};

fifo_watchdog::fifo_watchdog(int waitMs) : m(std::make_shared<state>())
{
    m->thread = std::thread([s = m, waitMs] {
        std::unique_lock hold(s->lock);
        // Returns at once if stopped within waitMs; otherwise it starts opening every registered
        // FIFO about every 20 ms.
        if (s->wake.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return s->stop; })) return;
        // From now on: a writer's open lets a blocked reader's open return.
        while (!s->stop) {
            for (const QByteArray& f : s->fifos) {
                // A non-blocking write open of a FIFO fails when no reader has it open, so fired
                // is set only when some reader was waiting.
                const int fd = ::open(f.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    s->fired = true;
                    ::close(fd);
                }
            }
            // The lock is released while waiting, so make() can add FIFOs between rounds.
            s->wake.wait_for(hold, std::chrono::milliseconds(20), [&] { return s->stop; });
        }
    });
}

fifo_watchdog::~fifo_watchdog()
{
    {
        // stop is set under the lock before notifying, so the thread cannot miss it between its
        // check and its wait.
        std::lock_guard hold(m->lock);
        m->stop = true;
    }
    m->wake.notify_all();
    m->thread.join();
}

bool fifo_watchdog::make(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QFileInfo fi(path);
    // A real folder is removed, but a symlink to one is only unlinked, leaving its target
    // untouched.
    if (fi.isDir() && !fi.isSymLink()) QDir(path).removeRecursively();
    else ::unlink(name.constData());
    // The path is registered only after mkfifo succeeds, so a failed make gives the thread nothing
    // to open.
    if (::mkfifo(name.constData(), 0600) != 0) return false;
    std::lock_guard hold(m->lock);
    m->fifos.append(name);
    return true;
}

bool fifo_watchdog::fired() const { return m->fired; }

database_holder::database_holder() = default;

database_holder::~database_holder() { release(); }

bool database_holder::take(const QString& file, bool exclusive, int holdMs)
{
    return hold(file, exclusive ? QStringLiteral("exclusive") : QStringLiteral("immediate"), holdMs);
}

bool database_holder::take_read(const QString& file, int holdMs) { return hold(file, QStringLiteral("read"), holdMs); }

bool database_holder::take_flock(const QString& file, int holdMs) { return hold(file, QStringLiteral("flock"), holdMs); }

bool database_holder::hold(const QString& file, const QString& kind, int holdMs)
{
    // A holder already running is released first, so at most one child exists per holder.
    release();
    // What the test does next is a step of its own: the whole wait again.
    lockwait::new_step();
    m_holder = std::make_unique<QProcess>();
    m_holder->start(QStringLiteral(QORVEX_DBHOLDER), {file, kind, QString::number(holdMs)});
    // Succeeds only if, within a minute, the child's first line is "held", meaning the lock or
    // transaction is taken.
    return m_holder->waitForReadyRead(60000) && m_holder->readLine().trimmed() == "held";
}

file_holder::file_holder() = default;
file_holder::~file_holder() { release(); }

bool file_holder::take(const QString& file, int holdMs)
{
    release();
    lockwait::new_step();
    m_holder = std::make_unique<QProcess>();
    // Holds until its input closes, or for holdMs.
    const QString hold = holdMs < 0 ? QStringLiteral("echo held; cat >/dev/null")
                                    : QStringLiteral("echo held; sleep %1").arg(holdMs / 1000.0);
    // sleep takes seconds, so holdMs 1500 becomes "sleep 1.5". flock -x runs that shell line while
    // holding an exclusive lock on file.
    m_holder->start(QStringLiteral("flock"), {QStringLiteral("-x"), file, QStringLiteral("-c"), hold});
    return m_holder->waitForReadyRead(60000) && m_holder->readLine().trimmed() == "held";
}

bool file_holder::release()
{
    if (!m_holder) return false;
    // Closing the input ends a hold of -1 ms; a timed hold runs until its time is up.
    m_holder->closeWriteChannel();
    const bool ended = m_holder->state() == QProcess::NotRunning || m_holder->waitForFinished(60000);
    if (!ended) m_holder->kill();
    m_holder->waitForFinished(10000);
    m_holder.reset();
    return ended;
}

bool database_holder::release()
{
    if (!m_holder) return false;
    m_holder->closeWriteChannel();
    // A hold of a given time may have ended already.
    const bool ended = m_holder->state() == QProcess::NotRunning || m_holder->waitForFinished(60000);
    // Succeeds only if the child printed "released", meaning it let go itself rather than being
    // killed.
    const bool released = ended && m_holder->readAll().contains("released");
    if (!ended) m_holder->kill();
    m_holder->waitForFinished(10000);
    m_holder.reset();
    return released;
}

every_real_box::every_real_box()
{
    // Every 20 ms the active modal widget is checked; a visible QMessageBox not yet answered is
    // recorded as "title|text".
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        // Marked first so later ticks do not answer the same box again while it closes.
        box->setProperty("answered", true);
        seen << box->windowTitle() + QLatin1Char('|') + box->text();
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::YesRole) return QTest::mouseClick(b, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
}

bool wait_until(const std::function<bool()>& pred, int ms)
{
    QDeadlineTimer dl(ms);
    // pred is tried before the deadline, so a condition already true returns true even with ms 0.
    // qWait lets events run between tries.
    while (!pred()) {
        if (dl.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}
