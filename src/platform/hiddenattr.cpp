#include "platform/hiddenattr.h"

#include "platform/boundedread.h"
#include "platform/durable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString list_name = QStringLiteral(".hidden");

// The writers of a folder's list hold an exclusive lock on the folder itself
// while they read and replace the list: copies on exam roots of one volume
// never lose each other's names, and whoever gets the lock knows that no
// temporary of the list is being written. Closing the descriptor (or the
// holder's death) drops the lock.
class folder_lock {
public:
    folder_lock(const QString& dir, int waitMs)
    {
        m_fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return;
        for (int waited = 0; ::flock(m_fd, LOCK_EX | LOCK_NB) != 0; waited += 10) {
            if (errno != EWOULDBLOCK || waited >= waitMs) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            QThread::msleep(10);
        }
    }
    ~folder_lock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The largest list read; a larger one is refused, never cut short, and no
// write makes a list larger than that.
constexpr qint64 max_list_size = 1024 * 1024;

QString listFile(const QString& dir) { return dir + QLatin1Char('/') + list_name; }

// The names in dir's list (none when there is no list); false when the list is
// there but cannot be read whole (not a regular file, unreadable, too large):
// such a list is never rewritten, so none of its names is lost. The open
// never waits on a FIFO put under the name. why (when given) says what is
// wrong with it.
bool hiddenList(const QString& dir, QStringList* out, QString* why = nullptr)
{
    out->clear();
    QByteArray bytes;
    int err = 0;
    const file_read r = read_regular_file(listFile(dir), max_list_size, bytes, &err);
    if (r != file_read::ok) {
        if (why && r != file_read::missing) *why = file_read_problem(r, err, max_list_size);
        return r == file_read::missing;
    }
    for (const QByteArray& l : bytes.split('\n'))
        if (!l.trimmed().isEmpty()) *out << QString::fromUtf8(l.trimmed());
    return true;
}

// What set_hidden(path, hidden) does, and when it cannot, why: in words
// naming the list file. write false: only the checks, nothing is written.
bool changeList(const QString& path, bool hidden, bool write, QString* why)
{
    const QFileInfo fi(path);
    const QString dir = fi.absolutePath();
    const QString named = QStringLiteral("隐藏列表文件“") + listFile(dir) + QStringLiteral("”");
    auto fail = [&](const QString& text) {
        if (why) *why = named + text;
        return false;
    };
    const folder_lock lock(dir, write ? 10000 : 0);
    if (!lock.held()) {
        if (QFileInfo(dir).isDir()) return fail(QStringLiteral("无法写入：另一个程序正在写入它，或文件夹无法打开"));
        return fail(QStringLiteral("无法写入：它所在的文件夹不存在"));
    }
    QStringList names;
    QString problem;
    if (!hiddenList(dir, &names, &problem)) return fail(QStringLiteral("无法使用：") + problem);
    const bool listed = names.contains(fi.fileName());
    if (listed == hidden) return true;
    if (hidden) names << fi.fileName();
    else names.removeAll(fi.fileName());
    const QByteArray bytes = names.join(QLatin1Char('\n')).toUtf8() + (names.isEmpty() ? "" : "\n");
    // Never a list its own reader refuses (every later look would fail).
    if (bytes.size() > max_list_size) return fail(QStringLiteral("无法写入：") + over_bound_problem(bytes.size(), max_list_size));
    if (!write) {
        if (::access(QFile::encodeName(dir).constData(), W_OK) != 0)
            return fail(QStringLiteral("无法写入：") + QString::fromLocal8Bit(std::strerror(errno)));
        // A full disk shows itself in the write; its free space tells before.
        struct statvfs vfs;
        if (::statvfs(QFile::encodeName(dir).constData(), &vfs) == 0 &&
            qint64(vfs.f_bavail) * qint64(vfs.f_frsize) < bytes.size() + qint64(vfs.f_frsize))
            return fail(QStringLiteral("无法写入：磁盘空间不足（所在的磁盘已满）"));
        return true;
    }
    if (!durable_replace(listFile(dir), bytes, &problem)) return fail(QStringLiteral("无法写入：") + problem);
    return true;
}

} // namespace

namespace hiddenattr {

bool is_hidden(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.fileName().startsWith(QLatin1Char('.'))) return true;
    QStringList names;
    hiddenList(fi.absolutePath(), &names);
    return names.contains(fi.fileName());
}

bool set_hidden(const QString& path, bool hidden) { return changeList(path, hidden, true, nullptr); }

QString hide_problem(const QString& path, bool hidden)
{
    QString why;
    if (changeList(path, hidden, false, &why)) return {};
    return why;
}

int remove_list_leftovers(const QString& dir)
{
    const folder_lock lock(dir, 0);
    if (!lock.held()) return 0;
    int removed = 0;
    const QString prefix = list_name + QStringLiteral(".tmp-");
    const QDir d(dir);
    for (const QFileInfo& fi : d.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (fi.isSymLink() || !is_durable_temporary(fi.fileName())) continue;
        if (QFile::remove(fi.filePath())) ++removed;
    }
    return removed;
}

} // namespace hiddenattr
