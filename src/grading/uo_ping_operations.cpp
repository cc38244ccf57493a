// Operation-module grading. The Windows, Office, network and e-mail modules are
// graded by outside grading components reached by ProgID; the web page by the
// page-grader class of its question. A component that cannot be created, that
// lacks a member the grader uses or that answers a reading without a number or
// outside its range (a percentage or the points of one answer file outside 0 to
// 100, Office points achieved above the points possible or below 0) is reported as a
// damaged installation ("系统文件被破坏！"): nothing is stored for the module,
// it counts as not stored (so no score of the run is sent) and the driver goes
// on with the next one. So is a page checker that cannot run.
#include "app/globals.h"
#include "grading/htmlcheck.h"
#include "grading/ue_pagegrade_a.h"
#include "grading/ue_pagegrade_b.h"
#include "grading/ue_pagegrade_c.h"
#include "grading/ue_pagegrade_d.h"
#include "grading/ue_pagegrade_e.h"
#include "grading/ue_pagegrade_f.h"
#include "grading/ue_pagegrade_g.h"
#include "grading/ue_pagegrade_h.h"
#include "grading/uo_ping.h"
#include "platform/component.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/profilesection.h"
#include "shared/messagebox.h"
#include "shared/modules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

int uo_ping_mail_wait = 60000;

// A component reading as a number; nothing when it has none (missing member,
// null value, text that is not a number).
std::optional<double> number_of(const QVariant& answer)
{
    // A method declared to answer a QVariant comes back wrapped once more.
    const QVariant v = answer.metaType() == QMetaType::fromType<QVariant>() ? answer.value<QVariant>() : answer;
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<double> reading(const oleobject& ole, const char* name) { return number_of(ole.get(name)); }

// A reading that must lie between 0 and 100 (a percentage, the points of one
// Windows answer file); nothing when it lies outside.
std::optional<double> percent(std::optional<double> d)
{
    if (d && (*d < 0.0 || *d > 100.0)) return std::nullopt;
    return d;
}

// Fractional points are rounded half away from zero into the whole-number sums.
qint32 whole_points(double d) { return qint32(std::llround(std::clamp(d, -2e9, 2e9))); }

// examinee_folder with its final separator, the work place of the components.
QString examinee_place() { return paths::examinee_folder(testdir, gs_examcode) + QLatin1Char('/'); }

// The answer files listed in exam.ini, one by one, empty entries skipped. The
// module's section is read once, not once per answer file.
template <typename Fn>
bool for_each_answer_file(const QString& section, Fn&& fn)
{
    const QHash<QString, QString> keys = profilesection(uo_ping::examini_path(), section);
    const QString stored = keys.value(QStringLiteral("ansnum"), QStringLiteral("0"));
    bool ok = false;
    const qlonglong count = stored.trimmed().toLongLong(&ok);
    int ansnum = int(qBound(qlonglong(0), count, qlonglong(max_item_count)));
    // A damaged count (too large, below 0 or not a number) cannot keep the
    // grading (behind the lock) busy without end nor hide the answer files
    // listed: the files up to the choice questions' bound are graded, and a
    // message says so.
    if (!ok || count != ansnum) {
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("答案文件中%1的答案文件数“%2”不是 0 到上限 %3 之间的数（文件可能已损坏），只评前 %3 个。")
                       .arg(section, stored.left(40), QString::number(max_item_count)),
                   mb_icon::exclamation);
        ansnum = max_item_count;
    }
    for (int i = 1; i <= ansnum; ++i) {
        const QString memo = keys.value(QStringLiteral("ans") + QString::number(i));
        if (memo.isEmpty()) continue;
        QString thepath, winczans;
        uo_ping::uf_spstr(memo, thepath, winczans);
        if (!fn(thepath, winczans)) return false;
    }
    return true;
}

// One member of the Office family: its component and the names of its members
// in the order they are set; an empty name is a member the grader does not set.
struct office_member {
    exam_module module;
    const char* progid;
    const char* subfolder;
    const char* debug;     // row 1
    const char* zeroed;    // row 2
    const char* getname;   // row 3
    const char* pathofans; // row 4
    const char* workplace; // row 5
    const char* total;     // row 7
    const char* achieved;  // row 8
};

const office_member kWord{exam_module::word, "WordGrader.grade", "wordkt", "edebug2", "stuexcelgradeget", "isgetname",
                          "pathofans", "pathofwordfile", "wordallgrade", "stuexcelgradeget"};
const office_member kExcel{exam_module::excel, "ExcelGrader.grade", "Excelkt", "edebug", "excelgrade", "",
                           "pathofans", "pathofexl", "excelallgrade", "excelgrade"};
const office_member kPpt{exam_module::ppt, "SlideGrader.grade", "Powpitkt", "edebug", "", "",
                         "pathofpptans", "pathofpptfile", "stdpptallgrade", "stdpptgrade"};

// Creates the grading component; reports a damaged installation when it
// cannot be created.
bool component_ready(uo_ping& engine, exam_module m, oleobject& ole, const QString& progid)
{
    if (ole.connecttonewobject(progid) == 0) return true;
    engine.component_damaged(m);
    return false;
}

void grade_office(uo_ping& engine, const office_member& m)
{
    oleobject ole;
    if (!component_ready(engine, m.module, ole, QLatin1String(m.progid))) return;
    const QString winczpath = examinee_place() + QLatin1String(m.subfolder) + QLatin1Char('/');
    qint32 zfenshu = 0, dfenshu = 0;
    const bool ok =
        for_each_answer_file(QLatin1String(names_of(m.module).examini), [&](const QString& thepath, const QString& name) {
            if (!ole.set(m.debug, !themode)) return false;
            if (*m.zeroed && !ole.set(m.zeroed, 0)) return false;
            if (*m.getname && !ole.set(m.getname, false)) return false;
            if (!ole.set(m.pathofans, thepath) || !ole.set(m.workplace, winczpath) || !ole.set("ansname", name))
                return false;
            const auto total = reading(ole, m.total);
            if (!total || *total < 0) return false;
            const auto achieved = reading(ole, m.achieved);
            // (points possible of 0 store 0, whatever is read as achieved)
            if (!achieved || *achieved < 0 || (*total > 0 && *achieved > *total)) return false;
            zfenshu += whole_points(*total);
            dfenshu += whole_points(*achieved);
            return true;
        });
    ole.disconnectobject();
    if (!ok) return engine.component_damaged(m.module);
    const double weight = uo_ping::weight_of(m.module);
    const double fenshu = zfenshu == 0 ? 0.0 : double(dfenshu) / double(zfenshu) * weight;
    engine.store_score(m.module, fenshu);
}

} // namespace

void uo_ping::set_mail_wait_limit(int ms) { uo_ping_mail_wait = ms; }

void uo_ping::component_damaged(exam_module m)
{
    not_kept(m);
    messagebox(QStringLiteral("警告"), QStringLiteral("系统文件被破坏！"), mb_icon::stopsign);
}

void uo_ping::pingwin()
{
    oleobject ole;
    if (!component_ready(*this, exam_module::wincz, ole, QStringLiteral("WinGrader.grade"))) return;
    const QString winczpath = examinee_place();
    qint32 zfenshu = 0;
    const bool ok = for_each_answer_file(QStringLiteral("wincz"), [&](const QString& thepath, const QString& name) {
        if (!ole.set("debugok", !themode) || !ole.set("pathofstu", winczpath) || !ole.set("pathofanswer", thepath) ||
            !ole.set("answername", name))
            return false;
        const auto points = percent(reading(ole, "wingrade"));
        if (!points) return false;
        zfenshu += whole_points(*points);
        return true;
    });
    ole.disconnectobject();
    if (!ok) return component_damaged(exam_module::wincz);
    const double weight = weight_of(exam_module::wincz);
    store_score(exam_module::wincz, double(zfenshu) / 100.0 * weight);
}

void uo_ping::pingword() { grade_office(*this, kWord); }

void uo_ping::pingexcel() { grade_office(*this, kExcel); }

void uo_ping::pingppt() { grade_office(*this, kPpt); }

void uo_ping::pingnet()
{
    oleobject ole;
    if (!component_ready(*this, exam_module::net, ole, QStringLiteral("NetGrader.grade"))) return;
    bool called = false;
    const QVariant answer = ole.call("gogogo", {examinee_place()}, &called);
    ole.disconnectobject();
    const auto fenshu = called ? percent(number_of(answer)) : std::nullopt;
    if (!fenshu) return component_damaged(exam_module::net);
    const double weight = weight_of(exam_module::net);
    store_score(exam_module::net, *fenshu / 100.0 * weight);
}

void uo_ping::pingmail()
{
    oleobject ole;
    if (!component_ready(*this, exam_module::outlook, ole, QStringLiteral("MailGrader.grade"))) return;
    bool called = false;
    ole.call("setstudentdir", {examinee_place()}, &called);
    if (called) ole.call("gogogo", {}, &called);
    if (!called) {
        ole.disconnectobject();
        return component_damaged(exam_module::outlook);
    }

    // The component grades in the background; the window messages are
    // processed between the reads of rate. The wait is bounded: a component
    // that does not finish in time stores nothing and is reported.
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const auto rate = reading(ole, "rate");
        if (rate && *rate == 100.0) {
            finished = true;
            break;
        }
        if (!ole.isconnected() || clock.elapsed() >= uo_ping_mail_wait) break;
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    const auto fenshu = finished ? percent(reading(ole, "score")) : std::nullopt;
    ole.disconnectobject();
    if (!finished) {
        messagebox(QStringLiteral("警告"),
                   QStringLiteral("电子邮件评分组件在%1秒内没有完成评分，电子邮件成绩没有保存。")
                       .arg(uo_ping_mail_wait / 1000),
                   mb_icon::stopsign);
        return;
    }
    if (!fenshu) return component_damaged(exam_module::outlook);
    const double weight = weight_of(exam_module::outlook);
    store_score(exam_module::outlook, *fenshu / 100.0 * weight);
}

void uo_ping::pingfp()
{
    // The question id: the drawn question (exam mode, 0 without a row or with a
    // null column) or the practice choice (default 1, 0 for a text that is not
    // a number).
    int ll_id = 0;
    if (themode) {
        QVariantList row;
        if (sqlca.selectinto(QStringLiteral("SELECT t_fp FROM ksksxx WHERE examcode = ?"), {gs_examcode}, row) &&
            !row.value(0).isNull())
            ll_id = row.value(0).toInt();
        else if (database_in_use(exam_module::fp))
            return;
    } else {
        bool ok = false;
        ll_id = profilestring(godini_path(), QStringLiteral("exam"), QStringLiteral("fp"), QStringLiteral("1"))
                    .trimmed()
                    .toInt(&ok);
        if (!ok) ll_id = 0;
    }

    const QString ls_path = examinee_place() + QStringLiteral("fropkt/");
    // The page is loaded by the page checker, a process of its own: while the
    // program waits for it, the progress text counts the seconds.
    const QString progressText = text();
    QElapsedTimer checking;
    checking.start();
    htmlcheck::set_checker_waiting([this, progressText, &checking] {
        if (checking.elapsed() < 1000) return;
        setText(progressText + QStringLiteral("（已进行 %1 秒）").arg(checking.elapsed() / 1000));
        if (isVisible()) repaint();
    });
    const auto points = uo_ping::page_points(ll_id, ls_path);
    htmlcheck::set_checker_waiting(nullptr);
    setText(progressText);
    double fenshu = 0;
    if (points) {
        // Points outside 0 to 10: the page checker cannot run, the page was
        // not judged. Nothing is stored and the module counts as not stored,
        // which keeps the scores from being sent until a grading after the
        // installation is mended.
        if (!(*points >= 0.0f && *points <= 10.0f)) return component_damaged(exam_module::fp);
        fenshu = double(*points);
    } else if (!themode) {
        messagebox(QStringLiteral("警告"),
                   QStringLiteral("网页题的题号%1没有对应的评分程序（只有第1至第8题），网页成绩记为0分。").arg(ll_id),
                   mb_icon::exclamation);
    }
    const double weight = weight_of(exam_module::fp);
    store_score(exam_module::fp, fenshu / 10.0 * weight);
}

// One instance of the page grader's class, one call.
std::optional<float> uo_ping::page_points(int id, const QString& path)
{
    switch (id) {
    case 1: return ue_pagegrade_a().pagegrade_a(path);
    case 2: return ue_pagegrade_b().pagegrade_b(path);
    case 3: return ue_pagegrade_c().pagegrade_c(path);
    case 4: return ue_pagegrade_d().pagegrade_d(path);
    case 5: return ue_pagegrade_e().pagegrade_e(path);
    case 6: return ue_pagegrade_f().pagegrade_f(path);
    case 7: return ue_pagegrade_g().pagegrade_g(path);
    case 8: return ue_pagegrade_h().pagegrade_h(path);
    default: return std::nullopt;
    }
}
