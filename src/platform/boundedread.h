#pragma once
// Reading a whole file that someone else controls: at most a bound, never more.
#include <QByteArray>
#include <QString>

enum class bounded_read { ok, too_large, failed };

// Reads the regular file open as fd from its start, at most maxBytes. One
// byte past the bound is asked for, so a file that grew beyond it since it
// was opened is caught too. out holds what was read (empty unless ok).
bounded_read read_fd_bounded(int fd, qint64 maxBytes, QByteArray& out);

// What became of reading a file by its name.
enum class file_read { ok, missing, not_regular, too_large, failed };

// Reads the file at path whole, at most maxBytes. The open never waits (a
// FIFO without a writer, a device) and what was opened must be a regular
// file; a link is followed to what it leads to. missing: no such name (a
// link that leads nowhere is not missing, it fails). err (when given) holds
// the system's error number of a failure. out holds what was read (empty
// unless ok).
file_read read_regular_file(const QString& path, qint64 maxBytes, QByteArray& out, int* err = nullptr);

// Why a read other than ok failed, in words for the boxes: "文件无法读取：...",
// "文件不是普通文件..." and so on.
QString file_read_problem(file_read result, int err, qint64 maxBytes);

// Why a write of size bytes is refused: the file would pass maxBytes, the
// bound its reader accepts, and could never be read again. In words for a
// box that names the file.
QString over_bound_problem(qint64 size, qint64 maxBytes);

// What stands at a path, looked at without opening it (a FIFO would keep an
// open waiting), links followed.
enum class path_entry { missing, regular, other };

// missing: no such name; regular: a regular file; other: something else, and
// what (when given) says in words what stands there instead of a file:
// "是一个文件夹", "是一个管道（FIFO）", "是一个设备或其他特殊文件",
// "是一个循环的符号链接…", "是一个指向不存在的文件的链接", "无法访问（…）".
path_entry look_at(const QString& path, QString* what = nullptr);
