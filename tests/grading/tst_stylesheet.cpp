/*
 * Tests the style sheet reader in htmlcheck by feeding it sheets as text and comparing what comes
 * back as a single string. read_sheet turns a sheet into a flat list of css_rule entries, where
 * nesting shows as open and close entries rather than child lists. applying_rules, engine_chunks,
 * imported_rules and within_media each take that flat list. The walkers fill a layer_order as they
 * go, so the tests read its ranks() only after the walk. The screen predicate decides which media
 * lists hold.
 */
#include "grading/stylesheet.h"

#include <QTest>

using namespace htmlcheck;

// The page checker's reader of style sheets, fed sheets directly: what it
// reads of a sheet, which rules apply on a screen and in what context, which
// @import rules count, and the text the style engine gets.
class tst_stylesheet : public QObject {
    Q_OBJECT

    // The rules as one line: "style h1 {…}", "open media screen", "close",
    // "statement layer a, b", "block font-face", "stray", joined by " | ".
    static QString shape(const QList<css_rule>& rules)
    {
        QStringList out;
        for (const css_rule& r : rules) {
            switch (r.type) {
            // Trimming the block is why "h1 { color: red }" prints as "{color: red}" and an empty
            // block prints as "{}".
            case css_rule::kind::style: out << QStringLiteral("style %1 {%2}").arg(r.prelude, r.block.trimmed()); break;
            // The trailing trim drops the space left behind when the prelude is empty, so a bare
            // at-rule prints without a dangling blank.
            case css_rule::kind::statement: out << QStringLiteral("statement %1 %2").arg(r.name, r.prelude).trimmed(); break;
            case css_rule::kind::block: out << QStringLiteral("block %1").arg(r.name); break;
            case css_rule::kind::open: out << QStringLiteral("open %1 %2").arg(r.name, r.prelude).trimmed(); break;
            case css_rule::kind::close: out << QStringLiteral("close"); break;
            case css_rule::kind::stray: out << QStringLiteral("stray"); break;
            }
        }
        // Joining with " | " makes a failing case show as one readable string diff.
        return out.join(QStringLiteral(" | "));
    }

    // A screen for the tests: a list holds unless it names print.
    static bool screen(const QString& list) { return !list.contains(QLatin1String("print")); }

    // The rules that apply, each as "selectors" with "@rank" of its layer
    // when it has one (ranks: later layers higher, the rules of no layer
    // highest).
    static QString applying(const QString& sheet)
    {
        layer_order layers;
        const QList<placed_rule> rules = applying_rules(read_sheet(sheet), layers, screen);
        // Ranks are read only after applying_rules has met every layer; reading them earlier would
        // miss layers named later in the sheet.
        const QList<int> rank = layers.ranks();
        QStringList out;
        for (const placed_rule& r : rules)
            out << (r.context.layer == 0 ? r.selectors : QStringLiteral("%1@%2").arg(r.selectors).arg(rank[r.context.layer]));
        return out.join(QStringLiteral(", "));
    }

private slots:
    void readSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("rules");
        QTest::newRow("a comment is a blank between an at-rule's name and its prelude")
            << "@layer/**/base { h1 { color: red } }" << "open layer base | style h1 {color: red} | close";
        QTest::newRow("at-rule names in any letter case")
            << "@MEDIA screen { p { color: red } } @Media print { }" << "open media screen | style p {color: red} | close | open media print | close";
        QTest::newRow("comments in selectors and declarations")
            << "/* x { */ h1/* a */ { /* b */color: red }" << "style h1 {color: red}";
        // The "}" inside the quoted content does not end the block, so only two style rules come
        // out.
        QTest::newRow("braces in strings")
            << "p::after { content: \"} h1 { color: red\" } h1 { }" << "style p::after {content: \"} h1 { color: red\"} | style h1 {}";
        // Each block left open at the end of the sheet gets its own close entry: two opens here,
        // so two closes.
        QTest::newRow("blocks left open close at the end")
            << "@media screen { @supports (display: grid) { h1 { color: red" << "open media screen | open supports (display: grid) | style h1 {color: red} | close | close";
        // The unclosed string gets its closing quote in the block text.
        QTest::newRow("a string open at the end is closed")
            << "p::after { content: \"x" << "style p::after {content: \"x\"}";
        QTest::newRow("a closing brace that closes nothing")
            << "p { } } h1 { }" << "style p {} | stray | style h1 {}";
        QTest::newRow("blocks of declarations and statements")
            << "@font-face { font-family: x } @layer a, b; @namespace svg url(x);" << "block font-face | statement layer a, b | statement namespace svg url(x)";
        // The "<!--" and "-->" markers are skipped, and the rule between them is read as usual.
        QTest::newRow("the markers an old page hides its sheet in")
            << "<!-- h1 { color: red } -->" << "style h1 {color: red}";
        // "p color: red" never reaches a brace, so no entry is made for it.
        QTest::newRow("text without a block is no rule") << "h1 { } p color: red" << "style h1 {}";
        // The @import rules a browser honours: before any other rule but
        // @charset and layer statements; a rule it drops ends nothing.
        QTest::newRow("imports after @charset and layer statements")
            << "@charset \"utf-8\"; @layer base, theme; @import url(a.css) layer(theme); @layer x; @import \"b.css\";"
            << "statement charset \"utf-8\" | statement layer base, theme | statement import url(a.css) layer(theme) | statement layer x | statement import \"b.css\"";
        QTest::newRow("an import after a style rule is dropped")
            << "h1 { } @import \"a.css\";" << "style h1 {}";
        // A layer block ends the window for @import, so the later import does not appear at all.
        QTest::newRow("an import after a layer block is dropped")
            << "@layer a { } @import \"a.css\";" << "open layer a | close";
        QTest::newRow("an import after @media is dropped")
            << "@media screen { } @IMPORT \"a.css\";" << "open media screen | close";
        // A style rule with an unknown pseudo-class and an unknown statement are both rules a
        // browser drops, so they leave the import window open and the import is kept.
        QTest::newRow("an import after rules a browser drops")
            << "h1:hoverr { } @unknown x; @import \"a.css\";" << "style h1:hoverr {} | statement unknown x | statement import \"a.css\"";
        // A stray brace also ends the window.
        QTest::newRow("an import after a stray brace is dropped") << "} @import \"a.css\";" << "stray";
    }
    void readSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, rules);
        QCOMPARE(shape(read_sheet(sheet)), rules);
    }

    void importOf_data()
    {
        QTest::addColumn<QString>("prelude");
        QTest::addColumn<bool>("valid");
        // "-" marks an import with no layer, and "()" marks one with an anonymous layer.
        QTest::addColumn<QString>("read"); // href | layer | supports | media
        QTest::newRow("url") << "url(a.css)" << true << "a.css | - |  | ";
        // The CSS escape and the single space that ends it become one letter, giving "site.css".
        QTest::newRow("string with an escape and media") << "\"\\73 ite.css\" screen and (min-width: 10px)" << true
                                                         << "site.css | - |  | screen and (min-width: 10px)";
        QTest::newRow("named layer") << "url('a.css') layer(theme)" << true << "a.css | theme |  | ";
        // The bare LAYER keyword in capitals still counts, making the layer anonymous, with an
        // empty name.
        QTest::newRow("anonymous layer, media") << "url(a.css) LAYER print" << true << "a.css | () |  | print";
        // A bare declaration in supports() is kept wrapped in parentheses; in the next case, a
        // condition is kept as written.
        QTest::newRow("layer, supports, media") << "\"a.css\" layer(x.y) supports(display: grid) screen" << true
                                                << "a.css | x.y | (display: grid) | screen";
        QTest::newRow("supports of a condition") << "\"a.css\" supports(not (display: grid))" << true
                                                 << "a.css | - | not (display: grid) | ";
        // Two names separated by a blank are not a layer name, so import_of rejects the whole
        // prelude.
        QTest::newRow("a layer name that is none") << "url(a.css) layer(a b)" << false << "";
        QTest::newRow("no address") << "a.css" << false << "";
    }
    void importOf()
    {
        QFETCH(QString, prelude);
        QFETCH(bool, valid);
        QFETCH(QString, read);
        css_rule r;
        // import_of takes a css_rule, so the test builds an import statement by hand instead of
        // going through read_sheet.
        r.type = css_rule::kind::statement;
        r.name = QStringLiteral("import");
        r.prelude = prelude;
        css_import i;
        QCOMPARE(import_of(r, i), valid);
        // When the prelude is rejected, the fields of i are not checked.
        if (!valid) return;
        QCOMPARE(QStringLiteral("%1 | %2 | %3 | %4")
                     .arg(i.href, i.layered ? (i.layer.isEmpty() ? QStringLiteral("()") : i.layer) : QStringLiteral("-"),
                          i.supports, i.media),
                 read);
    }

    // The rules that apply on the screen, in order, with their layers' ranks.
    void applyingRules_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("rules");
        QTest::newRow("nested @media: every list must hold")
            << "@media print { @media screen { a { } } b { } } @media screen { @media all { c { } } }" << "c";
        // The unbalanced parenthesis makes the list fail, yet the block still closes normally, so
        // b after it applies.
        QTest::newRow("an unbalanced media query list holds nowhere") << "@media screen, ( { a { } } b { }" << "b";
        // A custom property such as --x counts as known, and "or" needs just one known side.
        QTest::newRow("@supports of declarations a browser knows")
            << "@supports (display: grid) { a { } } @supports (position: sticky) and (--x: 1) { b { } }"
               "@supports (display: grid) or (foo: bar) { c { } }"
            << "a, b, c";
        // The cases fail for different reasons: a "not" of a known declaration, an unknown value,
        // an unknown property, "and" with an unknown side, and font-tech().
        QTest::newRow("@supports that does not hold")
            << "@supports not (display: grid) { a { } } @supports (display: bogus) { b { } } @supports (foo: bar) { c { } }"
               "@supports (color: red) and (foo: bar) { d { } } @supports font-tech(color-COLRv1) { e { } }"
            << "";
        // Mixing "and" with "or" or "not" without parentheses, or giving a declaration without
        // parentheses, makes the condition unreadable, so the rule is dropped.
        QTest::newRow("@supports that a browser does not read")
            << "@supports (display: grid) and (color: red) or (x: y) { a { } } @supports display: grid { b { } } "
               "@supports not (display: bogus) and (color: red) { d { } } c { }"
            << "c";
        // selector() holds for a selector the reader knows; "not" of an unknown vendor
        // pseudo-element therefore holds.
        QTest::newRow("@supports selector()")
            << "@supports selector(h1:has(> p)) { a { } } @supports selector(h1:hoverr) { b { } } "
               "@supports not selector(::-moz-focus-inner) { c { } }"
            << "a, c";
        QTest::newRow("@supports nested in @media, and the other way")
            << "@media screen { @supports (display: flex) { a { } } } @supports (display: flex) { @media print { b { } } }" << "a";
        // An "of" list with a bad selector, "of" in nth-of-type, a bad argument, or one bad
        // selector in a list drops the whole rule.
        QTest::newRow("rules a browser does not read are left out")
            << "li:nth-child(2n of :hoverr) { } li:nth-child(2n+1 of .a, p) { } li:nth-of-type(2n of .a) { } "
               "li:nth-child(foo) { } li:nth-last-child(-n + 3) { } tr:NTH-CHILD(odd) { } a:hoverr, b { }"
            << "li:nth-child(2n+1 of .a, p), li:nth-last-child(-n + 3), tr:NTH-CHILD(odd)";
        // "@layer b, a" fixes b at rank 0 and a at rank 1 before either block appears.
        QTest::newRow("layers: in the order first named, rules of no layer last")
            << "@layer b, a; @layer a { x { } } @layer b { y { } } z { }" << "x@1, y@0, z";
        QTest::newRow("a layer named only where @media does not hold is not named")
            << "@media print { @layer b, a; @layer c { } } @layer a { x { } } @layer b { y { } }" << "x@0, y@1";
        QTest::newRow("a layer named only where @supports does not hold is not named")
            << "@supports (foo: bar) { @layer b; } @layer a { x { } } @layer b { y { } }" << "x@0, y@1";
        // "@layer c, d e" is rejected as a whole, c included; otherwise d would rank 2 rather than
        // 1.
        QTest::newRow("a layer named with a comment, one named wrongly")
            << "@layer/**/base { x { } } @layer a b { y { } } @layer c, d e; @layer d { z { } }" << "x@0, z@1";
        // outer.inner is the same layer as the nested inner, and it ranks below outer's own rules.
        QTest::newRow("sublayers below their layer's own rules")
            << "@layer outer { x { } @layer inner { y { } } } @layer outer.inner { z { } }" << "x@1, y@0, z@0";
        QTest::newRow("at-rule names in any letter case")
            << "@MEDIA print { a { } } @Media screen { b { } } @LAYER x { c { } } @SUPPORTS (display: grid) { d { } }"
            << "b, c@0, d";
        // Rules inside @container and @-moz-document never apply.
        QTest::newRow("@container and @document do not apply")
            << "@container (min-width: 1px) { a { } } @-moz-document url-prefix() { b { } } c { }" << "c";
    }
    void applyingRules()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, rules);
        QCOMPARE(applying(sheet), rules);
    }

    // An imported sheet's rules stand inside its conditions, and a layered
    // import names its layer even when the sheet is missing.
    void importedRules()
    {
        css_import import;
        import.layered = true;
        import.layer = QStringLiteral("theme");
        import.media = QStringLiteral("print");
        // The sheet reads as a style rule followed by a stray; the stray does not carry into the
        // wrapped rules.
        const QList<css_rule> sheet = read_sheet(QStringLiteral("h1 { } }"));
        QCOMPARE(shape(imported_rules(import, sheet)), QStringLiteral("open media print | open layer theme | style h1 {} | close | close"));
        import.media.clear();
        layer_order layers;
        // An empty imported sheet still contributes the layer's open and close, so theme is named
        // between the two base blocks.
        const QList<css_rule> page = read_sheet(QStringLiteral("@layer base { a { } }")) + imported_rules(import, {}) +
                                     read_sheet(QStringLiteral("@layer base { b { } }"));
        applying_rules(page, layers, screen);
        // base is counted once even though it is met twice.
        QCOMPARE(layers.count(), 3); // no layer, base, theme
        // within_media wraps a sheet in media only, with no layer.
        QCOMPARE(shape(within_media(QStringLiteral("screen"), sheet)), QStringLiteral("open media screen | style h1 {} | close"));
    }

    // The text the style engine gets: rules that apply, without rules for
    // pseudo-elements and display declarations, shorthands written out; a
    // sheet without layers keeps its @media blocks (those that hold), a
    // layered one is split by layer.
    void engineChunks_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("chunks"); // "rank: text", blanks squeezed
        // The ::before rule goes; the display declaration is cut, leaving its semicolon;
        // background becomes longhands; the print block goes; and the holding @supports is
        // unwrapped to "b{ }".
        QTest::newRow("one piece with its @media blocks")
            << "h1::before { color: red } h1 { display: block; background: #ffc none } @MEDIA screen { @media screen { p { } } } "
               "@media print { q { } } @supports (display: grid) { b { } }"
            << QStringList{"0: h1{; background-color:#ffc;background-image:none} @media screen{ @media screen{ p{ } } } b{ }"};
        // Once any layer exists, @media wrappers are dropped and a new chunk starts at each change
        // of layer, so a and c stay apart even though neither has a layer.
        QTest::newRow("pieces by layer, @media left out")
            << "a { } @layer x { @media screen { b { } } } c { } @media screen { @layer x { d { } } }"
            << QStringList{"1: a{ }", "0: b{ }", "1: c{ }", "0: d{ }"};
        // Stray braces pass through into the text unchanged.
        QTest::newRow("stray braces as they stand") << "p { } } h1 { }" << QStringList{"0: p{ } }h1{ }"};
    }
    void engineChunks()
    {
        QFETCH(QString, sheet);
        QFETCH(QStringList, chunks);
        layer_order layers;
        QList<sheet_chunk> out;
        // room is a budget passed by reference, and engine_chunks lowers it as shorthands grow
        // into longhands.
        qint64 room = kMaxLonghandGrowth;
        engine_chunks(read_sheet(sheet), layers, screen, room, out);
        const QList<int> rank = layers.ranks();
        QStringList got;
        // simplified() squeezes blanks so that the expected strings do not depend on spacing.
        for (const sheet_chunk& c : out) got << QStringLiteral("%1: %2").arg(rank[c.layer]).arg(c.text.simplified());
        QCOMPARE(got, chunks);
    }

    // A sheet of many short shorthands is stopped at the bound on how much
    // longer they make the text.
    void shorthandGrowth()
    {
        layer_order layers;
        QList<sheet_chunk> out;
        qint64 room = 100;
        // Twenty "border:0;" shorthands each expand, and 100 is too little room for all of them.
        engine_chunks(read_sheet(QStringLiteral("p{") + QStringLiteral("border:0;").repeated(20) + QLatin1Char('}')), layers,
                      screen, room, out);
        // Only the overrun is checked: room ending below zero.
        QVERIFY(room < 0);
    }

    // Nested however deep, a sheet is read and walked without recursion.
    void deepNesting()
    {
        const int levels = 200000;
        // At 200000 levels, reading or walking by recursion would exhaust the stack.
        const QString sheet = QStringLiteral("@layer a { ").repeated(levels) + QStringLiteral("p { }") + QStringLiteral("}").repeated(levels);
        const QList<css_rule> rules = read_sheet(sheet);
        // 200000 opens plus 200000 closes plus the one style rule gives 400001 entries.
        QCOMPARE(rules.size(), 2 * levels + 1);
        layer_order layers;
        // The only rule that applies is p.
        QCOMPARE(applying_rules(rules, layers, screen).size(), 1);
    }
};

// The tests run without a GUI application; the moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_stylesheet)
#include "tst_stylesheet.moc"
