// Choice-question grading: the examinee's answer codes in exam.ini against the
// correct codes of the question bank.
#include "app/globals.h"
#include "grading/uo_ping.h"
#include "platform/profile.h"
#include "platform/profilesection.h"
#include "shared/answercode.h"
#include "shared/messagebox.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

#include <cmath>

namespace {

int wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The option at position pos (1..4) of an answer code as a number; a
// character that is not a digit, or a position past the end, counts as 0.
int optionAt(const QString& code, int pos)
{
    if (pos > code.size()) return 0;
    const QChar c = code.at(pos - 1);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

} // namespace

int uo_ping::sin_points(const QString& usrans, const QString& sysans) { return usrans == sysans ? 1 : 0; }

int uo_ping::mul_points(const QString& usrans, const QString& sysans)
{
    if (usrans == sysans) return 2;
    if (usrans == QLatin1String("0000")) return 0;
    for (int pos = 1; pos <= 4; ++pos)
        if (optionAt(usrans, pos) > optionAt(sysans, pos)) return 0;
    return 1;
}

void uo_ping::pingsin() { grade_choice(exam_module::selsin); }

void uo_ping::pingmul() { grade_choice(exam_module::selmul); }

void uo_ping::grade_choice(exam_module m)
{
    const bool single = m == exam_module::selsin;
    const QString section = QLatin1String(names_of(m).examini);
    const QString label = single ? QStringLiteral("单选题目：第") : QStringLiteral("多选题目：第");
    const int kind = single ? 1 : 2;

    // exam.ini is read once; each key reads as profilestring() reads it.
    const QHash<QString, QString> ini = profilesection(examini_path(), section);
    const auto value = [&ini](const QString& key, const QString& def) { return profilevalue(ini, key, def); };
    const QString stored = value(QStringLiteral("total"), QStringLiteral("1"));
    bool counted = false;
    const qlonglong count = stored.trimmed().toLongLong(&counted);
    // The preparation writes a count of at least 1. Any other count is a
    // damaged file that the answer page refused to show: the module's answers
    // are unknown, so no score is made up for it. Nothing is stored, and the
    // module counts as not stored, which keeps the scores from being sent.
    if (!counted || count < 1) {
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("选择题答案配置文件出错！\r\n文件：") + examini_path() + QStringLiteral("\r\n键：[") +
                       section + QStringLiteral("] total（值不是题目数：") + stored.left(40) +
                       QStringLiteral("）\r\n") + module_title(m) + QStringLiteral("没有评分。"),
                   mb_icon::stopsign);
        not_kept(m);
        return;
    }
    int total = int(qMin(count, qlonglong(max_item_count) + 1));
    // A damaged count cannot keep the grading (behind the lock) busy without
    // end: the page never shows more questions than this either.
    if (total > max_item_count) {
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("答案文件中%1的题目数 %2 超过上限 %3（文件可能已损坏），只评前 %3 道题。")
                       .arg(single ? QStringLiteral("单选题") : QStringLiteral("多选题"))
                       .arg(count)
                       .arg(max_item_count),
                   mb_icon::exclamation);
        total = max_item_count;
    }

    // One single-row lookup per question by the bank's key, so the time
    // does not grow with the bank; the statement is prepared once. A code
    // that cannot be read (no row, a database error, a null code) earns
    // nothing and is never borrowed from another question. The code is read
    // as an expression (the same text, null stays null): the data source's
    // driver gives a TEXT column a size of 64K and the ODBC layer clears a
    // read buffer of that size for every value; an expression gets one of 255
    // characters.
    QSqlQuery lookup =
        sqlca.prepare(QStringLiteral("SELECT chk_answ || '' FROM sel_k WHERE chk_sm = ? AND chk_no = ? AND chk_type = ?"));
    const bool prepared = sqlca.sqlcode == 0;
    // Correct codes kept from the grading by another program's lock are not
    // wrong answers: the module is not graded.
    if (database_in_use(m)) return;
    int thegood = 0;
    for (int cur = 1; cur <= total; ++cur) {
        set_progress(label + QString::number(cur) + QStringLiteral("道/共") + QString::number(total) +
                     QStringLiteral("道"));
        const QString n = QString::number(cur);
        const QString thetype = value(QStringLiteral("type") + n, QStringLiteral(""));
        const int theno = wholeNumber(value(QStringLiteral("num") + n, QStringLiteral("1")));
        // Read as the answer page reads it: what the page showed is graded.
        const QString usrans = answer_code(value(QStringLiteral("ans") + n, QStringLiteral("0000")));
        QVariantList row;
        if (!prepared) continue;
        const bool found = sqlca.selectinto(lookup, {kind, theno, thetype}, row);
        if (database_in_use(m)) return;
        if (!found) continue;
        const QVariant sysans = row.value(0);
        if (sysans.isNull() || !sysans.isValid()) continue;
        thegood += single ? sin_points(usrans, sysans.toString()) : mul_points(usrans, sysans.toString());
    }

    const double weight = weight_of(m);
    const double possible = single ? double(total) : 2.0 * total;
    double fenshu = thegood / possible * weight;
    if (single) fenshu = std::round(fenshu); // a half away from zero
    store_score(m, fenshu);
}
