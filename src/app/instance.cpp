#include "app/instance.h"

#include "platform/registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

#include <memory>

bool hold_instance_lock(const QString& examRoot, QString* holder)
{
    static QHash<QString, std::shared_ptr<QLockFile>> held;
    const QString root = QDir::cleanPath(QFileInfo(examRoot).absoluteFilePath());
    if (held.contains(root)) return true;

    // The lock lives with the user's other files, named after the exam root.
    QDir().mkpath(registry::user_folder());
    const QByteArray id = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    auto lock = std::make_shared<QLockFile>(registry::user_folder() + QStringLiteral("/running-") +
                                            QString::fromLatin1(id) + QStringLiteral(".lock"));
    // A lock left by a copy that ended without removing it is taken over: its
    // process is gone, which QLockFile checks.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (holder) {
            qint64 pid = 0;
            QString host, app;
            *holder = lock->getLockInfo(&pid, &host, &app) ? QStringLiteral("进程号 %1").arg(pid)
                                                           : QStringLiteral("另一个考试系统");
        }
        return false;
    }
    held.insert(root, lock);
    return true;
}
