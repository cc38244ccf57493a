#pragma once
// A small per-user registry. Keys are paths such as
// "HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\Main" and compare
// without regard to letter case; values are strings or 32-bit numbers; the value
// name "" is a key's default value.
//
// The store is a file in the user's config folder, written under a lock and
// replaced atomically, so several processes can write at once without losing
// each other's values. The subtree HKEY_CURRENT_USER\Software\ODBC\ODBC.INI is
// the user's unixODBC data-source file instead (written by us in the ini form
// unixODBC reads, replaced durably under the same lock; a damaged file is set
// aside as "odbc.ini.bad" and rebuilt); a data source's subkeys, which that file
// cannot hold, stay in the store.
#include <QList>
#include <QString>
#include <QVariant>

namespace registry {

// Folder of the per-user files (registry store, data-source file, the
// one-copy locks).
QString user_folder();
// Makes user_folder() and the folders above it as needed: true when it is a
// folder now; otherwise false and why, naming the folder and the system's
// answer for the step that failed ("配置文件夹“…”无法建立：…").
bool make_user_folder(QString* why = nullptr);
// The lock every access to the store and the data-source file takes (shared
// to read, exclusive to write).
QString lock_file();
// An access waits for another program that holds lock_file() as long as a
// statement waits for a database another program holds
// (transaction::lock_wait_ms). What a write that waited in vain fails with
// (last_failure()), naming the lock file and the wait.
QString lock_in_use_text();
// The user's unixODBC data-source file; prepare_odbc_environment() points
// unixODBC at it (ODBCINI) and must run before any ODBC call.
QString odbc_ini_file();
void prepare_odbc_environment();

// RegistrySet: 1 on success, -1 on failure.
int set_string(const QString& key, const QString& name, const QString& value);
int set_number(const QString& key, const QString& name, quint32 value);

// Several values written together: one durable write of the data-source file
// and one of the store, instead of one per value.
class batch {
public:
    // As set_string()/set_number(), but kept until commit(); -1 (and nothing
    // kept) for a value refused at once.
    int set_string(const QString& key, const QString& name, const QString& value);
    int set_number(const QString& key, const QString& name, quint32 value);
    // 1 when every kept value is written, -1 otherwise (the files are as they
    // were; last_failure() says which file and why).
    int commit();

private:
    struct op {
        bool odbc;
        QString key; // store key, or data-source section
        QString name;
        QString value; // as stored
    };
    QList<op> m_ops;
};

// After a write that failed (-1): the file at fault and why, in words for a
// box, such as "注册表文件“…”无法使用：文件无法读取：…". Per thread.
QString last_failure();

// RegistryGet: 1 and the value, or -1 when the key or value is missing.
int get(const QString& key, const QString& name, QVariant& value);

// Removes a key and everything under it from the store (used by unregistration).
int remove_key(const QString& key);

} // namespace registry
