#pragma once
// One running copy of the program per exam root: a second copy would remake
// the first one's exam folders and exam.ini under it. Two locks are taken, both
// flock() locks the kernel drops when their holder ends, however it ends:
// one in the user's config folder ("running-<hash of the root>.lock", which
// also keeps the user's own files to one copy) and one beside the exam root
// in the exam volume (".<testdir>.lock", open to every user), which keeps
// copies of different users on one exam root apart.
#include <QString>

enum class instance_lock {
    held,   // this process holds both locks now
    busy,   // another running copy holds one of them
    failed, // a lock file could not be made or opened
};

// Takes the locks of exam root examRoot for the rest of the process (taking
// them again in the same process succeeds). detail: for busy the running copy
// (its process number), for failed the folder, the cause and, on a line of its
// own, what to do about it.
// with_root_lock false takes only the user's lock (for a root whose name is
// refused later).
instance_lock hold_instance_lock(const QString& examRoot, QString* detail = nullptr, bool with_root_lock = true);

// The lock files of an exam root (after normalising it: "a/../a/" is "a").
QString user_instance_lock_file(const QString& examRoot);
QString root_instance_lock_file(const QString& examRoot);

// One installation (program folder) at a time per user: every start points
// the user's data sources and component registrations at its own folder, so
// a second installation's start would turn a running one's database and
// components into its own. Copies of one installation share the lock (what
// keeps them apart is the exam root's lock); another installation's start
// finds it busy. The lock file ("installation.lock" in the user's config
// folder) names the installation whose copies hold it; a name no other
// process holds the lock under any more (its start was killed, or failed to
// write it) is replaced. Taken for the rest of the process. detail: for busy
// the running copy (its process number) and its installation's folder, for
// failed as above.
instance_lock hold_installation_lock(const QString& programFolder, QString* detail = nullptr);
QString installation_lock_file();
