#include "diskprobe.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <dlfcn.h>

namespace {

// The installation this component file belongs to: the folder above its ocx/
// folder (empty when the file cannot be located).
QString installation_folder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&installation_folder), &info) == 0 || !info.dli_fname) return {};
    QDir dir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
    if (!dir.cdUp()) return {};
    return dir.absolutePath() + QLatin1Char('/');
}

} // namespace

bool floppy::disk_present(const QString& folder)
{
    const QFileInfo fi(folder);
    if (folder.isEmpty() || !fi.isDir()) return false;
    // Writable means a file can really be made there (permission bits alone
    // do not show a read-only mount).
    QTemporaryFile probe(folder + QStringLiteral("/.diskprobe-XXXXXX"));
    return probe.open();
}

void floppy::setExistfloppy(bool probe)
{
    if (!probe) {
        m_present = false;
        return;
    }
    // Read the floppy folder from this component's own installation.
    const QString inst = installation_folder();
    if (!inst.isEmpty()) paths::set_program_folder(inst);
    m_present = disk_present(paths::floppy_folder());
}

QObject* diskprobe_factory::create(const QString& progid)
{
    if (progid.compare(QLatin1String("DiskProbe.floppy"), Qt::CaseInsensitive) == 0) return new floppy;
    return nullptr;
}
