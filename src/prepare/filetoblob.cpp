/*
 * Resolves the path, accepts only a regular file, and reads it in blob_slice pieces into b; a wait
 * cursor shows while it reads when the program has a GUI.
 */
#include "prepare/filetoblob.h"

#include "platform/paths.h"
#include "prepare/blobtofile.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The hourglass while the file is read, when there is a screen to show it on.
struct busy_pointer {
    // on is fixed at construction, so the cursor is changed and restored only in a
    // QGuiApplication; the destructor restores it when filetoblob returns.
    bool on = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    busy_pointer()
    {
        if (on) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~busy_pointer()
    {
        if (on) QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

int filetoblob(const QString& filepath, QByteArray& b)
{
    const QString path = paths::resolve(filepath);
    b = QByteArray();
    if (!QFileInfo(path).isFile()) return 1;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return 1;
    busy_pointer pointer;
    const qint64 length = f.size();
    const qint64 slices = blob_slice_count(length);
    QByteArray acc;
    acc.reserve(length);
    // The slice count comes from the size at open; bytes added to the file afterwards are not
    // read.
    for (qint64 k = 1; k <= slices; ++k) acc += f.read(blob_slice);
    f.close();
    // An empty file leaves acc null, and "" makes it non-null, so success stays distinct from the
    // null b of a failure.
    b = acc.isNull() ? QByteArray("") : acc;
    return 0;
}
