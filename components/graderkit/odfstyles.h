#pragma once
// OpenDocument styles of one document: named and automatic styles by family,
// the default style of each family, font faces; a property is looked up along
// the style's parent chain and then in the family's default style. A
// property is resolved once per style: every paragraph, span or cell naming
// the style afterwards costs one lookup, however long its parent chain.
#include "package.h"

#include <vector>

class odf_styles {
public:
    explicit odf_styles(const QList<const xml_node*>& roots);
    const xml_node* style(const QString& family, const QString& name) const;
    // propElem e.g. "style:text-properties", attr e.g. "fo:font-size".
    QString prop(const QString& family, const QString& name, const QString& propElem, const QString& attr) const;
    // The family name behind a style:font-name reference.
    QString font_family(const QString& fontName) const;
    const xml_node* page_layout(const QString& name) const { return m_layouts.value(name); }

private:
    QString chainProp(const QString& family, const xml_node* s, const QString& propElem, const QString& attr) const;
    QString defaultProp(const QString& family, const QString& propElem, const QString& attr) const;

    QHash<QString, const xml_node*> m_styles, m_defaults, m_layouts;
    QHash<QString, QString> m_faces;
    // Resolved properties of each style asked for: (property number, value),
    // the numbers given to "element\nattribute" as they are first asked for.
    mutable QHash<QString, int> m_propNumbers;
    mutable QHash<const xml_node*, std::vector<std::pair<int, QString>>> m_resolved;
};

// "22pt", "0.53mm", ... in points; NaN when unreadable.
double odf_pt(const QString& length);
