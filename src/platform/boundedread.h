#pragma once
// Reading a whole file that someone else controls: at most a bound, never more.
#include <QByteArray>

enum class bounded_read { ok, too_large, failed };

// Reads the regular file open as fd from its start, at most maxBytes. One
// byte past the bound is asked for, so a file that grew beyond it since it
// was opened is caught too. out holds what was read (empty unless ok).
bounded_read read_fd_bounded(int fd, qint64 maxBytes, QByteArray& out);
