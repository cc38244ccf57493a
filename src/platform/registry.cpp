#include "platform/registry.h"

#include "platform/boundedread.h"
#include "platform/durable.h"
#include "platform/profile.h"
#include "platform/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

#include <QMutex>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace registry {

namespace {

const QString kOdbcIni = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\");

QString normKey(QString key)
{
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.endsWith(QLatin1Char('\\'))) key.chop(1);
    return key;
}

// The store file: lines "[key]" then "name=type:value", UTF-8. Value names and
// keys compare case-insensitively; the spelling first written is kept.
struct Store {
    QList<QPair<QString, QList<QPair<QString, QString>>>> keys;

    int findKey(const QString& k) const
    {
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].first.compare(k, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    void set(const QString& key, const QString& name, const QString& text)
    {
        int k = findKey(key);
        if (k < 0) {
            keys.append({key, {}});
            k = int(keys.size()) - 1;
        }
        auto& vals = keys[k].second;
        for (auto& v : vals)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
                v.second = text;
                return;
            }
        vals.append({name, text});
    }

    const QString* find(const QString& key, const QString& name) const
    {
        const int k = findKey(key);
        if (k < 0) return nullptr;
        for (const auto& v : keys[k].second)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0) return &v.second;
        return nullptr;
    }
};

QString storeFile() { return user_folder() + QStringLiteral("/registry.dat"); }

// Which file a store was read from: every write replaces the file (a new
// inode, new times), so an unchanged stamp means unchanged contents.
struct file_stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    qint64 mtime = 0, ctime = 0; // nanoseconds
    bool operator==(const file_stamp&) const = default;
};

file_stamp stamp_of(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// The store's bytes; false when the file is there but cannot be read whole
// (not a regular file, unreadable, too large): such a store is never taken as
// empty, and why says what is wrong with it. The open never waits (a FIFO in
// the file's place cannot hold the lock for good). stamp (when given) tells
// the regular file that was read; it stays unset otherwise.
bool readStore(const QString& file, QByteArray* bytes, std::optional<file_stamp>* stamp = nullptr,
               file_read* state = nullptr, QString* why = nullptr)
{
    struct stat before {};
    const bool stamped = stamp && ::stat(QFile::encodeName(file).constData(), &before) == 0;
    int err = 0;
    const file_read r = read_regular_file(file, max_settings_file_size, *bytes, &err);
    if (state) *state = r;
    if (r == file_read::missing) return true;
    if (r != file_read::ok) {
        if (why) *why = file_read_problem(r, err, max_settings_file_size);
        return false;
    }
    // Stamped only when the file read is still the one stat() saw.
    struct stat after {};
    if (stamped && ::stat(QFile::encodeName(file).constData(), &after) == 0 && stamp_of(before) == stamp_of(after))
        *stamp = stamp_of(after);
    return true;
}

// Replaces file durably with bytes, unless it already holds exactly these
// bytes: then there is nothing to write or sync (the start-up and every
// registration write the same values again at every start).
bool replace_unless_same(const QString& file, const QByteArray& bytes, QString* why)
{
    QByteArray now;
    if (read_regular_file(file, bytes.size(), now) == file_read::ok && now == bytes) return true;
    return durable_replace(file, bytes, why);
}

// Why the last write of this thread failed, in words for a box.
thread_local QString t_failure;

bool failWith(const QString& text)
{
    t_failure = text;
    return false;
}

QString storeNamed() { return QStringLiteral("注册表文件“") + storeFile() + QStringLiteral("”"); }
QString odbcNamed() { return QStringLiteral("数据源文件“") + odbc_ini_file() + QStringLiteral("”"); }

QString storeUnusable(const QString& why) { return storeNamed() + QStringLiteral("无法使用：") + why; }

bool load(Store* store, std::optional<file_stamp>* stamp = nullptr)
{
    Store& s = *store;
    QByteArray bytes;
    QString why;
    if (!readStore(storeFile(), &bytes, stamp, nullptr, &why)) return failWith(storeUnusable(why));
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    int cur = -1;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            s.keys.append({line.mid(1, line.size() - 2), {}});
            cur = int(s.keys.size()) - 1;
        } else if (cur >= 0 && line.contains(QLatin1Char('='))) {
            const int eq = line.indexOf(QLatin1Char('='));
            QString name = line.left(eq);
            if (name == QLatin1String("@")) name.clear();
            else name = name.mid(1); // names are stored with a "." prefix so "@" stays free
            s.keys[cur].second.append({name, line.mid(eq + 1)});
        }
    }
    return true;
}

// The bytes of the store file.
QByteArray storeBytes(const Store& s)
{
    QByteArray out;
    for (const auto& k : s.keys) {
        out += '[' + k.first.toUtf8() + "]\n";
        for (const auto& v : k.second) {
            out += (v.first.isEmpty() ? QByteArray("@") : '.' + v.first.toUtf8()) + '=' + v.second.toUtf8() + '\n';
        }
    }
    return out;
}

// A file whose reader takes at most max_settings_file_size: bytes past that
// bound are refused before anything is written (a store that grew past it
// would stop every later start). what names the file for the box.
bool fits(const QString& what, const QByteArray& bytes)
{
    if (bytes.size() <= max_settings_file_size) return true;
    return failWith(what + QStringLiteral("无法写入：") + over_bound_problem(bytes.size(), max_settings_file_size));
}

bool write(const QString& what, const QString& file, const QByteArray& bytes)
{
    QString why;
    if (replace_unless_same(file, bytes, &why)) return true;
    return failWith(what + QStringLiteral("无法写入：") + why);
}

bool save(const Store& s)
{
    const QByteArray out = storeBytes(s);
    return fits(storeNamed(), out) && write(storeNamed(), storeFile(), out);
}

// The data-source file in the ini form unixODBC reads: "[name]" then
// "key=value" lines. A regular file that is not of that form, or too large,
// is damaged (damaged set); anything else that cannot be read is refused.
bool loadOdbc(Store* s, bool* damaged = nullptr)
{
    QByteArray bytes;
    file_read state = file_read::ok;
    QString why;
    if (damaged) *damaged = false;
    const bool read = readStore(odbc_ini_file(), &bytes, nullptr, &state, &why);
    if (damaged) *damaged = state == file_read::too_large;
    if (!read) return failWith(odbcNamed() + QStringLiteral("无法使用：") + why);
    if (damaged) *damaged = true;
    if (bytes.contains('\0')) return false;
    int cur = -1;
    for (const QString& raw : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            s->keys.append({line.mid(1, line.size() - 2).trimmed(), {}});
            cur = int(s->keys.size()) - 1;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (cur < 0 || eq <= 0) return false;
        s->keys[cur].second.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    if (damaged) *damaged = false;
    return true;
}

QByteArray odbcBytes(const Store& s)
{
    QByteArray out;
    for (const auto& k : s.keys) {
        if (!out.isEmpty()) out += '\n';
        out += '[' + k.first.toUtf8() + "]\n";
        for (const auto& v : k.second) out += v.first.toUtf8() + '=' + v.second.toUtf8() + '\n';
    }
    return out;
}

// Runs fn while holding the store's lock across processes: exclusive for a
// writer, shared for a reader (readers never wait for each other). The
// kernel drops the lock of a process that was killed. Another program that
// holds the lock is waited for as long as for a database lock: a
// writer then fails naming the lock file; a reader reads anyway (every write
// replaces a whole file, so what it reads is whole). A writer that cannot
// take the lock (folder unwritable) fails; a reader reads anyway.
template <class Fn> auto locked(bool exclusive, Fn fn, decltype(fn()) refused)
{
    QString why;
    if (!make_user_folder(&why) && exclusive) {
        failWith(why);
        return refused;
    }
    file_lock lock(lock_file());
    const file_lock::result r = lock.lock(exclusive, transaction::lock_wait_ms, false, &why);
    if (r != file_lock::result::held && exclusive) {
        failWith(r == file_lock::result::busy ? lock_in_use_text()
                                              : QStringLiteral("注册表文件夹“") + user_folder() +
                                                    QStringLiteral("”中的锁文件“") + QFileInfo(lock_file()).fileName() +
                                                    QStringLiteral("”无法建立：") + why);
        return refused;
    }
    return fn();
}

QString encodeValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::UInt) return QStringLiteral("dword:") + QString::number(v.toUInt());
    QString s = v.toString();
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QStringLiteral("sz:") + s;
}

QVariant decodeValue(const QString& s)
{
    if (s.startsWith(QLatin1String("dword:"))) return QVariant(s.mid(6).toUInt());
    QString t = s.startsWith(QLatin1String("sz:")) ? s.mid(3) : s;
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('\\') && i + 1 < t.size()) {
            const QChar c = t[++i];
            out += c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('r') ? QChar('\r') : c;
        } else {
            out += t[i];
        }
    }
    return out;
}

// A key directly below ODBC.INI is a section of the data-source file.
bool odbcSection(const QString& key, QString* section)
{
    if (!key.startsWith(kOdbcIni, Qt::CaseInsensitive)) return false;
    const QString rest = key.mid(kOdbcIni.size());
    if (rest.isEmpty() || rest.contains(QLatin1Char('\\'))) return false;
    *section = rest;
    return true;
}

} // namespace

QString user_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/qorvex");
}

QString odbc_ini_file() { return user_folder() + QStringLiteral("/odbc.ini"); }

QString lock_file() { return user_folder() + QStringLiteral("/registry.lock"); }

QString lock_in_use_text()
{
    return QStringLiteral("注册表的锁文件“") + lock_file() + QStringLiteral("”") + lockwait::in_use_words() +
           QStringLiteral("（等待%1秒后仍被锁定，请关闭使用它的程序）").arg(transaction::lock_wait_ms / 1000);
}

bool make_user_folder(QString* why)
{
    const QString folder = QDir::cleanPath(QFileInfo(user_folder()).absoluteFilePath());
    // Step by step from the top, so that the step that fails tells why.
    QString at;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(at);
        struct stat st {};
        int err = 0;
        if (::stat(name.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            err = ENOTDIR;
        } else if ((err = errno) == ENOENT && ::lstat(name.constData(), &st) != 0) {
            // Missing: made here (or by someone else meanwhile).
            if (::mkdir(name.constData(), 0777) == 0 || (errno == EEXIST && QFileInfo(at).isDir())) continue;
            err = errno;
        }
        // Otherwise a link that leads nowhere (ENOENT), a loop, no permission.
        if (why) {
            *why = QStringLiteral("配置文件夹“") + folder + QStringLiteral("”无法建立：") +
                   QString::fromLocal8Bit(std::strerror(err));
            if (at != folder) *why += QStringLiteral("（出错的是“") + at + QStringLiteral("”）");
        }
        return false;
    }
    return true;
}

void prepare_odbc_environment()
{
    make_user_folder();
    const QByteArray want = odbc_ini_file().toLocal8Bit();
    const char* cur = std::getenv("ODBCINI");
    if (!cur || want != cur) setenv("ODBCINI", want.constData(), 1);
}

int batch::set_string(const QString& key, const QString& name, const QString& value)
{
    const QString k = normKey(key);
    QString section;
    if (odbcSection(k, &section)) {
        // The data-source file is line-oriented: a line break would start a new entry.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || name.isEmpty()) return -1;
        m_ops.append({true, section, name, value});
        // The SQLite driver reads its file from Database: a new DBQ moves it too.
        if (name.compare(QLatin1String("DBQ"), Qt::CaseInsensitive) == 0)
            m_ops.insert(m_ops.size() - 1, {true, section, QStringLiteral("Database"), value});
        return 1;
    }
    m_ops.append({false, k, name, encodeValue(QVariant(value))});
    return 1;
}

int batch::set_number(const QString& key, const QString& name, quint32 value)
{
    const QString k = normKey(key);
    QString section;
    if (odbcSection(k, &section)) {
        if (name.isEmpty()) return -1;
        m_ops.append({true, section, name, QString::number(value)});
        return 1;
    }
    m_ops.append({false, k, name, encodeValue(QVariant(value))});
    return 1;
}

int batch::commit()
{
    if (m_ops.isEmpty()) return 1;
    bool odbc = false, store = false;
    for (const op& o : std::as_const(m_ops)) (o.odbc ? odbc : store) = true;
    prepare_odbc_environment();
    t_failure.clear();
    const bool ok = locked(true, [&] {
        // Both files are read, and both new contents checked against the
        // bound, before either is written: a store that cannot be read or
        // would grow past the bound leaves the data-source file as it was too.
        Store s;
        if (store && !load(&s)) return false;
        Store f;
        bool damaged = false;
        if (odbc && !loadOdbc(&f, &damaged)) {
            // A damaged file is kept aside for a look and rebuilt; one
            // that cannot be read at all is refused.
            if (!damaged) return false;
            f = Store();
        }
        for (const op& o : std::as_const(m_ops)) (o.odbc ? f : s).set(o.key, o.name, o.value);
        const QByteArray odbcOut = odbcBytes(f), storeOut = storeBytes(s);
        if (odbc && !fits(odbcNamed(), odbcOut)) return false;
        if (store && !fits(storeNamed(), storeOut)) return false;
        if (odbc) {
            const QString bad = odbc_ini_file() + QStringLiteral(".bad");
            if (damaged) {
                QFile::remove(bad);
                if (!QFile::rename(odbc_ini_file(), bad))
                    return failWith(odbcNamed() + QStringLiteral("已损坏，无法移到“") + bad + QStringLiteral("”"));
            }
            if (!write(odbcNamed(), odbc_ini_file(), odbcOut)) return false;
        }
        return !store || write(storeNamed(), storeFile(), storeOut);
    }, false);
    m_ops.clear();
    if (!ok && t_failure.isEmpty())
        t_failure = QStringLiteral("注册表文件夹“") + user_folder() + QStringLiteral("”无法写入（磁盘已满或没有写入权限）");
    return ok ? 1 : -1;
}

QString last_failure() { return t_failure; }

int set_string(const QString& key, const QString& name, const QString& value)
{
    batch one;
    if (one.set_string(key, name, value) != 1) return -1;
    return one.commit();
}

int set_number(const QString& key, const QString& name, quint32 value)
{
    batch one;
    if (one.set_number(key, name, value) != 1) return -1;
    return one.commit();
}

namespace {

// The store as get() read it last and the file it came from. While the store
// file is that same file, get() answers from it without taking the lock and
// reading and parsing the file again (component creation reads the store for
// every object it makes).
struct cached_store {
    QString file;
    file_stamp stamp;
    Store store;
};
QMutex g_cacheLock;
std::optional<cached_store> g_cache;

} // namespace

int get(const QString& key, const QString& name, QVariant& value)
{
    const QString k = normKey(key);
    QString section;
    const bool odbc = odbcSection(k, &section);
    const auto answer = [&](const Store& s) {
        const QString* v = s.find(odbc ? section : k, name);
        if (!v) return -1;
        value = odbc ? QVariant(*v) : decodeValue(*v);
        return 1;
    };
    const QString file = odbc ? QString() : storeFile();
    if (!odbc) {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            const QMutexLocker hold(&g_cacheLock);
            if (g_cache && g_cache->file == file && g_cache->stamp == stamp_of(st)) return answer(g_cache->store);
        }
    }
    return locked(false, [&] {
        Store s;
        std::optional<file_stamp> stamp;
        if (odbc ? !loadOdbc(&s) : !load(&s, &stamp)) return -1;
        if (stamp) {
            const QMutexLocker hold(&g_cacheLock);
            g_cache = cached_store{file, *stamp, s};
        }
        return answer(s);
    }, -1);
}

int remove_key(const QString& key)
{
    const QString k = normKey(key);
    return locked(true, [&] {
        Store s;
        if (!load(&s)) return -1;
        bool any = false;
        for (int i = int(s.keys.size()) - 1; i >= 0; --i) {
            const QString& n = s.keys[i].first;
            if (n.compare(k, Qt::CaseInsensitive) == 0 ||
                n.startsWith(k + QLatin1Char('\\'), Qt::CaseInsensitive)) {
                s.keys.removeAt(i);
                any = true;
            }
        }
        if (!any) return -1;
        return save(s) ? 1 : -1;
    }, -1);
}

} // namespace registry
