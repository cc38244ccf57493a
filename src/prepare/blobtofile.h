#pragma once
// blobtofile: writes a large object (a byte string read from the question bank)
// into a file, creating the file or replacing its content. The bytes go out in
// slices of at most blob_slice bytes, one unbuffered write per slice.
#include <QByteArray>
#include <QString>

// Bytes per slice of blobtofile and filetoblob.
inline constexpr qint64 blob_slice = 32765;

// Number of slices for length bytes: 1 for 0..blob_slice bytes, otherwise the
// length divided by blob_slice, rounded up.
qint64 blob_slice_count(qint64 length);

// Writes all bytes of b to filepath (a null or empty b gives a 0-byte file).
// Returns 0 when every byte reached the file, -1 when the file could not be
// opened or a write failed (then the file may be missing or incomplete).
int blobtofile(const QString& filepath, const QByteArray& b);
