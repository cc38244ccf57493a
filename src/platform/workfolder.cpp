#include "platform/workfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kPrefix("qorvex-work-");

std::function<void(const QString&)>& madeHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// An exclusive flock() on the folder open as fd; false when another holds it.
bool lockFolder(int fd, bool wait)
{
    int rc;
    while ((rc = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

// Whether fd is still the folder path names (a start may have removed a
// leftover-looking folder before its owner locked it).
bool stillNamed(int fd, const QByteArray& path)
{
    struct stat mine, named;
    return ::fstat(fd, &mine) == 0 && ::lstat(path.constData(), &named) == 0 && mine.st_ino == named.st_ino &&
           mine.st_dev == named.st_dev;
}

} // namespace

void set_work_folder_made_hook(std::function<void(const QString& folder)> hook) { madeHook() = std::move(hook); }

work_folder::work_folder()
{
    // Tried a few times: a folder a start removed between its making and its
    // lock is made anew under another name.
    for (int attempt = 0; attempt < 5 && m_fd < 0; ++attempt) {
        QByteArray name = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + kPrefix) + "XXXXXX";
        if (!::mkdtemp(name.data())) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (madeHook()) madeHook()(QFile::decodeName(name));
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) continue; // removed before its lock: made anew
        if (fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::rmdir(name.constData());
            return;
        }
        if (lockFolder(fd, true) && stillNamed(fd, name)) {
            m_fd = fd;
            m_path = QFile::decodeName(name);
            return;
        }
        ::close(fd);
    }
    if (m_error.isEmpty()) m_error = QString::fromLocal8Bit(std::strerror(EAGAIN));
}

work_folder::~work_folder()
{
    if (m_fd < 0) return;
    QDir(m_path).removeRecursively();
    ::close(m_fd); // drops the lock
}

int remove_work_folder_leftovers(int minAgeSeconds)
{
    const time_t now = ::time(nullptr);
    static const QRegularExpression re(QStringLiteral("^qorvex-work-[A-Za-z0-9]{6}$"));
    const QDir temp(QDir::tempPath());
    int removed = 0;
    const QStringList names = temp.entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : names) {
        if (!re.match(name).hasMatch()) continue;
        const QByteArray path = QFile::encodeName(temp.filePath(name));
        // Only a real folder; a link is never followed.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Only our own user's: the temporary folder is shared, and another
        // user's folder is his (root could remove it). Only an old one: a
        // young folder's owner may be between making and locking it (its lock
        // is free then too). A clock set back makes folders young, never old.
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && now - st.st_mtime >= minAgeSeconds &&
            lockFolder(fd, false) && stillNamed(fd, path) &&
            QDir(QFile::decodeName(path)).removeRecursively())
            ++removed;
        ::close(fd);
    }
    return removed;
}
