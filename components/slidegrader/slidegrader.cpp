#include "slidegrader.h"

#include <QDir>

bool slidegrader_grade::read(const office_source& src, QString* why)
{
    m_pres = presentation_data();
    return read_presentation(src, m_pres, why);
}

void slidegrader_grade::add_checks(check_table& table, const QString& path, const workplace& place)
{
    // Pictures named by the key are looked for next to the document the
    // examinee saved.
    add_slide_checks(table, m_pres, place, QDir(place.root()).relativeFilePath(path));
}

QObject* slidegrader_factory::create(const QString& progid)
{
    if (progid.compare(QLatin1String("SlideGrader.grade"), Qt::CaseInsensitive) == 0) return new slidegrader_grade;
    return nullptr;
}
