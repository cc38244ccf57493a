// One floppy collection through the data-management window, in a process of
// its own so that a test can kill it at a chosen file-changing call (run under
// the kill harness's shim), or run it as another PC's collection onto the same
// disk. Runs on the program folder given as its only argument, in the
// environment of the test that made the installation (its user folders and
// temporary folder), with the data sources pointed at that folder's databases
// as the start-up does; prints each box ("BOX title|text") and "DONE" when the
// collection has ended.
#include "admin/w_dbmanager.h"
#include "app/datasource.h"
#include "app/gf_jiami.h"
#include "app/globals.h"
#include "app/qorvex.h"
#include "platform/paths.h"
#include "platform/pbwindow.h"
#include "platform/registry.h"
#include "shared/messagebox.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        say(QStringLiteral("FAIL usage: floppy_collect PROGRAM-FOLDER"));
        return 2;
    }
    paths::set_program_folder(QString::fromLocal8Bit(argv[1]));
    gd_zero = gf_jiami(0.0);
    gs_path = paths::program_folder();
    inifile = paths::resolve(gs_path + QStringLiteral("VELBRAN/system.ini"));
    qorvex::read_system_ini();
    registry::prepare_odbc_environment();
    if (write_odbc_data_source(QStringLiteral("velbran_system"), gs_path + QStringLiteral("VELBRAN/qorv.mdb")) != 0 ||
        write_odbc_data_source(QStringLiteral("VELBRAN_BAKUP"), gs_path + QStringLiteral("dbase.mdb")) != 0) {
        say(QStringLiteral("FAIL data sources"));
        return 2;
    }
    const QString password = paths::odbc_password();
    sqlca.dbms = QStringLiteral("ODBC");
    sqlca.autocommit = true;
    sqlca.dbparm = QStringLiteral("ConnectString='DSN=velbran_system;PWD=") + password + QStringLiteral("'");
    scoretoa.dbms = QStringLiteral("ODBC");
    scoretoa.autocommit = true;
    scoretoa.dbparm = QStringLiteral("ConnectString='DSN=VELBRAN_BAKUP;PWD=") + password + QStringLiteral("'");
    if (sqlca.connect() != 0) {
        say(QStringLiteral("FAIL ") + sqlca.sqlerrtext);
        return 2;
    }
    set_messagebox_handler([](const messagebox_call& c) {
        say(QStringLiteral("BOX ") + c.title + QLatin1Char('|') + c.text);
        return c.default_button;
    });
    auto* w = open_window<w_dbmanager>();
    w->tab_1->setCurrentIndex(3);
    w->cb_7->click();
    say(QStringLiteral("DONE"));
    w->close_window();
    delete w;
    sqlca.disconnect();
    return 0;
}
