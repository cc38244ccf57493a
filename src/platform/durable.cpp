#include "platform/durable.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const QString&)>& hook()
{
    static std::function<void(const QString&)> h;
    return h;
}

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

} // namespace

void set_durable_replace_hook(std::function<void(const QString&)> h) { hook() = std::move(h); }

bool durable_replace(const QString& path, const QByteArray& bytes, QString* why)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".tmp-XXXXXX";
    auto fail = [&](int fd, bool made) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        if (made) ::unlink(temporary.constData());
        if (why) *why = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail(-1, false);
    if (::fchmod(fd, newFileMode(target)) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) return fail(fd, true);
    if (::close(fd) != 0) return fail(-1, true);
    if (hook()) hook()(QFile::decodeName(temporary));
    if (::rename(temporary.constData(), target.constData()) != 0) return fail(-1, true);
    // The rename is durable only once the folder itself is on disk.
    const int dfd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
