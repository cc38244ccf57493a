/*
 * Grades one answer file lazily: run() works only after a setter marked the component dirty, and
 * both readings call it first. The callback passed to grade_answer_file finds the work file and
 * reads it again only when its path, size or change time differs from the last successful read. It
 * then lets the component add its checks.
 */
#include "officegrader.h"

#include <QFileInfo>

#include <exception>

void office_grader::run()
{
    if (!m_dirty) return;
    answer_grade g;
    try {
        g = grade_answer_file(
        m_ansPath, m_ansName, m_place.get(m_work), m_debug, [this](const answer_key& key, const workplace& place, QString* error) {
            check_table t;
            const QString path = find_work_file(place, key.workfile(), m_family, error);
            if (path.isEmpty()) return t;
            const QFileInfo fi(path);
            const qint64 time = modified_msecs(path);
            if (path != m_readPath || fi.size() != m_readSize || time != m_readTime) {
                // Cleared before the read, so a failed read is never taken for the kept document
                // next time.
                m_readPath.clear();
                const auto src = open_office_file(path, error);
                if (!src || !read(*src, error)) return t;
                m_readPath = path;
                m_readSize = fi.size();
                m_readTime = time;
            }
            add_checks(t, path, place);
            return t;
        });
    } catch (const std::exception&) {
        // Out of memory outside the document's own reading (which fails its
        // items): the answer file earns nothing, the program goes on.
        g = answer_grade();
        // Forgotten so the next run reads the document afresh.
        m_readPath.clear();
    }
    m_possible = g.possible;
    m_achieved = g.achieved;
    m_keyBroken = g.key_broken;
    m_dirty = false;
}

QVariant office_grader::points_possible()
{
    run();
    if (m_keyBroken && !m_debug) return QVariant();
    return m_possible;
}

QVariant office_grader::points_achieved()
{
    run();
    if (m_keyBroken && !m_debug) return QVariant();
    return m_achieved;
}
