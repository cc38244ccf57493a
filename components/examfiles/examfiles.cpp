#include "examfiles.h"

#include "platform/gbk.h"
#include "platform/boundedread.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace examfiles {

QString backup_folder_of(const QString& workFolder)
{
    QString w = QDir::cleanPath(workFolder);
    const QFileInfo fi(w);
    const QString code = fi.fileName();
    const QString root = fi.absolutePath(); // <volume>/<testdir>
    return paths::resolve(root + QStringLiteral("bak/") + code);
}

QString inside(const QString& folder, const QString& relative)
{
    const QString base = QFileInfo(paths::resolve(QDir::cleanPath(folder))).canonicalFilePath();
    if (base.isEmpty() || relative.isEmpty() || QDir::isAbsolutePath(relative)) return {};
    const QString real = QFileInfo(paths::resolve(QDir::cleanPath(base + QLatin1Char('/') + relative))).canonicalFilePath();
    if (real.isEmpty() || !paths::is_inside(real, base) || !QFileInfo(real).isFile()) return {};
    return real;
}

namespace {

// Reads a regular file of at most maxBytes through one descriptor. The open
// neither waits (a FIFO without a writer, a device) nor follows a link in the
// last component; what is checked afterwards is the opened file itself: a
// regular file, within the bound, and, when base is given, lying inside base
// (so a folder on the way swapped for a link after the path was resolved is
// noticed too).
bool read_regular(const QString& path, qint64 maxBytes, QByteArray& out, const QString& base)
{
    out.clear();
    if (path.isEmpty() || maxBytes < 0) return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
    if (ok && !base.isEmpty()) {
        const QString real = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        ok = !real.isEmpty() && paths::is_inside(real, base);
    }
    ok = ok && read_fd_bounded(fd, maxBytes, out) == bounded_read::ok;
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

} // namespace

bool read_bounded(const QString& path, qint64 maxBytes, QByteArray& out)
{
    return read_regular(path, maxBytes, out, QString());
}

bool read_inside(const QString& folder, const QString& relative, qint64 maxBytes, QByteArray& out)
{
    out.clear();
    const QString base = QFileInfo(paths::resolve(QDir::cleanPath(folder))).canonicalFilePath();
    const QString path = inside(folder, relative);
    return !base.isEmpty() && !path.isEmpty() && read_regular(path, maxBytes, out, base);
}

QString decode_text(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return gbk::decode(bytes);
}

QString squeezed(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace() && c != QChar(0x3000) && c != QChar(0xA0) && c != QChar(0xFEFF)) out += c;
    return out;
}

} // namespace examfiles
