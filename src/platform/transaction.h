#pragma once
// A database connection with the runtime's transaction contract: after every
// statement sqlcode is 0 (success), 100 (no row found) or -1 (error, with the
// database's text in sqlerrtext). Every statement is prepared and takes its
// values as bound parameters; SQL is never built from text.
//
// The connection is made through an ODBC data source named in dbparm as
// "ConnectString='DSN=<name>;PWD=<password>'"; the database file the data
// source names at connect time (its "Database" value, read afresh) is given in
// the connection itself.
//
// A lock another program holds on the database is waited for, up to what the
// step the person took has left of its bound (platform/lockwait.h): a step
// whose waits used the bound makes one try per further statement. A statement
// a lock still stops fails with sqlerrtext saying which file is in use and
// how long the step waited (in_use() tells the case apart).
#include "platform/lockwait.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class transaction {
public:
    transaction();
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;

    QString dbms;        // "ODBC"
    QString dbparm;      // "ConnectString='DSN=...;PWD=...'"
    bool autocommit = true;

    long sqlcode = 0;
    long sqldbcode = 0;
    QString sqlerrtext;
    long sqlnrows = 0;   // rows touched by the last insert/update/delete

    // How long, in all, one step the person took waits for locks another
    // program holds on the database (the statements of this class and the
    // program's direct SQLite connections alike) before it fails.
    static constexpr int lock_wait_ms = lockwait::bound_ms;

    // CONNECT / DISCONNECT USING this transaction. Both set sqlcode.
    int connect();
    int disconnect();
    bool connected() const;

    // Runs an insert, update, delete or DDL statement with bound values.
    // Returns true on success; sqlnrows holds the rows touched.
    bool exec(const QString& sql, const QVariantList& binds = {});

    // SELECT ... INTO: the first row's columns go to out. With no row sqlcode is
    // 100 and out is left unchanged; on error sqlcode is -1 and out is unchanged.
    bool selectinto(const QString& sql, const QVariantList& binds, QVariantList& out);

    // The same with a statement prepared once for a run of lookups (one per
    // item of a list, each with its own values). prepare() sets sqlcode; use
    // the statement only when it was prepared.
    QSqlQuery prepare(const QString& sql);
    bool selectinto(QSqlQuery& prepared, const QVariantList& binds, QVariantList& out);

    // A cursor for multi-row reads; sqlcode tells whether it could be opened.
    // Step with next(); at the end call fetched_end() to mark sqlcode 100.
    QSqlQuery cursor(const QString& sql, const QVariantList& binds = {});

    // Several statements that stand or fall together: begin() turns automatic
    // commit off until commit() or rollback(). Each sets sqlcode.
    bool begin();
    bool commit();
    bool rollback();

    // Large objects: SELECTBLOB / UPDATEBLOB.
    bool selectblob(const QString& sql, const QVariantList& binds, QByteArray& out);
    bool updateblob(const QString& sql, const QByteArray& blob, const QVariantList& whereBinds);

    // The database file this transaction's data source names when it is an
    // SQLite file (for bulk copies straight through SQLite); empty otherwise.
    QString sqlite_file() const;
    // True when path is a readable SQLite database file (by its header).
    static bool is_sqlite_file(const QString& path);

    // True when the last statement failed because another program holds the
    // database; sqlerrtext then names the file (in_use_text()).
    bool in_use() const { return m_inUse; }
    // The database file the data source named at the last connect (the data
    // source's name when it named none).
    QString database_name() const { return m_database; }
    // A failed statement run on this connection outside this class: sets
    // sqlcode -1 and sqlerrtext as the class's own statements do (also when
    // given a text this class set before, such as one kept over a rollback).
    void set_failure(const QString& databaseText);

    // True when a database's error text says that the database is locked by
    // another connection (SQLite's SQLITE_BUSY, "database is locked").
    static bool is_lock_error(const QString& databaseText);
    // What the person is told about a database file another program holds.
    static QString in_use_text(const QString& file);
    // databaseText as the person is told it: a lock becomes in_use_text(file).
    static QString error_text(const QString& file, const QString& databaseText);

    // Name of the Qt connection behind this transaction (for item views).
    QString connection_name() const { return m_name; }

    // The data source and password parsed from dbparm.
    static void parse_dbparm(const QString& dbparm, QString* dsn, QString* pwd);

    // A database file as the SQLite ODBC driver's Database value in a
    // connection string: an SQLite file URI, percent-encoded.
    static QString connection_value(const QString& value);

private:
    // Runs a prepared statement with binds; false (sqlcode -1) when it fails.
    bool run(QSqlQuery& q, const QVariantList& binds);
    // The first row of an executed select into out, as selectinto() tells.
    bool fetchinto(QSqlQuery& q, QVariantList& out);
    // Makes attempt until it succeeds, or fails other than by a lock, or the
    // step has no wait left; false (sqlcode -1, failure's text) when it failed.
    bool retried(const std::function<bool()>& attempt, const std::function<QString()>& failure);
    void setError(const QString& text, long dbcode = -1);
    void setOk(long code = 0);
    QString m_name;
    QString m_database;
    bool m_inUse = false;
};
