#pragma once
// Private-profile (ini) files as the examination files use them: sections and
// keys compare without regard to letter case; a read gives the default only when
// the key is missing (a present empty value reads as ""); a write keeps the rest
// of the file; the file is GBK with CRLF line ends; every write replaces the file
// durably under a lock on the file itself (replace_lock, platform/durable.h), so
// an interrupted or failed write never leaves a torn file and two writers never
// lose each other's keys.
#include <QList>
#include <QString>

#include <array>

// The largest settings file (ini file, registry store) the program reads:
// generous for the typed text of a whole paper, and it keeps a damaged or
// hostile file from being read whole. A larger file is refused as unreadable.
constexpr qint64 max_settings_file_size = 4 * 1024 * 1024;

// Value of key in section of file, or def when the file, section or key is
// missing or the file cannot be read.
QString profilestring(const QString& file, const QString& section, const QString& key, const QString& def);

// Integer read: the value's leading whole number, or def when the key is missing.
int profileint(const QString& file, const QString& section, const QString& key, int def);

// Writes key=value into section, creating the file, section or key as needed.
// Returns 1 on success, -1 on failure (missing folder, a file that exists but
// cannot be read, is not ini text (ini_text_problem) or is over
// max_settings_file_size, a write that would take the file past that bound,
// another program holding the file's lock past what the step the person took
// may still wait (platform/lockwait.h), unwritable file, a full disk, or a value or name holding a line break or a
// NUL character, which the format cannot carry); after a failure the file is
// as it was and profile_write_problem() says why.
int setprofilestring(const QString& file, const QString& section, const QString& key, const QString& value);

// Why the last ini write of this thread that returned -1 failed, in words for
// a box that names the file: "文件是 UTF-16 编码…", "这是一个文件夹，不是普通文件",
// "写入后文件将超过 4 MiB 的上限…", the system's answer to the write, ...
QString profile_write_problem();

// What kind of failure that was: another program holds the file (a later try
// may succeed), the file would pass its size bound (no try of that write ever
// succeeds), or anything else.
enum class profile_failure { in_use, full, other };
profile_failure profile_write_failure();

// Empty when bytes are text an ini file can hold (GBK, a leading UTF-8
// byte-order mark allowed); otherwise why not: UTF-16 (its byte-order mark)
// or NUL bytes. Such a file is a failed read, and no write goes into it.
QString ini_text_problem(const QByteArray& bytes);

// Many writes to one file made with one durable write: the file ends up byte for
// byte as the same setprofilestring() calls one by one would leave it.
class profilebatch {
public:
    explicit profilebatch(const QString& file);
    // Keeps key=value for commit(); -1 (and nothing kept) for a write the
    // format cannot carry, as setprofilestring() refuses it.
    int set(const QString& section, const QString& key, const QString& value);
    // Makes the kept writes: 1 on success or when nothing is kept, -1 when the
    // file could not be written (the file is as it was, the writes stay kept,
    // profile_write_problem() says why).
    int commit();

private:
    QString m_file;
    QList<std::array<QString, 3>> m_sets;
};

// Empty when file can be read whole or is missing (read as empty); otherwise
// why it cannot be read: not a regular file, unreadable, too large, not ini
// text (UTF-16, NUL bytes). A file that is there but cannot be read is never
// taken as empty.
QString profile_unreadable(const QString& file);

// Empty when file can be read as an ini file holding section; otherwise the
// problem in words: missing or unreadable file, not GBK text (NUL bytes, UTF-16),
// too large, no such section.
QString profile_problem(const QString& file, const QString& section);

// Empty when file holds ini text as the writes here leave it: GBK text without
// NUL bytes, every line a section header, a key line in a section, a comment or
// blank. Also empty when the file is missing (missing, when given, says so).
// Otherwise what is wrong, in words: unreadable, too large, UTF-16, NUL bytes,
// not GBK, the first line of another kind.
QString profile_damage(const QString& file, bool* missing = nullptr);
