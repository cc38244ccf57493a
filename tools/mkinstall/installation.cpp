/*
 * Builds a sample installation in a folder. It creates the program folder with its VELBRAN, ocx
 * and system subfolders, writes install.ini, system.ini and net.ini in GBK, and creates two SQLite
 * databases from schema scripts in the resources. It then copies the component files, helper
 * tools, launchers and a web-archive notice into it. The options choose the exam volume and
 * floppy, extra ini values, whether the question bank, roster, system.ini and the program itself
 * are added. run_sql splits a script into statements and runs them in one transaction. Most steps
 * stop at their first failure and return false, with the reason in error when a pointer is given.
 */
#include "installation.h"

#include "samplebank.h"

#include "platform/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace sample {

namespace {

bool fail(QString* error, const QString& text)
{
    // error may be null, in which case the caller only sees false.
    if (error) *error = text;
    return false;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write counts as a failure, while an empty byte array writes nothing and succeeds.
    return f.write(bytes) == bytes.size();
}

// Base64 in lines of 76 characters, as MIME writes it.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Example: 100 input bytes give 136 base64 characters, written as one line of 76 and one of
    // 60, each ending in CRLF.
    for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
    return out;
}

// The examination instructions as a web archive (MHTML): the page in GBK with
// a picture beside it, as a browser saves a page into one file.
QByteArray noticeArchive()
{
    // Each part starts with "--" and this boundary, and the archive ends with the boundary
    // followed by "--".
    const QByteArray boundary = "----=_NextPart_000_0000_qorvex.notice";
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "<title>考生须知</title></head>\n<body>\n"
        "<h1><img src=\"notice_files/notice.jpg\" alt=\"\"> 考生须知</h1>\n<ol>\n"
        "<li>考生凭准考证号登录，核对本人姓名、性别、专业和学号后开始考试。</li>\n"
        "<li>考试时间到时系统自动交卷；提前完成可按“交卷”按钮交卷。</li>\n"
        "<li>操作题请在考生目录中完成，不要改动文件名和文件夹名。</li>\n"
        "<li>考试中如遇死机或断电，请举手示意监考老师，由监考老师输入密码后继续考试，已保存的答案和剩余时间不会丢失。</li>\n"
        "<li>需要五笔字型输入法的同学，请点击窗口右下方的“需要五笔字型输入法的同学点此安装”。</li>\n"
        "</ol>\n</body></html>\n");
    QFile pic(QStringLiteral(":/sample/notice.jpg"));
    // When the resource cannot be opened, the picture part is still written, but with an empty
    // body.
    const QByteArray picture = pic.open(QIODevice::ReadOnly) ? pic.readAll() : QByteArray();

    QByteArray out;
    // The subject is a MIME encoded word: the title in GBK, base64-encoded and labelled gb2312, so
    // that the header itself stays ASCII.
    out += "From: <Saved by Qorvex>\r\n"
           "Subject: =?gb2312?B?" + gbk::encode(QStringLiteral("考生须知")).toBase64() + "?=\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" + boundary + "\"\r\n"
           "\r\nThis is a multi-part message in MIME format.\r\n\r\n";
    // Each part's Content-Location lets the page's relative img src, notice_files/notice.jpg,
    // resolve to the picture part that follows.
    out += "--" + boundary + "\r\n"
           "Content-Type: text/html;\r\n\tcharset=\"gb2312\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Location: file:///velbran/notice.htm\r\n\r\n" + base64Lines(gbk::encode(html)) + "\r\n";
    out += "--" + boundary + "\r\n"
           "Content-Type: image/jpeg\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Location: file:///velbran/notice_files/notice.jpg\r\n\r\n" + base64Lines(picture) + "\r\n";
    out += "--" + boundary + "--\r\n";
    return out;
}

bool copyExecutable(const QString& from, const QString& to)
{
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    if (!QFile::copy(from, to)) return false;
    // Execute bits are added for owner, group and others, so the copied tools and components can
    // be started from the installation.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                  QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return true;
}

// Sections are written in list order, but keys within a section come in QMap's sorted key order.
// Lines end in CRLF, a blank line follows each section, and the whole text is encoded in GBK.
QByteArray iniText(const QList<QPair<QString, QMap<QString, QString>>>& sections)
{
    QString out;
    for (const auto& s : sections) {
        out += QLatin1Char('[') + s.first + QStringLiteral("]\r\n");
        for (auto it = s.second.begin(); it != s.second.end(); ++it)
            out += it.key() + QLatin1Char('=') + it.value() + QStringLiteral("\r\n");
        out += QStringLiteral("\r\n");
    }
    return gbk::encode(out);
}

// Splits at lines ending in ';': "-- a\nCREATE TABLE t(x);\nINSERT INTO t VALUES(1);" gives two
// statements and drops the comment. A ';' in the middle of a line does not split, and a last
// statement without ';' is still returned.
QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString cur;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // A "--" line is dropped only between statements; inside a statement it is kept as part of
        // the text.
        if (t.startsWith(QLatin1String("--")) && cur.trimmed().isEmpty()) continue;
        cur += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            out << cur.trimmed();
            cur.clear();
        }
    }
    if (!cur.trimmed().isEmpty()) out << cur.trimmed();
    return out;
}

} // namespace

// These are defaults for system.ini's [system] section, which make_installation overlays with
// opt.system key by key; the two functions that follow do the same for [number] and [score].
QMap<QString, QString> default_system()
{
    return {{QStringLiteral("themode"), QStringLiteral("lx")},   {QStringLiteral("testdir"), QStringLiteral("testdir")},
            {QStringLiteral("wincz"), QStringLiteral("true")},   {QStringLiteral("wzlr"), QStringLiteral("true")},
            {QStringLiteral("word"), QStringLiteral("true")},    {QStringLiteral("excel"), QStringLiteral("true")},
            {QStringLiteral("ppt"), QStringLiteral("true")},     {QStringLiteral("fp"), QStringLiteral("true")},
            {QStringLiteral("net"), QStringLiteral("true")},     {QStringLiteral("selsin"), QStringLiteral("true")},
            {QStringLiteral("selmul"), QStringLiteral("true")},  {QStringLiteral("totaltime"), QStringLiteral("90")},
            {QStringLiteral("ifshow"), QStringLiteral("yes")},   {QStringLiteral("ifxk"), QStringLiteral("no")},
            {QStringLiteral("loginpw"), QStringLiteral("pemdor")}, {QStringLiteral("pingpw"), QStringLiteral("284620")}};
}

QMap<QString, QString> default_number()
{
    return {{QStringLiteral("windows"), QStringLiteral("2")}, {QStringLiteral("wzlr"), QStringLiteral("2")},
            {QStringLiteral("word"), QStringLiteral("2")},    {QStringLiteral("excel"), QStringLiteral("2")},
            {QStringLiteral("ppt"), QStringLiteral("2")},     {QStringLiteral("fp"), QStringLiteral("8")},
            {QStringLiteral("outlook"), QStringLiteral("1")}, {QStringLiteral("net"), QStringLiteral("2")},
            {QStringLiteral("selsin"), QStringLiteral("2")},  {QStringLiteral("selmul"), QStringLiteral("1")}};
}

QMap<QString, QString> default_score()
{
    return {{QStringLiteral("wzlr"), QStringLiteral("10")},  {QStringLiteral("selsin"), QStringLiteral("20")},
            {QStringLiteral("selmul"), QStringLiteral("10")}, {QStringLiteral("wincz"), QStringLiteral("10")},
            {QStringLiteral("word"), QStringLiteral("10")},  {QStringLiteral("excel"), QStringLiteral("10")},
            {QStringLiteral("ppt"), QStringLiteral("10")},   {QStringLiteral("fp"), QStringLiteral("10")},
            {QStringLiteral("net"), QStringLiteral("10")}};
}

// The exam sample changes only the listed system and install values, and asks for the roster,
// which also brings net.ini.
options exam_sample()
{
    options opt;
    opt.system = {{QStringLiteral("themode"), QStringLiteral("ks")},
                  {QStringLiteral("ifshow"), QStringLiteral("yes")},
                  {QStringLiteral("ifxk"), QStringLiteral("no")}};
    opt.install = {{QStringLiteral("practiceonly"), QStringLiteral("no")}};
    opt.exam_roster = true;
    return opt;
}

options exam_tryout_sample()
{
    options opt = exam_sample();
    // exam_sample's options are reused, and one install value is added on top of them.
    opt.install[QStringLiteral("restart")] = QStringLiteral("no");
    // An exam volume of its own, inside the program folder: the practice
    // sample uses the home folder's, and a volume is held by one running
    // program at a time, so both samples can be tried side by side.
    opt.exam_volume = QStringLiteral("examvolume");
    return opt;
}

bool run_sql(const QString& file, const QString& sql, QString* error)
{
    // A new connection name for each call keeps this connection apart from any other open one.
    const QString name = QStringLiteral("sample_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            ok = fail(error, db.lastError().text());
        } else {
            // All statements of one script run in a single transaction. At the first failing
            // statement the rest are skipped, the work is rolled back, and error names that
            // statement (its first 200 characters).
            db.transaction();
            for (const QString& st : splitStatements(sql)) {
                QSqlQuery q(db);
                if (!q.exec(st)) {
                    ok = fail(error, q.lastError().text() + QStringLiteral(": ") + st.left(200));
                    break;
                }
            }
            if (ok) db.commit();
            else db.rollback();
            db.close();
        }
    }
    // removeDatabase comes after the inner block, so no QSqlDatabase object still refers to the
    // connection when it is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool create_database(const QString& file, const QStringList& scripts, QString* error)
{
    // The file is removed so each build starts from an empty database. Scripts then run in order,
    // each in its own transaction, so when a later script fails the earlier ones stay applied.
    QFile::remove(file);
    for (const QString& s : scripts) {
        QFile f(s);
        if (!f.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot read ") + s);
        if (!run_sql(file, QString::fromUtf8(f.readAll()), error)) return false;
    }
    return true;
}

bool make_installation(const QString& dirIn, const options& opt, QString* error)
{
    // Making the path absolute means a relative exam volume resolves inside the program folder,
    // and the path stored in install.ini is absolute.
    const QString dir = QDir(dirIn).absolutePath();
    QDir d;
    // The empty suffix creates the program folder itself. mkpath also creates missing parents and
    // succeeds when the folder already exists.
    for (const QString& sub : {QStringLiteral(""), QStringLiteral("/VELBRAN"), QStringLiteral("/ocx"),
                               QStringLiteral("/system")})
        if (!d.mkpath(dir + sub)) return fail(error, QStringLiteral("cannot create ") + dir + sub);

    // install.ini: the installation's own settings.
    QMap<QString, QString> install{{QStringLiteral("odbcpassword"), QStringLiteral("kilnabred")},
                                   {QStringLiteral("loginpw"), QStringLiteral("pemdor")},
                                   {QStringLiteral("pingpw"), QStringLiteral("284620")},
                                   {QStringLiteral("restart"), QStringLiteral("yes")},
                                   {QStringLiteral("odbcdriver"),
                                    QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so")}};
    if (!opt.exam_volume.isEmpty()) {
        // A relative exam volume lies in the program folder.
        const QString volume = QDir(dir).absoluteFilePath(opt.exam_volume);
        if (!d.mkpath(volume)) return fail(error, QStringLiteral("cannot create ") + volume);
        install[QStringLiteral("examvolume")] = volume;
    }
    if (!opt.floppy.isEmpty()) install[QStringLiteral("floppy")] = opt.floppy;
    // opt.install is applied last, so its values replace the defaults and also the examvolume and
    // floppy entries set above.
    for (auto it = opt.install.begin(); it != opt.install.end(); ++it) install[it.key()] = it.value();
    if (!writeFile(dir + QStringLiteral("/install.ini"), iniText({{QStringLiteral("install"), install}})))
        return fail(error, QStringLiteral("cannot write install.ini"));

    // Each section starts from its defaults and takes the option's keys over them, so an option
    // only needs to name the values it changes.
    if (opt.write_system_ini) {
        QMap<QString, QString> sys = default_system(), num = default_number(), sc = default_score();
        for (auto it = opt.system.begin(); it != opt.system.end(); ++it) sys[it.key()] = it.value();
        for (auto it = opt.number.begin(); it != opt.number.end(); ++it) num[it.key()] = it.value();
        for (auto it = opt.score.begin(); it != opt.score.end(); ++it) sc[it.key()] = it.value();
        if (!writeFile(dir + QStringLiteral("/VELBRAN/system.ini"),
                       iniText({{QStringLiteral("system"), sys}, {QStringLiteral("number"), num},
                                {QStringLiteral("score"), sc}})))
            return fail(error, QStringLiteral("cannot write system.ini"));
    }

    if (!create_database(dir + QStringLiteral("/VELBRAN/qorv.mdb"), {QStringLiteral(":/sample/qorv_schema.sql")}, error))
        return false;
    // The bank is filled after the schema script has run, because it writes into the tables that
    // script creates.
    if (opt.question_bank && !fill_sample_bank(dir + QStringLiteral("/VELBRAN/qorv.mdb"), error)) return false;
    if (opt.exam_roster) {
        QFile roster(QStringLiteral(":/sample/exam_roster.sql"));
        if (!roster.open(QIODevice::ReadOnly) ||
            !run_sql(dir + QStringLiteral("/VELBRAN/qorv.mdb"), QString::fromUtf8(roster.readAll()), error))
            return fail(error, error && !error->isEmpty() ? *error : QStringLiteral("cannot write the roster"));
        const QMap<QString, QString> server{{QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1")},
                                            {QStringLiteral("ServerPort"), QStringLiteral("8888")},
                                            {QStringLiteral("ClientPort"), QStringLiteral("6666")}};
        if (!writeFile(dir + QStringLiteral("/net.ini"), iniText({{QStringLiteral("Server"), server}})))
            return fail(error, QStringLiteral("cannot write net.ini"));
    }
    if (!create_database(dir + QStringLiteral("/dbase.mdb"), {QStringLiteral(":/sample/dbase_schema.sql")}, error))
        return false;

    writeFile(dir + QStringLiteral("/startpage.htm"),
              QByteArray("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>考试系统</title></head>\n"
                         "<body><h1>考试系统</h1><p>考试进行中。请按题目要求完成操作。</p></body></html>\n"));

    // Component files and the registration tool.
    const QDir ocx(QStringLiteral(QORVEX_OCX_DIR));
    // Only the *.ocx files directly in that folder are copied; other files and subfolders are left
    // out.
    for (const QString& f : ocx.entryList({QStringLiteral("*.ocx")}, QDir::Files))
        if (!copyExecutable(ocx.filePath(f), dir + QStringLiteral("/ocx/") + f))
            return fail(error, QStringLiteral("cannot copy ") + f);
    if (!copyExecutable(QStringLiteral(QORVEX_REGSVR32), dir + QStringLiteral("/system/regsvr32")))
        return fail(error, QStringLiteral("cannot copy regsvr32"));

    // The page checker, which the page graders run next to the program.
    if (!copyExecutable(QStringLiteral(QORVEX_PAGECHECK), dir + QStringLiteral("/pagecheck")))
        return fail(error, QStringLiteral("cannot copy the page checker"));

    // The seed program, which the preparation copies and starts in the work folder.
    if (!copyExecutable(QStringLiteral(QORVEX_SEEDKIT), dir + QStringLiteral("/VELBRAN/seedkit.dat")))
        return fail(error, QStringLiteral("cannot copy the seed program"));

    // The launchers of the desktop's browser and mail program, and the input-method note.
    for (const char* name : {"webstart.exe", "mailstart.exe", "wmwb.exe"})
        if (!copyExecutable(QStringLiteral(QORVEX_LAUNCHER_DIR "/") + QLatin1String(name),
                            dir + QLatin1Char('/') + QLatin1String(name)))
            return fail(error, QStringLiteral("cannot copy ") + QLatin1String(name));
    // The notice is written where the wmwb launcher looks for it, in VELBRAN next to the program
    // folder's launchers.
    if (!writeFile(dir + QStringLiteral("/VELBRAN/notice.mht"), noticeArchive()))
        return fail(error, QStringLiteral("cannot write notice.mht"));

    // The program is copied only when the option asks for it and its built file exists; a missing
    // file is not an error.
    if (opt.copy_program && QFileInfo::exists(QStringLiteral(QORVEX_PROGRAM)))
        if (!copyExecutable(QStringLiteral(QORVEX_PROGRAM), dir + QStringLiteral("/qorvex")))
            return fail(error, QStringLiteral("cannot copy the program"));
    return true;
}

} // namespace sample
