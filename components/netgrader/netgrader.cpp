#include "netgrader.h"

#include "examfiles.h"
#include "platform/profile.h"

#include <QFileInfo>

namespace {

bool passes(const QString& work, const QString& key, const QString& section)
{
    const QString check = profilestring(key, section, QStringLiteral("check"), QString()).trimmed();
    const QString rel = profilestring(key, section, QStringLiteral("path"), QString()).trimmed();
    if (check == QLatin1String("file_absent")) {
        // Absent: nothing of that name in the folder (a name that leads out counts as absent too).
        return examfiles::inside(work, rel).isEmpty() && !rel.isEmpty();
    }
    const QString file = examfiles::inside(work, rel);
    if (file.isEmpty()) return false;
    if (check == QLatin1String("file_exists")) return true;
    QByteArray bytes;
    if (!examfiles::read_bounded(file, netgrade::kMaxFileBytes, bytes)) return false;
    if (check == QLatin1String("file_same")) {
        QByteArray source;
        const QString src = examfiles::inside(work, profilestring(key, section, QStringLiteral("source"), QString()).trimmed());
        return examfiles::read_bounded(src, netgrade::kMaxFileBytes, source) && source == bytes;
    }
    if (check == QLatin1String("text_present")) {
        const QString text = examfiles::squeezed(examfiles::decode_text(bytes));
        const QStringList parts = profilestring(key, section, QStringLiteral("text"), QString()).split(QLatin1Char('|'));
        for (const QString& part : parts) {
            const QString want = examfiles::squeezed(part);
            if (want.isEmpty() || !text.contains(want)) return false;
        }
        return true;
    }
    return false; // a check this grader does not know earns nothing
}

} // namespace

double netgrade::gogogo(const QString& folder)
{
    const QString key = examfiles::inside(examfiles::backup_folder_of(folder), QStringLiteral("net.net"));
    if (key.isEmpty() || QFileInfo(key).size() > kMaxFileBytes) return 0;
    const int items = qBound(0, profilestring(key, QStringLiteral("net"), QStringLiteral("items"), QStringLiteral("0")).toInt(), kMaxItems);
    double possible = 0, achieved = 0;
    for (int i = 1; i <= items; ++i) {
        const QString section = QStringLiteral("item") + QString::number(i);
        const double points = profilestring(key, section, QStringLiteral("points"), QStringLiteral("0")).toDouble();
        if (points <= 0) continue;
        possible += points;
        if (passes(folder, key, section)) achieved += points;
    }
    return possible > 0 ? achieved / possible * 100.0 : 0.0;
}

QObject* netgrader_factory::create(const QString& progid)
{
    return progid.compare(QLatin1String("NetGrader.grade"), Qt::CaseInsensitive) == 0 ? new netgrade : nullptr;
}
