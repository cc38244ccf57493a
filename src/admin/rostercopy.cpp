#include "admin/rostercopy.h"

#include "platform/transaction.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// True when text is well-formed UTF-8 without a NUL: the values SQLite, Qt and
// the data source all turn into the same characters.
bool plain_utf8(const unsigned char* text, int size)
{
    const QByteArrayView bytes(text, size);
    return !bytes.contains('\0') && bytes.isValidUtf8();
}

// Runs one statement of the program's own on db.
bool run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

const QString& rostercopy::select_sql()
{
    static const QString sql = QStringLiteral("SELECT examcode, schno, sname, sex, zhye, xueyuan FROM xuesheng");
    return sql;
}

bool rostercopy::read(const QString& file, qsizetype expectedRows)
{
    m_bytes.clear();
    m_at.clear();
    m_size.clear();
    if (!transaction::is_sqlite_file(file)) return false;
    const qint64 fileSize = QFileInfo(file).size();
    sqlite3* db = nullptr;
    // Read only: the file is never changed or created here.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    // A roster another program holds is waited for a bounded time.
    sqlite3_busy_handler(db, lockwait::sqlite_busy, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = select_sql().toUtf8();
    bool ok = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK && st &&
              sqlite3_column_count(st) == 6;
    for (int c = 0; ok && c < 6; ++c) {
        const char* declared = sqlite3_column_decltype(st, c);
        ok = declared && qstricmp(declared, "TEXT") == 0;
    }
    m_bytes.reserve(qMin<qint64>(fileSize, 64 << 20));
    // Grown one value at a time, the two lists cost a third of the read in
    // copies. A stored row takes more than 8 bytes of the file: the file's
    // size bounds what a wrong count could reserve.
    const qsizetype values = 6 * qBound<qsizetype>(0, expectedRows, fileSize / 8);
    m_at.reserve(values);
    m_size.reserve(values);
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int c = 0; ok && c < 6; ++c) {
            const int type = sqlite3_column_type(st, c);
            if (type == SQLITE_NULL) {
                m_at << -1;
                m_size << 0;
                continue;
            }
            const unsigned char* text = sqlite3_column_text(st, c);
            const int size = sqlite3_column_bytes(st, c);
            ok = type == SQLITE_TEXT && text && plain_utf8(text, size);
            if (!ok) break;
            m_at << m_bytes.size();
            m_size << size;
            m_bytes.append(reinterpret_cast<const char*>(text), size);
        }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    if (!ok) {
        m_bytes.clear();
        m_at.clear();
        m_size.clear();
    }
    return ok;
}

QString rostercopy::text(qsizetype row, int column) const
{
    const qsizetype i = 6 * row + column;
    if (m_at[i] < 0) return QString();
    if (m_size[i] == 0) return QStringLiteral("");
    return QString::fromUtf8(m_bytes.constData() + m_at[i], m_size[i]);
}

QVariantList rostercopy::values() const
{
    QVariantList out;
    out.reserve(m_at.size());
    for (qsizetype i = 0; i < m_at.size(); ++i)
        out << (m_at[i] < 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(text(i / 6, int(i % 6))));
    return out;
}

bool rostercopy::replace_roster(const QString& database, const std::function<void(qsizetype)>& progress,
                                QString& error) const
{
    sqlite3* db = nullptr;
    // The database must exist already: it is never created here.
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        return false;
    }
    // Another connection of this program (the data source's) may be reading,
    // or another program hold the database: waited for a bounded time.
    sqlite3_busy_handler(db, lockwait::sqlite_busy, nullptr);
    // Room for the whole new roster in the page cache (up to 64 MiB): a cache
    // that fills up mid-transaction writes pages early, after an extra sync of
    // the journal, and writes them again later.
    run(db, "PRAGMA cache_size = -65536");
    sqlite3_stmt* insert = nullptr;
    bool ok = run(db, "BEGIN IMMEDIATE") && run(db, "DELETE FROM ksfshk") && run(db, "DELETE FROM ksksxx") &&
              run(db, "DELETE FROM ksxx") &&
              sqlite3_prepare_v2(db,
                                 "INSERT INTO ksxx (examcode, stuname, stusex, stuline, stuno, stuschool) "
                                 "VALUES (?, ?, ?, ?, ?, ?)",
                                 -1, &insert, nullptr) == SQLITE_OK;
    // The roster's columns in the order of the insert's.
    static const int order[] = {0, 2, 3, 4, 1, 5};
    const qsizetype total = rows();
    for (qsizetype r = 0; ok && r < total; ++r) {
        for (int c = 0; ok && c < 6; ++c) {
            const qsizetype i = 6 * r + order[c];
            // The bytes stay in m_bytes until the statement is done with them.
            ok = (m_at[i] < 0 ? sqlite3_bind_null(insert, c + 1)
                              : sqlite3_bind_text(insert, c + 1, m_bytes.constData() + m_at[i], m_size[i],
                                                  SQLITE_STATIC)) == SQLITE_OK;
        }
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        ok = sqlite3_reset(insert) == SQLITE_OK && ok;
        if (ok && progress && ((r + 1) % 100 == 0 || r + 1 == total)) progress(r + 1);
    }
    ok = ok && run(db, "COMMIT");
    if (!ok) {
        error = transaction::error_text(database, QString::fromUtf8(sqlite3_errmsg(db)));
        // A failed commit may have ended the transaction already.
        if (!sqlite3_get_autocommit(db)) run(db, "ROLLBACK");
    }
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
    return ok;
}
