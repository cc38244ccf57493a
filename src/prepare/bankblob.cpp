/*
 * find looks up one value and decides how it will be read, and write then copies that value into a
 * file. find first tries a private read-only SQLite connection, which open_direct opens once per
 * object. When the column holds a blob, find keeps only the rowid, and write_direct streams the
 * value in 256 KiB slices through sqlite3_blob. Text, numbers, or an object without a database
 * file go through sqlca into m_bytes instead. m_found, m_direct, m_rowid, m_table and m_column
 * carry find's result to write, so write must follow a find.
 */
#include "prepare/bankblob.h"

#include "app/globals.h"
#include "platform/paths.h"
#include "platform/transaction.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes per slice of a streamed object.
constexpr int slice = 256 * 1024;

// Writes all of len bytes to fd.
bool write_all(int fd, const char* data, qint64 len)
{
    // write may write fewer bytes than asked, so data advances by n until len reaches 0; each call
    // asks for at most slice bytes, and an interrupted call is retried.
    while (len > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin<qint64>(len, slice)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        len -= n;
    }
    return true;
}

} // namespace

bankblob::bankblob(const QString& database) : m_database(database) {}

bankblob::~bankblob()
{
    if (m_db) sqlite3_close_v2(m_db);
}

bool bankblob::open_direct()
{
    // The open is tried once per object: after a failed open, every later find reads through sqlca
    // without trying again.
    if (m_tried) return m_db != nullptr;
    m_tried = true;
    if (m_database.isEmpty()) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(m_database).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a connection even when it fails, so it is closed here.
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_handler(db, lockwait::sqlite_busy, nullptr);
    m_db = db;
    return true;
}

bankblob::found bankblob::find(const char* table, const char* column, const char* where, const QVariantList& binds)
{
    // Every result of the previous find is cleared first, so a failing find never leaves an older
    // value for write.
    m_found = found::failed;
    m_direct = false;
    m_bytes = QByteArray();
    m_error.clear();
    m_table = table;
    m_column = column;

    if (open_direct()) {
        // typeof(column) reports how the value is stored, so streaming is used only for blobs;
        // only the binds vary between calls.
        const QByteArray sql = QByteArray("SELECT rowid, typeof(") + column + ") FROM " + table + " WHERE " + where;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < binds.size(); ++i) {
            const QVariant& v = binds[i];
            // QString values are bound as UTF-8 text and all others through toLongLong; SQLite
            // numbers its parameters from 1, hence i + 1.
            if (v.typeId() == QMetaType::QString) {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        QByteArray type;
        if (rc == SQLITE_ROW) {
            m_rowid = sqlite3_column_int64(st, 0);
            type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            // A second step is taken only to catch an error; a second matching row is ignored, and
            // the first row is the one used.
            rc = sqlite3_step(st) == SQLITE_ERROR ? SQLITE_ERROR : SQLITE_ROW;
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_error = transaction::error_text(m_database, QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_finalize(st);
        // No row gives no_row, an error gives failed, and SQL NULL gives null; a text or number
        // value falls through to sqlca below.
        if (rc == SQLITE_DONE) return m_found = found::no_row;
        if (rc != SQLITE_ROW) return m_found = found::failed;
        if (type == "null") return m_found = found::null;
        if (type == "blob") {
            m_direct = true;
            return m_found = found::value;
        }
        // Text or a number: read as the data source gives it.
    }

    QVariantList row;
    sqlca.selectinto(QLatin1String("SELECT ") + QLatin1String(column) + QLatin1String(" FROM ") +
                         QLatin1String(table) + QLatin1String(" WHERE ") + QLatin1String(where),
                     binds, row);
    // sqlcode -1 means an error, and 100 means no row; any other value is converted with
    // toByteArray.
    if (sqlca.sqlcode == -1) {
        m_error = sqlca.sqlerrtext;
        return m_found = found::failed;
    }
    if (sqlca.sqlcode == 100) return m_found = found::no_row;
    if (row.value(0).isNull()) return m_found = found::null;
    m_bytes = row.value(0).toByteArray();
    return m_found = found::value;
}

bankblob::written bankblob::write_direct(int fd)
{
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(m_db, "main", m_table.constData(), m_column.constData(), m_rowid, 0, &blob) != SQLITE_OK) {
        m_error = transaction::error_text(m_database, QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_blob_close(blob);
        return written::read_failed;
    }
    const int total = sqlite3_blob_bytes(blob);
    // One buffer serves every slice. For example, 600 KiB is read at offsets 0, 262144 and 524288
    // with lengths 262144, 262144 and 90112; a 0-byte blob writes nothing and returns ok.
    QByteArray buffer(qMin(total, slice), Qt::Uninitialized);
    written result = written::ok;
    for (int at = 0; at < total; at += slice) {
        const int len = qMin(slice, total - at);
        if (sqlite3_blob_read(blob, buffer.data(), len, at) != SQLITE_OK) {
            m_error = transaction::error_text(m_database, QString::fromUtf8(sqlite3_errmsg(m_db)));
            result = written::read_failed;
            break;
        }
        if (!write_all(fd, buffer.constData(), len)) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            result = written::write_failed;
            break;
        }
    }
    sqlite3_blob_close(blob);
    return result;
}

bankblob::written bankblob::write(const QString& path)
{
    m_error.clear();
    // Only a value or a null can be written; a null leaves m_bytes empty, which gives an empty
    // file.
    if (m_found == found::failed || m_found == found::no_row) {
        m_error = QStringLiteral("没有可写入的数据。");
        return written::read_failed;
    }
    const int fd = ::open(QFile::encodeName(paths::resolve(path)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          0666);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return written::write_failed;
    }
    written result = written::ok;
    if (m_found == found::value && m_direct) {
        result = write_direct(fd);
    } else if (!write_all(fd, m_bytes.constData(), m_bytes.size())) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        result = written::write_failed;
    }
    // fsync runs only after every byte was written, and a close error is reported only when
    // nothing failed before, so m_error keeps the first cause.
    if (result == written::ok && ::fsync(fd) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        result = written::write_failed;
    }
    if (::close(fd) != 0 && result == written::ok) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        result = written::write_failed;
    }
    return result;
}
