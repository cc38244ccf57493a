/*
 * Finds an examinee's work file among the family's extensions and opens it as flat ODF, zipped ODF
 * or OOXML. Package parts are parsed on demand and their trees cached, and every repeated request
 * charges the package's memory and text budget again. part(), count_again() and within_budget()
 * share m_over, the first reason a limit was passed, after which no part is handed out. The
 * remaining functions read values for the grading checks: lengths in centimetres, font names with
 * aliases, alignment and yes/no words, East Asian characters and scripts, theme font lists and
 * colours, matched within a tolerance or by a hue family.
 */
#include "officedoc.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <cmath>

QList<const xml_node*> office_source::odf_roots() const
{
    QList<const xml_node*> out;
    // Content comes before styles, so odf_styles keeps a style defined in both as content.xml has
    // it.
    if (content) out << content.get();
    if (styles) out << styles.get();
    return out;
}

std::shared_ptr<const xml_node> office_source::part(const QString& name, QString* why) const
{
    // Once m_over is set every request fails with that reason, even for a part parsed earlier.
    if (!zip || !within_budget(why)) return nullptr;
    auto it = m_parts.constFind(name);
    if (it == m_parts.cend()) {
        parsed_part p;
        const read_usage before = zip->usage();
        bool bound = false;
        p.root = zip->xml(name, &p.why, &bound);
        // The part's cost is how far the package's running usage grew during this one parse; it is
        // remembered so later requests can charge the same amount again.
        p.used.node_bytes = zip->usage().node_bytes - before.node_bytes;
        p.used.text_chars = zip->usage().text_chars - before.text_chars;
        // Failed reads are cached too, so a missing part is looked up in the zip only once and
        // keeps its reason.
        it = m_parts.insert(name, p);
        // A part that is there but past a limit is not left out: the
        // document cannot be read whole, so it is refused by that limit.
        if (bound && m_over.isEmpty()) m_over = p.why;
    } else if (it->root && !count_again(name, why)) {
        // A repeated request of a parsed part charges its cost again and returns nothing if that
        // passes the budget; a part that failed to parse is not charged.
        return nullptr;
    }
    // A cached failure hands back its own reason; a success leaves why untouched.
    if (!it->root && why) *why = it->why;
    return it->root;
}

bool office_source::count_again(const QString& name, QString* why) const
{
    if (!within_budget(why)) return false;
    const auto it = m_parts.constFind(name);
    // An unknown name, a document without a zip, or a charge that stays within the limits answers
    // true; a failing charge writes its reason into m_over, which the next check reports.
    if (it == m_parts.cend() || !zip || zip->charge(it->used, &m_over)) return true;
    return within_budget(why);
}

bool office_source::within_budget(QString* why) const
{
    if (!m_over.isEmpty() && why) *why = m_over;
    return m_over.isEmpty();
}

QHash<QString, QString> office_source::relationships(const QString& partName) const
{
    const int slash = partName.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : partName.left(slash);
    // For "word/document.xml" this gives "word/_rels/document.xml.rels"; a name without a slash
    // gives "_rels/<name>.rels".
    const QString relsName = (dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + QStringLiteral("_rels/") +
                             partName.mid(slash + 1) + QStringLiteral(".rels");
    QString why;
    const auto rels = part(relsName, &why); // each lookup counts the .rels part again
    if (!rels) return {};
    // The relationships are built once per part, but the .rels part above is requested, and
    // charged, before this cache is consulted.
    const auto known = m_rels.constFind(partName);
    if (known != m_rels.cend()) return *known;
    QHash<QString, QString>& out = m_rels[partName];
    for (const xml_node* r : rels->find_all(QStringLiteral("rel:Relationship"))) {
        // External targets point outside the package and are dropped.
        if (r->attr(QStringLiteral("TargetMode")) == QLatin1String("External")) continue;
        QString target = r->attr(QStringLiteral("Target"));
        // A leading slash makes the target package-absolute; otherwise it is relative to the
        // source part's folder, so "../media/a.png" from "word/document.xml" becomes
        // "media/a.png".
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                      : QDir::cleanPath((dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + target);
        // Each id maps to the target and the type joined by a newline, which related() splits
        // again.
        out.insert(r->attr(QStringLiteral("Id")), target + QLatin1Char('\n') + r->attr(QStringLiteral("Type")));
    }
    return out;
}

QStringList office_source::related(const QString& partName, const QString& typeSuffix) const
{
    QStringList out;
    const auto rels = relationships(partName);
    for (auto it = rels.begin(); it != rels.end(); ++it)
        if (it.value().section(QLatin1Char('\n'), 1).endsWith(typeSuffix)) out << it.value().section(QLatin1Char('\n'), 0, 0);
    out.sort();
    return out;
}

QString find_work_file(const workplace& place, const QString& workfile, office_family family, QString* why)
{
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return QString();
    };
    if (workfile.isEmpty()) return refuse(QStringLiteral("the answer file names no work file"));
    // Flat forms are listed first, but the choice below goes by change time, not by this order.
    const QStringList exts = family == office_family::text    ? QStringList{"fodt", "odt", "docx"}
                             : family == office_family::sheet ? QStringList{"fods", "ods", "xlsx"}
                                                              : QStringList{"fodp", "odp", "pptx"};
    QString w;
    // The key's own path must resolve inside the work place; only its folder and base name are
    // used afterwards.
    const QString named = place.resolve(workfile, &w);
    if (named.isEmpty()) return refuse(w);
    const QFileInfo fi(named);
    // completeBaseName keeps everything but the last suffix, so the key "report.v2.odt" matches
    // files named "report.v2" with any extension of the family, without regard to case.
    const QString base = QFileInfo(workfile).completeBaseName();
    // A candidate that is no link and lies in a folder inside the work place
    // (once links are followed) is inside too; only links are followed one by
    // one.
    const bool folderInside = place.contains(fi.path());
    QString best;
    qint64 bestTime = -1;
    for (const QFileInfo& e : QDir(fi.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (e.completeBaseName().compare(base, Qt::CaseInsensitive) != 0) continue;
        if (!exts.contains(e.suffix().toLower())) continue;
        // A candidate in a folder that is not inside, or any link, is resolved again through the
        // work place and skipped when that fails.
        if (!folderInside || e.isSymLink()) {
            const QString rel = QDir(place.root()).relativeFilePath(e.absoluteFilePath());
            if (place.resolve(rel, &w).isEmpty()) continue; // a link out of the work place
        }
        const qint64 time = modified_msecs(e.absoluteFilePath());
        // The newest file wins; on equal times the first one in listing order stays.
        if (best.isEmpty() || time > bestTime) {
            best = e.absoluteFilePath();
            bestTime = time;
        }
    }
    if (best.isEmpty()) return refuse(QStringLiteral("the document \"%1\" is missing").arg(workfile));
    return best;
}

std::unique_ptr<office_source> open_office_file(const QString& best, QString* why)
{
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return std::unique_ptr<office_source>();
    };
    auto src = std::make_unique<office_source>();
    src->path = best;
    const QString ext = QFileInfo(best).suffix().toLower();
    const read_limits lim;
    // The flat forms are the extensions starting with 'f' (fodt, fods, fodp). They are read whole
    // within the file size limit and parsed at once, and their usage is not kept.
    if (ext.startsWith(QLatin1Char('f'))) {
        src->kind = office_source::flat_odf;
        QString r;
        const QByteArray bytes = read_bounded(best, lim.file_bytes, &r);
        if (!r.isEmpty()) return refuse(r);
        if (bytes.isEmpty()) return refuse(QStringLiteral("the document is empty"));
        read_usage used;
        src->content = parse_xml(bytes, lim, &r, &used);
        if (!src->content) return refuse(r);
        return src;
    }
    src->zip = std::make_unique<zip_package>(lim);
    QString r;
    if (!src->zip->open(best, &r)) return refuse(r);
    // Zipped ODF parses content.xml and styles.xml at once, and a failure in either refuses the
    // document; OOXML parts are left for part() to read on demand.
    if (ext.startsWith(QLatin1Char('o'))) {
        src->kind = office_source::zipped_odf;
        src->content = src->zip->xml(QStringLiteral("content.xml"), &r);
        if (!src->content) return refuse(r);
        src->styles = src->zip->xml(QStringLiteral("styles.xml"), &r);
        if (!src->styles) return refuse(r);
    } else {
        src->kind = office_source::ooxml;
    }
    return src;
}

std::unique_ptr<office_source> open_work_file(const workplace& place, const QString& workfile, office_family family,
                                              QString* why)
{
    const QString path = find_work_file(place, workfile, family, why);
    return path.isEmpty() ? nullptr : open_office_file(path, why);
}

double length_cm(const QString& text)
{
    // "<number><unit>" with blanks around either: the number "-" (optional),
    // digits with at most one "." and a digit last; the unit letters a-z or "%".
    // (Read by hand: a pattern would be compiled for every component that
    // grades, and this is read for every style.)
    const QString s = text.toLower();
    // Blanks are the space and the ASCII controls from tab to carriage return.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || (c.unicode() >= 9 && c.unicode() <= 13); };
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && blank(s[i])) ++i;
    const qsizetype numberStart = i;
    if (i < n && s[i] == QLatin1Char('-')) ++i;
    const qsizetype digitsStart = i;
    int dots = 0;
    for (; i < n && (digit(s[i]) || s[i] == QLatin1Char('.')); ++i)
        if (s[i] == QLatin1Char('.')) ++dots;
    // An empty number, two dots or a trailing dot is refused: "-", "1.2.3" and "5." give NaN,
    // while ".5cm" passes.
    if (i == digitsStart || dots > 1 || !digit(s[i - 1])) return NAN;
    const double v = QStringView(s).mid(numberStart, i - numberStart).toDouble();
    while (i < n && blank(s[i])) ++i;
    const qsizetype unitStart = i;
    while (i < n && ((s[i] >= QLatin1Char('a') && s[i] <= QLatin1Char('z')) || s[i] == QLatin1Char('%'))) ++i;
    const QString u = s.mid(unitStart, i - unitStart);
    while (i < n && blank(s[i])) ++i;
    // Anything left after the unit, as in "2cm x", makes the text unreadable; a bare number
    // without a unit, or "%", also ends as NaN below.
    if (i != n) return NAN;
    if (u == QLatin1String("cm")) return v;
    if (u == QLatin1String("mm")) return v / 10;
    if (u == QLatin1String("in") || u == QLatin1String("inch")) return v * 2.54;
    // Worked: "72pt" gives 72 / 72 * 2.54 = 2.54 cm; a pica counts as 12 points.
    if (u == QLatin1String("pt")) return v / 72 * 2.54;
    if (u == QLatin1String("pc")) return v * 12 / 72 * 2.54;
    if (u == QLatin1String("twip") || u == QLatin1String("twips")) return twips_cm(v);
    return NAN;
}

bool same_font(const QString& a, const QString& b)
{
    // Trimmed, unquoted, lowercased and inner blanks collapsed, then mapped through the aliases,
    // so a quoted Latin spelling in any case equals its Chinese name.
    auto norm = [](QString s) {
        s = s.trimmed();
        s.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
        s = s.toLower().simplified();
        static const QHash<QString, QString> alias{
            {QStringLiteral("simhei"), QStringLiteral("黑体")},     {QStringLiteral("simsun"), QStringLiteral("宋体")},
            {QStringLiteral("kaiti"), QStringLiteral("楷体")},      {QStringLiteral("kaiti_gb2312"), QStringLiteral("楷体")},
            {QStringLiteral("楷体_gb2312"), QStringLiteral("楷体")}, {QStringLiteral("fangsong"), QStringLiteral("仿宋")},
            {QStringLiteral("仿宋_gb2312"), QStringLiteral("仿宋")}, {QStringLiteral("microsoft yahei"), QStringLiteral("微软雅黑")},
            {QStringLiteral("lisu"), QStringLiteral("隶书")},       {QStringLiteral("youyuan"), QStringLiteral("幼圆")},
        };
        return alias.value(s, s);
    };
    // A blank a never matches, not even a blank b.
    return !a.trimmed().isEmpty() && norm(a) == norm(b);
}

QString alignment_word(const QString& value)
{
    const QString v = value.trimmed().toLower();
    if (v.isEmpty()) return {};
    if (v == QLatin1String("center") || v == QLatin1String("centre") || v == QLatin1String("ctr") ||
        v == QLatin1String("middle"))
        return QStringLiteral("center");
    if (v == QLatin1String("right") || v == QLatin1String("end") || v == QLatin1String("r")) return QStringLiteral("right");
    if (v == QLatin1String("justify") || v == QLatin1String("both") || v == QLatin1String("just") ||
        v == QLatin1String("distribute") || v == QLatin1String("dist"))
        return QStringLiteral("justify");
    if (v == QLatin1String("left") || v == QLatin1String("start") || v == QLatin1String("l")) return QStringLiteral("left");
    // Words outside the known ones pass through trimmed and lowercased, so they still compare as
    // themselves.
    return v;
}

bool yes(const QString& value)
{
    const QString v = value.trimmed().toLower();
    // "bold" also counts as yes, so a weight written as bold reads as true.
    return v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("on") ||
           v == QLatin1String("bold");
}

bool east_asian_char(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool has_cjk(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A surrogate pair is joined into one code point so the supplementary planes are tested; a
        // lone surrogate is tested as its own unit.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        if (east_asian_char(c)) return true;
    }
    return false;
}

QString east_asian_script(const QString& lang)
{
    const QString l = lang.toLower();
    // Japanese and Korean are matched by the tag's start; the Chinese regions and script subtag
    // listed below are traditional, and everything else, an empty tag included, is simplified.
    if (l.startsWith(QLatin1String("ja"))) return QStringLiteral("Jpan");
    if (l.startsWith(QLatin1String("ko"))) return QStringLiteral("Hang");
    if (l == QLatin1String("zh-tw") || l == QLatin1String("zh-hk") || l == QLatin1String("zh-mo") || l.startsWith(QLatin1String("zh-hant")))
        return QStringLiteral("Hant");
    return QStringLiteral("Hans");
}

theme_font_list::theme_font_list(const xml_node* fontList)
{
    if (!fontList) return;
    if (const xml_node* ea = fontList->child(QStringLiteral("a:ea"))) m_ea = ea->attr(QStringLiteral("typeface"));
    // A script given twice keeps its last typeface, since insert replaces.
    for (const xml_node* s : fontList->children(QStringLiteral("a:font")))
        m_scripts.insert(s->attr(QStringLiteral("script")), s->attr(QStringLiteral("typeface")));
}

QString theme_font_list::east_asian(const QString& lang) const
{
    return m_ea.isEmpty() ? m_scripts.value(east_asian_script(lang)) : m_ea;
}

bool colour_matches(const QString& wanted, const QString& actual)
{
    // The document's colour may be written with or without '#'; an unreadable one matches nothing.
    const QColor a(actual.startsWith(QLatin1Char('#')) ? actual : QLatin1Char('#') + actual);
    if (!a.isValid()) return false;
    const QString w = wanted.trimmed().toLower();
    if (w.startsWith(QLatin1Char('#'))) {
        const QColor c(w);
        // Up to 8 per channel is allowed: wanted #ff0000 matches #f70808 but not #f60000.
        return c.isValid() && std::abs(c.red() - a.red()) <= 8 && std::abs(c.green() - a.green()) <= 8 &&
               std::abs(c.blue() - a.blue()) <= 8;
    }
    // Colour words name a family: hue range (degrees) and a lightness floor.
    const int hue = a.hslHue();
    const double light = a.lightnessF(), sat = a.hslSaturationF();
    if (w == QLatin1String("light-blue")) return hue >= 180 && hue <= 250 && light >= 0.55 && sat >= 0.15;
    if (w == QLatin1String("light-yellow")) return hue >= 45 && hue <= 70 && light >= 0.7 && sat >= 0.3;
    if (w == QLatin1String("light-green")) return hue >= 75 && hue <= 160 && light >= 0.55 && sat >= 0.15;
    // Any other word matches nothing.
    return false;
}
