#include "support/testenv.h"

#include "app/datasource.h"
#include "app/gf_jiami.h"
#include "app/globals.h"
#include "app/qorvex.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

test_installation::test_installation(const sample::options& optIn, const QString& progName) : m_prog(progName)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    sample::options opt = optIn;
    if (opt.exam_volume.isEmpty()) opt.exam_volume = volume();
    if (opt.floppy.isEmpty()) opt.floppy = floppy();
    opt.copy_program = false;
    QDir().mkpath(volume());
    QDir().mkpath(config());
    QDir().mkpath(root() + QStringLiteral("/data"));
    qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root() + QStringLiteral("/data")).toLocal8Bit());
    registry::prepare_odbc_environment();
    paths::set_program_folder(program());
    m_ok = sample::make_installation(root() + QLatin1Char('/') + m_prog, opt, &m_error);
}

test_installation::~test_installation()
{
    globals_reset();
    paths::set_program_folder(QString());
}

QString test_installation::program() const { return root() + QLatin1Char('/') + m_prog + QLatin1Char('/'); }
QString test_installation::volume() const { return root() + QStringLiteral("/volume"); }
QString test_installation::floppy() const { return root() + QStringLiteral("/floppy"); }
QString test_installation::config() const { return root() + QStringLiteral("/config"); }

bool test_installation::register_components()
{
    // All registrations at once: each takes its turn at the registry store's
    // lock, and the starts of the tool overlap.
    const QDir ocx(program() + QStringLiteral("ocx"));
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QString& f : ocx.entryList({QStringLiteral("*.ocx")}, QDir::Files)) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(program() + QStringLiteral("system/regsvr32"), {QStringLiteral("/s"), ocx.filePath(f)});
    }
    bool ok = true;
    for (const auto& p : running)
        ok = p->waitForFinished(120000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
    return ok;
}

bool test_installation::start(bool registering)
{
    if (!m_ok || (registering && !register_components())) return false;
    gd_zero = gf_jiami(0.0);
    gs_tiqian = 0;
    gs_path = program();
    inifile = paths::resolve(gs_path + QStringLiteral("VELBRAN/system.ini"));
    write_odbc_data_source(QStringLiteral("velbran_system"), gs_path + QStringLiteral("VELBRAN/qorv.mdb"));
    write_odbc_data_source(QStringLiteral("VELBRAN_BAKUP"), gs_path + QStringLiteral("dbase.mdb"));
    qorvex::read_system_ini();
    ifxk = false;
    themode = false;
    ifshow = true;
    sqlca.dbms = QStringLiteral("ODBC");
    sqlca.autocommit = true;
    sqlca.dbparm = QStringLiteral("ConnectString='DSN=velbran_system;PWD=") + paths::odbc_password() + QStringLiteral("'");
    scoretoa.dbms = QStringLiteral("ODBC");
    scoretoa.autocommit = true;
    scoretoa.dbparm = QStringLiteral("ConnectString='DSN=VELBRAN_BAKUP;PWD=") + paths::odbc_password() + QStringLiteral("'");
    if (sqlca.connect() != 0) {
        m_error = sqlca.sqlerrtext;
        return false;
    }
    return true;
}

messagebox_recorder::messagebox_recorder()
{
    set_messagebox_handler([this](const messagebox_call& c) {
        calls.append(c);
        if (!answers.isEmpty()) return answers.takeFirst();
        return c.default_button;
    });
}

messagebox_recorder::~messagebox_recorder() { set_messagebox_handler(nullptr); }

QStringList messagebox_recorder::texts() const
{
    QStringList out;
    for (const auto& c : calls) out << c.text;
    return out;
}

bool wait_until(const std::function<bool()>& pred, int ms)
{
    QDeadlineTimer dl(ms);
    while (!pred()) {
        if (dl.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}
