#include "platform/durable.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::function<void(const QString&)>& hook()
{
    static std::function<void(const QString&)> h;
    return h;
}

std::function<void(const char*)>& stepHook()
{
    static std::function<void(const char*)> h;
    return h;
}

void step(const char* what)
{
    if (stepHook()) stepHook()(what);
}

std::function<int(int)>& syncer()
{
    static std::function<int(int)> f;
    return f;
}

// fsync(), or what a test put in its place.
int syncFd(int fd) { return syncer() ? syncer()(fd) : ::fsync(fd); }

// Every byte, or false (a short write is the disk refusing the rest).
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

mode_t newFileMode(const QByteArray& path)
{
    struct stat st;
    if (::stat(path.constData(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

QString errorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// How often a lock is tried again when its file vanished or was replaced
// under us, however long the wait.
constexpr int kLockRounds = 100;

// The advice after a cause the disk or the folder's permissions may explain.
QString disk_advice() { return QStringLiteral("请检查磁盘空间和文件夹的写入权限。"); }

QString user_name(uid_t uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("%1").arg(uid);
}

// Why this user cannot do what (open, write) to the lock file st describes,
// after the system's words for err, and what to do about it: the file lies
// (or would lie) on a disk mounted read-only, is another user's, or is this
// user's own but read-only.
QString not_ours_to(const char* what, const struct stat& st, int err, QString* advice)
{
    const QString system = errorText(err);
    if (err == EROFS) {
        *advice = QStringLiteral("请以可写方式挂载锁文件所在的磁盘后再启动考试系统。");
        return system + QStringLiteral("（锁文件所在的磁盘只能读取）");
    }
    const QString me = user_name(::geteuid());
    if (st.st_uid != ::geteuid()) {
        const QString owner = user_name(st.st_uid);
        *advice = QStringLiteral("请以用户“") + owner +
                  QStringLiteral("”启动考试系统，或移走这个锁文件（考试系统会重新建立它）。");
        return system + QStringLiteral("（锁文件属于用户“") + owner + QStringLiteral("”，用户“") + me +
               QStringLiteral("”不能") + QString::fromUtf8(what) + QStringLiteral("它）");
    }
    *advice = QStringLiteral("请取消这个锁文件的只读权限，或移走它（考试系统会重新建立它）。");
    return system + QStringLiteral("（锁文件是只读的，用户“") + me + QStringLiteral("”不能") +
           QString::fromUtf8(what) + QStringLiteral("它）");
}

// Why the lock file at name cannot be used, in words for a box: what stands
// there instead of a regular file (looked at without following a link),
// whose a file this user may not open is, or what the system answered (err)
// to the open; advice says what to do about it.
QString lock_path_problem(const QByteArray& name, int err, QString* advice)
{
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const QString what = S_ISLNK(st.st_mode)    ? QStringLiteral("符号链接")
                             : S_ISDIR(st.st_mode)  ? QStringLiteral("文件夹")
                             : S_ISFIFO(st.st_mode) ? QStringLiteral("管道（FIFO）")
                                                    : QStringLiteral("设备或其他特殊文件");
        *advice = QStringLiteral("请移走这个") + what + QStringLiteral("，考试系统会自己建立锁文件。");
        return QStringLiteral("这是一个") + what +
               (S_ISLNK(st.st_mode) ? QStringLiteral("（锁文件不经链接打开）") : QString()) +
               QStringLiteral("，不是普通文件");
    }
    if (err == EROFS || (S_ISREG(st.st_mode) && (err == EACCES || err == EPERM)))
        return not_ours_to("打开", st, err, advice);
    *advice = disk_advice();
    return errorText(err);
}

} // namespace

void set_durable_replace_hook(std::function<void(const QString&)> h) { hook() = std::move(h); }
void set_durable_step_hook(std::function<void(const char*)> h) { stepHook() = std::move(h); }
void set_durable_fsync(std::function<int(int fd)> sync) { syncer() = std::move(sync); }

bool durable_replace(const QString& path, const QByteArray& bytes, QString* why)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".tmp-XXXXXX";
    auto fail = [&](int fd, bool made) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        if (made) ::unlink(temporary.constData());
        if (why) *why = errorText(err);
        return false;
    };
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail(-1, false);
    if (::fchmod(fd, newFileMode(target)) != 0 || !writeAll(fd, bytes)) return fail(fd, true);
    step("write");
    if (syncFd(fd) != 0) return fail(fd, true);
    step("fsync");
    if (::close(fd) != 0) return fail(-1, true);
    if (hook()) hook()(QFile::decodeName(temporary));
    if (::rename(temporary.constData(), target.constData()) != 0) return fail(-1, true);
    step("rename");
    // The rename is durable only once the folder itself is on disk.
    const int dfd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        const bool synced = syncFd(dfd) == 0;
        ::close(dfd);
        if (synced) step("dirsync");
    }
    return true;
}

bool is_durable_temporary(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^.+\\.tmp-[A-Za-z0-9]{6}$"));
    return re.match(name).hasMatch();
}

int remove_durable_leftovers(const QString& folder, int minAgeSeconds, const QString& fileName)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return 0;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    int removed = 0;
    const QString named = fileName.isEmpty() ? QString() : fileName + QStringLiteral(".tmp-");
    const auto entries = dir.entryInfoList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& fi : entries) {
        // Only plain files of our own naming; a link is never followed.
        if (fi.isSymLink() || !is_durable_temporary(fi.fileName())) continue;
        if (!named.isEmpty() && !fi.fileName().startsWith(named, Qt::CaseInsensitive)) continue;
        if (fi.lastModified().toUTC() > before) continue;
        if (QFile::remove(fi.filePath())) ++removed;
    }
    return removed;
}

replace_lock::replace_lock(const QString& path) : m_path(QFile::encodeName(path)) {}

replace_lock::~replace_lock() { release(); }

void replace_lock::release()
{
    if (m_fd < 0) return;
    ::close(m_fd); // closing the last descriptor drops the lock
    m_fd = -1;
}

replace_lock::result replace_lock::lock(int waitMs, QString* why)
{
    release();
    QDeadlineTimer deadline(waitMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(waitMs));
    auto failed = [&](int err) {
        if (why) *why = errorText(err);
        return result::failed;
    };
    int pause = 1;
    int rounds = 0; // replaced under us: only so often
    for (;;) {
        // Non-blocking open: a FIFO put in the file's place cannot hold the
        // writer up (it is refused below as not a regular file).
        int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        bool file = fd >= 0;
        struct stat named;
        if (!file) {
            // Missing: lock the folder, where the file will appear. A link
            // that leads nowhere is not missing.
            const int err = errno;
            if (err != ENOENT) return failed(err);
            if (::lstat(m_path.constData(), &named) == 0) return failed(ENOENT);
            const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_path)).absolutePath());
            fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return failed(errno);
        }
        step("open");
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc == 0) {
            // Still what the name stands for? Its holder may have replaced,
            // made or removed the file before we got the lock.
            struct stat mine;
            bool current;
            if (file) {
                current = ::fstat(fd, &mine) == 0 && ::stat(m_path.constData(), &named) == 0 &&
                          mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
                if (current && !S_ISREG(mine.st_mode)) {
                    ::close(fd);
                    return failed(S_ISDIR(mine.st_mode) ? EISDIR : EINVAL);
                }
            } else {
                current = ::lstat(m_path.constData(), &named) != 0 && errno == ENOENT;
            }
            if (current) {
                m_fd = fd;
                m_file = file;
                return result::held;
            }
            ::close(fd);
            if (++rounds < kLockRounds) continue;
            break;
        }
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) return failed(err);
        if (deadline.hasExpired()) break;
        QThread::msleep(unsigned(qBound(qint64(1), qint64(pause), qMax(qint64(1), deadline.remainingTime()))));
        pause = qMin(pause * 2, 20);
    }
    if (why) *why = errorText(EWOULDBLOCK);
    return result::busy;
}

file_lock::file_lock(const QString& path, bool remove_on_release) : m_path(path), m_remove(remove_on_release) {}

file_lock::~file_lock() { release(); }

void file_lock::release()
{
    if (m_fd < 0) return;
    // Removed while still held: a waiter that opened this file sees that it
    // is gone once it gets the lock and opens the new one.
    if (m_remove) ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd); // closing the last descriptor drops the lock
    m_fd = -1;
}

file_lock::result file_lock::lock(bool exclusive, int waitMs, bool shared_with_others, QString* why)
{
    release();
    m_advice.clear();
    const QByteArray name = QFile::encodeName(m_path);
    const int op = exclusive ? LOCK_EX : LOCK_SH;
    QDeadlineTimer deadline(waitMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(waitMs));
    auto failed = [&](const QString& cause) {
        if (why) *why = cause;
        if (m_advice.isEmpty()) m_advice = disk_advice();
        return result::failed;
    };
    // The lock file is never reached through a link (a link could lead
    // anywhere, and the holder writes into what it locked), and an open
    // never waits (a FIFO put under the name).
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int pause = 1;
    // A file that vanishes between our opens, or (removed on release) is
    // removed or replaced before we got its lock, sends us round again; only
    // so often, whatever another program does. A lock file that is not
    // removed on release is never replaced by the program: one that someone
    // else replaces is not noticed.
    int rounds = 0;
    for (;;) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
        if (fd >= 0) {
            // umask would keep other users out of a lock they must share.
            if (shared_with_others) ::fchmod(fd, 0666);
        } else if (errno == EEXIST) {
            fd = ::open(name.constData(), O_RDWR | flags);
            // A lock file made by another user may be ours to read only:
            // flock() works on a read-only descriptor.
            if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(name.constData(), O_RDONLY | flags);
            if (fd < 0 && errno == ENOENT) { // removed by its holder meanwhile
                if (++rounds < kLockRounds) continue;
                break;
            }
        }
        if (fd < 0) {
            const int err = errno;
            return failed(lock_path_problem(name, err, &m_advice));
        }
        step("open");
        struct stat opened {};
        const bool known = ::fstat(fd, &opened) == 0;
        const int statErr = errno;
        if (!known || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return failed(known ? lock_path_problem(name, EINVAL, &m_advice) : errorText(statErr));
        }
        int rc;
        while ((rc = ::flock(fd, waitMs < 0 ? op : op | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc == 0) {
            // The file locked must still be the one named (its holder may
            // have removed it before we got the lock).
            struct stat named;
            if (!m_remove || (::lstat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino &&
                              opened.st_dev == named.st_dev)) {
                m_fd = fd;
                return result::held;
            }
            ::close(fd);
            if (++rounds < kLockRounds) continue;
            break;
        }
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) return failed(errorText(err));
        if (deadline.hasExpired()) break;
        QThread::msleep(unsigned(qBound(qint64(1), qint64(pause), qMax(qint64(1), deadline.remainingTime()))));
        pause = qMin(pause * 2, 20);
    }
    if (why) *why = errorText(EWOULDBLOCK);
    return result::busy;
}

bool file_lock::write(const QByteArray& bytes, QString* why)
{
    m_advice.clear();
    auto failed = [&](const QString& cause) {
        // No part of a name stays behind: a reader would take it for one.
        if (m_fd >= 0) (void)::ftruncate(m_fd, 0);
        if (why) *why = cause;
        if (m_advice.isEmpty()) m_advice = disk_advice();
        return false;
    };
    if (m_fd < 0) return failed(errorText(EBADF));
    // Locked through a read-only descriptor: the file is not this user's to
    // write (ftruncate() would only say "Invalid argument").
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        struct stat st {};
        struct statvfs vfs {};
        ::fstat(m_fd, &st);
        const bool readOnlyDisk = ::fstatvfs(m_fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
        if (why) *why = not_ours_to("写入", st, readOnlyDisk ? EROFS : EACCES, &m_advice);
        return false;
    }
    if (::ftruncate(m_fd, 0) != 0) return failed(errorText(errno));
    // Every byte in its place; after a short write the next one says why the
    // disk refused the rest.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errorText(errno));
        if (n == 0) return failed(errorText(ENOSPC));
        done += n;
    }
    return true;
}

qint64 file_lock::holder(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    // /proc/locks: "1: FLOCK  ADVISORY  WRITE 4242 08:01:131 0 EOF"; waiters
    // are listed with "->" and are not holders.
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray id = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(qulonglong(st.st_ino));
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() < 6 || w[1] != "FLOCK") continue;
        if (w[5] == id) return w[4].toLongLong();
    }
    return 0;
}
