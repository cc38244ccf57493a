// Test helper: writes N registry values (or data-source values) from its own
// process, so tests can run several writers at once.
//   regwriter store|odbc <prefix> <count>
// A write that fails is said on standard error with its cause. One that
// fails because another writer held the store past the lock's wait (a
// machine whose disk syncs slowly under load) is tried again, as a person
// would press the button again: what is tested is that no write is lost.
#include "platform/registry.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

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
        bool written = false;
        for (int attempt = 0; attempt < 5 && !written; ++attempt) {
            if (attempt > 0) QThread::msleep(200);
            written = registry::set_string(key, QStringLiteral("v%1").arg(i), QStringLiteral("%1-%2").arg(a[2]).arg(i)) == 1;
            if (!written) std::fprintf(stderr, "regwriter %s: %s\n", qPrintable(a[2]), qPrintable(registry::last_failure()));
        }
        failed += !written;
    }
    return failed ? 1 : 0;
}
