// The eight page graders on mutated copies of the seed program's pages, solved
// and untouched: bytes flipped, slices repeated or cut, and fragments of
// markup and style sheets (selectors, at-rules, huge or negative numbers,
// spans, unclosed blocks, hostile style sheets: display values for the root,
// the body and table parts, floats and positions, huge numbers, deep nesting;
// linked and imported sheets that import themselves)
// spliced in anywhere. Whatever comes out, grading neither crashes nor hangs
// and gives a score between 0 and 10, and the page checker's work on each page
// (done once more in this process, under the sanitizers in their build) has no fault. The run lasts
// QORVEX_FUZZ_SECONDS (default 3) with a fixed seed, so a failure repeats; the
// sanitizer build runs it longer.
#include "checker_abort.h"
#include "grading/htmlcheck.h"
#include "material.h"
#include "pagequestions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Markup and style a page may hold, the odd and the extreme among them.
const char* const kFragments[] = {
    "<style>", "</style>", "<style>h1{text-align:center}</style>", "<style>*{color:red}</style>",
    "<style>@media screen{p{font-weight:bold}}</style>", "<style>@import url(x.css);</style>", "@media print{",
    "@font-face{font-family:x;src:url(", "{", "}", "{{{{", "}}}}", ";", ":", "!important", "/*", "*/",
    "<style>table td{border:1px solid}</style>", "<style>body p:first-child{font-style:italic}</style>",
    "<style>a:hover > b + i ~ u{color:#fff}</style>", "<style>[href^=\"x\"]{color:rgb(1,2,3)}</style>",
    "<style>p::before{content:\"x\"}</style>", "<style>:not(p){margin-left:auto}</style>",
    "<style>.a.b.c#d{border-width:thick}</style>", "<style>td{border:99999999999px solid red}</style>",
    "<style>p{margin-left:-1e308px;margin-right:calc(100% - 5px)}</style>",
    "<style>h1{color:rgba(999999999,-5,nan,2)}</style>", "<style>p{font:italic bold 12px/30px}</style>",
    "style=\"border: 1px solid #000\"", "style=\"text-align:\"", "style=\"color:#zzzzzz;font-weight:99999\"",
    "<table>", "</table>", "<tr>", "<td>", "</td>", "<th colspan=\"2147483647\">", "<td rowspan=\"0\">",
    "<td colspan=\"-1\">", "<col span=\"99999999\">", "<colgroup>", "<caption>", "<tbody>", "<thead>",
    "<font size=\"-99999999\" color=\"#\">", "<center>", "</center>", "<br>", "<br/>", "<p>", "</p>",
    "<div align=\"center\">", "<h1>", "</h1>", "<img src=\"../../../etc/passwd\" width=\"-1\">",
    "<img src=\"\" height=\"99999999999\">", "<a href=\"javascript:alert(1)\">", "<a href=\"\">", "</a>",
    "<ul><li><ol><li>", "<hr size=\"-5\">", "<title>", "</title>", "<meta charset=\"gbk\">",
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=big5\">", "<!--", "-->", "<![CDATA[",
    "<svg><style>p{color:red}</style></svg>", "<math><mi>", "<template><p>", "<frameset>", "&#0;",
    "&#x110000;", "&nbsp;&amp;&lt", "\xef\xbb\xbf", "\xff\xfe", "\x00", "<body bgcolor=\"#ffffcc\">",
    "<link rel=\"stylesheet\" href=\"style.css\">", "<base href=\"http://example.com/\">", "<base target=\"_blank\">",
    "<link rel=\"stylesheet\" href=\"../web1/style.css\" media=\"screen\">", "<style>@import \"style.css\" screen;</style>",
    "style=\"background:#cef none;border:solid\"", "<style>td{border:solid 2px}body{background:none #cef,url(x) fixed}</style>",
    // Hostile style sheets.
    "<style>html{display:table-cell}</style>", "<style>body{display:table-row}html{display:table}</style>",
    "<style>html,body{display:inline-table;position:fixed;float:left}</style>", "<style>*{display:table-column}</style>",
    "<style>table{display:inline}tr{display:block}td{display:table;position:absolute}</style>",
    "<style>td,th{display:table-caption;float:right}tbody{display:list-item}li{display:table-row-group}</style>",
    "<style>caption{display:table-footer-group}col{display:table-cell}colgroup{display:inline-block}</style>",
    "<style>tr>td+td{display:run-in}p{display:table-header-group;clear:both}</style>", "style=\"display:table-cell\"",
    "style=\"display:table-row;float:left;position:absolute;top:-99999999px\"", "<html style=\"display:table-cell\">",
    "<style>p{width:99999999999px;height:-1e308px;font-size:1e308pt;line-height:99999999;text-indent:-2147483649px}</style>",
    "<style>div{border-spacing:99999999px;padding:99999999px 1e308em;float:right;position:relative;left:-99999999px}</style>",
    "<style>table{border-collapse:collapse;border:2147483648px solid;width:1e308%;margin:0 auto}</style>",
    "<style>img{width:99999999999px;max-width:-1px;background:url(x) repeat 99999px 99999px}</style>",
    "<style>body{counter-increment:x 2147483647;column-count:2147483647;z-index:99999999999}</style>",
};

// Elements nested n deep: blocks, table parts, inline spans, lists.
QByteArray nested(QRandomGenerator& rnd)
{
    static const char* const openers[] = {"<div>", "<table><tr><td>", "<span>", "<ul><li>", "<td>", "<tr>", "<div style=\"display:table-cell\">"};
    return QByteArray(openers[rnd.bounded(int(std::size(openers)))]).repeated(1 + rnd.bounded(300));
}

QByteArray mutate(QByteArray b, QRandomGenerator& rnd)
{
    const int edits = 1 + rnd.bounded(4);
    for (int n = 0; n < edits; ++n) {
        const int at = b.isEmpty() ? 0 : rnd.bounded(int(b.size()) + 1);
        const int kind = rnd.bounded(7);
        if (kind <= 1) { // a fragment spliced in
            const char* f = kFragments[rnd.bounded(int(std::size(kFragments)))];
            b.insert(at, QByteArray(f, f[0] == '\0' ? 1 : int(qstrlen(f))));
        } else if (kind == 2 && !b.isEmpty()) { // a few bytes flipped
            for (int i = 0; i < 1 + rnd.bounded(4); ++i) b[rnd.bounded(int(b.size()))] = char(rnd.bounded(256));
        } else if (kind == 3) { // a slice repeated
            const int len = rnd.bounded(qMin<int>(512, int(b.size()) - at) + 1);
            b.insert(at, b.mid(at, len).repeated(1 + rnd.bounded(16)));
        } else if (kind == 4) { // a slice cut out
            b.remove(at, rnd.bounded(qMin<int>(512, int(b.size()) - at) + 1));
        } else if (kind == 5) { // deep nesting
            b.insert(at, nested(rnd));
        } else if (rnd.bounded(4) == 0) { // truncated
            b.truncate(at);
        }
    }
    return b;
}

} // namespace

class tst_mutated_pages : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QList<QByteArray> untouched; // the seeded page of each question

    QString folder() const { return tmp.path() + "/work/fropkt/"; }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

private slots:
    void init() { fail_on_checker_abort(); }

    void initTestCase()
    {
        use_built_page_checker();
        QVERIFY(tmp.isValid());
        for (const material_file& m : seed_material()) QVERIFY(write(tmp.path() + "/work/" + m.path, m.content));
        // The sheet the pages' links and imports name: it imports itself and
        // another folder's, holds hostile rules, "</style>" and an unclosed block.
        for (int id = 1; id <= 8; ++id)
            QVERIFY(write(folder() + QFileInfo(page_of(id)).path() + "/style.css",
                          "@import \"style.css\";\n@import url(../web1/style.css) print;\nhtml{display:table-cell}\n"
                          "td{border:solid}body{background:#cef none}p::after{content:\"</style><table><tr>\"}\np{color:red"));
        for (int id = 1; id <= 8; ++id) {
            QFile f(folder() + page_of(id));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(page_of(id)));
            untouched << f.readAll();
        }
    }

    void gradersSurviveMutatedPages()
    {
        const int seconds =
            qEnvironmentVariableIsSet("QORVEX_FUZZ_SECONDS") ? qEnvironmentVariableIntValue("QORVEX_FUZZ_SECONDS") : 3;
        QRandomGenerator rnd(20261215);
        QElapsedTimer t;
        t.start();
        int runs = 0;
        qint64 slowest = 0;
        int scored = 0; // pages that earned points
        while (t.elapsed() < seconds * 1000 || runs < 8) {
            const int id = 1 + runs % 8;
            // Later pages build on earlier mutations of the same question.
            QByteArray page = runs % 3 == 0 ? untouched[id - 1] : QByteArray();
            if (page.isEmpty()) {
                QFile f(folder() + page_of(id));
                if (f.open(QIODevice::ReadOnly)) page = f.readAll();
                if (page.size() > 256 * 1024 || page.isEmpty()) page = untouched[id - 1];
            }
            const QByteArray mutated = mutate(page, rnd);
            QVERIFY(write(folder() + page_of(id), mutated));
            QElapsedTimer one;
            one.start();
            const float score = grade_page(id, folder());
            const qint64 graded = one.elapsed();
            slowest = qMax(slowest, graded);
            if (score > 0) ++scored;
            // The checker's work once more in this process, where a sanitizer
            // reports any fault at once: a page it cannot load is refused, it
            // never crashes.
            const QString why = htmlcheck::page::load_here(folder(), page_of(id)).error();
            if (!(score >= 0 && score <= 10) || graded > 30000 || one.elapsed() - graded > 30000) {
                QFile keep(tmp.path() + "/failing.html");
                if (keep.open(QIODevice::WriteOnly)) keep.write(mutated);
                tmp.setAutoRemove(false);
                QFAIL(qPrintable(QStringLiteral("question %1, run %2: score %3 after %4 ms, %5 (page kept in %6)")
                                     .arg(id)
                                     .arg(runs)
                                     .arg(score)
                                     .arg(one.elapsed())
                                     .arg(why)
                                     .arg(keep.fileName())));
            }
            ++runs;
        }
        qInfo("%d mutated pages graded (%d earned points), the slowest in %lld ms", runs, scored, slowest);
    }
};

QTEST_MAIN(tst_mutated_pages)
#include "tst_mutated_pages.moc"
