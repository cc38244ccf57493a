#include "wordgrader.h"

#include "textdoc.h"

void wordgrader_grade::run()
{
    if (!m_dirty) return;
    text_document doc;
    const answer_grade g = grade_answer_file(m_ansPath, m_ansName, m_work, m_debug,
                                             [&doc](const answer_key& key, const workplace& place, QString* error) {
                                                 check_table t;
                                                 const auto src = open_work_file(place, key.workfile(), office_family::text, error);
                                                 if (src && read_text_document(*src, doc, error)) add_text_checks(t, doc);
                                                 return t;
                                             });
    m_possible = g.possible;
    m_achieved = g.achieved;
    m_dirty = false;
}

double wordgrader_grade::possible()
{
    run();
    return m_possible;
}

double wordgrader_grade::achieved()
{
    run();
    return m_achieved;
}

QObject* wordgrader_factory::create(const QString& progid)
{
    if (progid.compare(QLatin1String("WordGrader.grade"), Qt::CaseInsensitive) == 0) return new wordgrader_grade;
    return nullptr;
}
