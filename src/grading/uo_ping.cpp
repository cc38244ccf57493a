#include "grading/uo_ping.h"

#include "app/globals.h"
#include "grading/htmlcheck.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "shared/answerfile.h"
#include "shared/messagebox.h"
#include "shared/scramble.h"

#include <QProcess>

namespace {

struct grading_step {
    exam_module module;
    const char* text;
    void (uo_ping::*grader)();
};

// The fixed grading order with the progress text shown before each grader.
// The Word step starts Word first (see pingfen).
const grading_step kOrder[] = {
    {exam_module::selsin, "开始进行单选题目评分……", &uo_ping::pingsin},
    {exam_module::selmul, "开始进行多选题目评分……", &uo_ping::pingmul},
    {exam_module::wzlr, "开始进行文字录入题目评分……", &uo_ping::pingwzlr},
    {exam_module::wincz, "开始进行基本操作题目评分……", &uo_ping::pingwin},
    {exam_module::word, "开始进行Word操作题目评分……", &uo_ping::pingword},
    {exam_module::excel, "开始进行Excel操作题目评分……", &uo_ping::pingexcel},
    {exam_module::ppt, "开始进行PowerPoint操作题目评分……", &uo_ping::pingppt},
    {exam_module::fp, "开始进行FrontPage操作题目评分……", &uo_ping::pingfp},
    {exam_module::net, "开始进行网络操作题目评分……", &uo_ping::pingnet},
};

// The practice score key of god.ini [score]; the e-mail score is kept as "mail".
QString god_score_key(exam_module m)
{
    return m == exam_module::outlook ? QStringLiteral("mail") : QLatin1String(names_of(m).key);
}

// The system.ini [score] weight key; the e-mail weight is kept as "outlook".
QString weight_key(exam_module m) { return QLatin1String(names_of(m).key); }

const QString kWordCommandKey = QStringLiteral("HKEY_CLASSES_ROOT\\Applications\\WINWORD.EXE\\shell\\Open\\command");

} // namespace

uo_ping::uo_ping(QWidget* parent) : QLabel(parent)
{
    setText(QStringLiteral("评分前先关闭其他窗口再评分"));
    setFont(QFont(QStringLiteral("宋体"), 9));
}

void uo_ping::set_progress(const QString& text)
{
    setText(text);
    if (isVisible()) repaint();
    emit progress(text);
}

bool uo_ping::pingfen()
{
    m_failed.clear();
    m_failedModules.clear();
    m_problems.clear();
    m_problemKinds.clear();
    m_unreadable = false;
    m_inUse = false;
    htmlcheck::start_grading_run();
    set_progress(QStringLiteral("开始进行评分……"));
    // The answers are in exam.ini: one that cannot be read, is damaged or (in
    // exam mode, where the examinee's rows say a paper was prepared) lost is
    // not a paper of zeros. Nothing is graded, so nothing is stored or sent.
    const QString unusable = answer_file_problem(examini_path(), themode);
    if (!unusable.isEmpty()) {
        m_unreadable = true;
        set_progress(QStringLiteral("评分没有进行"));
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("答案文件“") + examini_path() + QStringLiteral("”无法使用：") + unusable +
                       QStringLiteral("。\r\n没有评分，分数没有发送。请立即报告监考老师；排除故障后可以重新评分。"),
                   mb_icon::stopsign);
        return false;
    }
    for (const grading_step& step : kOrder) {
        if (module_count(int(step.module)) == 0) continue;
        // Once another program holds the database, no score of this run can
        // be stored or sent: the other modules wait for the next grading.
        if (m_inUse && themode) {
            not_kept(step.module);
            continue;
        }
        set_progress(QString::fromUtf8(step.text));
        if (step.module == exam_module::word) start_word();
        (this->*step.grader)();
    }
    set_progress(QStringLiteral("评分结束"));
    return m_failed.isEmpty();
}

// Word is started from its registered open command before the Word grading:
// the command without its last three bytes (the document placeholder), split
// into the program and its arguments and started without a shell. Neither the
// registry read nor the start is checked; the pause follows in any case.
void uo_ping::start_word()
{
    QVariant value;
    QString command;
    if (registry::get(kWordCommandKey, QString(), value) == 1) command = value.toString();
    QByteArray bytes = gbk::encode(command);
    bytes.chop(3);
    QStringList parts = QProcess::splitCommand(gbk::decode(bytes));
    parts.removeAll(QString());
    if (!parts.isEmpty()) {
        const QString program = parts.takeFirst();
        runtime::run(program, parts);
    }
    runtime::sleep(5000);
}

double uo_ping::uf_jiami(double x1) { return scramble::apply(x1); }

QVariant uo_ping::uf_jiami(const QVariant& x1)
{
    if (x1.isNull() || !x1.isValid()) return QVariant(QMetaType::fromType<double>());
    return QVariant(uf_jiami(x1.toDouble()));
}

double uo_ping::uf_jiemi(double y1) { return scramble::undo(y1); }

QVariant uo_ping::uf_jiemi(const QVariant& y1)
{
    if (y1.isNull() || !y1.isValid()) return QVariant(QMetaType::fromType<double>());
    return QVariant(uf_jiemi(y1.toDouble()));
}

void uo_ping::uf_spstr(const QString& fs_all, QString& fs_path, QString& fs_name)
{
    fs_path.clear();
    fs_name.clear();
    if (fs_all.isEmpty()) return;
    const qsizetype cut = fs_all.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) {
        fs_name = fs_all;
        return;
    }
    fs_path = fs_all.left(cut + 1);
    fs_name = fs_all.mid(cut + 1);
}

QString uo_ping::module_title(exam_module m)
{
    switch (m) {
    case exam_module::selsin: return QStringLiteral("单选题目");
    case exam_module::selmul: return QStringLiteral("多选题目");
    case exam_module::wzlr: return QStringLiteral("文字录入");
    case exam_module::wincz: return QStringLiteral("基本操作");
    case exam_module::word: return QStringLiteral("Word操作");
    case exam_module::excel: return QStringLiteral("Excel操作");
    case exam_module::ppt: return QStringLiteral("PowerPoint操作");
    case exam_module::fp: return QStringLiteral("FrontPage操作");
    case exam_module::net: return QStringLiteral("网络操作");
    case exam_module::outlook: return QStringLiteral("邮件操作");
    }
    return QString();
}

void uo_ping::initscore()
{
    const QString s = QStringLiteral("score");
    const char* const weights[][2] = {{"wincz", "5"}, {"word", "20"},   {"excel", "20"},  {"net", "10"},
                                      {"outlook", "10"}, {"ppt", "10"}, {"selsin", "25"}, {"fp", "10"}};
    for (const auto& w : weights) setprofilestring(inifile, s, QLatin1String(w[0]), QLatin1String(w[1]));
}

QString uo_ping::examini_path()
{
    return paths::resolve(paths::exam_ini_file(testdir, gs_examcode));
}

QString uo_ping::godini_path() { return gs_path + QStringLiteral("god.ini"); }

double uo_ping::weight_of(exam_module m)
{
    bool ok = false;
    const double w =
        profilestring(inifile, QStringLiteral("score"), weight_key(m), QStringLiteral("0")).trimmed().toDouble(&ok);
    return ok ? w : 0.0;
}

void uo_ping::not_kept(exam_module m, const QString& cause, const QString& kind)
{
    m_failed << module_title(m);
    m_failedModules << m;
    const QString key = kind.isEmpty() ? cause : kind;
    if (cause.isEmpty() || m_problemKinds.contains(key)) return;
    m_problemKinds << key;
    m_problems << cause;
}

bool uo_ping::database_in_use(exam_module m)
{
    if (!sqlca.in_use()) return false;
    if (!themode) {
        not_kept(m, sqlca.sqlerrtext);
        return true;
    }
    not_kept(m);
    if (!m_inUse) {
        m_inUse = true;
        messagebox(QStringLiteral("错误"), module_title(m) + QStringLiteral("没有评分：") + sqlca.sqlerrtext,
                   mb_icon::stopsign);
    }
    return true;
}

bool uo_ping::store_score(exam_module m, const QVariant& scoreIn)
{
    const bool isNull = scoreIn.isNull() || !scoreIn.isValid();
    QVariant score = isNull ? QVariant(QMetaType::fromType<double>()) : QVariant(scoreIn.toDouble());
    if (ifxk) score = uf_jiami(score);

    if (themode) {
        // The column comes from the fixed module table, the values are bound.
        const QString column = QLatin1String(names_of(m).ksfshk_col);
        sqlca.exec(QStringLiteral("UPDATE ksfshk SET ") + column + QStringLiteral(" = ? WHERE examcode = ?"),
                   {score, gs_examcode});
        if (sqlca.sqlcode != 0) {
            if (database_in_use(m)) return false;
            not_kept(m);
            messagebox(QStringLiteral("错误"), QStringLiteral("保存成绩出错！\r\n") + sqlca.sqlerrtext, mb_icon::stopsign);
            return false;
        }
        if (sqlca.sqlnrows < 1) {
            not_kept(m);
            messagebox(QStringLiteral("错误"),
                       QStringLiteral("没有考号为") + gs_examcode + QStringLiteral("的成绩记录，") + column +
                           QStringLiteral("的成绩没有保存。"),
                       mb_icon::stopsign);
            return false;
        }
        return true;
    }

    if (score.isNull()) return false;
    const QString text = QString::number(score.toDouble(), 'g', 15);
    if (setprofilestring(godini_path(), QStringLiteral("score"), god_score_key(m), text) != 1) {
        // A file another program holds, or one at its size bound, is one
        // cause for every module (the bound's words name each write's size).
        const profile_failure failure = profile_write_failure();
        not_kept(m,
                 QStringLiteral("成绩文件“") + paths::resolve(godini_path()) + QStringLiteral("”无法写入：") +
                     profile_write_problem() + QStringLiteral("。"),
                 failure == profile_failure::other ? QString() : QStringLiteral("god.ini %1").arg(int(failure)));
        return false;
    }
    return true;
}
