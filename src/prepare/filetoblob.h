#pragma once
// filetoblob: reads a whole file into a byte string, in slices of blob_slice
// bytes (one read per slice).
#include <QByteArray>
#include <QString>

// Replaces b with the content of filepath and returns 0; returns 1 with b null
// when the file does not exist or cannot be opened. A 0-byte file gives an
// empty, non-null b.
int filetoblob(const QString& filepath, QByteArray& b);
