#include "wingrader.h"

#include "filechecks.h"

double wingrader_grade::wingrade() const
{
    const answer_grade g = grade_answer_file(
        m_ansPath, m_ansName, m_stu, m_debug, [](const answer_key&, const workplace& place, QString* error) {
            check_table t;
            if (!place.ok()) *error = QStringLiteral("the work place does not exist");
            else add_file_checks(t, place);
            return t;
        });
    return g.achieved;
}

QObject* wingrader_factory::create(const QString& progid)
{
    if (progid.compare(QLatin1String("WinGrader.grade"), Qt::CaseInsensitive) == 0) return new wingrader_grade;
    return nullptr;
}
