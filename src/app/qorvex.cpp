#include "app/qorvex.h"

#include "app/datasource.h"
#include "app/gf_jiami.h"
#include "app/instance.h"
#include "app/globals.h"
#include "app/w_setup.h"
#include "login/w_login_ks.h"
#include "login/w_login_lx.h"
#include "login/w_login_xk.h"
#include "login/www.h"
#include "platform/component.h"
#include "platform/durable.h"
#include "platform/hiddenattr.h"
#include "platform/paths.h"
#include "platform/pbwindow.h"
#include "platform/profile.h"
#include "platform/profilesection.h"
#include "platform/qtchinese.h"
#include "platform/registry.h"
#include "platform/workfolder.h"
#include "shared/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMap>
#include <QTimer>
#include <QTranslator>

#include <csignal>

namespace {

QMap<qorvex::first_window, first_window_opener>& openers()
{
    static QMap<qorvex::first_window, first_window_opener> m;
    return m;
}

int countOf(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The two sections of system.ini the start-up reads, each read once; a key
// reads as profilestring() reads it.
struct system_settings {
    const QHash<QString, QString> system = profilesection(inifile, QStringLiteral("system"));
    const QHash<QString, QString> number = profilesection(inifile, QStringLiteral("number"));

    QString sys(const QString& key, const QString& def) const { return profilevalue(system, key, def); }
    QString num(const QString& key, const QString& def) const { return profilevalue(number, key, def); }

    // A module's count; 0 when its switch is off.
    short count(const char* switchKey, const char* countKey) const
    {
        if (sys(QLatin1String(switchKey), QStringLiteral("false")) == QLatin1String("false")) return 0;
        return short(countOf(num(QLatin1String(countKey), QStringLiteral("0"))));
    }
};

bool isNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

// Leftover temporary files of durable writes a killed run left behind, in the
// folders the program writes: its config folder, the program folder and the
// exam root with its examinee work and backup folders. Where no other copy can
// be writing, whatever is there is a leftover: the config folder while its
// writers' lock is held, the exam root and its backup root under this copy's
// one-copy lock. The program folder may be shared with copies on other exam
// roots, so only temporaries older than a minute go there; beside the exam
// roots, only the hidden list's, under that list's lock.
void remove_leftovers(const QString& testdirName)
{
    {
        file_lock writers(registry::lock_file());
        if (writers.lock(true, 0) == file_lock::result::held) remove_durable_leftovers(registry::user_folder(), 0);
    }
    remove_durable_leftovers(gs_path);
    remove_durable_leftovers(paths::resolve(gs_path + QStringLiteral("VELBRAN")));
    // Work folders of killed jobs (a floppy collection's copy of every score).
    remove_work_folder_leftovers();
    if (testdirName.isEmpty()) return;
    for (const QString& top : {paths::exam_root_folder(testdirName), paths::backup_root_folder(testdirName)}) {
        // The folder above holds the list that hides the backup root; other
        // exam roots may share it, so only the list's own temporaries go, and
        // only while no one writes the list.
        hiddenattr::remove_list_leftovers(QFileInfo(top).absolutePath());
        const QDir d(top);
        remove_durable_leftovers(top, 0);
        for (const QString& sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
            remove_durable_leftovers(d.filePath(sub), 0);
    }
}

bool anyWindowVisible()
{
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (qobject_cast<pbwindow*>(w) && w->isVisible()) return true;
    return false;
}

} // namespace

qorvex& application()
{
    static qorvex app;
    return app;
}

void set_first_window_opener(qorvex::first_window which, first_window_opener opener) { openers()[which] = opener; }

void qorvex::create_event() { appname = QStringLiteral("qorvex"); }

void qorvex::read_system_ini()
{
    const system_settings ini;
    themode = ini.sys(QStringLiteral("themode"), QStringLiteral("ks")) != QLatin1String("lx");
    testdir = ini.sys(QStringLiteral("testdir"), QStringLiteral("testdir"));
    wincz = ini.count("wincz", "windows");
    wzlr = ini.count("wzlr", "wzlr");
    word = ini.count("word", "word");
    excel = ini.count("excel", "excel");
    ppt = ini.count("ppt", "ppt");
    fp = ini.count("fp", "fp");
    if (ini.sys(QStringLiteral("net"), QStringLiteral("false")) == QLatin1String("false")) {
        outlook = 0;
        net = 0;
    } else {
        outlook = short(countOf(ini.num(QStringLiteral("outlook"), QStringLiteral("0"))));
        net = short(countOf(ini.num(QStringLiteral("net"), QStringLiteral("0"))));
    }
    selsin = ini.count("selsin", "selsin");
    selmul = ini.count("selmul", "selmul");
    gs_time = ini.sys(QStringLiteral("totaltime"), QStringLiteral("90")) + QStringLiteral("00");
    ifshow = ini.sys(QStringLiteral("ifshow"), QStringLiteral("no")) == QLatin1String("yes");
    ifxk = ini.sys(QStringLiteral("ifxk"), QStringLiteral("no")) == QLatin1String("yes");
}

QString qorvex::system_ini_number_problem()
{
    const QString sys = QStringLiteral("system"), num = QStringLiteral("number");
    auto bad = [](const QString& section, const QString& key, const QString& v,
                  const QString& why = QStringLiteral("不是数字")) {
        return QStringLiteral("[") + section + QStringLiteral("] 中 ") + key + QStringLiteral(" 的值“") + v +
               QStringLiteral("”") + why;
    };
    const system_settings ini;
    const QString total = ini.sys(QStringLiteral("totaltime"), QStringLiteral("90"));
    if (!isNumber(total)) return bad(sys, QStringLiteral("totaltime"), total);
    // No time at all would hand every paper in, graded, at the first step of
    // the countdown.
    if (countOf(total) < 1) return bad(sys, QStringLiteral("totaltime"), total, QStringLiteral("不是大于 0 的分钟数"));
    // Each module's count matters only when its switch is on (net switches two).
    const QList<QPair<QString, QStringList>> modules{
        {QStringLiteral("wincz"), {QStringLiteral("windows")}}, {QStringLiteral("wzlr"), {QStringLiteral("wzlr")}},
        {QStringLiteral("word"), {QStringLiteral("word")}},     {QStringLiteral("excel"), {QStringLiteral("excel")}},
        {QStringLiteral("ppt"), {QStringLiteral("ppt")}},       {QStringLiteral("fp"), {QStringLiteral("fp")}},
        {QStringLiteral("net"), {QStringLiteral("outlook"), QStringLiteral("net")}},
        {QStringLiteral("selsin"), {QStringLiteral("selsin")}}, {QStringLiteral("selmul"), {QStringLiteral("selmul")}}};
    for (const auto& m : modules) {
        if (ini.sys(m.first, QStringLiteral("false")) == QLatin1String("false")) continue;
        for (const QString& key : m.second) {
            const QString v = ini.num(key, QStringLiteral("0"));
            if (!isNumber(v)) return bad(num, key, v);
        }
    }
    return {};
}

bool load_qt_translations()
{
    // Qt's own dialogs and buttons (file dialog, standard buttons) in Chinese
    // like every other text of the program: Chinese the locale Qt formats
    // dates and names file types in, Qt's catalogue and the words it lacks.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static const bool words = QCoreApplication::installTranslator(qtchinese::missing_words(QCoreApplication::instance()));
    Q_UNUSED(words);
    static QTranslator* qt = nullptr;
    if (qt) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qt = t;
    return true;
}

qorvex::first_window qorvex::choose_first_window(bool themode_, bool ifshow_, bool ifxk_)
{
    if ((themode_ && !ifshow_) || ifxk_) return first_window::w_login_xk;
    if (themode_) return first_window::w_login_ks;
    return first_window::w_login_lx;
}

qorvex::first_window qorvex::open_event(const QString& /*commandline*/)
{
    last_opened = first_window::none;
    gd_zero = gf_jiami(0.0);
    gs_tiqian = 0;
    gs_path = paths::program_folder();
    inifile = paths::resolve(gs_path + QStringLiteral("VELBRAN/system.ini"));

    // Before anything is written: a second copy on the same exam root (of this
    // or another user) would remake the running examination's folders under it.
    // A testdir that is no folder name is refused further on; its lock beside
    // the exam root is not made (it would land outside the exam volume).
    const QString dir =
        profilestring(inifile, QStringLiteral("system"), QStringLiteral("testdir"), QStringLiteral("testdir"));
    const bool rootNamed = paths::is_single_component(dir);
    const QString root = paths::exam_root_folder(dir);
    // Nor may another installation run for this user: this start would point
    // the user's data sources and components at its own folder, and the
    // running one would read and write this installation's database.
    QString holder;
    instance_lock lock = hold_instance_lock(root, &holder, rootNamed);
    QString running;
    if (lock == instance_lock::busy)
        running = QStringLiteral("考试系统已经在运行（") + holder + QStringLiteral("，考试文件夹“") + root +
                  QStringLiteral("”）。\r\n同一考试文件夹只能运行一个考试系统，本次启动已结束。");
    if (lock == instance_lock::held) {
        lock = hold_installation_lock(gs_path, &holder);
        if (lock == instance_lock::busy)
            running = QStringLiteral("考试系统已经在运行（") + holder +
                      QStringLiteral("）。\r\n同一用户同时只能运行一个安装文件夹中的考试系统，本次启动已结束。");
    }
    if (lock == instance_lock::busy) {
        messagebox(QStringLiteral("错误"), running, mb_icon::stopsign);
        return first_window::none;
    }
    if (lock == instance_lock::failed) {
        // The cause, then what to do about it.
        messagebox(QStringLiteral("错误"), QStringLiteral("考试系统无法启动：") + holder, mb_icon::stopsign);
        return first_window::none;
    }
    // Only now, holding the locks: what killed writes of earlier runs left.
    remove_leftovers(rootNamed ? dir : QString());

    // The installation's own settings decide the mode and the passwords: an
    // installation without them would start in practice mode without a word.
    const QString install = paths::resolve(gs_path + QStringLiteral("install.ini"));
    const QString installProblem = profile_problem(install, QStringLiteral("install"));
    if (!installProblem.isEmpty()) {
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("安装设置文件“") + install + QStringLiteral("”无法使用：") + installProblem +
                       QStringLiteral("。\r\n请重新安装考试系统。"),
                   mb_icon::stopsign);
        return first_window::none;
    }

    registry::prepare_odbc_environment();

    open_response<w_setup>();
    if (!w_setup::sources_written) return first_window::none; // the set-up window said why

    // The component check comes before anything touches the exam database.
    oleobject ole;
    if (ole.connecttonewobject(QStringLiteral("PathKit.pathops")) != 0) {
        messagebox(QStringLiteral("错误"), QStringLiteral("应用程序被破坏。找不到注册信息。"), mb_icon::stopsign);
        return first_window::none;
    }

    sqlca.dbms = QStringLiteral("ODBC");
    sqlca.autocommit = true;
    sqlca.dbparm = QStringLiteral("ConnectString='DSN=velbran_system;PWD=") + paths::odbc_password() + QStringLiteral("'");
    // The SQLite driver would make an empty file in place of a missing one, and
    // connects to any file: only the exam database goes on.
    const QString problem = exam_database_problem(paths::resolve(gs_path + QStringLiteral("VELBRAN/qorv.mdb")));
    if (!problem.isEmpty()) {
        messagebox(QStringLiteral("错误"), QStringLiteral("无法连接数据库！\r\n") + problem, mb_icon::stopsign);
        ole.disconnectobject();
        return first_window::none;
    }
    sqlca.connect();
    if (sqlca.sqlcode != 0) {
        messagebox(QStringLiteral("错误"), QStringLiteral("无法连接数据库！\r\n") + sqlca.sqlerrtext, mb_icon::stopsign);
        ole.disconnectobject();
        return first_window::none;
    }

    scoretoa.dbms = QStringLiteral("ODBC");
    scoretoa.autocommit = true;
    scoretoa.dbparm = QStringLiteral("ConnectString='DSN=VELBRAN_BAKUP;PWD=") + paths::odbc_password() + QStringLiteral("'");

    ole.set("xk_filename", gs_path + QStringLiteral("VELBRAN"));
    ole.set("xk_fileattrib", 16);
    const QVariant exists = ole.get("xk_isexistfile");
    if (exists.isValid() && !exists.isNull() && !exists.toBool()) {
        messagebox(QStringLiteral("错误"), QStringLiteral("还没有导入考试信息文件"), mb_icon::stopsign);
        ole.disconnectobject();
        return first_window::none;
    }

    // An unreadable system.ini would open the login with every module off.
    const QString unreadable = profile_problem(inifile, QStringLiteral("system"));
    if (!unreadable.isEmpty()) {
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("考试设置文件“") + inifile + QStringLiteral("”无法使用：") + unreadable +
                       QStringLiteral("。\r\n请重新导入考试信息文件。"),
                   mb_icon::stopsign);
        ole.disconnectobject();
        return first_window::none;
    }

    // A number the examination counts with must be one: "totaltime=abc" or
    // "totaltime=0" would hand the paper in at the first tick.
    const QString badNumber = system_ini_number_problem();
    if (!badNumber.isEmpty()) {
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("考试设置文件“") + inifile + QStringLiteral("”无法使用：") + badNumber +
                       QStringLiteral("。\r\n请重新导入考试信息文件。"),
                   mb_icon::stopsign);
        ole.disconnectobject();
        return first_window::none;
    }

    // testdir becomes a folder name: it must be a single path component.
    read_system_ini();
    if (!paths::is_single_component(testdir)) {
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("考试目录名称无效：“") + testdir + QStringLiteral("”。请检查 system.ini 中的 testdir。"),
                   mb_icon::stopsign);
        ole.disconnectobject();
        return first_window::none;
    }
    // The installation decides whether the mode flags of system.ini hold;
    // as shipped the run is fixed to practice mode with questions on screen.
    if (paths::install_setting(QStringLiteral("practiceonly"), QStringLiteral("yes")) != QLatin1String("no")) {
        ifxk = false;
        themode = false;
        ifshow = true;
    }

    const first_window which = choose_first_window(themode, ifshow, ifxk);
    last_opened = which;
    if (auto op = openers().value(which)) op();

    ole.disconnectobject();
    return which;
}

void qorvex::close_event()
{
    registry::set_string(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main"),
                         QStringLiteral("Start Page"), QStringLiteral("about:blank"));
    sqlca.disconnect();
}

void qorvex::destroy_event() {}

int qorvex::run()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    app->setQuitOnLastWindowClosed(false);
    // Past a file-size limit a write fails and is reported; the signal would
    // end the examination instead.
    std::signal(SIGXFSZ, SIG_IGN);
    load_qt_translations();
    install_qt_messagebox();
    create_event();
    set_first_window_opener(first_window::w_login_lx, [] { open_window<w_login_lx>(); });
    set_first_window_opener(first_window::w_login_ks, [] { open_window<w_login_ks>(); });
    set_first_window_opener(first_window::w_login_xk, [] { open_window<w_login_xk>(); });
    // The instructions window's button leads to the exam-mode login.
    www::login_ks_opener() = [] { open_window<w_login_ks>(); };
    set_restart_handler([] { application().open_event(); });

    // The program ends when no window of it is left open.
    QTimer watch;
    watch.setInterval(250);
    QObject::connect(&watch, &QTimer::timeout, app, [app] {
        if (!anyWindowVisible()) app->quit();
    });

    open_event();
    int rc = 0;
    if (anyWindowVisible()) {
        watch.start();
        rc = app->exec();
    }
    close_event();
    destroy_event();
    return rc;
}
