#include "app/instance.h"

#include "platform/boundedread.h"
#include "platform/durable.h"
#include "platform/registry.h"
#include "platform/transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>

#include <memory>

#include <sys/file.h>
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

// A lock file that failed to be made (or written, when what is "写入"):
// the folder, the file, the cause and what to do about it.
QString lock_failure(const QString& file, const QString& why, const QString& advice, const char* what = "建立")
{
    return QStringLiteral("文件夹“") + QFileInfo(file).absolutePath() + QStringLiteral("”中的锁文件“") +
           QFileInfo(file).fileName() + QStringLiteral("”无法") + QString::fromUtf8(what) + QStringLiteral("：") + why +
           QStringLiteral("。\r\n") + advice;
}

// The config folder, made when missing; otherwise detail says why.
bool user_folder_made(QString* detail)
{
    QString why;
    if (registry::make_user_folder(&why)) return true;
    if (detail) *detail = why + QStringLiteral("。\r\n请检查磁盘空间和文件夹的写入权限。");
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
        if (detail) *detail = r == file_lock::result::busy ? running_copy(file) : lock_failure(file, why, lock->advice());
        return r == file_lock::result::busy ? instance_lock::busy : instance_lock::failed;
    };

    // A config folder that cannot be made is named with its own error, not
    // the lock file's that follows from it.
    if (!user_folder_made(detail)) return instance_lock::failed;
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
// installation, for as long as they run. Only a start that finds no copy
// running (its exclusive lock is free) writes its own folder there; then it
// takes the shared lock like the others. Between the two locks another start
// may come first and write its folder: what counts is the folder named once
// the shared lock is held (no one can write while it is), so of two starts at
// once one goes on. A name that is not ours counts only while someone else
// holds the lock too: a start killed before it took its shared lock, or whose
// write failed, leaves the name empty, partly written or its own, and no
// running copy behind it; the exclusive lock, free then, makes that name ours
// to replace.
instance_lock hold_installation_lock(const QString& programFolder, QString* detail)
{
    static QHash<QString, std::shared_ptr<file_lock>> held;
    const QString file = installation_lock_file();
    const QString mine = installation_named(programFolder);
    if (held.contains(file + QLatin1Char('\n') + mine)) return instance_lock::held;

    if (!user_folder_made(detail)) return instance_lock::failed;
    QString why;
    auto lock = std::make_shared<file_lock>(file);
    const QDeadlineTimer deadline(transaction::lock_wait_ms);
    file_lock::result r = lock->lock(true, 0, false, &why);
    bool ours = r == file_lock::result::held;
    QString running;
    // Another holder found with the name running: tried again a few times,
    // as two starts that both found a dead copy's name find each other.
    int othersFound = 0;
    for (int round = 0; r != file_lock::result::failed && round < 20; ++round) {
        // Written in place, through the descriptor locked: the lock is on
        // this very file.
        if (ours && !lock->write(mine.toUtf8(), &why)) {
            if (detail) *detail = lock_failure(file, why, lock->advice(), "写入");
            return instance_lock::failed;
        }
        // A start that is writing the file holds it only for that moment.
        r = lock->lock(false, int(qMax<qint64>(0, deadline.remainingTime())), false, &why);
        if (r != file_lock::result::held) break;
        QByteArray named;
        read_fd_bounded(lock->fd(), 4096, named);
        running = QString::fromUtf8(named);
        if (running == mine) {
            held.insert(file + QLatin1Char('\n') + mine, lock);
            return instance_lock::held;
        }
        // Nobody else holds it: no copy runs under that name.
        ours = ::flock(lock->fd(), LOCK_EX | LOCK_NB) == 0;
        if (ours) {
            othersFound = 0;
            continue;
        }
        if (++othersFound == 3) break;
        QThread::msleep(1 + QRandomGenerator::global()->bounded(5u));
    }
    if (r == file_lock::result::failed) {
        if (detail) *detail = lock_failure(file, why, lock->advice());
        return instance_lock::failed;
    }
    lock->release();
    if (detail)
        *detail = running_copy(file) +
                  (running.isEmpty() ? QString() : QStringLiteral("，安装文件夹“") + running + QStringLiteral("”"));
    return instance_lock::busy;
}
