#include "excelgrader.h"

bool excelgrader_grade::load(const office_source& src, check_table& table, QString* why)
{
    m_book = workbook();
    if (!read_workbook(src, m_book, why)) return false;
    add_sheet_checks(table, m_book);
    return true;
}

QObject* excelgrader_factory::create(const QString& progid)
{
    if (progid.compare(QLatin1String("ExcelGrader.grade"), Qt::CaseInsensitive) == 0) return new excelgrader_grade;
    return nullptr;
}
