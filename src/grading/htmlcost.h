#pragma once
// What the style engine (litehtml) would spend on a page's style sheets,
// counted from their text and the page's elements before the engine sees
// them. The counts are upper bounds of the engine's work, and a page over a
// bound is refused: the same page is styled, or refused, on every run,
// whatever the machine's load. The page checker's time and memory limits are
// only the last guard against a hang.
#include <QHash>
#include <QString>
#include <QStringList>

namespace htmlcheck {

// The page's elements as selectors can pick them out. Names are kept in
// lower case, so no count is ever too low.
struct style_elements {
    double elements = 0;   // elements
    double class_work = 0; // elements, each weighted by 1 + its classes
    int depth = 0;         // the deepest nesting of elements
    QHash<QString, double> tags, ids, classes;

    // Counts an element of tag (lower case) with its id and class attributes.
    void add(const QString& tag, const QString& id, const QString& classes, int depth);
};

// True when applying the sheets (the text of each <style>, as the engine gets
// it) stays within every bound; otherwise false, with the bound passed in why.
bool style_within_bounds(const QStringList& sheets, const style_elements& page, QString* why);

} // namespace htmlcheck
