#include "wordgrader.h"

bool wordgrader_grade::load(const office_source& src, check_table& table, QString* why)
{
    m_doc = text_document();
    if (!read_text_document(src, m_doc, why)) return false;
    add_text_checks(table, m_doc);
    return true;
}

QObject* wordgrader_factory::create(const QString& progid)
{
    if (progid.compare(QLatin1String("WordGrader.grade"), Qt::CaseInsensitive) == 0) return new wordgrader_grade;
    return nullptr;
}
