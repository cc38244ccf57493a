#include "officegrader.h"

void office_grader::run()
{
    if (!m_dirty) return;
    const answer_grade g = grade_answer_file(m_ansPath, m_ansName, m_work, m_debug,
                                             [this](const answer_key& key, const workplace& place, QString* error) {
                                                 check_table t;
                                                 const auto src = open_work_file(place, key.workfile(), m_family, error);
                                                 if (src && !load(*src, t, error)) t.clear();
                                                 return t;
                                             });
    m_possible = g.possible;
    m_achieved = g.achieved;
    m_dirty = false;
}

double office_grader::points_possible()
{
    run();
    return m_possible;
}

double office_grader::points_achieved()
{
    run();
    return m_achieved;
}
