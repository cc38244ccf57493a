#include "app/datasource.h"

#include "platform/paths.h"
#include "platform/registry.h"

int write_odbc_data_source(const QString& name, const QString& dbFile)
{
    const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI");
    // The database file as it exists on disk ("velbran" finds "VELBRAN").
    const QString db = paths::resolve(dbFile);
    const QString key = root + QLatin1Char('\\') + name;
    const QString engine = key + QStringLiteral("\\Engines\\Jet");
    // The values that name the driver name the installation's ODBC driver library.
    const QString driver = paths::odbc_driver_library();

    int failed = 0;
    auto s = [&](const QString& k, const QString& n, const QString& v) { failed += registry::set_string(k, n, v) != 1; };
    auto d = [&](const QString& k, const QString& n, quint32 v) { failed += registry::set_number(k, n, v) != 1; };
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
