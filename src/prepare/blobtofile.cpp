/*
 * Writes b through an unbuffered QFile in pieces of at most blob_slice bytes; it returns -1 when
 * the open, any write or the close failed.
 */
#include "prepare/blobtofile.h"

#include "platform/paths.h"

#include <QFile>

qint64 blob_slice_count(qint64 length)
{
    if (length <= blob_slice) return 1;
    // This is division rounded up: 70000 bytes give (70000 + 32764) / 32765 = 3 slices.
    return (length + blob_slice - 1) / blob_slice;
}

int blobtofile(const QString& filepath, const QByteArray& b)
{
    QFile f(paths::resolve(filepath));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return -1;
    const qint64 length = b.size();
    const qint64 slices = blob_slice_count(length);
    int result = 0;
    qint64 pos = 0;
    for (qint64 k = 1; k <= slices; ++k) {
        // The last slice takes the remainder, so 70000 - 2 * 32765 = 4470 bytes. An empty b has
        // one slice of length 0, which is skipped.
        const qint64 len = k < slices ? blob_slice : length - (slices - 1) * blob_slice;
        if (len > 0 && f.write(b.constData() + pos, len) != len) result = -1;
        pos += blob_slice;
    }
    f.close();
    if (f.error() != QFileDevice::NoError) result = -1;
    return result;
}
