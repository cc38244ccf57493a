// Test helper: writes N registry values (or data-source values) from its own
// process, so tests can run several writers at once.
//   regwriter store|odbc <prefix> <count>
#include "platform/registry.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4) return 2;
    const bool odbc = a[1] == QLatin1String("odbc");
    const int n = a[3].toInt();
    int failed = 0;
    for (int i = 0; i < n; ++i) {
        const QString key = odbc ? QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\ds_") + a[2]
                                 : QStringLiteral("HKEY_CURRENT_USER\\Software\\Test\\") + a[2];
        failed += registry::set_string(key, QStringLiteral("v%1").arg(i), QStringLiteral("%1-%2").arg(a[2]).arg(i)) != 1;
    }
    return failed ? 1 : 0;
}
