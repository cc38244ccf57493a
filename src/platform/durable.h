#pragma once
// Durable replacement of a whole file: the new bytes go to a temporary file
// beside it, are checked and synced, and only then take the old file's place by
// a rename (and the folder is synced). A failure at any step (disk full,
// file-size limit, a rename that fails) is reported and leaves the old file byte
// for byte.
#include <QByteArray>
#include <QString>

#include <functional>

// True when path now holds exactly bytes; false (and why, when asked) otherwise.
// A new file gets the usual permissions, a replaced one keeps its own.
bool durable_replace(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// For tests: called with the temporary file's path after the new bytes are
// written and synced, right before the rename. Empty to remove.
void set_durable_replace_hook(std::function<void(const QString& temporary)> hook);
