#pragma once
// A page's style sheet read once, as a browser reads it: comments are blanks,
// strings and escapes stay whole, at-rule names are read in any letter case,
// blocks nest, a block left open closes at the sheet's end. The sheet becomes
// a list of rules; a walk over it gives each rule that applies on a screen
// with its context (cascade layer, @media lists, @supports conditions), and
// the text the style engine (litehtml) gets is written from the same walk:
// only rules that apply, split into one piece per stretch of one cascade
// layer, rules for pseudo-elements and display declarations left out,
// background and border shorthands written out as longhands.
#include "grading/htmlcheck.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace htmlcheck {

// One rule of a sheet, in order: group rules (@media, @supports, @layer,
// @container, @document) open and close around the rules they hold, so that
// a sheet nested however deep is read and walked without recursion.
struct css_rule {
    enum class kind {
        style,     // selectors and a block of declarations
        statement, // an at-rule ended by ";" (or the sheet's end)
        block,     // an at-rule with a block that holds no rules (@font-face, @page)
        open,      // a group rule's start: its rules follow, up to its close
        close,     // a group rule's end (also at the sheet's end, for one left open)
        stray,     // a "}" that closes nothing (the style engine gets it)
    };
    kind type = kind::style;
    QString name;    // at-rules: the name in lower case, without "@"
    QString prelude; // selectors, or what follows an at-rule's name, trimmed (comments out)
    QString block;   // a style rule's declarations, an at-rule block's text (comments out)
};

// A sheet's rules in order. Only the @import rules a browser honours stay:
// those before any other rule but @charset and "@layer a, b;" (a rule a
// browser drops, an unknown at-rule or a style rule with a selector it does
// not read, ends nothing).
QList<css_rule> read_sheet(const QString& text);

// What an @import rule names: its address (escapes read) and its conditions.
struct css_import {
    QString href;
    bool layered = false; // "layer" (anonymous: layer empty) or "layer(name)"
    QString layer;
    QString supports; // the condition of "supports(…)"; empty for none
    QString media;    // the media query list; empty for all
};
// false for an @import rule a browser rejects (no address, a layer name that
// is none).
bool import_of(const css_rule& rule, css_import& out);
// An imported sheet's rules inside the groups of the import's conditions:
// @supports around @media around @layer, each only when the import names it.
QList<css_rule> imported_rules(const css_import& import, const QList<css_rule>& sheet);
// The same sheet inside "@media list { … }" (the media attribute of its element).
QList<css_rule> within_media(const QString& list, const QList<css_rule>& sheet);

// True when a browser holds an @supports condition on a screen: a declaration
// holds when the property is one a browser knows (a custom property, a
// standard one; for display, position and text-align the value too) with a
// value; selector(…) when the selector is one a browser reads; not, and, or;
// anything else (font-tech(), an unknown function) is false.
bool supports_holds(const QString& condition);

// True when a browser reads the selector (one of a list).
bool valid_selector(const QString& selector);

// The cascade layers of a page's style sheets, each by a number, 0 the rules
// of no layer. A layer's sublayers rank below its own rules, layers named
// earlier below those named later, and every layer below the rules of none;
// ranks() gives each layer its place in that order.
class layer_order {
public:
    int named(int parent, const QString& name);
    int anonymous(int parent) { return added(parent); }
    // The layer a dotted name ("a.b") names under parent; -1 for a name that
    // is no list of identifiers.
    int dotted(int parent, const QString& name);
    static bool valid(const QString& name);
    QList<int> ranks() const;
    int count() const { return int(m_children.size()); }

private:
    int added(int parent);
    QList<QList<int>> m_children{{}};
    QHash<QPair<int, QString>, int> m_byName;
};

// True when a media query list holds on the screen the page is shown on.
using media_test = std::function<bool(const QString& list)>;

// A rule that applies on the screen and where it stands.
struct rule_context {
    int layer = 0;              // in the page's layer_order
    QStringList media;          // the @media lists around it, outermost first
    QStringList supports;       // the @supports conditions around it
};
struct placed_rule {
    QString selectors; // as written (comments out)
    QString declarations;
    rule_context context;
};
// The style rules of a sheet that apply on the screen, in order, with their
// contexts; layers are named in layers as a browser names them (a layer
// named only where a condition does not hold is not named).
QList<placed_rule> applying_rules(const QList<css_rule>& sheet, layer_order& layers, const media_test& screen);

// A piece of style text the style engine parses on its own, in one layer.
struct sheet_chunk {
    int layer = 0;
    QString text;
};
// How much longer the longhands may make a page's style text in all (in
// characters): a page of many short shorthands is refused beyond it.
constexpr qint64 kMaxLonghandGrowth = kMaxPageBytes / 4;
// The text the style engine gets for a sheet, appended to chunks: the rules
// that apply on the screen in pieces of one layer each. A sheet without
// cascade layers is one piece with its @media blocks (those that hold) as
// written; with layers, @media blocks are left out of the text (each holds).
// room: how much longer the shorthands may make the text; below 0 when they
// made it longer.
void engine_chunks(const QList<css_rule>& sheet, layer_order& layers, const media_test& screen, qint64& room,
                   QList<sheet_chunk>& chunks);
// A declaration list (a style attribute, a rule's block) as the style engine
// gets it: without display declarations, shorthands written out.
QString engine_declarations(const QString& declarations, qint64& room);

// A character of a CSS name (identifier, class, id) as the style engine and
// the counts read one: letters, digits, "-", "_" and anything past ASCII.
bool css_name_char(QChar c);

} // namespace htmlcheck
