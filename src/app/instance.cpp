#include "app/instance.h"

#include "platform/boundedread.h"
#include "platform/durable.h"
#include "platform/registry.h"
#include "platform/transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString normalised(const QString& examRoot) { return QDir::cleanPath(QFileInfo(examRoot).absoluteFilePath()); }

// A program folder as the lock file names it: the folder itself, whichever
// link or spelling leads to it.
QString installation_named(const QString& programFolder)
{
    const QString real = QFileInfo(programFolder).canonicalFilePath();
    return real.isEmpty() ? normalised(programFolder) : real;
}

QString lock_failure(const QString& file, const QString& why)
{
    return QStringLiteral("文件夹“") + QFileInfo(file).absolutePath() + QStringLiteral("”中的锁文件“") +
           QFileInfo(file).fileName() + QStringLiteral("”无法建立：") + why;
}

// Replaces the content of the lock file open as fd with bytes.
bool write_named(int fd, const QByteArray& bytes, QString* why)
{
    if (::ftruncate(fd, 0) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const ssize_t n = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0);
    if (n == bytes.size()) return true;
    *why = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
    return false;
}

QString running_copy(const QString& file)
{
    const qint64 pid = file_lock::holder(file);
    return pid > 0 ? QStringLiteral("进程号 %1").arg(pid) : QStringLiteral("另一个考试系统");
}

} // namespace

QString user_instance_lock_file(const QString& examRoot)
{
    const QByteArray id =
        QCryptographicHash::hash(normalised(examRoot).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return registry::user_folder() + QStringLiteral("/running-") + QString::fromLatin1(id) + QStringLiteral(".lock");
}

QString root_instance_lock_file(const QString& examRoot)
{
    const QFileInfo root(normalised(examRoot));
    return root.absolutePath() + QStringLiteral("/.") + root.fileName() + QStringLiteral(".lock");
}

instance_lock hold_instance_lock(const QString& examRoot, QString* detail, bool with_root_lock)
{
    static QHash<QString, std::pair<std::shared_ptr<file_lock>, std::shared_ptr<file_lock>>> held;
    const QString root = normalised(examRoot);
    if (held.contains(root)) return instance_lock::held;

    auto take = [&](const QString& file, bool everyone, std::shared_ptr<file_lock>* out) {
        QString why;
        auto lock = std::make_shared<file_lock>(file);
        const file_lock::result r = lock->lock(true, 0, everyone, &why);
        if (r == file_lock::result::held) {
            *out = lock;
            return instance_lock::held;
        }
        if (detail) *detail = r == file_lock::result::busy ? running_copy(file) : lock_failure(file, why);
        return r == file_lock::result::busy ? instance_lock::busy : instance_lock::failed;
    };

    // A config folder that cannot be made is named with its own error, not
    // the lock file's that follows from it.
    QString why;
    if (!registry::make_user_folder(&why)) {
        if (detail) *detail = why;
        return instance_lock::failed;
    }
    std::shared_ptr<file_lock> mine, shared;
    const instance_lock a = take(user_instance_lock_file(root), false, &mine);
    if (a != instance_lock::held) return a;
    if (with_root_lock) {
        const instance_lock b = take(root_instance_lock_file(root), true, &shared);
        if (b != instance_lock::held) return b;
    }
    held.insert(root, {mine, shared});
    return instance_lock::held;
}

QString installation_lock_file() { return registry::user_folder() + QStringLiteral("/installation.lock"); }

// The running copies hold a shared lock on the file, which names their
// installation. Only a start that finds no copy running (its exclusive lock
// is free) writes its own folder there; then it takes the shared lock like
// the others. Between the two locks another start may come first and write
// its folder: what counts is the folder named once the shared lock is held
// (no one can write while it is), so of two starts at once one goes on.
instance_lock hold_installation_lock(const QString& programFolder, QString* detail)
{
    static QHash<QString, std::shared_ptr<file_lock>> held;
    const QString file = installation_lock_file();
    const QString mine = installation_named(programFolder);
    if (held.contains(file + QLatin1Char('\n') + mine)) return instance_lock::held;

    QString why;
    if (!registry::make_user_folder(&why)) {
        if (detail) *detail = why;
        return instance_lock::failed;
    }
    auto lock = std::make_shared<file_lock>(file);
    file_lock::result r = lock->lock(true, 0, false, &why);
    // Written in place, through the descriptor locked: the lock is on this
    // very file.
    if (r == file_lock::result::held && !write_named(lock->fd(), mine.toUtf8(), &why)) r = file_lock::result::failed;
    // A start that is writing the file holds it only for that moment.
    if (r != file_lock::result::failed) r = lock->lock(false, transaction::lock_wait_ms, false, &why);
    if (r == file_lock::result::failed) {
        if (detail) *detail = lock_failure(file, why);
        return instance_lock::failed;
    }
    QByteArray named;
    if (r == file_lock::result::held) read_fd_bounded(lock->fd(), 4096, named);
    const QString running = QString::fromUtf8(named);
    if (r == file_lock::result::held && running == mine) {
        held.insert(file + QLatin1Char('\n') + mine, lock);
        return instance_lock::held;
    }
    lock->release();
    if (detail)
        *detail = running_copy(file) +
                  (running.isEmpty() ? QString() : QStringLiteral("，安装文件夹“") + running + QStringLiteral("”"));
    return instance_lock::busy;
}
