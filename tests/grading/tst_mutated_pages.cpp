// The eight page graders on mutated copies of the seed program's pages, solved
// and untouched: bytes flipped, slices repeated or cut, and fragments of
// markup and style sheets (selectors, at-rules, huge or negative numbers,
// spans, unclosed blocks) spliced in anywhere. Whatever comes out, grading
// neither crashes nor hangs and gives a score between 0 and 10. The run lasts
// QORVEX_FUZZ_SECONDS (default 3) with a fixed seed, so a failure repeats; the
// sanitizer build runs it longer.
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
    "<link rel=\"stylesheet\" href=\"style.css\">", "<base href=\"http://example.com/\">",
};

QByteArray mutate(QByteArray b, QRandomGenerator& rnd)
{
    const int edits = 1 + rnd.bounded(4);
    for (int n = 0; n < edits; ++n) {
        const int at = b.isEmpty() ? 0 : rnd.bounded(int(b.size()) + 1);
        const int kind = rnd.bounded(6);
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
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        for (const material_file& m : seed_material()) QVERIFY(write(tmp.path() + "/work/" + m.path, m.content));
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
            slowest = qMax(slowest, one.elapsed());
            if (score > 0) ++scored;
            if (!(score >= 0 && score <= 10) || one.elapsed() > 30000) {
                QFile keep(tmp.path() + "/failing.html");
                if (keep.open(QIODevice::WriteOnly)) keep.write(mutated);
                tmp.setAutoRemove(false);
                QFAIL(qPrintable(QStringLiteral("question %1, run %2: score %3 after %4 ms (page kept in %5)")
                                     .arg(id)
                                     .arg(runs)
                                     .arg(score)
                                     .arg(one.elapsed())
                                     .arg(keep.fileName())));
            }
            ++runs;
        }
        qInfo("%d mutated pages graded (%d earned points), the slowest in %lld ms", runs, scored, slowest);
    }
};

QTEST_MAIN(tst_mutated_pages)
#include "tst_mutated_pages.moc"
