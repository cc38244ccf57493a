#include "platform/transaction.h"

#include "platform/lockwait.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace {
QAtomicInt g_counter;

// The database file the data source dsn names now ("Database"); empty when
// it names none.
QString database_of(const QString& dsn)
{
    QVariant file;
    if (registry::get(QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\") + dsn, QStringLiteral("Database"),
                      file) != 1)
        return {};
    return file.toString();
}
} // namespace

transaction::transaction() : m_name(QStringLiteral("qorvex_tx_%1").arg(g_counter.fetchAndAddRelaxed(1))) {}

transaction::~transaction()
{
    // Global transactions outlive Qt's connection registry at program exit:
    // only release the connection while the application object exists.
    if (!QCoreApplication::instance()) return;
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void transaction::parse_dbparm(const QString& dbparm, QString* dsn, QString* pwd)
{
    QString s = dbparm;
    const int cs = s.indexOf(QLatin1String("ConnectString"), 0, Qt::CaseInsensitive);
    if (cs >= 0) {
        const int q1 = s.indexOf(QLatin1Char('\''), cs);
        const int q2 = q1 >= 0 ? s.indexOf(QLatin1Char('\''), q1 + 1) : -1;
        if (q1 >= 0 && q2 > q1) s = s.mid(q1 + 1, q2 - q1 - 1);
    }
    for (const QString& part : s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString k = part.left(eq).trimmed();
        const QString v = part.mid(eq + 1);
        if (k.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0 && dsn) *dsn = v.trimmed();
        if (k.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 && pwd) *pwd = v;
    }
}

QString transaction::connection_value(const QString& value)
{
    // The driver manager hands the connection string to the driver as 8-bit
    // text, cutting every other character to its low byte, and the driver
    // splits it at ";" whatever braces say. An SQLite file URI with everything
    // but letters, digits and "/" percent-encoded passes any path through
    // (and no ".dsn" or "DRIVER=" is left for QODBC to misread).
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(value, "/", "."));
}

bool transaction::is_lock_error(const QString& databaseText)
{
    return databaseText.contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

QString transaction::in_use_text(const QString& file)
{
    return QStringLiteral("数据库文件“") + file + QStringLiteral("”") + lockwait::in_use_words() +
           QStringLiteral("（等待%1秒后仍被锁定），请关闭使用它的程序。").arg(lock_wait_ms / 1000);
}

QString transaction::error_text(const QString& file, const QString& databaseText)
{
    return is_lock_error(databaseText) ? in_use_text(file) : databaseText;
}

bool transaction::retried(const std::function<bool()>& attempt, const std::function<QString()>& failure)
{
    int pause = 1;
    QElapsedTimer tried;
    for (;;) {
        tried.start();
        if (attempt()) return true;
        const QString text = failure();
        // A try a lock stopped (and the driver's own short wait in it) counts
        // as waiting.
        if (is_lock_error(text)) lockwait::waited(tried.elapsed());
        // Nothing is done by a statement a lock stopped: it is tried again.
        if (!is_lock_error(text) || !lockwait::pause(&pause)) {
            setError(text);
            return false;
        }
    }
}

void transaction::set_failure(const QString& databaseText) { setError(databaseText); }

void transaction::setError(const QString& text, long dbcode)
{
    sqlcode = -1;
    sqldbcode = dbcode;
    // The in-use text itself, set again after a rollback, still means a lock.
    m_inUse = is_lock_error(text) || text == in_use_text(m_database);
    sqlerrtext = m_inUse ? in_use_text(m_database) : text;
}

void transaction::setOk(long code)
{
    sqlcode = code;
    sqldbcode = 0;
    sqlerrtext.clear();
    m_inUse = false;
}

int transaction::connect()
{
    QString dsn, pwd;
    parse_dbparm(dbparm, &dsn, &pwd);
    if (dbms.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) != 0 || dsn.isEmpty()) {
        setError(QStringLiteral("数据库连接参数无效。"));
        return -1;
    }
    registry::prepare_odbc_environment();
    // The driver manager keeps what it read of the data-source file for the
    // life of the process, so a data source re-pointed by a rewrite of that file
    // would still open the first database. The database the data source names
    // now is read from the file and given in the connection itself.
    QString connection = dsn;
    const QString file = database_of(dsn);
    if (!file.isEmpty()) connection += QStringLiteral(";Database=") + connection_value(file);
    m_database = file.isEmpty() ? dsn : paths::resolve(file);
    // The driver barely waits for a lock another program holds (1 ms: its
    // own wait made one statement wait its timeout twice, and each statement
    // of a step anew; 0 is its default of 100 s): the statements here are
    // tried again, up to what the step the person took has left (lockwait).
    connection += QStringLiteral(";Timeout=1");
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (db.isOpen()) db.close();
    db.setDatabaseName(connection);
    db.setPassword(pwd);
    if (!db.open()) {
        setError(db.lastError().text());
        return -1;
    }
    setOk();
    return 0;
}

int transaction::disconnect()
{
    if (!QSqlDatabase::contains(m_name)) {
        setOk();
        return 0;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) db.close();
    }
    setOk();
    return 0;
}

bool transaction::connected() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlQuery transaction::prepare(const QString& sql)
{
    if (!connected()) {
        setError(QStringLiteral("数据库没有连接。"));
        return QSqlQuery();
    }
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    // A connection that has not read the tables yet reads them here.
    if (!retried([&] { return q.prepare(sql); }, [&] { return q.lastError().text(); })) return q;
    setOk();
    return q;
}

bool transaction::run(QSqlQuery& q, const QVariantList& binds)
{
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
    if (!retried([&] { return q.exec(); }, [&] { return q.lastError().text(); })) return false;
    setOk();
    sqlnrows = q.numRowsAffected();
    return true;
}

QSqlQuery transaction::cursor(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = prepare(sql);
    if (sqlcode == 0) run(q, binds);
    return q;
}

bool transaction::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = cursor(sql, binds);
    return sqlcode == 0;
}

bool transaction::selectinto(const QString& sql, const QVariantList& binds, QVariantList& out)
{
    QSqlQuery q = cursor(sql, binds);
    if (sqlcode != 0) return false;
    return fetchinto(q, out);
}

bool transaction::selectinto(QSqlQuery& prepared, const QVariantList& binds, QVariantList& out)
{
    if (!run(prepared, binds)) return false;
    const bool found = fetchinto(prepared, out);
    prepared.finish(); // no read left open until the next lookup
    return found;
}

bool transaction::fetchinto(QSqlQuery& q, QVariantList& out)
{
    if (!q.next()) {
        if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) setError(q.lastError().text());
        else setOk(100);
        return false;
    }
    const int n = q.record().count();
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) row.append(q.value(i));
    out = row;
    setOk();
    return true;
}

bool transaction::selectblob(const QString& sql, const QVariantList& binds, QByteArray& out)
{
    QVariantList row;
    if (!selectinto(sql, binds, row)) return false;
    out = row.value(0).toByteArray();
    return true;
}

bool transaction::updateblob(const QString& sql, const QByteArray& blob, const QVariantList& whereBinds)
{
    QVariantList b;
    b.append(QVariant(blob));
    b.append(whereBinds);
    return exec(sql, b);
}

bool transaction::begin()
{
    if (!connected()) {
        setError(QStringLiteral("数据库没有连接。"));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.transaction()) {
        setError(db.lastError().text());
        return false;
    }
    setOk();
    return true;
}

bool transaction::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen()) {
        setError(QStringLiteral("数据库没有连接。"));
        return false;
    }
    // Readers of another program keep a commit waiting; the transaction stays
    // open until it goes through or is rolled back.
    if (!retried([&] { return db.commit(); }, [&] { return db.lastError().text(); })) return false;
    setOk();
    return true;
}

bool transaction::rollback()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen() || !db.rollback()) {
        setError(db.isOpen() ? db.lastError().text() : QStringLiteral("数据库没有连接。"));
        return false;
    }
    setOk();
    return true;
}

QString transaction::sqlite_file() const
{
    QString dsn;
    parse_dbparm(dbparm, &dsn, nullptr);
    const QString file = dsn.isEmpty() ? QString() : database_of(dsn);
    if (file.isEmpty()) return {};
    const QString path = paths::resolve(file);
    return is_sqlite_file(path) ? path : QString();
}

bool transaction::is_sqlite_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}
