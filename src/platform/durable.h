#pragma once
// Durable replacement of a whole file: the new bytes go to a temporary file
// beside it, are checked and synced, and only then take the old file's place by
// a rename (and the folder is synced). A failure at any step (disk full,
// file-size limit, a rename that fails) is reported and leaves the old file byte
// for byte.
//
// Also the lock the program's writers share: an advisory flock() on a lock
// file, which the kernel drops when its holder ends however it ends, so a lock
// left by a killed copy never blocks anybody and the file's content and age do
// not matter.
#include <QByteArray>
#include <QString>

#include <functional>

// True when path now holds exactly bytes; false (and why, when asked) otherwise.
// A new file gets the usual permissions, a replaced one keeps its own.
bool durable_replace(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// For tests: called with the temporary file's path after the new bytes are
// written and synced, right before the rename. Empty to remove.
void set_durable_replace_hook(std::function<void(const QString& temporary)> hook);

// For tests: called with each step of a durable replacement as it is done:
// "write", "fsync" (the temporary file), "rename", "dirsync" (the folder).
// Also "open" each time replace_lock::lock() or file_lock::lock() has opened
// what it is about to lock (the file, or its folder while the file is
// missing).
void set_durable_step_hook(std::function<void(const char* step)> hook);

// For tests: called in place of fsync() with each descriptor a durable
// replacement syncs (the temporary file, then the folder). Empty to remove.
void set_durable_fsync(std::function<int(int fd)> sync);

// Whether name is a temporary file durable_replace() makes: "<file>.tmp-"
// followed by the six characters mkstemp() fills in.
bool is_durable_temporary(const QString& name);

// Removes the temporary files in folder (not below it) that killed durable
// writes left behind, when last modified at least minAgeSeconds ago (a live
// writer's file is younger). With fileName, only that file's temporaries go
// (a folder that is not the program's own). Returns how many were removed.
int remove_durable_leftovers(const QString& folder, int minAgeSeconds = 60, const QString& fileName = QString());

// The lock of one file's read-modify-write, taken on the file itself (no lock
// file beside it): an exclusive flock() on a descriptor open for reading,
// through which the writer then reads what it changes. Writers replace the
// file by a rename (durable_replace), so a waiter that gets the lock of a file
// already replaced sees that the name now leads to another file and locks that
// one. While the file is missing its folder is locked instead, until the first
// writer has made the file. The kernel drops the lock of a killed holder.
class replace_lock {
public:
    enum class result { held, busy, failed };

    explicit replace_lock(const QString& path);
    ~replace_lock();
    replace_lock(const replace_lock&) = delete;
    replace_lock& operator=(const replace_lock&) = delete;

    // Takes the lock, waiting up to waitMs for another writer. failed: the
    // file or its folder cannot be opened, or the name is there but is not a
    // regular file (a folder, a device, a link that leads nowhere); why says
    // what the system answered.
    result lock(int waitMs, QString* why = nullptr);
    void release();
    // While held: the file open for reading, or -1 when there is no file yet
    // (its folder is what is locked).
    int fd() const { return m_file ? m_fd : -1; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_file = false;
};

// An flock() lock on a lock file, held until release() or destruction.
class file_lock {
public:
    enum class result { held, busy, failed };

    // remove_on_release: the lock file is removed when the lock is released
    // (waiters then lock the file made anew), so no lock file stays beside a
    // settings file after its write.
    explicit file_lock(const QString& path, bool remove_on_release = false);
    ~file_lock();
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;

    // Takes the lock, waiting up to waitMs for another holder (0: one try;
    // -1: as long as it takes). exclusive false takes a shared (reader) lock.
    // The lock file is made when missing; shared_with_others makes a new one
    // openable by every user (it is then locked through a read-only
    // descriptor when it is not ours). The name is never followed as a link
    // and the open never waits. failed: the file could not be made or opened,
    // or something other than a regular file stands at the name (a link,
    // even one to a file, a folder, a FIFO); why says what, in words for a
    // box (for a file this user may not open, whose it is), and advice()
    // what to do about it. The wait keeps its bound whatever stands there,
    // and a lock file that keeps vanishing or (with remove_on_release) being
    // replaced under us sends us round only so often: then busy.
    result lock(bool exclusive, int waitMs, bool shared_with_others = false, QString* why = nullptr);
    // While held: replaces the lock file's content with bytes, through the
    // locked descriptor. false when not every byte is there (the file is then
    // left empty): why gives the system's words (a full disk, a file-size
    // limit) or, for a file this user may only read, that and whose it is;
    // advice() what to do.
    bool write(const QByteArray& bytes, QString* why);
    // After a failed lock() or write(): what the person can do, a sentence for
    // a box after the cause ("请移走这个符号链接，……。", "请检查磁盘空间和文件夹的
    // 写入权限。"). Empty otherwise.
    QString advice() const { return m_advice; }
    void release();
    bool held() const { return m_fd >= 0; }
    // While held: the lock file, open for reading (and for writing when it
    // is ours to write); -1 otherwise.
    int fd() const { return m_fd; }
    // The process that holds the lock on path, or 0 when it cannot be told.
    static qint64 holder(const QString& path);

private:
    QString m_path;
    bool m_remove = false;
    int m_fd = -1;
    QString m_advice;
};
