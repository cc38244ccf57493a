/*
 * Builds the test installation once and puts it back into a known state before each test. The path
 * helpers derive every folder from the current globals testdir and gs_examcode, so they give
 * different answers once a test changes those globals. row, exec and blob go through the global
 * sqlca connection, while bank_sql writes the bank database file directly. reset() installs hooks
 * that append to starts and sleeps instead of running programs or pausing; real_programs()
 * replaces them for one test, until the next reset().
 */
#include "prepfixture.h"

#include "app/globals.h"
#include "installation.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "samplebank.h"
#include "shared/modules.h"

#include <QDir>
#include <QFile>
#include <QProcess>

prep_fixture::prep_fixture()
{
    // start() is only tried when the installation is ok(); on any failure m_ok stays false and the
    // installation's error text is kept for the test's failure message.
    m_ok = inst.ok() && inst.start();
    if (!m_ok) m_error = inst.error();
}

void prep_fixture::reset()
{
    themode = false;
    ifshow = true;
    ifxk = false;
    testdir = QStringLiteral("testdir");
    gs_examcode = QStringLiteral("11111111111");
    gs_time = QStringLiteral("9000");
    gs_tiqian = 0;
    // Every module count becomes 0 here; tests raise only the counts they need with set_counts.
    set_counts({});

    // The volume is removed and then made again, so after reset the folder always exists and is
    // empty.
    QDir(inst.volume()).removeRecursively();
    QDir().mkpath(inst.volume());
    QDir(inst.root() + QStringLiteral("/data/Trash")).removeRecursively();
    QFile::remove(god_ini());

    // Examinee rows are cleared through sqlca, while the bank tables are emptied in the database
    // file itself and then refilled with the sample content, so each test starts from the bank as
    // built.
    exec(QStringLiteral("DELETE FROM ksksxx"));
    exec(QStringLiteral("DELETE FROM ksfshk"));
    bank_sql(QStringLiteral("DELETE FROM ans_k;\nDELETE FROM ansfile_k;\nDELETE FROM pic_k;\nDELETE FROM sel_id;\n"
                            "DELETE FROM sel_k;\nDELETE FROM type_k;\nDELETE FROM net_k;\nDELETE FROM mail_k;\n"));
    sample::fill_sample_bank(inst.program() + QStringLiteral("VELBRAN/qorv.mdb"));

    // The lists are cleared before the hooks are installed again, so a test sees only its own
    // starts and pauses; the hooks capture this, so they are only valid while the fixture lives.
    boxes.clear();
    starts.clear();
    sleeps.clear();
    runtime::set_run_hook([this](const QString& p, const QStringList& a, const QString& w) {
        starts.append({p, a, w});
        return true;
    });
    runtime::set_sleep_hook([this](int ms) { sleeps.append(ms); });
    // A null rand hook leaves the runtime's own generator in use; tests that script draws install
    // their own hook after reset.
    runtime::set_rand_hook(nullptr);
}

void prep_fixture::real_programs()
{
    // Recorded, then started as the runtime starts programs.
    runtime::set_run_hook([this](const QString& p, const QStringList& a, const QString& w) {
        starts.append({p, a, w});
        // The start is appended to starts before the process is launched detached, and the hook
        // returns whether the launch succeeded.
        return QProcess::startDetached(p, a, w);
    });
    // Without a sleep hook, pauses really happen and nothing more is appended to sleeps.
    runtime::set_sleep_hook(nullptr);
}

QString prep_fixture::root() const
{
    return paths::exam_root_folder(testdir);
}
QString prep_fixture::bakroot() const
{
    return paths::backup_root_folder(testdir);
}
QString prep_fixture::work() const
{
    return paths::examinee_folder(testdir, gs_examcode);
}
QString prep_fixture::backup() const
{
    return paths::examinee_backup_folder(testdir, gs_examcode);
}
QString prep_fixture::exam_ini() const
{
    return backup() + QStringLiteral("/exam.ini");
}
QString prep_fixture::god_ini() const
{
    return inst.program() + QStringLiteral("god.ini");
}
QString prep_fixture::trash() const
{
    return inst.root() + QStringLiteral("/data/Trash/files");
}

QVariantList prep_fixture::row(const QString& sql, const QVariantList& binds)
{
    // out starts empty and the result of selectinto is not looked at, so no row and a failing
    // statement both give an empty list.
    QVariantList out;
    sqlca.selectinto(sql, binds, out);
    return out;
}

bool prep_fixture::exec(const QString& sql, const QVariantList& binds)
{
    return sqlca.exec(sql, binds);
}

QByteArray prep_fixture::blob(const QString& sql, const QVariantList& binds)
{
    QByteArray out;
    sqlca.selectblob(sql, binds, out);
    return out;
}

bool prep_fixture::bank_sql(const QString& sql)
{
    return sample::run_sql(inst.program() + QStringLiteral("VELBRAN/qorv.mdb"), sql);
}

QByteArray prep_fixture::read(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool prep_fixture::write(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first; the write counts as done only when the open succeeds and
    // every byte is written.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList prep_fixture::section(const QString& file, const QString& name)
{
    QStringList out;
    bool in = false;
    // Lines are decoded as GBK and trimmed; a "[" line turns collecting on only when it names the
    // section, compared without letter case, so the next header ends it. Example:
    // "[Selsin]\ntotal=3\n\n[x]\na=1" asked for "selsin" gives {"total=3"}, the empty line
    // skipped.
    for (QString line : gbk::decode(read(file)).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            in = line.compare(QLatin1Char('[') + name + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (in && !line.isEmpty()) out << line;
    }
    return out;
}

void set_counts(const QMap<QString, int>& counts)
{
    // Every known module is set, to its value in the map or 0 when its key is absent, so one call
    // replaces all counts; e.g. {{"word", 2}} sets word to 2 and all others to 0. Values are
    // narrowed to short.
    for (size_t i = 0; i < all_modules.size(); ++i)
        module_count(int(i)) = short(counts.value(QLatin1String(all_modules[i].key), 0));
}
