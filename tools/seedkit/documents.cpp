/*
 * Builds the byte content of seed files as flat OpenDocument text, spreadsheet and presentation,
 * HTML, SVG and plain text. The three OpenDocument builders each assemble an XML body string and
 * pass it, with any styles, to the private document() wrapper. That wrapper adds the XML
 * declaration, the office:document root with the shared namespace declarations, and the
 * office:body element, and the caller then encodes the whole string as UTF-8. html, svg and plain
 * write their formats directly. Caller text that lands in element content or attributes goes
 * through escaped, except the HTML body, which is taken as markup, and the SVG fill, which is
 * taken as given.
 */
#include "documents.h"

namespace documents {

namespace {

// Declared on the root of every flat document, so the text, spreadsheet and presentation kinds
// share one set of prefixes even where a body uses only a few. The office:version attribute rides
// in the same string.
const char* const odf_namespaces = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                                   " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                                   " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                                   " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                                   " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
                                   " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                                   " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
                                   " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
                                   " xmlns:smil=\"urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0\""
                                   " xmlns:anim=\"urn:oasis:names:tc:opendocument:xmlns:animation:1.0\""
                                   " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                                   " office:version=\"1.2\"";

// The mimetype becomes the root's office:mimetype attribute, which tells a reader what kind of
// document the single file holds. styles goes between the root start tag and office:body, so it
// must be complete top-level elements or an empty string. body must be the office:text,
// office:spreadsheet or office:presentation element. The result is a QString that callers encode.
QString document(const char* mimetype, const QString& styles, const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document") +
           QLatin1String(odf_namespaces) + QStringLiteral(" office:mimetype=\"") + QLatin1String(mimetype) +
           QStringLiteral("\">\n") + styles + QStringLiteral(" <office:body>\n") + body +
           QStringLiteral(" </office:body>\n</office:document>\n");
}

} // namespace

// QString::toHtmlEscaped replaces <, >, & and double quotes with entities. The result can
// therefore sit in element text and inside double-quoted attributes such as table:name.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QByteArray text(const QString& heading, const QStringList& paragraphs)
{
    QString body = QStringLiteral("  <office:text>\n");
    // An empty heading writes no text:h element at all, so the document starts with the first
    // paragraph.
    if (!heading.isEmpty())
        body +=
            QStringLiteral("   <text:h text:outline-level=\"1\">") + escaped(heading) + QStringLiteral("</text:h>\n");
    // Each entry becomes exactly one text:p, and an empty entry still gives an empty paragraph.
    for (const QString& p : paragraphs)
        body += QStringLiteral("   <text:p>") + escaped(p) + QStringLiteral("</text:p>\n");
    body += QStringLiteral("  </office:text>\n");
    // Text documents carry no styles; the empty QString puts nothing between the root tag and
    // office:body.
    return document("application/vnd.oasis.opendocument.text", QString(), body).toUtf8();
}

QByteArray spreadsheet(const QString& sheet, const QList<QStringList>& rows)
{
    // The column count is the length of the widest row, kept at least 1 so the column declaration
    // stays valid for no rows or only empty rows. Example: rows of 1, 6 and 4 cells give 6.
    int columns = 1;
    for (const QStringList& r : rows) columns = qMax(columns, int(r.size()));
    // A single table-column element with number-columns-repeated declares every column at once.
    // Shorter rows simply end early. The sheet name is escaped because it sits in an attribute.
    QString body = QStringLiteral("  <office:spreadsheet>\n   <table:table table:name=\"") + escaped(sheet) +
                   QStringLiteral("\">\n    <table:table-column table:number-columns-repeated=\"%1\"/>\n").arg(columns);
    for (const QStringList& r : rows) {
        body += QStringLiteral("    <table:table-row>\n");
        for (const QString& cell : r) {
            bool number = false;
            // number is set only when the cell parses as a double. For example, "86" becomes a
            // float cell whose value and shown text are both 86, while a word becomes a string
            // cell.
            cell.toDouble(&number);
            // The empty check comes first and writes a bare cell with no value type, so the cell
            // stays blank rather than being stored as a string.
            if (cell.isEmpty())
                body += QStringLiteral("     <table:table-cell/>\n");
            else if (number)
                body += QStringLiteral("     <table:table-cell office:value-type=\"float\" "
                                       "office:value=\"%1\"><text:p>%1</text:p></table:table-cell>\n")
                            .arg(cell);
            else
                body += QStringLiteral("     <table:table-cell office:value-type=\"string\"><text:p>") + escaped(cell) +
                        QStringLiteral("</text:p></table:table-cell>\n");
        }
        // Only the cells given are written, so a row shorter than the column count leaves its
        // trailing columns without cells.
        body += QStringLiteral("    </table:table-row>\n");
    }
    body += QStringLiteral("   </table:table>\n  </office:spreadsheet>\n");
    // Spreadsheets also need no styles, so nothing precedes office:body.
    return document("application/vnd.oasis.opendocument.spreadsheet", QString(), body).toUtf8();
}

QByteArray presentation(const QList<slide>& slides)
{
    // Presentation styles, page layouts and the master's placeholders make the
    // office suite take the frames as real title, subtitle and outline
    // placeholders (not as plain text boxes), and keep them so when it saves.
    const QString styles = QStringLiteral(
        " <office:styles>\n"
        "  <style:style style:name=\"Default-title\" style:family=\"presentation\"><style:graphic-properties "
        "draw:stroke=\"none\" draw:fill=\"none\"/><style:paragraph-properties fo:text-align=\"center\"/>"
        "<style:text-properties fo:font-size=\"40pt\" style:font-size-asian=\"40pt\"/></style:style>\n"
        "  <style:style style:name=\"Default-subtitle\" style:family=\"presentation\"><style:graphic-properties "
        "draw:stroke=\"none\" draw:fill=\"none\"/><style:paragraph-properties fo:text-align=\"center\"/>"
        "<style:text-properties fo:font-size=\"28pt\" style:font-size-asian=\"28pt\"/></style:style>\n"
        "  <style:style style:name=\"Default-outline1\" style:family=\"presentation\"><style:graphic-properties "
        "draw:stroke=\"none\" draw:fill=\"none\"/><style:text-properties fo:font-size=\"28pt\" "
        "style:font-size-asian=\"28pt\"/></style:style>\n"
        "  <style:presentation-page-layout style:name=\"AL1T0\"><presentation:placeholder presentation:object=\"title\" "
        "svg:x=\"1.4cm\" svg:y=\"0.8cm\" svg:width=\"25.2cm\" svg:height=\"2.6cm\"/><presentation:placeholder "
        "presentation:object=\"subtitle\" svg:x=\"1.4cm\" svg:y=\"4.4cm\" svg:width=\"25.2cm\" svg:height=\"8.8cm\"/>"
        "</style:presentation-page-layout>\n"
        "  <style:presentation-page-layout style:name=\"AL2T1\"><presentation:placeholder presentation:object=\"title\" "
        "svg:x=\"1.4cm\" svg:y=\"0.8cm\" svg:width=\"25.2cm\" svg:height=\"2.6cm\"/><presentation:placeholder "
        "presentation:object=\"outline\" svg:x=\"1.4cm\" svg:y=\"3.7cm\" svg:width=\"25.2cm\" svg:height=\"10.4cm\"/>"
        "</style:presentation-page-layout>\n"
        " </office:styles>\n"
        " <office:automatic-styles>\n"
        "  <style:page-layout style:name=\"PM1\"><style:page-layout-properties fo:page-width=\"28cm\" "
        "fo:page-height=\"15.75cm\" style:print-orientation=\"landscape\"/></style:page-layout>\n"
        " </office:automatic-styles>\n"
        " <office:master-styles>\n"
        "  <style:master-page style:name=\"Default\" style:page-layout-name=\"PM1\">\n"
        "   <draw:frame presentation:style-name=\"Default-title\" draw:layer=\"backgroundobjects\" svg:x=\"1.4cm\" "
        "svg:y=\"0.8cm\" svg:width=\"25.2cm\" svg:height=\"2.6cm\" presentation:class=\"title\" "
        "presentation:placeholder=\"true\"><draw:text-box/></draw:frame>\n"
        "   <draw:frame presentation:style-name=\"Default-outline1\" draw:layer=\"backgroundobjects\" svg:x=\"1.4cm\" "
        "svg:y=\"3.7cm\" svg:width=\"25.2cm\" svg:height=\"10.4cm\" presentation:class=\"outline\" "
        "presentation:placeholder=\"true\"><draw:text-box/></draw:frame>\n"
        "  </style:master-page>\n"
        " </office:master-styles>\n");
    // Slides become draw:page elements in the order given.
    QString body = QStringLiteral("  <office:presentation>\n");
    // n counts slides from 1. It supplies the page names page1, page2 and so on, and it picks out
    // the first slide.
    int n = 0;
    for (const slide& s : slides) {
        ++n;
        // Only the first slide, and only when it has exactly one point, becomes a title slide with
        // layout AL1T0 and a subtitle. A first slide with two points, or a later slide with one
        // point, uses AL2T1 and an outline list.
        const bool titleSlide = n == 1 && s.points.size() == 1;
        // The master page name and both layout names must match the ones defined in styles above,
        // or the pages lose their placeholders.
        body += QStringLiteral("   <draw:page draw:name=\"page%1\" draw:master-page-name=\"Default\" "
                               "presentation:presentation-page-layout-name=\"%2\">\n")
                    .arg(n)
                    .arg(titleSlide ? QStringLiteral("AL1T0") : QStringLiteral("AL2T1"));
        // Every slide gets a title frame, even for an empty title. It uses the same position and
        // size as the title placeholder in the master page and both layouts.
        body += QStringLiteral("    <draw:frame presentation:style-name=\"Default-title\" draw:layer=\"layout\" "
                               "presentation:class=\"title\" svg:x=\"1.4cm\" svg:y=\"0.8cm\" "
                               "svg:width=\"25.2cm\" svg:height=\"2.6cm\"><draw:text-box><text:p>") +
                escaped(s.title) + QStringLiteral("</text:p></draw:text-box></draw:frame>\n");
        // A title slide shows its only point as the subtitle, at the subtitle placeholder's
        // geometry from AL1T0.
        if (titleSlide) {
            body += QStringLiteral("    <draw:frame presentation:style-name=\"Default-subtitle\" draw:layer=\"layout\" "
                                   "presentation:class=\"subtitle\" svg:x=\"1.4cm\" svg:y=\"4.4cm\" "
                                   "svg:width=\"25.2cm\" svg:height=\"8.8cm\"><draw:text-box><text:p>") +
                    escaped(s.points.first()) + QStringLiteral("</text:p></draw:text-box></draw:frame>\n");
        } else if (!s.points.isEmpty()) {
            // A slide with no points gets no outline frame, only its title. Otherwise each point
            // becomes one list item in an outline frame placed like the outline placeholder.
            body += QStringLiteral("    <draw:frame presentation:style-name=\"Default-outline1\" draw:layer=\"layout\" "
                                   "presentation:class=\"outline\" svg:x=\"1.4cm\" svg:y=\"3.7cm\" "
                                   "svg:width=\"25.2cm\" svg:height=\"10.4cm\"><draw:text-box><text:list>\n");
            for (const QString& p : s.points)
                body += QStringLiteral("     <text:list-item><text:p>") + escaped(p) +
                        QStringLiteral("</text:p></text:list-item>\n");
            body += QStringLiteral("    </text:list></draw:text-box></draw:frame>\n");
        }
        // Each page is closed before the next slide starts, so pages never nest.
        body += QStringLiteral("   </draw:page>\n");
    }
    body += QStringLiteral("  </office:presentation>\n");
    // Only presentations pass styles; they are placed before office:body by document().
    return document("application/vnd.oasis.opendocument.presentation", styles, body).toUtf8();
}

// body is inserted unescaped, so callers pass ready HTML markup; only the title is escaped. The
// declared charset matches the UTF-8 encoding applied to the whole page.
QByteArray html(const QString& title, const QString& body)
{
    return (QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
            escaped(title) + QStringLiteral("</title>\n</head>\n<body>\n") + body +
            QStringLiteral("\n</body>\n</html>\n"))
        .toUtf8();
}

// The picture is always 240 by 160. fill goes into the panel's fill attribute as given, so it must
// be a colour value such as "#ffcc66". The escaped caption is centred at x 120, half the width,
// near the bottom edge.
QByteArray svg(const QString& caption, const QString& fill)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"160\" "
                           "viewBox=\"0 0 240 160\">\n"
                           " <rect x=\"4\" y=\"4\" width=\"232\" height=\"152\" rx=\"16\" fill=\"") +
            fill +
            QStringLiteral("\" stroke=\"#336699\" stroke-width=\"4\"/>\n"
                           " <circle cx=\"60\" cy=\"70\" r=\"30\" fill=\"#ffffff\" opacity=\"0.8\"/>\n"
                           " <text x=\"120\" y=\"140\" font-size=\"20\" text-anchor=\"middle\" fill=\"#1a3350\">") +
            escaped(caption) + QStringLiteral("</text>\n</svg>\n"))
        .toUtf8();
}

// join puts CR LF between lines and one more is appended so the last line ends too. For example,
// {"a", "b"} gives "a\r\nb\r\n", and an empty list gives just "\r\n".
QByteArray plain(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace documents
