#pragma once
// The wait for locks other programs hold, bounded per step the person took
// (a click, a key, the work of a timer): all the waits of one step together
// last at most bound_ms. A step that has waited that long and still meets a
// lock waits no more: each further statement or file write of the step makes
// one try, so the step ends with one box within the bound rather than one
// full wait (and one box) per statement.
//
// A step begins when input reaches the program, or when the event loop that
// was running when the step first waited goes back to waiting for events
// (boxes the step shows run deeper loops and do not end it). Waits outside
// the main thread are bounded each by itself.
#include <QString>
#include <QtGlobal>

namespace lockwait {

// How long, in all, one step waits for locks other programs hold.
constexpr int bound_ms = 3000;

// What the current step may still wait: bound_ms at its start, less what
// its waits took so far.
int remaining_ms();

// Records that the current step waited ms for a lock.
void waited(qint64 ms);

// Sleeps a short pause (*pause ms, at most what is left, then growing up to
// 50 ms) and counts it against the step; false, without sleeping, when the
// step has nothing left to wait.
bool pause(int* pause);

// A busy handler for the program's direct SQLite connections, in place of a
// busy timeout (which is a bound per locking attempt, so one statement may
// wait it more than once): sqlite3_busy_handler(db, lockwait::sqlite_busy,
// nullptr) waits while the step has time left.
int sqlite_busy(void* unused, int count);

// The words every text saying that a file is in use by another program
// holds ("…正被其他程序使用（等待3秒后仍被锁定）…").
QString in_use_words();

// A step tells the person once that a file is in use: true for the first box
// of the current step that says so (in_use_words()), false for the later ones,
// which are then not shown (their statements fail their own way all the same).
bool first_in_use_box(const QString& text);

// Begins a new step: the full bound again.
void new_step();

} // namespace lockwait
