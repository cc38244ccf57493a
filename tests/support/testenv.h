#pragma once
// A test's own installation in a temporary folder: program folder (built by the
// same builder as the sample installation), exam volume, floppy folder, user
// config folder (registry store and data-source file) and trash. Creating one
// points the program folder, the config and data folders at it, so tests never
// touch the real home folder and can run in parallel.
#include "installation.h"
#include "shared/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class test_installation {
public:
    // progName: the program folder's name inside the temporary folder.
    explicit test_installation(const sample::options& opt = sample::options(),
                               const QString& progName = QStringLiteral("prog"));
    ~test_installation();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    QString root() const { return m_dir.path(); }
    QString program() const;  // program folder with a trailing "/"
    QString volume() const;   // exam volume
    QString floppy() const;   // floppy folder
    QString config() const;   // user config folder (XDG_CONFIG_HOME)
    QString home() const;     // home folder (HOME) while the installation lives

    // Registers every component file of ocx/ now, for tests that skip the
    // set-up window (which runs the registrations and waits for them).
    bool register_components();

    // What the start-up does up to the first window, without the set-up
    // window: globals from system.ini with the fixed mode values, both data
    // sources, components registered (unless registered is false: a test
    // that registered them once already), sqlca connected, scoretoa configured.
    bool start(bool registering = true);

private:
    QTemporaryDir m_dir;
    QString m_prog;
    bool m_ok = false;
    QString m_error;
    QByteArray m_oldHome;
};

// Records every message box and answers it: from the queued answers, else
// with the box's default button.
class messagebox_recorder {
public:
    messagebox_recorder();
    ~messagebox_recorder();
    QList<messagebox_call> calls;
    QList<int> answers;
    void clear() { calls.clear(); }
    QStringList texts() const;
};

// Makes FIFOs for tests of readers that must not wait on them, and keeps a
// reader that does wait from hanging the test: once waitMs have passed, every
// reader blocked in opening one of them is let through (to an empty read) and
// fired() turns true, so the test fails instead of hanging.
class fifo_watchdog {
public:
    explicit fifo_watchdog(int waitMs = 30000);
    ~fifo_watchdog();
    fifo_watchdog(const fifo_watchdog&) = delete;
    fifo_watchdog& operator=(const fifo_watchdog&) = delete;
    // Puts a FIFO at path (whatever was there is removed first); false when it
    // cannot be made.
    bool make(const QString& path);
    bool fired() const;

private:
    struct state;
    std::shared_ptr<state> m;
};

// Another program holding a database file (the dbholder helper): an
// exclusive transaction (no one else reads or writes), an immediate one
// (others read, no one else writes) or a read transaction (no one else
// commits), from take() until holdMs have passed
// (below 0: until release() or the end of this object).
class database_holder {
public:
    database_holder();
    ~database_holder();
    database_holder(const database_holder&) = delete;
    database_holder& operator=(const database_holder&) = delete;
    // Returns once the transaction is held; false when it could not be taken.
    bool take(const QString& file, bool exclusive = true, int holdMs = -1);
    // The same with an open read transaction only: others read and write,
    // but a commit waits until the reader ends.
    bool take_read(const QString& file, int holdMs = -1);
    // The same with an exclusive flock() on a lock file (made when missing).
    bool take_flock(const QString& file, int holdMs = -1);
    // Ends the hold now (if it lasts) and waits for the holder to end; true
    // when it had held and released.
    bool release();

private:
    bool hold(const QString& file, const QString& kind, int holdMs);
    std::unique_ptr<QProcess> m_holder;
};

// Another program holding a file's write lock (an exclusive flock(), as the
// program's ini writes take it, by the flock tool), from take() until holdMs
// have passed (below 0: until release() or the end of this object).
class file_holder {
public:
    file_holder();
    ~file_holder();
    file_holder(const file_holder&) = delete;
    file_holder& operator=(const file_holder&) = delete;
    // Returns once the lock is held; false when it could not be taken.
    bool take(const QString& file, int holdMs = -1);
    bool release();

private:
    std::unique_ptr<QProcess> m_holder;
};

// Calls f with the receiver of every event the application delivers while it
// lives (to do something at a given moment of a step, such as taking a lock).
class event_hook : public QObject {
public:
    explicit event_hook(std::function<void(QObject*)> f) : m_f(std::move(f)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        m_f(watched);
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void(QObject*)> m_f;
};

// Waits (processing events) until pred holds or ms run out.
bool wait_until(const std::function<bool()>& pred, int ms = 5000);

// Answers the next real message box: records its title and text, then
// presses the key (Enter: the default button) or clicks the button whose text
// starts with buttonText.
struct real_box {
    QString title, text;
    bool seen = false;
    void answer_with(Qt::Key key, const QString& buttonText = QString())
    {
        QTimer::singleShot(50, [this, key, buttonText] {
            QMessageBox* box = nullptr;
            if (!wait_until([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }, 20000))
                return;
            seen = true;
            title = box->windowTitle();
            text = box->text();
            if (!buttonText.isEmpty()) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text().startsWith(buttonText)) QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
            QTest::keyClick(box, key);
        });
    }
};

// Answers every real message box while it lives: looked for at every turn of
// whichever event loop runs (never by waiting inside one), so boxes that
// follow each other, or come after another window's modal loop, are all
// answered: Yes where the box asks, else Enter (its default button). Each is
// recorded as "title|text".
struct every_real_box {
    QStringList seen;
    QTimer poll;
    every_real_box();
};
