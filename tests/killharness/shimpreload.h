#pragma once
// The LD_PRELOAD value that puts the kill shim into a program of this build.
// AddressSanitizer wants its runtime first of all libraries and refuses to
// start after a preloaded one ("ASan runtime does not come first"): in a
// sanitizer build the runtime this process runs with is preloaded ahead of
// the shim, as the sanitizer asks.
#include <QFileInfo>
#include <QString>

#include <link.h>

inline QString shim_preload(const QString& shim)
{
    QString runtime;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            if (!QFileInfo(path).fileName().startsWith(QLatin1String("libasan.so"))) return 0;
            *static_cast<QString*>(found) = path;
            return 1;
        },
        &runtime);
    return runtime.isEmpty() ? shim : runtime + QLatin1Char(':') + shim;
}
