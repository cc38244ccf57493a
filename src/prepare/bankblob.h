#pragma once
// bankblob: a large object of the question bank (an answer file, the network
// material) copied into files. When the data source of sqlca names an SQLite
// database file, the object is streamed in slices with SQLite's incremental
// blob API on a read-only connection of its own: no text round trip through
// the ODBC driver and never the whole object in memory. Otherwise, and for a
// value stored as anything but a blob, it is read through sqlca as before.
//
// A bankblob is kept for one preparation step: its connection holds no lock
// between calls and is closed when the object goes, before the preparation
// commits the examinee's rows.
#include <QByteArray>
#include <QString>
#include <QVariantList>

struct sqlite3;

class bankblob {
public:
    // database: the SQLite file to stream from (sqlca.sqlite_file()), or
    // empty to read everything through sqlca.
    explicit bankblob(const QString& database);
    ~bankblob();

    bankblob(const bankblob&) = delete;
    bankblob& operator=(const bankblob&) = delete;

    enum class found { value, null, no_row, failed };

    // Looks up column of the one row of table that where (with bound values)
    // selects. table, column and where are the program's own constants.
    found find(const char* table, const char* column, const char* where, const QVariantList& binds);

    enum class written { ok, read_failed, write_failed };

    // Writes the value found last (a null one as an empty file) into path,
    // replacing its content, and syncs the file.
    written write(const QString& path);

    // Why the last find or write failed (the database's text, or the file's).
    QString error() const { return m_error; }

private:
    bool open_direct();
    written write_direct(int fd);

    QString m_database;
    sqlite3* m_db = nullptr;
    bool m_tried = false;
    found m_found = found::no_row;
    bool m_direct = false;        // the value is read from m_db at m_rowid
    long long m_rowid = 0;
    QByteArray m_table, m_column;
    QByteArray m_bytes;           // the value read through sqlca otherwise
    QString m_error;
};
