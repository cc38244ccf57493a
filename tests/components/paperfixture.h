#pragma once
// A prepared paper for the grading components: the practice paper of one
// module question made as the program makes it (answer files from the sample
// bank, the real seed program's material), the tasks done in code, and the
// module's component created by ProgID and driven as the engine drives it.
#include "../prepare/prepfixture.h"
#include "solutions.h"

#include "app/globals.h"
#include "platform/component.h"
#include "platform/profile.h"
#include "platform/profilesection.h"
#include "prepare/uo_inital.h"

#include <QProcess>

namespace {

struct module_info {
    const char* module;  // god.ini / exam.ini name
    const char* progid;
    const char* sub;     // work place below the examinee folder
};

const module_info modules[] = {
    {"wincz", "WinGrader.grade", ""},
    {"word", "WordGrader.grade", "/wordkt/"},
    {"excel", "ExcelGrader.grade", "/Excelkt/"},
    {"ppt", "SlideGrader.grade", "/Powpitkt/"},
};

} // namespace

class paper_fixture {
public:
    prep_fixture* fx = nullptr;

    // Prepares the paper with question id of module and runs the seed program.
    bool prepare(const QString& module, int id)
    {
        fx->reset();
        set_counts({{module, 1}});
        setprofilestring(fx->god_ini(), "exam", module, QString::number(id));
        uo_inital u;
        if (!u.blankfolders()) return false;
        if (module == "wincz") u.initwincz();
        if (module == "word") u.initword();
        if (module == "excel") u.initexcel();
        if (module == "ppt") u.initppt();
        QProcess p;
        p.setWorkingDirectory(fx->work());
        p.start(fx->inst.program() + "VELBRAN/seedkit.dat", {});
        return p.waitForFinished(30000) && p.exitCode() == 0;
    }

    // Grades every answer file of the module as the engine does; {possible, achieved}.
    QPair<double, double> grade(const module_info& m)
    {
        oleobject ole;
        if (ole.connecttonewobject(m.progid) != 0) return {-1, -1};
        // The module's section of exam.ini in one read, as the engine reads it.
        const QString section = m.module;
        const QHash<QString, QString> keys = profilesection(fx->exam_ini(), section);
        const int n = keys.value("ansnum", "0").trimmed().toInt();
        // The work place once per module, as the engine sets it.
        const QString examinee = fx->work() + "/";
        const QString work = examinee + QString::fromLatin1(m.sub).mid(1);
        double possible = 0, achieved = 0;
        for (int i = 1; i <= n; ++i) {
            const QString memo = keys.value(QStringLiteral("ans%1").arg(i));
            if (memo.isEmpty()) continue;
            const QString folder = memo.left(memo.lastIndexOf('/') + 1), name = memo.mid(memo.lastIndexOf('/') + 1);
            if (section == "wincz") {
                ole.set("debugok", true);
                ole.set("pathofstu", examinee);
                ole.set("pathofanswer", folder);
                ole.set("answername", name);
                possible += 100.0 / n;
                achieved += ole.get("wingrade").toDouble();
            } else if (section == "word") {
                ole.set("edebug2", true);
                ole.set("stuexcelgradeget", 0);
                ole.set("isgetname", false);
                ole.set("pathofans", folder);
                ole.set("pathofwordfile", work);
                ole.set("ansname", name);
                possible += ole.get("wordallgrade").toDouble();
                achieved += ole.get("stuexcelgradeget").toDouble();
            } else if (section == "excel") {
                ole.set("edebug", true);
                ole.set("excelgrade", 0);
                ole.set("pathofans", folder);
                ole.set("pathofexl", work);
                ole.set("ansname", name);
                possible += ole.get("excelallgrade").toDouble();
                achieved += ole.get("excelgrade").toDouble();
            } else {
                ole.set("edebug", true);
                ole.set("pathofpptans", folder);
                ole.set("pathofpptfile", work);
                ole.set("ansname", name);
                possible += ole.get("stdpptallgrade").toDouble();
                achieved += ole.get("stdpptgrade").toDouble();
            }
        }
        return {possible, achieved};
    }

    QString report(const QString& answer) { return solutions::read(fx->backup() + "/" + answer + ".report.txt"); }

    bool solve(const QString& module, int id)
    {
        const QString w = fx->work();
        if (module == "wincz") return solutions::windows(w, id);
        if (module == "word") {
            const QString f = w + QStringLiteral("/wordkt/word%1.fodt").arg(id);
            return solutions::write(f, id == 1 ? solutions::word1(solutions::read(f)) : solutions::word2(solutions::read(f)));
        }
        if (module == "excel")
            return solutions::write(w + QStringLiteral("/Excelkt/excel%1.fods").arg(id), id == 1 ? solutions::excel1() : solutions::excel2());
        if (module == "ppt") {
            const QString f = w + QStringLiteral("/Powpitkt/ppt%1.fodp").arg(id);
            const QString logo = w + QStringLiteral("/Powpitkt/logo.svg");
            return solutions::write(f, id == 1 ? solutions::ppt1(solutions::read(f))
                                               : solutions::ppt2(solutions::read(f), solutions::read(logo).toUtf8()));
        }
        return false;
    }
};
