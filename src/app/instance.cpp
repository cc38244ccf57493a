#include "app/instance.h"

#include "platform/durable.h"
#include "platform/registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

QString normalised(const QString& examRoot) { return QDir::cleanPath(QFileInfo(examRoot).absoluteFilePath()); }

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
        if (detail) {
            if (r == file_lock::result::busy) {
                const qint64 pid = file_lock::holder(file);
                *detail = pid > 0 ? QStringLiteral("进程号 %1").arg(pid) : QStringLiteral("另一个考试系统");
            } else {
                *detail = QStringLiteral("文件夹“") + QFileInfo(file).absolutePath() + QStringLiteral("”中的锁文件“") +
                          QFileInfo(file).fileName() + QStringLiteral("”无法建立：") + why;
            }
        }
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
