/*
 * Builds the installation's and the exam's file paths and maps a path onto its on-disk spelling.
 * resolve() and resolve_below() pass the "/" parts of a path to walk(), which appends them one by
 * one. Any part that does not exist as spelled is looked up, without regard to case, in a listing
 * of the folder built so far. program_folder() is the base for install_setting(), which reads
 * install.ini; exam_volume() feeds every exam folder function.
 */
#include "platform/paths.h"

#include "platform/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace paths {

namespace {
// Empty until set_program_folder() stores a non-empty folder, which then always ends in "/".
QString g_programFolder;
}

namespace {

// Appends parts onto cur (a path as spelled on disk; "" for the current
// folder), each existing one in its on-disk spelling. first: the index parts
// has in the whole path (a final empty part after the first keeps its "/").
QString walk(QString cur, const QStringList& parts, int first)
{
    // Once a part matches nothing, nothing can exist below it, so the remaining parts are appended
    // as given without listing folders.
    bool missing = false;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty()) {
            // Empty parts come from doubled, leading or trailing slashes. For "a/b/" the parts are
            // "a", "b", "", and the last one re-adds "/". For "/x" the first part is empty, and
            // cur already holds the "/".
            if (i == parts.size() - 1 && first + i > 0) cur += QLatin1Char('/'); // keep a trailing "/"
            continue;
        }
        QString next = cur.isEmpty() || cur.endsWith(QLatin1Char('/')) ? cur + p : cur + QLatin1Char('/') + p;
        // "." and ".." are appended as given, since NoDotAndDotDot keeps them out of every
        // listing.
        if (!missing && !QFileInfo::exists(next) && p != QLatin1String(".") && p != QLatin1String("..")) {
            QDir dir(cur.isEmpty() ? QStringLiteral(".") : cur);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QString found;
            for (const QString& e : entries)
                if (e.compare(p, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            if (found.isEmpty())
                missing = true;
            else
                next = cur.isEmpty() || cur.endsWith(QLatin1Char('/')) ? cur + found : cur + QLatin1Char('/') + found;
        }
        cur = next;
    }
    return cur;
}

} // namespace

QString resolve(const QString& path)
{
    // An empty path, or one that exists as spelled, needs no lookup.
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    return walk(absolute ? QStringLiteral("/") : QString(), path.split(QLatin1Char('/'), Qt::KeepEmptyParts), 0);
}

QString resolve_below(const QString& folder, const QString& relative)
{
    const QString path = folder + QLatin1Char('/') + relative;
    if (relative.isEmpty() || QFileInfo::exists(path)) return path;
    // The folder is taken as spelled and is never looked up; only the parts of relative are
    // matched.
    return walk(folder, relative.split(QLatin1Char('/'), Qt::KeepEmptyParts), 1);
}

QString program_folder()
{
    if (g_programFolder.isEmpty()) {
        QString d = QCoreApplication::applicationDirPath();
        if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
        // Nothing is stored here, so each call asks for the application folder again until a
        // folder is set.
        return d;
    }
    return g_programFolder;
}

void set_program_folder(const QString& folder)
{
    g_programFolder = folder;
    // Setting "" goes back to the application's own folder.
    if (!g_programFolder.isEmpty() && !g_programFolder.endsWith(QLatin1Char('/'))) g_programFolder += QLatin1Char('/');
}

QString install_setting(const QString& key, const QString& def)
{
    return profilestring(program_folder() + QStringLiteral("install.ini"), QStringLiteral("install"), key, def);
}

QString odbc_password() { return install_setting(QStringLiteral("odbcpassword"), QStringLiteral("kilnabred")); }
QString loginpw_fallback() { return install_setting(QStringLiteral("loginpw"), QStringLiteral("pemdor")); }
QString pingpw_fallback() { return install_setting(QStringLiteral("pingpw"), QStringLiteral("284620")); }

QString exam_volume()
{
    QString v = install_setting(QStringLiteral("examvolume"), QString());
    if (v.isEmpty()) v = QDir::homePath();
    while (v.size() > 1 && v.endsWith(QLatin1Char('/'))) v.chop(1);
    return v;
}

QString floppy_folder()
{
    QString v = install_setting(QStringLiteral("floppy"), QString());
    if (v.isEmpty()) v = QDir::homePath() + QStringLiteral("/floppy");
    while (v.size() > 1 && v.endsWith(QLatin1Char('/'))) v.chop(1);
    return v;
}

QString odbc_driver_library()
{
    return install_setting(QStringLiteral("odbcdriver"),
                           QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"));
}

QString system_folder()
{
    // Found case-insensitively, so a folder spelled "System" on disk also counts.
    const QString s = resolve(program_folder() + QStringLiteral("system"));
    QFileInfo fi(s);
    if (!fi.isDir() || !fi.isReadable()) return {};
    return fi.absoluteFilePath();
}

bool is_single_component(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}

QString exam_root_folder(const QString& testdir) { return exam_volume() + QLatin1Char('/') + testdir; }
// No "/" comes before "bak": for testdir "t" the backup root is volume/tbak, beside volume/t.
QString backup_root_folder(const QString& testdir) { return exam_root_folder(testdir) + QStringLiteral("bak"); }
QString examinee_folder(const QString& testdir, const QString& code)
{
    return exam_root_folder(testdir) + QLatin1Char('/') + code;
}
QString examinee_backup_folder(const QString& testdir, const QString& code)
{
    return backup_root_folder(testdir) + QLatin1Char('/') + code;
}

QString exam_ini_file(const QString& testdir, const QString& code)
{
    return examinee_backup_folder(testdir, code) + QStringLiteral("/exam.ini");
}

bool is_inside(const QString& path, const QString& folder)
{
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    // The added "/" keeps "/a/bc" from counting as inside "/a/b". The size check rejects the
    // folder itself: with folder "/", f is "/", the path "/" gives p "/", and the equal sizes give
    // false.
    return p.startsWith(f) && p.size() > f.size();
}

} // namespace paths
