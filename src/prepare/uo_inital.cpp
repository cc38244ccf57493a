#include "prepare/uo_inital.h"

#include "app/datasource.h"
#include "app/globals.h"
#include "platform/component.h"
#include "platform/hiddenattr.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "prepare/bankblob.h"
#include "prepare/blobtofile.h"
#include "shared/messagebox.h"
#include "shared/modules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QVariantList>

#include <memory>

#include <functional>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString title_error = QStringLiteral("错误");

// The operation modules with answer files: names of the files in the backup
// folder and the examinee's question id in exam mode.
struct extraction {
    exam_module member;
    const char* prefix;
    const char* extension;
    const char* question; // ksksxx column of the module
};

const extraction extractions[] = {
    {exam_module::wincz, "win", ".win", "SELECT t_wincz FROM ksksxx WHERE examcode = ?"},
    {exam_module::word, "word", ".wrd", "SELECT t_word FROM ksksxx WHERE examcode = ?"},
    {exam_module::excel, "excel", ".exl", "SELECT t_excel FROM ksksxx WHERE examcode = ?"},
    {exam_module::ppt, "ppt", ".pwt", "SELECT t_ppt FROM ksksxx WHERE examcode = ?"},
    {exam_module::fp, "FP", ".pwt", "SELECT t_FP FROM ksksxx WHERE examcode = ?"},
};

// The random question numbers: module count and the column it fills, in the
// order of the draws.
struct drawn_column {
    short* count;
    const char* update;
};

const drawn_column drawn_columns[] = {
    {&wincz, "UPDATE ksksxx SET t_wincz = ? WHERE examcode = ?"},
    {&word, "UPDATE ksksxx SET t_word = ? WHERE examcode = ?"},
    {&excel, "UPDATE ksksxx SET t_excel = ? WHERE examcode = ?"},
    {&net, "UPDATE ksksxx SET t_net = ? WHERE examcode = ?"},
    {&wzlr, "UPDATE ksksxx SET t_wzlr = ? WHERE examcode = ?"},
    {&outlook, "UPDATE ksksxx SET t_outlook = ? WHERE examcode = ?"},
    {&ppt, "UPDATE ksksxx SET t_ppt = ? WHERE examcode = ?"},
    {&fp, "UPDATE ksksxx SET t_fp = ? WHERE examcode = ?"},
};

// The examinee number and the exam folder name become folder names: each must
// be one path component.
bool names_ok()
{
    return paths::is_single_component(testdir) && paths::is_single_component(gs_examcode);
}

void bad_names_message()
{
    messagebox(title_error,
               QStringLiteral("考号“") + gs_examcode + QStringLiteral("”或考试文件夹名“") + testdir +
                   QStringLiteral("”不能用作文件夹名称（不能为空，不能含有“/”或“\\”，也不能是“.”或“..”）。"
                                  "考试准备没有进行。"),
               mb_icon::stopsign);
}

QString backup_folder()
{
    return paths::examinee_backup_folder(testdir, gs_examcode);
}
QString exam_ini()
{
    return paths::exam_ini_file(testdir, gs_examcode);
}
QString god_ini()
{
    return gs_path + QStringLiteral("god.ini");
}

bool file_exists(const QString& path)
{
    return QFileInfo::exists(paths::resolve(path));
}

// True when folder, with every link followed, lies inside under: a folder that
// is a link to somewhere else is never deleted.
bool really_inside(const QString& folder, const QString& under)
{
    const QString f = QFileInfo(paths::resolve(folder)).canonicalFilePath();
    const QString u = QFileInfo(paths::resolve(under)).canonicalFilePath();
    return !f.isEmpty() && !u.isEmpty() && paths::is_inside(f, u);
}

// The practice question number of a module from god.ini (default "1"); a text
// that is no number gives 0.
int practice_number(const QString& key)
{
    bool ok = false;
    const int n = profilestring(god_ini(), QStringLiteral("exam"), key, QStringLiteral("1")).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The examinee's question id of a module: the ksksxx column in exam mode (0
// when the examinee has no row), god.ini in practice mode. False when the
// database could not be read (sqlca tells why) or when god.ini is there but
// cannot be read (why tells it: its default would pick another question).
bool question_id(const char* select, const QString& godKey, int* id, QString* why)
{
    *id = 0;
    why->clear();
    if (!themode) {
        const QString unreadable = profile_unreadable(god_ini());
        if (!unreadable.isEmpty()) {
            *why = QStringLiteral("练习设置文件“") + god_ini() + QStringLiteral("”无法使用：") + unreadable +
                   QStringLiteral("。\n考试准备没有完成！");
            return false;
        }
        *id = practice_number(godKey);
        return true;
    }
    QVariantList row{QVariant(0)};
    sqlca.selectinto(QLatin1String(select), {gs_examcode}, row);
    if (sqlca.sqlcode == -1) return false;
    *id = row.value(0).toInt();
    return true;
}

// Syncs a file or folder to disk.
bool sync_path(const QString& path)
{
    const int fd = ::open(QFile::encodeName(paths::resolve(path)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// blobtofile, then the file synced: 0 when the bytes are on disk.
int blobtofile_synced(const QString& path, const QByteArray& b)
{
    return ::blobtofile(path, b) == 0 && sync_path(path) ? 0 : -1;
}

// What a failed write to the exam database says: sqlca's text, with the
// database file and the cause when this user cannot write it.
QString write_failure()
{
    return database_write_text(sqlca.database_name(), sqlca.sqlerrtext);
}

std::function<void(const QString&)>& step_hook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// The system's words for errno code.
QString system_reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Why folder is not there after the component was asked to make it, in the
// system's words: the folders on its way are made once more, one by one, and
// the first that cannot be made tells why. Empty when they all could be made
// this time.
QString make_problem(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(paths::resolve(folder)).absoluteFilePath());
    QString at;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(at);
        struct stat st {};
        if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST) return system_reason(errno);
        if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return system_reason(EEXIST);
    }
    return {};
}

// Renames folder to a name of its own in the same parent ("<name>.old-<time>").
void set_aside(const QString& folder)
{
    const QString from = paths::resolve(folder);
    const QString stem = from + QStringLiteral(".old-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString to = stem;
    for (int n = 2; QFileInfo::exists(to) || QFileInfo(to).isSymLink(); ++n) to = stem + QLatin1Char('-') + QString::number(n);
    QDir().rename(from, to);
}

// A count from the bank bounded as the pages bound it; what is cut is reported.
int bounded(int count, const QString& what)
{
    if (count <= max_item_count) return count;
    messagebox(title_error,
               QStringLiteral("题库中%1的数目 %2 超过上限 %3（题库可能已损坏），只准备前 %3 个。")
                   .arg(what)
                   .arg(count)
                   .arg(max_item_count),
               mb_icon::exclamation);
    return max_item_count;
}

QString numbered(const char* prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

} // namespace

void uo_inital::seed()
{
    runtime::randomize(0);
}

int uo_inital::draw(int n)
{
    if (!m_seeded) {
        seed();
        m_seeded = true;
    }
    return runtime::rand(n);
}

int uo_inital::copyfile(const QString& lpexistingfilename, const QString& lpnewfilename, unsigned bfailifexists)
{
    const QString from = paths::resolve(lpexistingfilename);
    const QString to = paths::resolve(lpnewfilename);
    if (!QFileInfo(from).isFile()) return 0;
    if (QFileInfo::exists(to)) {
        if (bfailifexists != 0 || !QFile::remove(to)) return 0;
    }
    if (!QFile::copy(from, to)) return 0;
    QFile::setPermissions(to, QFile::permissions(from));
    return 1;
}

int uo_inital::blobtofile(const QString& filepath, const QByteArray& b)
{
    return ::blobtofile(filepath, b);
}

// ---------------------------------------------------------------- the driver

void uo_inital::set_step_hook(std::function<void(const QString& step)> hook)
{
    step_hook() = std::move(hook);
}

bool uo_inital::step_done(const char* step)
{
    if (m_failed) return false;
    if (step_hook()) step_hook()(QLatin1String(step));
    return true;
}

bool uo_inital::init()
{
    if (!names_ok()) {
        bad_names_message();
        return false;
    }
    m_made.clear();
    m_preparing = true;
    const auto over = qScopeGuard([this] {
        m_preparing = false;
        m_made.clear();
    });

    // The examinee's rows are what makes the next login a second login, so
    // they are written in one transaction that is committed only once the
    // whole paper is on disk. A preparation that stops, or a program killed on
    // the way, leaves no row: the next login is a first login and prepares the
    // paper again from the start.
    const bool rows = themode || ifxk;
    if (rows && !sqlca.begin()) {
        fail(QStringLiteral("考生考试记录写入失败，考试准备没有完成！\n") + write_failure());
        return false;
    }
    auto undo = qScopeGuard([rows] {
        if (rows) sqlca.rollback();
    });
    if (rows && !insertrows()) return false;
    if (!step_done("rows")) return false;

    const int files = int(::wincz) + ::word + ::excel + ::net + ::outlook + ::ppt + ::fp;
    const bool folders = files > 0 ? copyfile() : blankfolders();
    if (!folders || !step_done("folders")) return false;
    // The paper's exam.ini keys are kept until every step has run and then
    // written at once, in the order the steps set them.
    m_paper = std::make_unique<profilebatch>(exam_ini());
    const auto kept = qScopeGuard([this] { m_paper.reset(); });
    if (files > 0 && themode && ifshow) {
        randmode();
        if (!step_done("randmode")) return false;
    }

    // E-mail (outlook) has no preparation of its own; text entry only the
    // check that its text is in the bank.
    const struct {
        short count;
        void (uo_inital::*prepare)();
        const char* name;
    } modules[] = {
        {::wincz, &uo_inital::initwincz, "initwincz"}, {::word, &uo_inital::initword, "initword"},
        {::excel, &uo_inital::initexcel, "initexcel"}, {::ppt, &uo_inital::initppt, "initppt"},
        {::fp, &uo_inital::initfp, "initfp"},          {::net, &uo_inital::initnet, "initnet"},
        {::selsin, &uo_inital::selsin, "selsin"},      {::selmul, &uo_inital::selmul, "selmul"},
        {::wzlr, &uo_inital::checkwzlr, "checkwzlr"},
    };
    for (const auto& m : modules) {
        if (m.count == 0) continue;
        (this->*m.prepare)();
        if (!step_done(m.name)) return false;
    }
    write_answers(*m_paper);
    if (m_failed) return false;

    if (rows) {
        // What the rows stand for must be on disk before they are.
        if (!sync_folders()) {
            fail(QStringLiteral("考生文件无法写入磁盘，考试准备没有完成！\n") + paths::resolve(backup_folder()));
            return false;
        }
        if (!sqlca.commit()) {
            fail(QStringLiteral("考生考试记录写入失败，考试准备没有完成！\n") + write_failure());
            return false;
        }
    }
    undo.dismiss();
    step_done("complete");
    return true;
}

void uo_inital::fail(const QString& text)
{
    if (m_failed) return;
    m_failed = true;
    // A preparation that stops takes back what it made before the box tells so.
    messagebox(title_error, m_preparing ? text + discard() : text, mb_icon::stopsign);
}

QString uo_inital::discard()
{
    QStringList gone, left;
    for (const QString& folder : std::exchange(m_made, {})) {
        // Only the folder this preparation made, never where a link leads.
        const QFileInfo made(paths::resolve(folder));
        if (!made.exists() && !made.isSymLink()) continue;
        bool removed = false;
        // The seed program, started in the work folder a moment ago, may
        // still be writing its material there: what it wrote meanwhile is
        // removed on the next attempt; once the folder is gone it can write
        // nothing more into it.
        for (int attempt = 1; made.isDir() && !made.isSymLink(); ++attempt) {
            removed = QDir(made.absoluteFilePath()).removeRecursively();
            if (removed || attempt == discard_attempts) break;
            runtime::sleep(discard_step_ms);
        }
        (removed ? gone : left) << QStringLiteral("“") + folder + QStringLiteral("”");
    }
    QString text;
    if (!gone.isEmpty())
        text += QStringLiteral("\n本次考试准备建立的文件夹") + gone.join(QStringLiteral("、")) +
                QStringLiteral("已连同复制到其中的文件一起删除。");
    if (!left.isEmpty())
        text += QStringLiteral("\n本次考试准备建立的文件夹") + left.join(QStringLiteral("、")) +
                QStringLiteral("无法全部删除，其中还留有本次考试准备复制的文件，请监考老师删除。");
    return text;
}

void uo_inital::read_failed(const QString& first)
{
    fail(read_text(sqlca.sqlerrtext, first));
}

QString uo_inital::read_text(const QString& why, const QString& first)
{
    return first + why + QStringLiteral("\n考试准备没有完成！");
}

QString uo_inital::bank_file()
{
    if (!m_bankknown) m_bankfile = sqlca.sqlite_file();
    m_bankknown = true;
    return m_bankfile;
}

bool uo_inital::sync_folders()
{
    // The answer files were synced as they were written, exam.ini by its
    // durable write; what remains are the folders' entries.
    for (const QString& folder : {backup_folder(), paths::backup_root_folder(testdir),
                                  paths::examinee_folder(testdir, gs_examcode), paths::exam_root_folder(testdir)}) {
        if (QFileInfo(paths::resolve(folder)).isDir() && !sync_path(folder)) return false;
    }
    return true;
}

void uo_inital::write_answers(profilebatch& keys)
{
    if (keys.commit() == 1) return;
    fail(QStringLiteral("答案文件“") + paths::resolve(exam_ini()) + QStringLiteral("”无法写入：") +
         profile_write_problem() + QStringLiteral("。考试准备没有完成！"));
}

bool uo_inital::insertrows()
{
    const QVariant sheet{int(gs_tiqian)};
    if (!sqlca.exec(QStringLiteral("INSERT INTO ksksxx (examcode, lefttime, hasping, t_wincz, t_wzlr, t_word, t_excel, "
                                   "t_net, t_ppt, t_fp, t_outlook) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {gs_examcode, gs_time, false, sheet, sheet, sheet, sheet, sheet, sheet, sheet, sheet})) {
        fail(QStringLiteral("考生考试记录写入失败，考试准备没有完成！\n") + write_failure());
        return false;
    }
    const QVariant zero(gd_zero);
    if (!sqlca.exec(QStringLiteral("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, "
                                   "sc_net, sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {gs_examcode, 1, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero})) {
        fail(QStringLiteral("考生成绩记录写入失败，考试准备没有完成！\n") + write_failure());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- folders

bool uo_inital::copyfile()
{
    return makefolders(true);
}

bool uo_inital::blankfolders()
{
    return makefolders(false);
}

bool uo_inital::makefolders(bool seed)
{
    oleobject ole;
    if (ole.connecttonewobject(QStringLiteral("PathKit.pathops")) != 0) {
        messagebox(title_error, QStringLiteral("物件实例化出错，请重新安装应用程序！"), mb_icon::stopsign);
        return false;
    }
    if (!names_ok()) {
        bad_names_message();
        return false;
    }

    // Only an answer that is false counts as "not there".
    auto probe = [&](const QString& path, int attrib) {
        ole.set("xk_filename", path);
        ole.set("xk_fileattrib", attrib);
        const QVariant v = ole.get("xk_isexistfile");
        return !(v.typeId() == QMetaType::Bool && !v.toBool());
    };
    auto make = [&](const QString& path) {
        ole.set("xk_filename", path);
        ole.set("xk_mkdir", true);
    };
    auto set_attrib = [&](const QString& path, int attrib) {
        ole.set("xk_filename", path);
        ole.set("xk_setattrib", attrib);
    };
    auto trash = [&](const QString& path) {
        ole.set("xk_pfrom", path);
        ole.set("xk_pto", QString());
        ole.set("xk_act", 80);
        ole.set("xk_op", 3);
    };
    auto failed = [this](const QString& what) {
        fail(QStringLiteral("考生文件夹准备失败，考试准备没有完成！\n") + what);
        return false;
    };
    // Why a folder is not there as a visible folder after it was made or
    // shown, in the system's words (empty when it is there now).
    auto why_not = [](const QString& folder) {
        const QString resolved = paths::resolve(folder);
        return QFileInfo(resolved).isDir() ? hiddenattr::hide_problem(resolved, false) : make_problem(folder);
    };
    auto because = [](const QString& why) {
        return why.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + why + QStringLiteral("。");
    };

    const QString root = paths::exam_root_folder(testdir);
    const QString bakroot = paths::backup_root_folder(testdir);
    const QString work = paths::examinee_folder(testdir, gs_examcode);
    const QString bak = paths::examinee_backup_folder(testdir, gs_examcode);

    // The exam root stays; a hidden one is made visible.
    if (!probe(root, 16)) {
        if (!probe(root, 18))
            make(root);
        else
            set_attrib(root, 32);
    }
    if (!probe(root, 16)) {
        const QString why = why_not(root);
        if (!probe(root, 16)) return failed(QStringLiteral("考试文件夹“") + root + QStringLiteral("”无法建立") + because(why));
    }

    // The backup root stays and is kept hidden.
    if (!probe(bakroot, 16) && !probe(bakroot, 18)) make(bakroot);
    set_attrib(bakroot, 34);
    if (!probe(bakroot, 18)) {
        // A folder that is there but stays visible: its list of hidden names says why.
        const QString resolved = paths::resolve(bakroot);
        if (QFileInfo(resolved).isDir()) {
            const QString why = hiddenattr::hide_problem(resolved, true);
            return failed(QStringLiteral("备份文件夹“") + bakroot + QStringLiteral("”无法设为隐藏") +
                          (why.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + why + QStringLiteral("。")));
        }
        const QString why = make_problem(bakroot);
        return failed(QStringLiteral("备份文件夹“") + bakroot +
                      (why.isEmpty() ? QStringLiteral("”无法建立或无法设为隐藏。") : QStringLiteral("”无法建立") + because(why)));
    }

    // The examinee's folders: the old ones go to the trash, new ones are made.
    auto renew = [&](const QString& folder, const QString& under) {
        if (probe(folder, 16) || probe(folder, 18)) {
            if (!really_inside(folder, under))
                return failed(QStringLiteral("文件夹“") + folder + QStringLiteral("”不在“") + under +
                              QStringLiteral("”之中，没有删除。"));
            trash(folder);
            // No trash took it: the old work is kept beside, never deleted.
            if (probe(folder, 16) || probe(folder, 18)) set_aside(folder);
            if (probe(folder, 16) || probe(folder, 18))
                return failed(QStringLiteral("原有的文件夹“") + folder +
                              QStringLiteral("”无法删除，可能有程序正在使用其中的文件。请关闭这些程序后重新登录。"));
        }
        make(folder);
        if (!probe(folder, 16)) {
            const QString why = why_not(folder);
            if (!probe(folder, 16)) return failed(QStringLiteral("文件夹“") + folder + QStringLiteral("”无法建立") + because(why));
        }
        m_made << folder;
        return true;
    };
    if (!renew(work, root) || !renew(bak, bakroot)) return false;

    if (seed) {
        // The seed program lays out the question material in the work folder.
        const QString source = gs_path + QStringLiteral("velbran/seedkit.dat");
        const QString copy = bak + QStringLiteral("/seedkit.exe");
        if (copyfile(source, copy, 0) == 0)
            return failed(QStringLiteral("种子程序“") + paths::resolve(source) + QStringLiteral("”无法复制到“") + copy +
                          QStringLiteral("”。"));
        if (!runtime::run(QFileInfo(paths::resolve(copy)).absoluteFilePath(), {}, paths::resolve(work)))
            return failed(QStringLiteral("种子程序“") + copy + QStringLiteral("”无法启动。"));
    }

    QFile answers(paths::resolve(exam_ini()));
    if (!answers.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(QStringLiteral("答案文件“") + answers.fileName() + QStringLiteral("”无法建立") +
                      because(answers.errorString()));
    answers.close();
    return true;
}

// ---------------------------------------------------------------- random numbers

void uo_inital::randmode()
{
    for (const drawn_column& c : drawn_columns) {
        if (*c.count <= 0) continue;
        const int n = draw(*c.count);
        if (!sqlca.exec(QLatin1String(c.update), {n, gs_examcode}))
            return fail(QStringLiteral("考生考试记录写入失败，考试准备没有完成！\n") + write_failure());
    }
}

// ---------------------------------------------------------------- answer files

void uo_inital::initwincz()
{
    extract(0);
}
void uo_inital::initword()
{
    extract(1);
}
void uo_inital::initexcel()
{
    extract(2);
}
void uo_inital::initppt()
{
    extract(3);
}
void uo_inital::initfp()
{
    extract(4);
}

void uo_inital::extract(int member)
{
    if (!names_ok()) return;
    const extraction& x = extractions[member];
    const module_names& names = names_of(x.member);
    const QString backup = backup_folder() + QLatin1Char('/');
    // The keys of this step are written together when it ends (within a whole
    // preparation, with all the paper's keys when it ends).
    profilebatch own(exam_ini());
    profilebatch& ini = m_paper ? *m_paper : own;
    const auto written = qScopeGuard([&] {
        if (!m_paper) write_answers(own);
    });
    const QString section = QLatin1String(names.examini);
    const QString type = QLatin1String(names.ans_type);

    int id = 0;
    if (QString why; !question_id(x.question, QLatin1String(names.god_key), &id, &why))
        return why.isEmpty() ? read_failed() : fail(why);

    QVariantList counts{QVariant(0), QVariant(0)};
    sqlca.selectinto(QStringLiteral("SELECT ans_num, pic_num FROM ans_k WHERE ans_type = ? AND ans_id = ?"), {type, id},
                     counts);
    if (sqlca.sqlcode == -1) return read_failed();

    if (!counts.value(0).isNull()) {
        const int files = bounded(counts.value(0).toInt(), QLatin1String(names.key) + QStringLiteral(" 答案文件"));
        ini.set(section, QStringLiteral("ansnum"), QString::number(files));
        bankblob blob(bank_file());
        for (int i = 1; i <= files; ++i) {
            const QString file = backup + QLatin1String(x.prefix) + QString::number(i) + QLatin1String(x.extension);
            ini.set(section, numbered("ans", i), file);
            const bankblob::found found =
                blob.find("ansfile_k", "ans_file", "ans_type = ? AND ans_id = ? AND ans_num = ?", {type, id, i});
            if (found == bankblob::found::failed) return fail(read_text(blob.error()));
            if (found == bankblob::found::no_row) continue; // no such row: no file (nothing is carried over)
            const bankblob::written w = blob.write(file);
            if (w == bankblob::written::read_failed) return fail(read_text(blob.error()));
            if (w == bankblob::written::write_failed)
                return fail(QStringLiteral("答案文件“") + paths::resolve(file) +
                            QStringLiteral("”无法写入（磁盘已满或没有写入权限），考试准备没有完成！\n") + blob.error());
        }
    }

    if (!ifshow || counts.value(1).isNull()) return;
    const int pictures = bounded(counts.value(1).toInt(), QLatin1String(names.key) + QStringLiteral(" 图片"));
    ini.set(section, QStringLiteral("picnum"), QString::number(pictures));
    for (int i = 1; i <= pictures; ++i) {
        QVariantList row;
        sqlca.selectinto(QStringLiteral("SELECT pic_des FROM pic_k WHERE ans_type = ? AND ans_id = ? AND ans_num = ?"),
                         {type, id, i}, row);
        if (sqlca.sqlcode == -1) return read_failed();
        if (sqlca.sqlcode == 100 || row.value(0).isNull()) continue; // no caption to list
        ini.set(section, numbered("pic", i), row.value(0).toString());
    }
}

void uo_inital::initmail()
{
    if (!names_ok()) return;
    int id = 0;
    if (QString why; !question_id("SELECT t_outlook FROM ksksxx WHERE examcode = ?", QStringLiteral("outlook"), &id, &why))
        return why.isEmpty() ? read_failed() : fail(why);
    QVariantList row{QVariant(QByteArray(""))};
    sqlca.selectinto(QStringLiteral("SELECT type_memo FROM mail_k WHERE type_id = ?"), {id}, row);
    if (sqlca.sqlcode == -1) return read_failed();
    const QByteArray data = row.value(0).toByteArray();
    const QStringList files{paths::examinee_folder(testdir, gs_examcode) + QStringLiteral("/mail/oe.oed"),
                            backup_folder() + QStringLiteral("/oe.oed")};
    for (const QString& file : files) {
        for (int attempt = 0; !file_exists(file); ++attempt) {
            if (attempt == 3) {
                messagebox(title_error, QStringLiteral("电子邮件题的素材文件无法写入：\n") + file,
                           mb_icon::exclamation);
                break;
            }
            ::blobtofile(file, data);
        }
    }
}

// ---------------------------------------------------------------- network material

void uo_inital::initnet()
{
    if (!names_ok()) return;
    const QString work = paths::examinee_folder(testdir, gs_examcode) + QStringLiteral("/netkt/net.net");
    const QString backup = backup_folder() + QStringLiteral("/net.net");

    int id = 0;
    if (QString why; !question_id("SELECT t_net FROM ksksxx WHERE examcode = ?", QStringLiteral("net"), &id, &why))
        return why.isEmpty() ? read_failed() : fail(why);

    // A question without a row leaves the data empty (not null): empty files.
    bankblob blob(bank_file());
    const bankblob::found found = blob.find("net_k", "type_memo", "type_id = ?", {id});
    if (found == bankblob::found::failed) return fail(read_text(blob.error()));
    if (found == bankblob::found::null) {
        messagebox(QStringLiteral("net"), QStringLiteral("net"));
        return;
    }
    // The data, or an empty file when the question has no row.
    auto write = [&](const QString& file) {
        if (found == bankblob::found::no_row) return blobtofile_synced(file, QByteArray(""));
        return blob.write(file) == bankblob::written::ok ? 0 : -1;
    };

    // The seed program, started a moment ago, makes "netkt": write until the
    // file is there, pausing after each attempt, for a bounded time.
    for (int attempt = 0; !file_exists(work); ++attempt) {
        if (attempt == net_wait_attempts) {
            messagebox(title_error,
                       QStringLiteral("网络题的素材文件没有放入考生文件夹：\n") + work +
                           QStringLiteral("\n考生文件夹中的 netkt 文件夹在 %1 秒内没有出现，种子程序可能没有运行。"
                                          "考试准备继续进行，请向监考老师报告。")
                               .arg(net_wait_attempts * net_wait_step_ms / 1000),
                       mb_icon::exclamation);
            break;
        }
        write(work);
        runtime::sleep(net_wait_step_ms);
    }

    for (int attempt = 0; !file_exists(backup); ++attempt) {
        if (attempt == 3) {
            messagebox(title_error,
                       QStringLiteral("网络题的素材文件无法写入备份文件夹：\n") + backup +
                           QStringLiteral("\n考试准备继续进行，请向监考老师报告。"),
                       mb_icon::exclamation);
            break;
        }
        write(backup);
    }
}

// ---------------------------------------------------------------- text entry

void uo_inital::checkwzlr()
{
    if (!names_ok()) return;
    int id = 0;
    if (QString why; !question_id("SELECT t_wzlr FROM ksksxx WHERE examcode = ?", QStringLiteral("wzlr"), &id, &why))
        return why.isEmpty() ? read_failed() : fail(why);
    // The page shows this text and the grading compares with it: without it
    // the examinee would type into an empty page and the module get no score.
    QVariantList row;
    sqlca.selectinto(QStringLiteral("SELECT type_memo FROM type_k WHERE type_id = ?"), {id}, row);
    if (sqlca.sqlcode == -1) return read_failed();
    if (sqlca.sqlcode == 100 || row.value(0).toString().isEmpty())
        fail(QStringLiteral("题库中没有文字录入第 %1 题的文字（数据表 type_k 中没有这道题，或它的文字为空）。"
                            "\n考试准备没有完成！")
                 .arg(id));
}

// ---------------------------------------------------------------- choice questions

void uo_inital::selsin()
{
    drawchoices(1, QStringLiteral("selsin"), ::selsin);
}
void uo_inital::selmul()
{
    drawchoices(2, QStringLiteral("selmul"), ::selmul);
}

void uo_inital::drawchoices(int type, const QString& section, int groups)
{
    if (!names_ok()) return;
    profilebatch own(exam_ini());
    profilebatch& ini = m_paper ? *m_paper : own;
    const auto written = qScopeGuard([&] {
        if (!m_paper) write_answers(own);
    });
    const QString kind = type == 1 ? QStringLiteral("单选题") : QStringLiteral("多选题");
    int drawn = 0; // questions drawn so far in this module
    // Every group gives at least one question: more groups than the page
    // shows questions cannot all be used.
    groups = bounded(groups, kind + QStringLiteral("组"));
    constexpr int missing_named = 3;
    int missing = 0; // groups without questions
    const auto more = qScopeGuard([&] {
        if (missing > missing_named && !m_failed)
            messagebox(title_error,
                       QStringLiteral("数据库操作失败！\n题库中另有 %1 组%2没有题目，这些组没有抽取。")
                           .arg(missing - missing_named)
                           .arg(kind),
                       mb_icon::stopsign);
    });
    // Every drawn question's row, one lookup each (prepared once).
    QSqlQuery lookup =
        sqlca.prepare(QStringLiteral("SELECT chk_no FROM sel_k WHERE chk_sm = ? AND chk_type = ? AND chk_no = ?"));
    if (sqlca.sqlcode == -1) return read_failed(QStringLiteral("数据库操作失败！\n"));
    for (int g = 1; g <= groups; ++g) {
        // The page shows at most this many questions of a module.
        if (drawn == max_item_count) {
            messagebox(title_error,
                       QStringLiteral("%1的题目总数超过上限 %2（题库可能已损坏），只抽取前 %2 道题，第 %3 组及以后的组没有抽取。")
                           .arg(kind)
                           .arg(max_item_count)
                           .arg(g),
                       mb_icon::exclamation);
            break;
        }
        const QString group = QString::number(g);
        QVariantList row;
        sqlca.selectinto(QStringLiteral("SELECT sel_num, sel_all FROM sel_id WHERE sel_type = ? AND sel_id = ?"),
                         {type, group}, row);
        if (sqlca.sqlcode == -1) return read_failed(QStringLiteral("数据库操作失败！\n"));
        // A group without a row or without questions is reported and left out;
        // nothing of another group is used for it.
        if (sqlca.sqlcode == 100 || row.value(1).isNull() || row.value(1).toInt() < 1) {
            // A damaged count of groups must not bury the examinee in boxes:
            // the first few are named, the rest counted in one box.
            if (++missing > missing_named) continue;
            messagebox(
                title_error,
                QStringLiteral("数据库操作失败！\n题库中没有%1第 %2 组的题目（sel_id 中缺少该组，或该组题目数为空）。")
                    .arg(kind)
                    .arg(g),
                mb_icon::stopsign);
            continue;
        }
        const int all = row.value(1).toInt();
        // At least one question per group, at most every question of it once.
        int want = qBound(1, row.value(0).isNull() ? 1 : row.value(0).toInt(), all);
        if (drawn + want > max_item_count) {
            messagebox(title_error,
                       QStringLiteral("%1第 %2 组要抽取 %3 道题，超过上限 %4（题库可能已损坏），只抽取 %5 道。")
                           .arg(kind)
                           .arg(g)
                           .arg(want)
                           .arg(max_item_count)
                           .arg(max_item_count - drawn),
                       mb_icon::exclamation);
            want = max_item_count - drawn;
        }

        QSet<int> taken;
        for (int r = 1; r <= want; ++r) {
            int x = draw(all);
            // Redraw a repeat; a random source that keeps repeating ends in the
            // lowest number not drawn yet.
            for (int redraw = 0; x < 1 || x > all || taken.contains(x); ++redraw) {
                if (redraw >= 100 * qMin(all, max_item_count + 1)) {
                    for (x = 1; taken.contains(x); ++x) {
                    }
                    break;
                }
                x = draw(all);
            }
            taken.insert(x);
            // The page shows and the grading reads the drawn question's row:
            // a paper with a question the bank lacks is not prepared.
            QVariantList question;
            sqlca.selectinto(lookup, {type, group, x}, question);
            if (sqlca.sqlcode == -1) return read_failed(QStringLiteral("数据库操作失败！\n"));
            if (sqlca.sqlcode == 100)
                return fail(QStringLiteral("题库中没有抽到的%1第 %2 组第 %3 题（数据表 sel_k 中没有这道题）。"
                                           "\n考试准备没有完成！")
                                .arg(kind)
                                .arg(g)
                                .arg(x));
            ++drawn;
            ini.set(section, QStringLiteral("total"), QString::number(drawn));
            ini.set(section, numbered("type", drawn), group);
            ini.set(section, numbered("num", drawn), QString::number(x));
        }
    }
}
