#pragma once
// What the style engine (litehtml) would spend on a page's style sheets,
// counted from their text and the page's elements before the engine sees
// them. The counts are upper bounds of the work the engine really does on
// this page, and a page over a bound is refused: the same page is styled, or
// refused, on every run, whatever the machine's load. The page checker's time
// and memory limits are only the last guard against a hang.
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace htmlcheck {

// The page's element tree as selectors can pick its elements out.
struct style_elements {
    struct element {
        int parent = -1;   // the parent element, -1 for the root
        int previous = -1; // the element before it among its parent's children
        int index = 0;     // its place among them (0 for the first)
        int children = 0;  // its element children
        QString tag;       // lower case
        QString id;        // as written
        QStringList mayIds;         // lower case, also without blanks around it
        QSet<QString> mayClasses;   // every name, lower case, split at any blank
        QSet<QString> exactClasses; // names as written, when ASCII and Unicode blanks split alike
        double classWalk = 0;       // the names the engine walks at each class test
    };
    std::vector<element> list; // in document order: a parent before its children
    // Over all elements: their class walks, their parents' children (1 for
    // a root) and their children.
    double classWalks = 0, siblings = 0, children = 0;
    // Per element, its tag's length and first letter (tag_key): side by
    // side, so a walk for a tag passes over the others quickly.
    std::vector<quint32> tagKeys;
    static quint32 tag_key(const QString& tag);

    // Adds an element of tag (lower case) with its id and class attributes,
    // under the element parent (an index into list; -1 for the root).
    void add(const QString& tag, const QString& id, const QString& classes, int parent);

private:
    std::vector<int> m_lastChild; // per element, its last child added so far
    int m_lastRoot = -1;
};

// True when applying the sheets (the text of each <style>, as the engine gets
// it) stays within every bound; otherwise false, with the bound passed in why.
bool style_within_bounds(const QStringList& sheets, const style_elements& page, QString* why);

} // namespace htmlcheck
