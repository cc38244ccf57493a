/*
 * Indexes the style elements of one or more ODF XML trees by family and name, and resolves a
 * property by walking a style's parent chain and then the family's default style. The constructor
 * fills the lookup tables once, scanning the roots in the order given. For styles, defaults and
 * page layouts the first element of a key wins, while for font faces the last one wins. prop()
 * then caches each value it resolves on the style node, giving every element/attribute pair a
 * small number on its first request, so a style's cache is a short vector of (number, value).
 */
#include "odfstyles.h"

#include "officedoc.h"

#include <cmath>

odf_styles::odf_styles(const QList<const xml_node*>& roots)
{
    for (const xml_node* root : roots) {
        for (const xml_node* s : root->find_all(QStringLiteral("style:style"))) {
            // A family and a name joined by '/' form the key, so the same name in two families
            // stays two styles.
            const QString key = s->attr(QStringLiteral("style:family")) + QLatin1Char('/') + s->attr(QStringLiteral("style:name"));
            if (!m_styles.contains(key)) m_styles.insert(key, s);
        }
        for (const xml_node* s : root->find_all(QStringLiteral("style:default-style")))
            if (!m_defaults.contains(s->attr(QStringLiteral("style:family"))))
                m_defaults.insert(s->attr(QStringLiteral("style:family")), s);
        for (const xml_node* s : root->find_all(QStringLiteral("style:page-layout")))
            if (!m_layouts.contains(s->attr(QStringLiteral("style:name")))) m_layouts.insert(s->attr(QStringLiteral("style:name")), s);
        for (const xml_node* f : root->find_all(QStringLiteral("style:font-face")))
            m_faces.insert(f->attr(QStringLiteral("style:name")), f->attr(QStringLiteral("svg:font-family")));
    }
}

const xml_node* odf_styles::style(const QString& family, const QString& name) const
{
    return m_styles.value(family + QLatin1Char('/') + name);
}

QString odf_styles::prop(const QString& family, const QString& name, const QString& propElem, const QString& attr) const
{
    // An empty name, or a name no root defines, goes straight to the family's default style, and
    // that answer is not cached.
    const xml_node* s = name.isEmpty() ? nullptr : style(family, name);
    if (!s) return defaultProp(family, propElem, attr);
    const QString key = propElem + QLatin1Char('\n') + attr;
    auto number = m_propNumbers.constFind(key);
    // The first request of a pair takes the next free number: with two pairs already seen, a third
    // gets 2.
    if (number == m_propNumbers.cend()) number = m_propNumbers.insert(key, int(m_propNumbers.size()));
    std::vector<std::pair<int, QString>>& known = m_resolved[s];
    for (const auto& k : known)
        if (k.first == *number) return k.second;
    QString v = chainProp(family, s, propElem, attr);
    known.emplace_back(*number, v);
    return v;
}

// The property along the style's parent chain (at most 32 styles), then in
// the family's default style.
QString odf_styles::chainProp(const QString& family, const xml_node* s, const QString& propElem, const QString& attr) const
{
    // The depth cap ends the walk even when parents name each other in a loop; after 32 steps the
    // default style answers.
    for (int depth = 0; depth < 32 && s; ++depth) {
        if (const xml_node* p = s->child(propElem); p && p->has_attr(attr)) return p->attr(attr);
        const QString parent = s->attr(QStringLiteral("style:parent-style-name"));
        s = parent.isEmpty() ? nullptr : style(family, parent);
    }
    return defaultProp(family, propElem, attr);
}

QString odf_styles::defaultProp(const QString& family, const QString& propElem, const QString& attr) const
{
    if (const xml_node* d = m_defaults.value(family))
        if (const xml_node* p = d->child(propElem); p && p->has_attr(attr)) return p->attr(attr);
    return {};
}

QString odf_styles::font_family(const QString& fontName) const
{
    // An unknown name is taken as the family itself; quotes are stripped, so "'My Font'" becomes
    // My Font.
    QString f = m_faces.value(fontName, fontName);
    f.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    return f.trimmed();
}

double odf_pt(const QString& length)
{
    const double cm = length_cm(length);
    return std::isnan(cm) ? NAN : cm_pt(cm);
}
