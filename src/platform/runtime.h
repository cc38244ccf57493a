#pragma once
// Small runtime services behind injectable functions, so that tests can record
// program starts, script random draws and skip sleeps.
#include <QString>
#include <QStringList>
#include <functional>

namespace runtime {

// Starts program detached with an argument list (never through a shell), in
// workdir when given; the caller's own current directory never changes.
// Returns true when the program could be started.
bool run(const QString& program, const QStringList& args = {}, const QString& workdir = {});
using run_hook = std::function<bool(const QString& program, const QStringList& args, const QString& workdir)>;
void set_run_hook(run_hook hook); // nullptr restores the real start

// Starts program once per argument list, all of them at once (posix_spawn:
// no copy of this process's memory, each in a session of its own like run()),
// then waits until every one has ended. Returns how many could not be
// started. The run hook, when set, sees each start in the list's order.
int run_all_and_wait(const QString& program, const QList<QStringList>& argLists);

// Random whole numbers 1..n. randomize(0) seeds from the clock; the generator
// is also seeded from the clock before its first draw when nobody seeded it.
void randomize(unsigned seed);
int rand(int n);
using rand_hook = std::function<int(int n)>;
void set_rand_hook(rand_hook hook);

// Blocks the calling thread for ms milliseconds (Sleep).
void sleep(int ms);
using sleep_hook = std::function<void(int ms)>;
void set_sleep_hook(sleep_hook hook);

// Ends the computer's session with a restart; tests install a recorder. With
// install.ini [install] restart=no (an installation for trying the program)
// the computer is not restarted: the program ends instead.
void restart_computer();
// False when install.ini says restart=no; "yes" or missing (as shipped) is true.
bool restart_allowed();
void set_restart_computer_hook(std::function<void()> hook);

} // namespace runtime
