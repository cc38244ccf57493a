#pragma once
// Documents in formats the desktop office suite opens: flat OpenDocument text,
// spreadsheet and presentation (.fodt, .fods, .fodp), HTML and SVG, all UTF-8.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace documents {

// A text document: an optional heading, then one paragraph per entry.
QByteArray text(const QString& heading, const QStringList& paragraphs);

// A spreadsheet with one table; each row is a list of cells, a cell that reads
// as a number is stored as a number, an empty cell stays empty.
QByteArray spreadsheet(const QString& sheet, const QList<QStringList>& rows);

// A presentation; each slide has a title and an optional list of points (the
// first slide's single point is set as a subtitle).
struct slide {
    QString title;
    QStringList points;
};
QByteArray presentation(const QList<slide>& slides);

// A web page with a title and a body given as HTML.
QByteArray html(const QString& title, const QString& body);

// A small SVG picture: a rounded panel with a caption.
QByteArray svg(const QString& caption, const QString& fill);

// Plain UTF-8 text with CR LF line ends.
QByteArray plain(const QStringList& lines);

QString escaped(const QString& text);

} // namespace documents
