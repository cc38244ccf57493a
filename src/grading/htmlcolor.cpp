// Colour comparison of the page checks, apart from the rest of the check
// engine so that the page checker program needs no graphics library.
#include "grading/htmlcheck.h"

#include <QColor>
#include <QRegularExpression>

namespace htmlcheck {

namespace {

// Parses a colour as written in a page: "#rgb", "#rrggbb", "rrggbb", a colour
// name, "rgb(r, g, b)".
QColor parse_color(const QString& textIn)
{
    const QString text = textIn.trimmed().toLower();
    static const QRegularExpression rgb(QStringLiteral("^rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
    const auto m = rgb.match(text);
    if (m.hasMatch()) return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    static const QRegularExpression bareHex(QStringLiteral("^[0-9a-f]{6}$"));
    if (bareHex.match(text).hasMatch()) return QColor(QLatin1Char('#') + text);
    return QColor::fromString(text);
}

} // namespace

bool same_color(const QString& a, const QString& b)
{
    const QColor ca = parse_color(a), cb = parse_color(b);
    return ca.isValid() && cb.isValid() && ca.rgb() == cb.rgb();
}

} // namespace htmlcheck
