#pragma once
// Private-profile (ini) files as the examination files use them: sections and
// keys compare without regard to letter case; a read gives the default only when
// the key is missing (a present empty value reads as ""); a write keeps the rest
// of the file; the file is GBK with CRLF line ends; every write replaces the file
// atomically, so an interrupted write never leaves a torn file.
#include <QString>

// Value of key in section of file, or def when the file, section or key is missing.
QString profilestring(const QString& file, const QString& section, const QString& key, const QString& def);

// Integer read: the value's leading whole number, or def when the key is missing.
int profileint(const QString& file, const QString& section, const QString& key, int def);

// Writes key=value into section, creating the file, section or key as needed.
// Returns 1 on success, -1 on failure (missing folder, unwritable file, or a
// value or name holding a line break, which the format cannot carry).
int setprofilestring(const QString& file, const QString& section, const QString& key, const QString& value);
