#include "shared/handin.h"

#include "app/globals.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/modules.h"

#include <QFile>
#include <QFileInfo>

namespace handin {

namespace {

// The one statement that records the hand-in; its cause in words when it fails.
bool write_record(QString* why)
{
    sqlca.exec(QStringLiteral("UPDATE ksksxx SET lefttime = ? WHERE examcode = ?"), {make_time_text(0, 0), gs_examcode});
    if (sqlca.sqlcode != 0) {
        *why = sqlca.sqlerrtext;
        return false;
    }
    if (sqlca.sqlnrows < 1) {
        *why = QStringLiteral("没有考号为") + gs_examcode + QStringLiteral("的考试记录");
        return false;
    }
    return true;
}

} // namespace

QString mark_file()
{
    return paths::resolve(paths::examinee_backup_folder(testdir, gs_examcode) + QStringLiteral("/handin.ini"));
}

bool record(QString* why, bool* lost)
{
    if (lost) *lost = false;
    if (write_record(why)) return true;
    // The mark is written with the same durable, locked write as exam.ini.
    const QString mark = mark_file();
    if (setprofilestring(mark, QStringLiteral("handin"), QStringLiteral("examcode"), gs_examcode) == 1) {
        *why += QStringLiteral("\n交卷已记在“") + mark + QStringLiteral("”中，再次登录时进入评分，交卷记录以后补存。");
    } else {
        *why += QStringLiteral("\n交卷标记“") + mark + QStringLiteral("”也没有保存：") + profile_write_problem() +
                QStringLiteral("。");
        // A mark left there before still keeps the hand-in; without one,
        // nothing does: a second login would open the paper again.
        if (pending()) {
            *why += QStringLiteral("\n原有的交卷标记仍在，再次登录时进入评分。");
        } else {
            // The grading's mark of a graded examinee stops a second login
            // too, once it is stored.
            *why += QStringLiteral("\n交卷没有保存：评分完成标记保存以前再次登录会重新打开试卷，"
                                   "保存以后再次登录会提示该考号考生已经考试完毕。请立即报告监考老师。");
            if (lost) *lost = true;
        }
    }
    return false;
}

bool pending()
{
    const QFileInfo mark(mark_file());
    return mark.exists() || mark.isSymLink();
}

bool retry(QString* why)
{
    if (!pending()) return true;
    if (!write_record(why)) return false;
    // The record now says it; a mark that cannot be removed says the same.
    QFile::remove(mark_file());
    return true;
}

} // namespace handin
