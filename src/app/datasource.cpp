#include "app/datasource.h"

#include "platform/boundedread.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int add_odbc_data_source(registry::batch& out, const QString& name, const QString& dbFile)
{
    const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI");
    // The database file as it exists on disk ("velbran" finds "VELBRAN").
    const QString db = paths::resolve(dbFile);
    const QString key = root + QLatin1Char('\\') + name;
    const QString engine = key + QStringLiteral("\\Engines\\Jet");
    // The values that name the driver name the installation's ODBC driver library.
    const QString driver = paths::odbc_driver_library();

    int failed = 0;
    auto s = [&](const QString& k, const QString& n, const QString& v) { failed += out.set_string(k, n, v) != 1; };
    auto d = [&](const QString& k, const QString& n, quint32 v) { failed += out.set_number(k, n, v) != 1; };
    s(root + QStringLiteral("\\ODBC Data Sources"), name, driver);
    s(key, QStringLiteral("Database"), db);
    s(key, QStringLiteral("DatabaseFile"), db);
    s(key, QStringLiteral("DBQ"), db);
    s(key, QStringLiteral("Driver"), driver);
    s(key, QStringLiteral("FIL"), QStringLiteral("MS Access;"));
    d(key, QStringLiteral("DriverId"), 25);
    d(key, QStringLiteral("SafeTransactions"), 0);
    s(engine, QStringLiteral("ImplicitCommitSync"), QStringLiteral("Yes"));
    s(engine, QStringLiteral("UserCommitSync"), QStringLiteral("Yes"));
    d(engine, QStringLiteral("MaxBufferSize"), 2048);
    d(engine, QStringLiteral("PageTimeout"), 5);
    d(engine, QStringLiteral("Threads"), 3);
    return failed;
}

int write_odbc_data_source(const QString& name, const QString& dbFile)
{
    registry::batch values;
    const int refused = add_odbc_data_source(values, name, dbFile);
    return values.commit() == 1 ? refused : 13;
}

namespace {

quint32 bigEndian(const QByteArray& b, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | quint8(b[at + i]);
    return v;
}

// The tables every exam database holds, whatever its questions.
const char* const exam_tables[] = {"ksxx", "ksksxx", "ksfshk", "ans_k", "sel_id", "sel_k"};

// True when SQLite gives a column of this declared type numeric affinity (its
// rules, in their order): such a column stores a text that looks like a number
// as that number, so an answer code "0010" becomes 10 and its leading zeros
// are lost before anything reads it.
bool numeric_affinity(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT"))) return true;
    for (const char* text : {"CHAR", "CLOB", "TEXT"})
        if (t.contains(QLatin1String(text))) return false;
    return !t.isEmpty() && !t.contains(QLatin1String("BLOB"));
}

} // namespace

QString exam_database_problem(const QString& file)
{
    const QString named = QStringLiteral("数据库文件“") + file + QStringLiteral("”");
    QString what;
    switch (look_at(file, &what)) {
    case path_entry::missing: return named + QStringLiteral("不存在。");
    case path_entry::other: return named + what + QStringLiteral("，不是数据库文件。");
    case path_entry::regular: break;
    }
    // A journal that is no file (a folder, a FIFO, a link leading nowhere)
    // makes every read fail, or wait, and says nothing about the database.
    const QString journal = file + QStringLiteral("-journal");
    if (look_at(journal, &what) == path_entry::other)
        return named + QStringLiteral("的日志文件“") + journal + QStringLiteral("”") + what +
               QStringLiteral("，不是日志文件，数据库因此无法读写（数据库文件本身没有损坏）。请移走这个日志文件。");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return named + QStringLiteral("无法读取：") + f.errorString() + QStringLiteral("。");
    const QString damaged = named + QStringLiteral("已损坏或不是考试数据库");
    if (!f.read(100).startsWith(QByteArray("SQLite format 3\0", 16))) return damaged + QStringLiteral("。");
    f.close();

    // Opened for writing but never created (URI mode "rw"): a copy killed in
    // the middle of a write leaves a hot journal, which only a writer can roll
    // back; a read-only connection would fail on it and call a sound file damaged.
    QStringList tables;
    QString answerType; // the declared type of sel_k.chk_answ; null when there is no such column
    QString failure;    // what the database said when the tables could not be read
    QElapsedTimer waiting;
    const QString connection = QStringLiteral("examdb-check-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        QUrl uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        uri.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        // Another program's lock is waited for as long as the step has left
        // (one statement waits for it here: the first lock met ends the check).
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=") +
                             QString::number(lockwait::remaining_ms()));
        waiting.start();
        if (!db.open()) failure = db.lastError().databaseText();
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'")))
                while (q.next()) tables << q.value(0).toString();
            else
                failure = q.lastError().databaseText();
            if (failure.isEmpty() &&
                q.exec(QStringLiteral("SELECT type FROM pragma_table_info('sel_k') WHERE lower(name) = 'chk_answ'")) &&
                q.next())
                answerType = q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // A database another program holds is not a damaged one.
    if (transaction::is_lock_error(failure)) {
        lockwait::waited(waiting.elapsed());
        return transaction::in_use_text(file);
    }

    // After any rollback: a whole file is at least as long as the pages its
    // header counts (the count is valid when the two change counters agree).
    if (!f.open(QIODevice::ReadOnly)) return named + QStringLiteral("无法读取。");
    const QByteArray head = f.read(100);
    if (head.size() < 100) return damaged + QStringLiteral("。");
    const quint32 pageSize = bigEndian(head, 16, 2) == 1 ? 65536 : bigEndian(head, 16, 2);
    const quint32 pages = bigEndian(head, 28, 4);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return damaged + QStringLiteral("。");
    if (pages != 0 && bigEndian(head, 24, 4) == bigEndian(head, 92, 4) && quint64(f.size()) < quint64(pages) * pageSize)
        return damaged + QStringLiteral("（文件不完整）。");
    f.close();

    // Tables that could not be read are not missing ones.
    if (!failure.isEmpty()) return damaged + QStringLiteral("（") + failure + QStringLiteral("）。");
    for (const char* t : exam_tables)
        if (!tables.contains(QLatin1String(t)))
            return damaged + QStringLiteral("（缺少数据表 ") + QLatin1String(t) + QStringLiteral("）。");
    if (!answerType.isNull() && numeric_affinity(answerType))
        return named + QStringLiteral("的题库不能使用：数据表 sel_k 的答案列 chk_answ 声明为“") + answerType.left(40) +
               QStringLiteral("”，答案代码（如 0010）会被存成数字而丢掉前面的 0，评分时每道题都会判错。"
                              "请把该列声明为 TEXT，重新导入题目。");
    return {};
}

QString database_write_text(const QString& file, const QString& databaseText)
{
    const QFileInfo db(file);
    if (file.isEmpty() || !db.isFile()) return databaseText;
    // Whether this process may write, as its writes are checked (effective
    // user and capabilities, not the real user).
    auto denied = [](const QString& path, int mode) {
        return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) != 0;
    };
    const QString named = QStringLiteral("数据库文件“") + file + QStringLiteral("”无法写入：");
    if (denied(file, W_OK))
        return named + QStringLiteral("当前用户不能写入这个文件（") + QString::fromLocal8Bit(std::strerror(errno)) +
               QStringLiteral("）。请让当前用户可以写入这个文件和它所在的文件夹。\n") + databaseText;
    const QString folder = db.absolutePath();
    if (denied(folder, W_OK | X_OK))
        return named + QStringLiteral("当前用户不能在它所在的文件夹“") + folder + QStringLiteral("”中建立文件（") +
               QString::fromLocal8Bit(std::strerror(errno)) +
               QStringLiteral("），数据库写入时要在那里建立日志文件。请让当前用户可以写入这个文件夹。\n") + databaseText;
    return databaseText;
}
