#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>

#include <odbcinst.h>
#include <sql.h>
#include <cstdlib>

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
};

QString storeFile() { return user_folder() + QStringLiteral("/registry.dat"); }

Store load()
{
    Store s;
    QFile f(storeFile());
    if (!f.open(QIODevice::ReadOnly)) return s;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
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
    return s;
}

bool save(const Store& s)
{
    QByteArray out;
    for (const auto& k : s.keys) {
        out += '[' + k.first.toUtf8() + "]\n";
        for (const auto& v : k.second) {
            out += (v.first.isEmpty() ? QByteArray("@") : '.' + v.first.toUtf8()) + '=' + v.second.toUtf8() + '\n';
        }
    }
    QSaveFile f(storeFile());
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(out);
    return f.commit();
}

// Runs fn while holding the store's lock across processes.
template <class Fn> auto locked(Fn fn)
{
    QDir().mkpath(user_folder());
    QLockFile lock(user_folder() + QStringLiteral("/registry.lock"));
    lock.setStaleLockTime(10000);
    lock.lock();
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

int storeSet(const QString& key, const QString& name, const QVariant& value)
{
    return locked([&] {
        Store s = load();
        int k = s.findKey(key);
        if (k < 0) {
            s.keys.append({key, {}});
            k = int(s.keys.size()) - 1;
        }
        auto& vals = s.keys[k].second;
        bool done = false;
        for (auto& v : vals)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
                v.second = encodeValue(value);
                done = true;
            }
        if (!done) vals.append({name, encodeValue(value)});
        return save(s) ? 1 : -1;
    });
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

int odbcSet(const QString& section, const QString& name, const QString& value)
{
    // The data-source file is line-oriented: a line break would start a new entry.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || name.isEmpty()) return -1;
    prepare_odbc_environment();
    return locked([&] {
        QDir().mkpath(user_folder());
        SQLSetConfigMode(ODBC_USER_DSN);
        const QByteArray s = section.toUtf8(), n = name.toUtf8(), v = value.toUtf8();
        const BOOL ok = SQLWritePrivateProfileString(s.constData(), n.constData(), v.constData(), "ODBC.INI");
        SQLSetConfigMode(ODBC_BOTH_DSN);
        return ok ? 1 : -1;
    });
}

} // namespace

QString user_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/qorvex");
}

QString odbc_ini_file() { return user_folder() + QStringLiteral("/odbc.ini"); }

void prepare_odbc_environment()
{
    QDir().mkpath(user_folder());
    const QByteArray want = odbc_ini_file().toLocal8Bit();
    const char* cur = std::getenv("ODBCINI");
    if (!cur || want != cur) setenv("ODBCINI", want.constData(), 1);
}

int set_string(const QString& key, const QString& name, const QString& value)
{
    const QString k = normKey(key);
    QString section;
    if (odbcSection(k, &section)) {
        // The SQLite driver reads its file from Database: a new DBQ moves it too.
        if (name.compare(QLatin1String("DBQ"), Qt::CaseInsensitive) == 0 &&
            odbcSet(section, QStringLiteral("Database"), value) != 1)
            return -1;
        return odbcSet(section, name, value);
    }
    return storeSet(k, name, QVariant(value));
}

int set_number(const QString& key, const QString& name, quint32 value)
{
    const QString k = normKey(key);
    QString section;
    if (odbcSection(k, &section)) return odbcSet(section, name, QString::number(value));
    return storeSet(k, name, QVariant(value));
}

int get(const QString& key, const QString& name, QVariant& value)
{
    const QString k = normKey(key);
    QString section;
    if (odbcSection(k, &section)) {
        prepare_odbc_environment();
        char buf[4096] = {0};
        const QByteArray s = section.toUtf8(), n = name.toUtf8();
        SQLSetConfigMode(ODBC_USER_DSN);
        const int got = SQLGetPrivateProfileString(s.constData(), n.constData(), "\x01", buf, sizeof buf, "ODBC.INI");
        SQLSetConfigMode(ODBC_BOTH_DSN);
        if (got <= 0 || (buf[0] == '\x01' && buf[1] == 0)) return -1;
        value = QString::fromUtf8(buf);
        return 1;
    }
    return locked([&] {
        const Store s = load();
        const int i = s.findKey(k);
        if (i < 0) return -1;
        for (const auto& v : s.keys[i].second)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
                value = decodeValue(v.second);
                return 1;
            }
        return -1;
    });
}

int remove_key(const QString& key)
{
    const QString k = normKey(key);
    return locked([&] {
        Store s = load();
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
    });
}

} // namespace registry
