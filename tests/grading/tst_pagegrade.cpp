#include "checker_abort.h"
#include "material.h"
#include "grading/htmlcheck.h"
#include "grading/ue_pagegrade.h"
#include "pagequestions.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

using edits = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(edits)

// The eight page graders on the seed program's web folder: each question done
// in code (the page edited as an HTML editor would save it) earns 10 points,
// the untouched folder 0, a partly done page the points of what is right, and
// hostile pages (links out of the folder, huge or deeply nested files) earn
// nothing for what they fake and never hang or crash.
class tst_pagegrade : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString fropkt() const { return tmp.path() + "/work/fropkt/"; }

    static QString pageOf(int id) { return page_of(id); }

    // The largest peak memory (MB) of the page checkers run so far, and its
    // bound: a few pages' worth. Under AddressSanitizer every allocation has
    // red zones and its shadow (a page of deeply reopened formatting tags
    // peaks at 67 MB plain, 477 MB there), and freed memory waits in a
    // quarantine of up to 256 MB: four times the bound and the quarantine.
    static long checkerPeakMb()
    {
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        return children.ru_maxrss / 1024;
    }
    // The processor time (ms) of the page checkers run so far.
    static qint64 checkerCpuMs()
    {
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
        return ms(children.ru_utime) + ms(children.ru_stime);
    }
    static constexpr long kPlainCheckerPeakMb = 150;
#if defined(__SANITIZE_ADDRESS__)
    static constexpr long kCheckerPeakBoundMb = 4 * kPlainCheckerPeakMb + 256;
#else
    static constexpr long kCheckerPeakBoundMb = kPlainCheckerPeakMb;
#endif
    // The processor time (ms) of a checker that refuses a page by its counts
    // alone: its count is cheap, under a sanitizer too, where it runs
    // instrumented (the costliest such page took 1.5 s, 7 s there).
#if defined(__SANITIZE_ADDRESS__)
    static constexpr qint64 kQuickRefusalMs = 30000;
#else
    static constexpr qint64 kQuickRefusalMs = 5000;
#endif
    // The processor time (ms) of the two checker runs on a sound page at the
    // page bounds (grading it and loading it again): each well inside the
    // checker's limit of 60 s, half of it plain; under a sanitizer, where the
    // reading of sheets and the counts run instrumented (a framework's
    // 3,000-rule sheet at the tag bound takes some 31 s a run there), three
    // quarters of it.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr qint64 kSoundPagePairMs = 2 * 45000;
#else
    static constexpr qint64 kSoundPagePairMs = 2 * 30000;
#endif
    static float grade(int id, const QString& folder) { return grade_page(id, folder); }

    QByteArray seeded(int id)
    {
        QFile f(fropkt() + pageOf(id));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // Applies the edits to the seeded page and saves it under its name.
    void edit(int id, const edits& changes)
    {
        QString page = QString::fromUtf8(seeded(id));
        for (const auto& c : changes) {
            QVERIFY2(page.contains(c.first), qPrintable(c.first));
            page.replace(c.first, c.second);
        }
        write(fropkt() + pageOf(id), page.toUtf8());
    }

    // What each question asks, as edits of its page.
    static edits solution(int id)
    {
        switch (id) {
        case 1:
            return {{"<title>未命名网页</title>", "<title>我的学校</title>"},
                    {"<body>", "<body style=\"background-color: #ffffcc\">"},
                    {"<p>欢迎访问我的学校</p>", "<h1 style=\"text-align: center\">欢迎访问我的学校</h1>"},
                    {"</body>", "<hr>\n<p><a href=\"mailto:school@example.edu.cn\">联系我们</a></p>\n</body>"}};
        case 2:
            return {{"<p>课程表</p>",
                     "<p>课程表</p>\n<table border=\"1\" cellpadding=\"2\">\n<tbody>\n<tr><td>星期一</td><td>星期二</td></tr>\n"
                     "<tr><td></td><td></td></tr>\n<tr><td></td><td></td></tr>\n</tbody>\n</table>\n"
                     "<p><img src=\"flower.svg\" alt=\"\"></p>"},
                    {"<p>返回首页</p>", "<p><a href=\"index.html\">返回首页</a></p>"}};
        case 3:
            return {{"<title>未命名网页</title>", "<title>校园新闻</title>"},
                    {"<p>运动会圆满结束</p>", "<h2>运动会圆满结束</h2>\n<p><img src=\"run.svg\" width=\"200\"></p>"},
                    {"<p>我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</p>",
                     "<p><strong>我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</strong></p>"}};
        case 4:
            return {{"<title>未命名网页</title>", "<title>兴趣小组</title>"},
                    {"<body>", "<body bgcolor=\"#CCEEFF\">"},
                    {"<p>摄影小组</p>\n<p>书法小组</p>\n<p>编程小组</p>",
                     "<ul>\n<li>摄影小组</li>\n<li>书法小组</li>\n<li>编程小组</li>\n</ul>"},
                    {"<p>欢迎报名</p>", "<p><font color=\"#ff0000\">欢迎报名</font></p>"}};
        case 5:
            return {{"<title>未命名网页</title>", "<title>友情链接</title>"},
                    {"<p>中国教育网</p>", "<p><a href=\"http://www.example.edu.cn/\" target=\"_blank\">中国教育网</a></p>"},
                    {"<p>学校图书馆</p>", "<p><a href=\"library.html\">学校图书馆</a></p>"}};
        case 6:
            return {{"<title>未命名网页</title>", "<title>成绩统计</title>"},
                    {"<p>成绩统计表</p>",
                     "<p>成绩统计表</p>\n<table style=\"border: 1px solid #000000; margin-left: auto; margin-right: auto\">\n"
                     "<tr><th>姓名</th><th>语文</th><th>数学</th></tr>\n<tr><td></td><td></td><td></td></tr>\n"
                     "<tr><td></td><td></td><td></td></tr>\n<tr><td></td><td></td><td></td></tr>\n</table>"}};
        case 7:
            return {{"<title>未命名网页</title>", "<title>旅游景点</title>"},
                    {"<p>黄山</p>", "<h1 align=\"center\">黄山</h1>"},
                    {"著称于世。</p>", "著称于世。</p>\n<p><img src=\"huangshan.svg\" alt=\"黄山风景\"></p>"},
                    {"<p>返回首页</p>", "<p><a href=\"./index.html\">返回首页</a></p>"}};
        default:
            return {{"<title>未命名网页</title>", "<title>古诗欣赏</title>"},
                    {"<p>静夜思</p>", "<center><h2>静夜思</h2></center>"},
                    {"<p>李白</p>", "<p><em>李白</em></p>"},
                    {"低头思故乡。</p>", "低头思故乡。</p>\n<hr>"}};
        }
    }

private slots:
    void initTestCase() { use_built_page_checker(); }

    void init()
    {
        fail_on_checker_abort();
        QDir(tmp.path() + "/work").removeRecursively();
        for (const material_file& m : seed_material()) write(tmp.path() + "/work/" + m.path, m.content);
    }

    void untouchedIsZero_data()
    {
        QTest::addColumn<int>("id");
        for (int id = 1; id <= 8; ++id) QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void untouchedIsZero()
    {
        QFETCH(int, id);
        QCOMPARE(grade(id, fropkt()), 0.0f);
    }

    void solvedIsTen_data() { untouchedIsZero_data(); }
    void solvedIsTen()
    {
        QFETCH(int, id);
        edit(id, solution(id));
        QCOMPARE(grade(id, fropkt()), 10.0f);
    }

    // Each check passes and fails on its own.
    void partlyDone_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<edits>("changes");
        QTest::addColumn<float>("points");
        QTest::newRow("a: heading not centred, link above the rule")
            << 1
            << edits{{"<title>未命名网页</title>", "<title>我的学校</title>"},
                     {"<p>欢迎访问我的学校</p>", "<h1>欢迎访问我的学校</h1>"},
                     {"<body>", "<body>\n<p><a href=\"mailto:school@example.edu.cn\">联系我们</a></p><hr>"}}
            << 2.5f;
        QTest::newRow("a: background by style sheet")
            << 1 << edits{{"</head>", "<style>p { color: red }\nbody { background-color: rgb(255, 255, 204) }</style>\n</head>"}} << 2.5f;
        QTest::newRow("b: 2 x 2 table, link to the other folder's home page")
            << 2
            << edits{{"<p>课程表</p>", "<p>课程表</p><table border=\"1\"><tr><td>星期一</td><td>星期二</td></tr>"
                                     "<tr><td></td><td></td></tr></table>"},
                     {"<p>返回首页</p>", "<p><a href=\"../web1/index.html\">返回首页</a></p>"}}
            << 2.5f;
        QTest::newRow("b: picture above the table")
            << 2
            << edits{{"<p>课程表</p>", "<p><img src=\"flower.svg\"></p><p>课程表</p><table border=\"2\">"
                                     "<tr><td>星期一</td><td>星期二</td></tr><tr><td></td><td></td></tr>"
                                     "<tr><td></td><td></td></tr></table>"}}
            << 2.5f;
        QTest::newRow("c: width 300, bold by style")
            << 3
            << edits{{"<p>运动会圆满结束</p>", "<h2>运动会圆满结束</h2><img src=\"run.svg\" style=\"width: 300px\">"},
                     {"<p>我校第三十", "<p style=\"font-weight: bold\">我校第三十"}}
            << 5.0f;
        QTest::newRow("d: numbered list, blue text")
            << 4
            << edits{{"<p>摄影小组</p>\n<p>书法小组</p>\n<p>编程小组</p>",
                      "<ol><li>摄影小组</li><li>书法小组</li><li>编程小组</li></ol>"},
                     {"<p>欢迎报名</p>", "<p style=\"color: rgb(0, 0, 255)\">欢迎报名</p>"}}
            << 0.0f;
        QTest::newRow("e: same window, missing page")
            << 5
            << edits{{"<p>中国教育网</p>", "<p><a href=\"HTTP://WWW.EXAMPLE.EDU.CN\">中国教育网</a></p>"},
                     {"<p>学校图书馆</p>", "<p><a href=\"librar.html\">学校图书馆</a></p>"}}
            << 2.5f;
        QTest::newRow("f: 3 x 3, left")
            << 6
            << edits{{"<p>成绩统计表</p>", "<p>成绩统计表</p><table border=\"1\"><tr><td>姓名</td><td>语文</td><td>数学</td></tr>"
                                         "<tr><td></td><td></td><td></td></tr><tr><td></td><td></td><td></td></tr></table>"}}
            << 2.5f;
        QTest::newRow("g: alt missing, heading left")
            << 7
            << edits{{"<p>黄山</p>", "<h1>黄山</h1>"}, {"<p>返回首页</p>", "<p><img src=\"huangshan.svg\"></p>"}} << 0.0f;
        QTest::newRow("h: rule above the poem, bold author")
            << 8 << edits{{"<p>静夜思</p>", "<hr><h2 align=\"center\">静夜思</h2>"}, {"<p>李白</p>", "<p><b>李白</b></p>"}}
            << 2.5f;
    }
    void partlyDone()
    {
        QFETCH(int, id);
        QFETCH(edits, changes);
        QFETCH(float, points);
        edit(id, changes);
        QCOMPARE(grade(id, fropkt()), points);
    }

    // A page saved in GBK reads the same, with its charset declared or, as a
    // browser in a Chinese locale reads bytes that are not UTF-8, without.
    void gbkPage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("declared");
        for (int id = 1; id <= 8; ++id) {
            QTest::addRow("%d declared", id) << id << true;
            QTest::addRow("%d undeclared", id) << id << false;
        }
    }
    void gbkPage()
    {
        QFETCH(int, id);
        QFETCH(bool, declared);
        edit(id, solution(id));
        QString page = QString::fromUtf8(seeded(id));
        QVERIFY(page.contains("<meta charset=\"utf-8\">\n"));
        page.replace("<meta charset=\"utf-8\">\n", declared ? "<meta charset=\"gbk\">\n" : "");
        QStringEncoder gbk("GBK");
        write(fropkt() + pageOf(id), gbk.encode(page));
        QCOMPARE(grade(id, fropkt()), 10.0f);
    }

    // Whole pages as written by hand with a style sheet, and as the office
    // suite's web editor saves them: graded as a browser shows them.
    void asShown_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<float>("points");
        const QByteArray row3 = "<tr><td>星期一</td><td>星期二</td></tr><tr><td></td><td></td></tr><tr><td></td><td></td></tr>";
        const QByteArray tail2 = "<p><img src=\"flower.svg\"></p><p><a href=\"index.html\">返回首页</a></p>";
        QTest::newRow("a: heading centred by an element rule")
            << 1 << QByteArray("<title>我的学校</title><style>h1 { text-align: center }\nbody { background: #ffffcc }</style>")
            << QByteArray("<h1>欢迎访问我的学校</h1><hr><p><a href=\"mailto:school@example.edu.cn\">联系我们</a></p>") << 10.0f;
        // A rule for a pseudo-element styles that pseudo-element only: the
        // common reset for every element and its ::before and ::after boxes
        // leaves the rest of the sheet in force.
        const QByteArray home = "<h1>欢迎访问我的学校</h1><hr><p><a href=\"mailto:school@example.edu.cn\">联系我们</a></p>";
        auto homeStyled = [](const QByteArray& rules) {
            return "<title>我的学校</title><style>" + rules + "\nh1 { text-align: center }\nbody { background: #ffffcc }</style>";
        };
        QTest::newRow("a: reset for every element and its ::before and ::after")
            << 1 << homeStyled("*, *::before, *::after { box-sizing: border-box }") << home << 10.0f;
        QTest::newRow("a: old-style *:before and *:after with content")
            << 1 << homeStyled("*:before, *:after { content: \"\"; box-sizing: inherit }") << home << 10.0f;
        QTest::newRow("a: the root's ::before")
            << 1 << homeStyled("html::before { content: \"x\"; background: #fff }") << home << 10.0f;
        QTest::newRow("a: ::before of the body's children")
            << 1 << homeStyled("body > *::before { content: \"\"; display: block }") << home << 10.0f;
        QTest::newRow("a: ::before and ::after rules do not style their element")
            << 1 << homeStyled("h1::before, h1::after { text-align: left }\nbody::after { background: #fff }") << home << 10.0f;
        QTest::newRow("a: rules for other pseudo-elements do not style their element")
            << 1
            << homeStyled("h1::first-line, h1::first-letter, h1::selection, h1::marker { text-align: left }\n"
                          "body::selection, body::-webkit-scrollbar, ::placeholder { background: #fff }")
            << home << 10.0f;
        // Pseudo-element rules inside @media, with comments and strings
        // around them, and a selector list that keeps its other selectors.
        QTest::newRow("a: pseudo-element rules in @media, comments and strings")
            << 1
            << homeStyled("@media screen { /* a { */ p::after { content: \"} h1 { text-align: left !important }\" } "
                          "h1::before, h1 { color: navy } }\n"
                          "a[title=\"::before\"], hr:not(.x)::after { color: red }")
            << home << 10.0f;
        QTest::newRow("a: the element's selector kept beside a pseudo-element's")
            << 1 << QByteArray("<title>我的学校</title><style>h1::first-line, h1 { text-align: center }\nbody { background: #ffffcc }</style>")
            << home << 10.0f;
        QTest::newRow("a: centred ::before only")
            << 1 << QByteArray("<title>我的学校</title><style>h1::before { text-align: center }\nbody { background: #ffffcc }</style>")
            << home << 7.5f;
        // A template's content is no part of the page: neither its style
        // sheets nor its elements count. An SVG picture's style sheet applies
        // to the page.
        QTest::newRow("a: a style sheet in a template")
            << 1 << homeStyled("") + "<template><style>h1 { text-align: left } body { background: #fff }</style></template>"
            << home << 10.0f;
        QTest::newRow("a: the centring only in a template's style sheet")
            << 1 << QByteArray("<title>我的学校</title><template><style>h1 { text-align: center }</style></template>"
                               "<style>body { background: #ffffcc }</style>")
            << home << 7.5f;
        QTest::newRow("a: the centred heading only in a template")
            << 1 << QByteArray("<title>我的学校</title><style>body { background: #ffffcc }</style>")
            << "<template><div><h1 align=\"center\">欢迎访问我的学校</h1></div></template><h1>欢迎访问我的学校</h1>" +
                   home.mid(home.indexOf("<hr>"))
            << 7.5f;
        QTest::newRow("a: the link only in a template")
            << 1 << homeStyled("")
            << QByteArray("<h1>欢迎访问我的学校</h1><hr><template><p><a href=\"mailto:school@example.edu.cn\">联系我们</a></p></template>")
            << 7.5f;
        QTest::newRow("a: a style sheet in an SVG picture")
            << 1 << QByteArray("<title>我的学校</title>")
            << "<svg width=\"10\" height=\"10\"><style>h1 { text-align: center } body { background: #ffffcc }</style>"
               "<rect width=\"10\" height=\"10\"/></svg>" + home
            << 10.0f;
        // A template changes nothing else on the page: what follows it, in
        // the body, the head or a paragraph, is styled as without it.
        const QByteArray inert = "<template><i>x</i></template>";
        const QByteArray centred = "<title>我的学校</title><style>h1 { text-align: center }\nbody { background: #ffffcc }</style>";
        QTest::newRow("a: a template before the heading") << 1 << centred << inert + home << 10.0f;
        QTest::newRow("a: a template in the head") << 1 << inert + centred << home << 10.0f;
        QTest::newRow("a: a template in a later paragraph")
            << 1 << centred
            << "<h1>欢迎访问我的学校</h1><hr><p>" + inert + "<a href=\"mailto:school@example.edu.cn\">联系我们</a></p>" << 10.0f;
        QTest::newRow("a: a template around the heading's wrapper, then the heading in a div")
            << 1 << centred << "<div>" + inert + "</div>" + inert + "<div>" + home + "</div>" << 10.0f;

        // Sheet forms a browser reads otherwise than they look: each page is
        // shown solved; the rules after the centring must not apply.
        auto centredThen = [](const QByteArray& rules) {
            return "<title>我的学校</title><style>h1 { text-align: center }\nbody { background: #ffffcc }\n" + rules +
                   "</style>";
        };
        // A selector list with one selector a browser does not read drops
        // the whole rule; a pseudo-element it knows leaves the others.
        QTest::newRow("a: a list with an unknown pseudo-element is dropped whole")
            << 1 << centredThen("h1, h1::-foo-bar { text-align: left }") << home << 10.0f;
        QTest::newRow("a: a list with an unknown pseudo-class is dropped whole")
            << 1 << centredThen("h1, h1:hoverr { text-align: left }") << home << 10.0f;
        QTest::newRow("a: a list with another browser's pseudo-element is dropped whole")
            << 1 << centredThen("input::-moz-placeholder, h1 { text-align: left }") << home << 10.0f;
        QTest::newRow("a: a list with an unknown pseudo-class inside :not() is dropped whole")
            << 1 << centredThen("h1, p:not(.a, :hoverr) { text-align: left }") << home << 10.0f;
        QTest::newRow("a: a list with an empty selector is dropped whole")
            << 1 << centredThen("h1, { text-align: left }\nh1 > , p { text-align: left }") << home << 10.0f;
        QTest::newRow("a: a list with a known pseudo-element keeps its other selectors")
            << 1 << centredThen("h1, h1::before, *::after { text-align: left }") << home << 7.5f;
        QTest::newRow("a: a -webkit- pseudo-element is read")
            << 1 << centredThen("input::-webkit-input-placeholder, h1, ::-webkit-foo { text-align: left }") << home << 7.5f;
        QTest::newRow("a: a list of known pseudo-classes applies")
            << 1
            << centredThen("a:hover, p:nth-child(2n+1), li:not(.x) > a, div:has(> img), :is(p, :bogus), H1:FIRST-CHILD, h1 "
                           "{ text-align: left }")
            << home << 7.5f;
        // Cascade layers: their rules apply below the rules of no layer, a
        // later layer over an earlier one, whatever the selectors.
        QTest::newRow("a: rules in a layer apply")
            << 1 << QByteArray("<title>我的学校</title><style>@layer base { h1 { text-align: center } body { background: #ffffcc } }</style>")
            << home << 10.0f;
        QTest::newRow("a: rules of no layer win over a layer's more specific ones, before or after them")
            << 1
            << QByteArray("<title>我的学校</title><style>h1 { text-align: center }\n"
                          "@layer base { html body h1 { text-align: left } body { background: #fff } }\n"
                          "body { background: #ffffcc }</style>")
            << home << 10.0f;
        QTest::newRow("a: a layer's important rule wins over the rules of no layer")
            << 1 << centredThen("") + "<style>@layer top { h1 { text-align: left !important } }</style>" << home << 7.5f;
        QTest::newRow("a: a layer's rules lose to the rules of no layer, even specific ones")
            << 1
            << QByteArray("<title>我的学校</title><style>@layer a { html body h1 { text-align: center } body { background: #ffffcc } }\n"
                          "h1 { text-align: left }</style>")
            << home << 7.5f;
        QTest::newRow("a: a later layer wins over an earlier one")
            << 1 << centredThen("@layer a { html body h1 { text-align: left } }\n@layer b { h1 { text-align: center } }") << home
            << 10.0f;
        QTest::newRow("a: a layer statement orders the layers")
            << 1
            << QByteArray("<title>我的学校</title><style>@layer b, a;\n@layer a { h1 { text-align: center } }\n"
                          "@layer b { html body h1 { text-align: left } }\nbody { background: #ffffcc }</style>")
            << home << 10.0f;
        QTest::newRow("a: layers in the order first named")
            << 1
            << QByteArray("<title>我的学校</title><style>@layer a { h1 { text-align: center } }\n"
                          "@layer b { html body h1 { text-align: left } }\n@layer a { body { background: #ffffcc } }</style>")
            << home << 7.5f;
        QTest::newRow("a: a layer's own rules over its sublayers'")
            << 1
            << QByteArray("<title>我的学校</title><style>@layer outer { h1 { text-align: center } "
                          "@layer inner { html body h1 { text-align: left } } }\n"
                          "@layer outer.inner { body h1 { text-align: left } }\nbody { background: #ffffcc }</style>")
            << home << 10.0f;
        QTest::newRow("a: a layer inside @media for the screen")
            << 1
            << QByteArray("<title>我的学校</title><style>@media screen { @layer a { h1 { text-align: center } } "
                          "body { background: #ffffcc } }</style>")
            << home << 10.0f;
        QTest::newRow("a: a layer inside @media for print")
            << 1
            << QByteArray("<title>我的学校</title><style>@media print { @layer a { h1 { text-align: center } } }\n"
                          "body { background: #ffffcc }</style>")
            << home << 7.5f;
        QTest::newRow("a: a layer named wrongly is dropped")
            << 1 << centredThen("@layer a b { h1 { text-align: left } }\n@layer c; @layer d.e, f g; @layer c, d { p { color: red } }")
            << home << 10.0f;
        QTest::newRow("a: a layer named wrongly is dropped, the only centring")
            << 1 << QByteArray("<title>我的学校</title><style>@layer a b { h1 { text-align: center } }\nbody { background: #ffffcc }</style>")
            << home << 7.5f;
        // Sheet forms a browser reads as any other: a comment between an
        // at-rule's name and its prelude, at-rule names in capitals,
        // @supports that holds; and ones it drops: @media inside @media
        // that does not hold, a layer named only for print, an invalid
        // selector in :nth-child(… of …).
        QTest::newRow("a: a comment after @layer")
            << 1 << QByteArray("<title>我的学校</title><style>@layer/**/base { h1 { text-align: center } body { background: #ffffcc } }</style>")
            << home << 10.0f;
        QTest::newRow("a: @MEDIA and @Media")
            << 1 << QByteArray("<title>我的学校</title><style>@MEDIA screen { h1 { text-align: center } }\n"
                               "@Media screen { body { background: #ffffcc } }</style>")
            << home << 10.0f;
        QTest::newRow("a: @media screen inside @media print")
            << 1 << centredThen("@media print { @media screen { h1 { text-align: left } body { background: #fff } } }") << home
            << 10.0f;
        QTest::newRow("a: @supports that holds")
            << 1 << QByteArray("<title>我的学校</title><style>@supports (display: grid) { h1 { text-align: center } }\n"
                               "@supports (not (display: bogus)) and (--x: 1) { body { background: #ffffcc } }</style>")
            << home << 10.0f;
        QTest::newRow("a: @supports that does not hold")
            << 1 << centredThen("@supports not (display: grid) { h1 { text-align: left } }\n@supports (foo: bar) { body { background: #fff } }")
            << home << 10.0f;
        QTest::newRow("a: a layer named only for print does not order the layers")
            << 1
            << QByteArray("<title>我的学校</title><style>@media print { @layer b, a; }\n@layer a { html body h1 { text-align: left } }\n"
                          "@layer b { h1 { text-align: center } }\nbody { background: #ffffcc }</style>")
            << home << 10.0f;
        QTest::newRow("a: an invalid selector in :nth-child(… of …) drops the rule")
            << 1 << centredThen("h1:nth-child(2n of :hoverr), h1 { text-align: left }") << home << 10.0f;
        // A browser that runs scripts reads a noscript element's content as
        // text: its style sheets do not apply.
        QTest::newRow("a: a style sheet in noscript in the head")
            << 1 << centred + "<noscript><style>h1 { text-align: left } body { background: #fff }</style></noscript>" << home
            << 10.0f;
        QTest::newRow("a: a style sheet in noscript in the body")
            << 1 << centred << "<noscript><style>h1 { text-align: left }</style><p>请启用脚本</p></noscript>" + home << 10.0f;
        QTest::newRow("a: the centred heading only in noscript")
            << 1 << QByteArray("<title>我的学校</title><style>body { background: #ffffcc }</style>")
            << "<noscript><h1 align=\"center\">欢迎访问我的学校</h1></noscript><h1>欢迎访问我的学校</h1>" + home.mid(home.indexOf("<hr>"))
            << 7.5f;
        // Of the titled sheets only the preferred set applies: those with the
        // first title met; sheets without a title apply beside them.
        QTest::newRow("a: a titled sheet alone")
            << 1 << QByteArray("<title>我的学校</title><style title=\"主要\">h1 { text-align: center } body { background: #ffffcc }</style>")
            << home << 10.0f;
        QTest::newRow("a: sheets of another title do not apply")
            << 1
            << QByteArray("<title>我的学校</title><style title=\"main\">h1 { text-align: center }</style>"
                          "<style title=\"plain\">h1 { text-align: left } body { background: #fff }</style>"
                          "<style>body { background: #ffffcc }</style><style title=\"main\">p { color: navy }</style>"
                          "<style title=\"Main\">h1 { text-align: left }</style>")
            << home << 10.0f;
        QTest::newRow("a: an empty title is no title")
            << 1 << centred + "<style title=\"\">h1 { text-align: left }</style><style title=\"x\">p { color: red }</style>" << home
            << 7.5f;
        // A <style> of another type than CSS is not read as CSS.
        QTest::newRow("a: style blocks of other types")
            << 1
            << centred + "<style type=\"text/less\">h1 { text-align: left }</style>"
                         "<style type=\"text/css; charset=utf-8\">body { background: #fff }</style>"
            << home << 10.0f;
        QTest::newRow("a: style blocks of the CSS type in any letter case")
            << 1
            << QByteArray("<title>我的学校</title><style type=\"TEXT/css\">h1 { text-align: center }</style>"
                          "<style type=\"\">body { background: #ffffcc }</style>")
            << home << 10.0f;
        QTest::newRow("a: element rule overridden by the heading's own style")
            << 1 << QByteArray("<title>我的学校</title><style>h1 { text-align: center }</style>")
            << QByteArray("<h1 style=\"text-align: left\">欢迎访问我的学校</h1>") << 2.5f;
        QTest::newRow("a: centred through the enclosing block")
            << 1 << QByteArray("<title>我的学校</title><style>.top { text-align: center }</style>")
            << QByteArray("<div class=\"top\"><h1>欢迎访问我的学校</h1></div>") << 5.0f;
        QTest::newRow("c: bold by a class rule of weight 600")
            << 3 << QByteArray("<title>校园新闻</title><style>p.lead { font-weight: 600 }</style>")
            << QByteArray("<h2>运动会圆满结束</h2><p><img src=\"run.svg\" width=\"200\"></p>"
                          "<p class=\"lead\">我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</p>") << 10.0f;
        QTest::newRow("c: weight 500 is not bold")
            << 3 << QByteArray("<title>校园新闻</title><style>.lead { font-weight: 500 }</style>")
            << QByteArray("<h2>运动会圆满结束</h2><p class=\"lead\">我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</p>")
            << 5.0f;
        QTest::newRow("c: strong made normal by a rule")
            << 3 << QByteArray("<title>校园新闻</title><style>strong { font-weight: normal }</style>")
            << QByteArray("<p><strong>我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</strong></p>") << 2.5f;
        QTest::newRow("c: picture embedded and exported under a new name")
            << 3 << QByteArray("<title>校园新闻</title>")
            << QByteArray("<h2>运动会圆满结束</h2><p><img src=\"news_html_m5e3c1a2.gif\" width=\"200\"></p>"
                          "<p><b>我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</b></p>") << 7.5f;
        // Addresses as a browser resolves them: a backslash is a slash, and
        // the first base element with an address stands for the page's.
        const QByteArray newsBody = "<h2>运动会圆满结束</h2><p><img src=\"%1\" width=\"200\"></p>"
                                    "<p><b>我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</b></p>";
        auto news = [&](const char* src) { return QString::fromUtf8(newsBody).arg(QLatin1String(src)).toUtf8(); };
        QTest::newRow("c: picture addressed with a backslash") << 3 << QByteArray("<title>校园新闻</title>") << news(".\\run.svg")
                                                                << 10.0f;
        QTest::newRow("c: picture addressed through the parent folder with backslashes")
            << 3 << QByteArray("<title>校园新闻</title>") << news("..\\web3\\run.svg") << 10.0f;
        QTest::newRow("c: picture addressed out of the web folder with backslashes")
            << 3 << QByteArray("<title>校园新闻</title>") << news("..\\..\\run.svg") << 7.5f;
        QTest::newRow("c: picture resolved against the base element")
            << 3 << QByteArray("<title>校园新闻</title><base href=\"../web3/\">") << news("run.svg") << 10.0f;
        QTest::newRow("c: picture resolved against a base in another folder")
            << 3 << QByteArray("<title>校园新闻</title><base href=\"pics/\">") << news("run.svg") << 7.5f;
        QTest::newRow("c: picture resolved against a web base")
            << 3 << QByteArray("<title>校园新闻</title><base href=\"http://www.example.edu.cn/\">") << news("run.svg") << 7.5f;
        QTest::newRow("d: red by a class rule")
            << 4 << QByteArray("<title>兴趣小组</title><style>body { background-color: #cceeff }\n.red { color: #FF0000 }</style>")
            << QByteArray("<ul><li>摄影小组</li><li>书法小组</li><li>编程小组</li></ul><p class=\"red\">欢迎报名</p>") << 10.0f;
        QTest::newRow("d: red rule for another class")
            << 4 << QByteArray("<title>兴趣小组</title><style>.red { color: #FF0000 }</style>")
            << QByteArray("<ul><li>摄影小组</li><li>书法小组</li><li>编程小组</li></ul><p class=\"blue\">欢迎报名</p>") << 5.0f;
        QTest::newRow("h: id and class rules, lines ended by <br>")
            << 8 << QByteArray("<title>古诗欣赏</title><style>#t { text-align: center }\n.author { font-style: italic }</style>")
            << QByteArray("<h2 id=\"t\">静夜思</h2><p class=\"author\">李白</p>"
                          "<p>床前明月光，疑是地上霜。<br>举头望明月，低头思故乡。</p><hr>") << 10.0f;
        QTest::newRow("h: italic inherited, rule above the poem")
            << 8 << QByteArray("<title>古诗欣赏</title>")
            << QByteArray("<div style=\"font-style: italic\"><p>李白</p></div><hr>"
                          "<p>床前明月光，疑是地上霜。<br>举头望明月，低头思故乡。</p>") << 5.0f;
        QTest::newRow("h: emphasis made normal by a rule")
            << 8 << QByteArray("<title>古诗欣赏</title><style>em { font-style: normal }</style>")
            << QByteArray("<p><em>李白</em></p>") << 2.5f;
        QTest::newRow("b: editor's table, a 1px border on every cell")
            << 2 << QByteArray("<title>课程表</title>")
            << QByteArray("<p>课程表</p><table width=\"100%\" cellpadding=\"4\" cellspacing=\"0\">") +
                   QByteArray(row3).replace("<td>", "<td style=\"border: 1px solid #000000; padding: 0.1cm\">") +
                   "</table>" + tail2 << 10.0f;
        QTest::newRow("b: editor's table, collapsed cell borders")
            << 2 << QByteArray("<title>课程表</title><style>td.l { border-top: 1px solid #000000; border-bottom: 1px solid "
                               "#000000; border-left: 1px solid #000000; border-right: none }\n"
                               "td.r { border: 1px solid #000000 }</style>")
            << QByteArray("<p>课程表</p><table cellspacing=\"0\">") +
                   QByteArray(row3).replace("<td>星期一", "<td class=\"l\">星期一").replace("<td></td><td>", "<td class=\"l\"></td><td>")
                       .replace("<td>", "<td class=\"r\">") + "</table>" + tail2 << 10.0f;
        QTest::newRow("b: one cell without its left border")
            << 2 << QByteArray("<title>课程表</title><style>td { border: 1px solid black }\ntd.x { border-left: none }</style>")
            << QByteArray("<p>课程表</p><table>") + QByteArray(row3).replace("<td>星期一", "<td class=\"x\">星期一") + "</table>" + tail2
            << 7.5f;
        QTest::newRow("b: cells with 2px borders")
            << 2 << QByteArray("<title>课程表</title><style>td { border: 2px solid black }</style>")
            << QByteArray("<p>课程表</p><table>") + row3 + "</table>" + tail2 << 7.5f;
        QTest::newRow("b: cell borders without a style are not drawn")
            << 2 << QByteArray("<title>课程表</title><style>td { border-width: 1px }</style>")
            << QByteArray("<p>课程表</p><table>") + row3 + "</table>" + tail2 << 7.5f;
        QTest::newRow("b: a row too many")
            << 2 << QByteArray("<title>课程表</title>")
            << QByteArray("<p>课程表</p><table border=\"1\">") + row3 + "<tr><td></td><td></td></tr></table>" + tail2 << 7.5f;
        // A link without a target of its own opens where the first base
        // element with a target says.
        const QByteArray links = "<p><a href=\"http://www.example.edu.cn/\"%1>中国教育网</a></p>"
                                 "<p><a href=\"library.html\">学校图书馆</a></p>";
        auto linksWith = [&](const char* target) { return QString::fromUtf8(links).arg(QLatin1String(target)).toUtf8(); };
        QTest::newRow("e: new window by the base element")
            << 5 << QByteArray("<title>友情链接</title><base target=\"_blank\">") << linksWith("") << 10.0f;
        QTest::newRow("e: the link's own target before the base element's")
            << 5 << QByteArray("<title>友情链接</title><base target=\"_blank\">") << linksWith(" target=\"_self\"")
            << 7.5f;
        QTest::newRow("e: the link's own empty target before the base element's")
            << 5 << QByteArray("<title>友情链接</title><base target=\"_blank\">") << linksWith(" target=\"\"") << 7.5f;
        QTest::newRow("e: the first base element with a target")
            << 5 << QByteArray("<title>友情链接</title><base href=\"./\"><base target=\"_blank\"><base target=\"_self\">")
            << linksWith("") << 10.0f;
        // A base or title element in an SVG picture or a template is no
        // element of the page: it has no effect in a browser.
        QTest::newRow("e: web address with backslashes")
            << 5 << QByteArray("<title>友情链接</title>")
            << QByteArray("<p><a href=\"http:\\\\www.example.edu.cn\\\" target=\"_blank\">中国教育网</a></p>"
                          "<p><a href=\"library.html\">学校图书馆</a></p>")
            << 10.0f;
        QTest::newRow("e: a base element in an SVG picture")
            << 5 << QByteArray("<title>友情链接</title>") << "<svg><base target=\"_blank\"/></svg>" + linksWith("") << 7.5f;
        QTest::newRow("e: a base element in a template")
            << 5 << QByteArray("<title>友情链接</title><template><base target=\"_blank\"></template>") << linksWith("") << 7.5f;
        QTest::newRow("e: a base element after one in a template")
            << 5 << QByteArray("<title>友情链接</title><template><base target=\"_self\"></template><base target=\"_blank\">")
            << linksWith("") << 10.0f;
        QTest::newRow("e: the title in an SVG picture only")
            << 5 << QByteArray() << "<svg><title>友情链接</title></svg>" + linksWith(" target=\"_blank\"") << 7.5f;
        QTest::newRow("e: the title in a template only")
            << 5 << QByteArray("<template><title>友情链接</title></template>") << linksWith(" target=\"_blank\"") << 7.5f;
        QTest::newRow("e: the title after one in a template")
            << 5 << QByteArray("<template><title>链接</title></template><title>友情链接</title>")
            << linksWith(" target=\"_blank\"") << 10.0f;
        QTest::newRow("e: a base element for the same window")
            << 5 << QByteArray("<title>友情链接</title><base target=\"_self\"><base target=\"_blank\">") << linksWith("")
            << 7.5f;
        QTest::newRow("f: a row too many")
            << 6 << QByteArray("<title>成绩统计</title>")
            << QByteArray("<p>成绩统计表</p><table border=\"1\" align=\"center\"><tr><td>姓名</td><td>语文</td><td>数学</td></tr>") +
                   QByteArray("<tr><td></td><td></td><td></td></tr>").repeated(4) + "</table>" << 7.5f;
    }
    void asShown()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(float, points);
        write(fropkt() + pageOf(id), "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">" + head + "</head>\n<body>\n" +
                                         body + "\n</body></html>\n");
        if (id == 3) write(fropkt() + "web3/news_html_m5e3c1a2.gif", "GIF89a");
        QCOMPARE(grade(id, fropkt()), points);
    }

    // Pages as other writers style them, with class and id rules: each check
    // reads what the browser computes, and style rules override the
    // presentational attributes.
    void computedStyle_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<float>("points");
        const QByteArray home = "<h1>欢迎访问我的学校</h1><hr><p><a href=\"mailto:school@example.edu.cn\">联系我们</a></p>";
        const QByteArray centredHome = "<style>h1 { text-align: center }\n";
        QTest::newRow("a: body background by a class rule")
            << 1 << centredHome + ".paper { background-color: #FFFFCC }" << "<body class=\"paper\">" + home << 10.0f;
        QTest::newRow("a: body background by an id rule, shorthand with a picture")
            << 1 << centredHome + "#main { background: #ffc url(paper.png) repeat-x }" << "<body id=\"main\">" + home << 10.0f;
        QTest::newRow("a: background of the root element")
            << 1 << centredHome + "html { background: #ffffcc }" << "<body>" + home << 10.0f;
        QTest::newRow("a: the root's background is the page's, not the body's")
            << 1 << centredHome + "html { background-color: #ffffff }\nbody { background-color: #ffffcc }" << "<body>" + home
            << 7.5f;
        QTest::newRow("a: a transparent root takes the body's background")
            << 1 << centredHome + "html { background: none }\nbody { background-color: #ffffcc }" << "<body>" + home << 10.0f;
        QTest::newRow("a: class rule for another class")
            << 1 << centredHome + ".paper { background-color: #ffffcc }" << "<body class=\"plain\">" + home << 7.5f;
        QTest::newRow("a: bgcolor overridden by a rule")
            << 1 << centredHome + "body { background-color: #ffffff }" << "<body bgcolor=\"#ffffcc\">" + home << 7.5f;
        // The background shorthand as a browser reads it: its parts in any
        // order, what it leaves out reset, a value a browser rejects ignored.
        QTest::newRow("a: shorthand, colour before none")
            << 1 << centredHome + "body { background: #ffc none; }" << "<body>" + home << 10.0f;
        QTest::newRow("a: shorthand, none before the colour")
            << 1 << centredHome + "body { background: none #FFFFCC }" << "<body>" + home << 10.0f;
        QTest::newRow("a: shorthand, colour before position, repeat and attachment")
            << 1 << centredHome + "body { background: #ffffcc url(paper.png) center top no-repeat fixed }" << "<body>" + home
            << 10.0f;
        QTest::newRow("a: shorthand, colour in the last of two layers")
            << 1 << centredHome + "body { background: url(a.png) repeat-x, rgb(255, 255, 204) url(b.png) 0 0 / 50% auto }"
            << "<body>" + home << 10.0f;
        QTest::newRow("a: shorthand with a colour in a layer before the last is ignored")
            << 1 << centredHome + "body { background: #ffffcc url(a.png), url(b.png) }" << "<body>" + home << 7.5f;
        QTest::newRow("a: shorthand with two colours is ignored")
            << 1 << centredHome + "body { background-color: #ffffcc }\nbody { background: #ffc #fff }" << "<body>" + home
            << 10.0f;
        QTest::newRow("a: shorthand without a colour resets an earlier one")
            << 1 << centredHome + "body { background-color: #ffffcc }\nbody { background: url(paper.png) repeat-y }"
            << "<body>" + home << 7.5f;
        QTest::newRow("a: shorthand none takes bgcolor away")
            << 1 << centredHome + "body { background: none }" << "<body bgcolor=\"#ffffcc\">" + home << 7.5f;
        QTest::newRow("a: shorthand in the style attribute")
            << 1 << centredHome << "<body style=\"background: #ffc none\">" + home << 10.0f;
        QTest::newRow("a: important shorthand before a later rule")
            << 1 << centredHome + "body { background: #ffc none !important }\nbody { background-color: #fff }"
            << "<body>" + home << 10.0f;

        const QByteArray scores = "<p>成绩统计表</p>%1<table border=\"1\" %2><tr><td>姓名</td><td>语文</td><td>数学</td></tr>" +
                                  QByteArray("<tr><td></td><td></td><td></td></tr>").repeated(3) + "</table>%3";
        auto table = [&](const char* before, const char* attrs, const char* after) {
            return "<body>" + QString::fromUtf8(scores).arg(before, attrs, after).toUtf8();
        };
        QTest::newRow("f: centred by a class rule's margins")
            << 6 << QByteArray("<style>table.grid { margin: 0 auto }") << table("", "class=\"grid\"", "") << 10.0f;
        QTest::newRow("f: centred by an id rule's side margins")
            << 6 << QByteArray("<style>#scores { margin-left: auto; margin-right: auto }") << table("", "id=\"scores\"", "")
            << 10.0f;
        QTest::newRow("f: centred text does not centre the table")
            << 6 << QByteArray("<style>.wrap { text-align: center }") << table("<div class=\"wrap\">", "", "</div>") << 7.5f;
        QTest::newRow("f: align=\"center\" overridden by a margin rule")
            << 6 << QByteArray("<style>table { margin-left: 0 }") << table("", "align=\"center\"", "") << 7.5f;
        QTest::newRow("f: inside a centring block")
            << 6 << QByteArray("<style>") << table("<div align=\"center\">", "", "</div>") << 10.0f;
        QTest::newRow("f: centring block whose text a rule sets left")
            << 6 << QByteArray("<style>div { text-align: left }") << table("<div align=\"center\">", "", "</div>") << 7.5f;
        QTest::newRow("f: block with a left rule inside <center>")
            << 6 << QByteArray("<style>div { text-align: left }") << table("<center><div>", "", "</div></center>") << 7.5f;

        const QByteArray row3 = "<tr><td>星期一</td><td>星期二</td></tr><tr><td></td><td></td></tr><tr><td></td><td></td></tr>";
        const QByteArray tail2 = "<p><img src=\"flower.svg\"></p><p><a href=\"index.html\">返回首页</a></p>";
        QTest::newRow("b: border attribute taken away by a class rule")
            << 2 << QByteArray("<style>.plain { border: 0 }")
            << "<body><p>课程表</p><table class=\"plain\" border=\"1\">" + row3 + "</table>" + tail2 << 7.5f;
        QTest::newRow("b: border attribute with a rule for other properties")
            << 2 << QByteArray("<style>table { border-collapse: collapse; width: 80% }")
            << "<body><p>课程表</p><table border=\"1\">" + row3 + "</table>" + tail2 << 10.0f;
        QTest::newRow("b: border attribute taken away by border-style: none alone")
            << 2 << QByteArray("<style>table { border-style: none }")
            << "<body><p>课程表</p><table border=\"1\">" + row3 + "</table>" + tail2 << 7.5f;
        QTest::newRow("b: border: solid without a width is medium, not the attribute's 1")
            << 2 << QByteArray("<style>table { border: solid }")
            << "<body><p>课程表</p><table border=\"1\">" + row3 + "</table>" + tail2 << 7.5f;
        QTest::newRow("b: border shorthand in any order")
            << 2 << QByteArray("<style>table { border: solid #000 1px }")
            << "<body><p>课程表</p><table>" + row3 + "</table>" + tail2 << 10.0f;
        QTest::newRow("b: border shorthand without a style resets it")
            << 2 << QByteArray("<style>table { border-style: solid }\ntable { border: 1px }")
            << "<body><p>课程表</p><table>" + row3 + "</table>" + tail2 << 7.5f;
        QTest::newRow("b: cell borders by the side shorthands")
            << 2
            << QByteArray("<style>td { border-top: 1px solid; border-right: solid 1px; border-bottom: #000 1px solid; "
                          "border-left: 1px #000 solid }")
            << "<body><p>课程表</p><table>" + row3 + "</table>" + tail2 << 10.0f;
        QTest::newRow("b: table and cells solid without a width are medium")
            << 2 << QByteArray("<style>table, td { border-style: solid }")
            << "<body><p>课程表</p><table>" + row3 + "</table>" + tail2 << 7.5f;
        QTest::newRow("b: table and cells solid, 1px wide")
            << 2 << QByteArray("<style>table, td { border-style: solid; border-width: 1px }")
            << "<body><p>课程表</p><table>" + row3 + "</table>" + tail2 << 10.0f;
        QTest::newRow("b: cell borders made solid without a width")
            << 2 << QByteArray("<style>td { border: 1px solid }\ntd { border: solid }")
            << "<body><p>课程表</p><table>" + row3 + "</table>" + tail2 << 7.5f;

        const QByteArray news = "<h2>运动会圆满结束</h2><p>%1</p><p><b>我校第三十届田径运动会于十月二十日在学校体育场隆重开幕。</b></p>";
        auto picture = [&](const char* img) { return "<body>" + QString::fromUtf8(news).arg(img).toUtf8(); };
        QTest::newRow("c: picture width by a class rule")
            << 3 << QByteArray("<style>img.photo { width: 200px }") << picture("<img class=\"photo\" src=\"run.svg\">") << 10.0f;
        QTest::newRow("c: width attribute overridden by a class rule")
            << 3 << QByteArray("<style>.half { width: 50% }") << picture("<img class=\"half\" src=\"run.svg\" width=\"200\">")
            << 7.5f;
        QTest::newRow("c: width attribute overridden by an id rule")
            << 3 << QByteArray("<style>#pic { width: 300px }") << picture("<img id=\"pic\" src=\"run.svg\" width=\"200\">")
            << 7.5f;
    }
    void computedStyle()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, style);
        QFETCH(QByteArray, body);
        QFETCH(float, points);
        static const char* const titles[] = {"我的学校", "课程表", "校园新闻", "", "", "成绩统计"};
        write(fropkt() + pageOf(id), QByteArray("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                                         titles[id - 1] + "</title>\n" + style + "\n</style>\n</head>\n" + body +
                                         "\n</body>\n</html>\n");
        QCOMPARE(grade(id, fropkt()), points);
    }

    // Style sheets the page links and imports from its web folder apply as in
    // a browser, in document order with its <style> blocks; a sheet outside
    // the folder, through a link out of it, missing or no regular file is left
    // out, and so is an import that leads back to a sheet importing it.
    // files: name (relative to the page's folder) and content; "@fifo" makes a
    // FIFO, "@link TARGET" a symbolic link to TARGET.
    void linkedSheets_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<edits>("files");
        QTest::addColumn<float>("points");
        const QString look = "h1 { text-align: center }\nbody { background: #ffc none }";
        const QByteArray link = "<link rel=\"stylesheet\" href=\"site.css\">";
        QTest::newRow("linked sheet") << link << edits{{"site.css", look}} << 10.0f;
        QTest::newRow("no sheet") << link << edits{} << 5.0f;
        QTest::newRow("linked sheet in a subfolder, named in other letter case")
            << QByteArray("<link rel=\"stylesheet\" href=\"Style/Site.CSS\">") << edits{{"style/site.css", look}} << 10.0f;
        QTest::newRow("rel keywords in any case")
            << QByteArray("<link rel=\" StyleSheet \" type=\"Text/CSS\" href=\"site.css\">") << edits{{"site.css", look}}
            << 10.0f;
        QTest::newRow("addresses with backslashes")
            << QByteArray("<link rel=\"stylesheet\" href=\"css\\main.css\">")
            << edits{{"css/main.css", "@import \"parts\\\\look.css\";"}, {"css/parts/look.css", look}} << 10.0f;
        QTest::newRow("@import url() with an escaped backslash")
            << QByteArray("<style>@import url(css\\\\site.css);</style>") << edits{{"css/site.css", look}} << 10.0f;
        QTest::newRow("@import of a string whose backslash escapes a letter")
            << QByteArray("<style>@import \"css\\site.css\";</style>") << edits{{"css/site.css", look}, {"csssite.css", ""}}
            << 5.0f;
        QTest::newRow("@import of a string with a hex escape")
            << QByteArray("<style>@import \"\\73 ite.css\";</style>") << edits{{"site.css", look}} << 10.0f;
        QTest::newRow("backslashes out of the web folder")
            << QByteArray("<link rel=\"stylesheet\" href=\"..\\..\\site.css\">") << edits{{"../../site.css", look}} << 5.0f;
        QTest::newRow("linked sheet resolved against the base element")
            << "<base href=\"style/\">" + link << edits{{"style/site.css", look}, {"site.css", "h1 { text-align: left }"}}
            << 10.0f;
        QTest::newRow("imported sheet resolved against the base element")
            << QByteArray("<base href=\"style/x.html\"><style>@import \"site.css\";</style>") << edits{{"style/site.css", look}}
            << 10.0f;
        QTest::newRow("the first base element with an address")
            << "<base target=\"_self\"><base href=\"style/\"><base href=\"other/\">" + link
            << edits{{"style/site.css", look}, {"other/site.css", "h1 { text-align: left }"}} << 10.0f;
        QTest::newRow("a base element in a template")
            << "<template><base href=\"other/\"></template>" + link
            << edits{{"site.css", look}, {"other/site.css", "h1 { text-align: left }"}} << 10.0f;
        QTest::newRow("a linked sheet in a template")
            << "<template>" + link + "</template>" << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("a linked sheet in a template beside one on the page")
            << link + "<template><link rel=\"stylesheet\" href=\"plain.css\"></template>"
            << edits{{"site.css", look}, {"plain.css", "h1 { text-align: left }\nbody { background: #fff }"}} << 10.0f;
        QTest::newRow("a link in an SVG picture is no style sheet link")
            << QByteArray("<svg><link rel=\"stylesheet\" href=\"site.css\"/></svg>") << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("a base written with a backslash")
            << "<base href=\"style\\\">" + link << edits{{"style/site.css", look}} << 10.0f;
        QTest::newRow("a base named without a final slash is a file")
            << "<base href=\"style\">" + link << edits{{"style/site.css", look}} << 5.0f;
        QTest::newRow("a base on the web")
            << "<base href=\"http://www.example.edu.cn/\">" + link << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("a base out of the web folder")
            << "<base href=\"../../\">" + link << edits{{"../../site.css", look}} << 5.0f;
        QTest::newRow("a disabled linked sheet")
            << "<style>" + look.toUtf8() + "</style><link rel=\"stylesheet\" href=\"plain.css\" disabled>"
            << edits{{"plain.css", "h1 { text-align: left }\nbody { background: #fff }"}} << 10.0f;
        QTest::newRow("a disabled linked sheet alone")
            << QByteArray("<link rel=\"stylesheet\" href=\"site.css\" disabled=\"false\">") << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("a linked sheet in noscript")
            << "<noscript>" + link + "</noscript>" << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("linked sheets of the first title and without one")
            << QByteArray("<link rel=\"alternate stylesheet\" title=\"plain\" href=\"plain.css\">"
                          "<link rel=\"stylesheet\" title=\"main\" href=\"site.css\">"
                          "<link rel=\"stylesheet\" title=\"plain\" href=\"plain.css\"><link rel=\"stylesheet\" href=\"bg.css\">")
            << edits{{"site.css", "h1 { text-align: center }"},
                     {"plain.css", "h1 { text-align: left }\nbody { background: #fff }"},
                     {"bg.css", "body { background: #ffc }"}}
            << 10.0f;
        QTest::newRow("a titled <style> before a titled linked sheet")
            << "<style title=\"plain\">p { color: navy }</style>" + QByteArray("<link rel=\"stylesheet\" title=\"main\" href=\"site.css\">")
            << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("linked sheet of a CSS type with a charset")
            << QByteArray("<link rel=\"stylesheet\" type=\"text/css; charset=utf-8\" href=\"site.css\">") << edits{{"site.css", look}}
            << 5.0f;
        QTest::newRow("@import into a layer")
            << QByteArray("<style>@import \"site.css\" layer(base);</style>") << edits{{"site.css", look}} << 10.0f;
        QTest::newRow("@import into a layer, below the page's rules")
            << QByteArray("<style>@import url(site.css) layer screen;\nh1 { text-align: left }</style>")
            << edits{{"site.css", "html body h1 { text-align: center }\nbody { background: #ffc }"}} << 7.5f;
        QTest::newRow("@import into a layer after the layers' order")
            << QByteArray("<style>@layer base, theme;\n@import url(site.css) layer(theme);\n@layer base { h1 { text-align: left } }</style>")
            << edits{{"site.css", look}} << 10.0f;
        QTest::newRow("@import after a layer statement")
            << QByteArray("<style>@layer base;\n@import url(site.css);</style>") << edits{{"site.css", look}} << 10.0f;
        QTest::newRow("@import after a layer block is ignored")
            << QByteArray("<style>@layer base { }\n@import url(site.css);</style>") << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("alternate style sheet")
            << QByteArray("<link rel=\"alternate stylesheet\" href=\"site.css\">") << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("type other than text/css")
            << QByteArray("<link rel=\"stylesheet\" type=\"text/less\" href=\"site.css\">") << edits{{"site.css", look}}
            << 5.0f;
        QTest::newRow("linked sheet for print")
            << QByteArray("<link rel=\"stylesheet\" media=\"print\" href=\"site.css\">") << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("<style> block for print")
            << QByteArray("<style media=\"print\">h1 { text-align: left }</style>") + link << edits{{"site.css", look}}
            << 10.0f;
        QTest::newRow("<style> block for the screen")
            << link + QByteArray("<style media=\"screen and (min-width: 100px)\">h1 { text-align: left }</style>")
            << edits{{"site.css", look}} << 7.5f;
        QTest::newRow("a media query with an unclosed parenthesis")
            << link + QByteArray("<style>@media screen, ( { h1 { text-align: left } }</style>") << edits{{"site.css", look}}
            << 10.0f;
        QTest::newRow("a later <style> block before the linked sheet")
            << link + "<style>body { background: #fff }</style>" << edits{{"site.css", look}} << 7.5f;
        QTest::newRow("the linked sheet before an earlier <style> block")
            << "<style>body { background: #fff }</style>" + link << edits{{"site.css", look}} << 10.0f;
        QTest::newRow("a later linked sheet before an earlier one")
            << link + "<link rel=\"stylesheet\" href=\"plain.css\">"
            << edits{{"site.css", look}, {"plain.css", "h1 { text-align: left }"}} << 7.5f;
        QTest::newRow("@import in a <style> block")
            << QByteArray("<style>@charset \"utf-8\";\n@import url(\"site.css\");\nh1 { color: navy }</style>")
            << edits{{"site.css", look}} << 10.0f;
        QTest::newRow("@import before the block's own rules")
            << QByteArray("<style>@import 'site.css';\nbody { background: #fff }</style>") << edits{{"site.css", look}} << 7.5f;
        QTest::newRow("@import after a rule is ignored")
            << QByteArray("<style>h1 { color: navy }\n@import \"site.css\";</style>") << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("@import for print")
            << QByteArray("<style>@import \"site.css\" print;</style>") << edits{{"site.css", look}} << 5.0f;
        QTest::newRow("@import for the screen")
            << QByteArray("<style>@import url(site.css) screen;</style>") << edits{{"site.css", look}} << 10.0f;
        QTest::newRow("imports resolved against the importing sheet")
            << QByteArray("<link rel=\"stylesheet\" href=\"css/main.css\">")
            << edits{{"css/main.css", "@import \"parts/look.css\";"}, {"css/parts/look.css", look}, {"parts/look.css", ""}}
            << 10.0f;
        QTest::newRow("sheets that import each other")
            << QByteArray("<link rel=\"stylesheet\" href=\"a.css\">")
            << edits{{"a.css", "@import \"b.css\";\n@import \"a.css\";\nh1 { text-align: center }"},
                     {"b.css", "@import \"a.css\";\nbody { background: #ffc }\nh1 { text-align: left }"}}
            << 10.0f;
        QTest::newRow("an unclosed block of an imported sheet ends with it")
            << QByteArray("<style>@import \"a.css\";\nh1 { text-align: center }</style>")
            << edits{{"a.css", "body { background: #ffc }\np { color: red"}} << 10.0f;
        QTest::newRow("a sheet holding </style>")
            << link << edits{{"site.css", "h1::after { content: \"</style><p>\" }\n" + look}} << 10.0f;
        QTest::newRow("a sheet making the root a table cell")
            << link << edits{{"site.css", "html { display: table-cell }\n" + look}} << 10.0f;
        QTest::newRow("a sheet in GBK, named by @charset")
            << QByteArray("<link rel=\"stylesheet\" href=\"gbk.css\">")
            << edits{{"gbk.css", "@gbk@charset \"gbk\";\nh1[title=\"标题\"] { text-align: center }\nbody { background: #ffc }"}}
            << 10.0f;
        QTest::newRow("sheet outside the web folder")
            << QByteArray("<link rel=\"stylesheet\" href=\"../../site.css\">") << edits{{"../../site.css", look}} << 5.0f;
        QTest::newRow("link out of the web folder")
            << link << edits{{"../../look.css", look}, {"site.css", "@link ../../look.css"}} << 5.0f;
        QTest::newRow("link inside the web folder")
            << link << edits{{"../web2/look.css", look}, {"site.css", "@link ../web2/look.css"}} << 10.0f;
        QTest::newRow("FIFO in place of the sheet") << link << edits{{"site.css", "@fifo"}} << 5.0f;
        QTest::newRow("sheet over the size bound")
            << link << edits{{"site.css", look + QString(3 * 1024 * 1024, QLatin1Char(' '))}} << 0.0f;
        QTest::newRow("sheets over the size bound together")
            << link + QByteArray("<link rel=\"stylesheet\" href=\"more.css\">").repeated(2)
            << edits{{"site.css", look}, {"more.css", QString(1024 * 1024, QLatin1Char(' '))}} << 0.0f;
        QTest::newRow("references over the bound")
            << QByteArray("<link rel=\"stylesheet\" href=\"missing.css\">").repeated(40) + link
            << edits{{"site.css", look}} << 0.0f;
        QTest::newRow("imports fanning out over the bound")
            << QByteArray("<link rel=\"stylesheet\" href=\"0.css\">")
            << [] {
                   edits e;
                   for (int i = 0; i < 12; ++i)
                       e << qMakePair(QStringLiteral("%1.css").arg(i), QStringLiteral("@import \"%1.css\";\n").arg(i + 1).repeated(2));
                   return e;
               }()
            << 0.0f;
    }
    void linkedSheets()
    {
        QFETCH(QByteArray, head);
        QFETCH(edits, files);
        QFETCH(float, points);
        const QString dir = fropkt() + "web1/";
        for (const auto& [name, content] : files) {
            const QString path = QDir::cleanPath(dir + name);
            QDir().mkpath(QFileInfo(path).path());
            if (content == "@fifo") {
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else if (content.startsWith("@link ")) {
                QVERIFY(QFile::link(QDir::cleanPath(dir + content.mid(6)), path));
            } else if (content.startsWith("@gbk")) {
                QStringEncoder gbk("GBK");
                write(path, gbk.encode(content.mid(4)));
            } else {
                write(path, content.toUtf8());
            }
        }
        const QByteArray h1 = head.contains("gbk.css") ? "<h1 title=\"标题\">" : "<h1>";
        write(dir + "index.html", "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>我的学校</title>" + head +
                                      "</head>\n<body>\n" + h1 +
                                      "欢迎访问我的学校</h1><hr><p><a href=\"mailto:school@example.edu.cn\">联系我们</a></p>\n"
                                      "</body></html>\n");
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(grade(1, fropkt()), points);
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    }

    // A page whose style sheet or style attributes make the root a table cell
    // (or table parts of anything) is styled like any other.
    void tableDisplays_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QByteArray>("root"); // the root element's style attribute
        QTest::newRow("root as a table cell") << QByteArray("html { display: table-cell }") << QByteArray();
        QTest::newRow("body as a table row, in a comment's shadow") << QByteArray("/* x */ body {/**/display: table-row }")
                                                                   << QByteArray();
        QTest::newRow("root as a table cell, behind a comment") << QByteArray("html { color: black;/* x */display: table-cell }")
                                                               << QByteArray();
        QTest::newRow("table parts turned around")
            << QByteArray("table { display: inline } tr { display: table-cell; float: left } td { display: table; position: absolute }")
            << QByteArray();
        QTest::newRow("root as a table cell by its style attribute") << QByteArray() << QByteArray("display: table-cell");
        QTest::newRow("root as a table cell by its style attribute, behind a comment")
            << QByteArray() << QByteArray("color: black;/* x */display: table-cell");
    }
    void tableDisplays()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QByteArray, root);
        edit(2, solution(2));
        QByteArray page = seeded(2).replace("</head>", "<style>" + rules + "</style></head>")
                              .replace("<table ", "<table style=\"display: table-row-group\" ");
        if (!root.isEmpty()) {
            QVERIFY(page.contains("<html lang=\"zh-CN\">"));
            page.replace("<html lang=\"zh-CN\">", "<html lang=\"zh-CN\" style=\"" + root + "\">");
        }
        write(fropkt() + pageOf(2), page);
        QCOMPARE(grade(2, fropkt()), 10.0f);
    }

    // The page checker runs in a process of its own. One that cannot run at
    // all (missing, not executable, not a program, or failing on a sound page
    // too) is the installation's fault: the page is not judged (no points on
    // the 0-to-10 scale). One that fails only on the examinee's page (crashes,
    // hangs, fails, answers garbage or a cut answer there) costs that page its
    // points and nothing more.
    void checkerFails_data()
    {
        QTest::addColumn<QByteArray>("script"); // the checker, a shell script ("" for none)
        QTest::addColumn<QFile::Permissions>("mode");
        QTest::addColumn<float>("points");
        const QFile::Permissions runnable = QFile::ReadOwner | QFile::ExeOwner;
        const float fault = ue_pagegrade::checker_fault;
        const QByteArray real = "\"" PAGECHECK_DIR "/pagecheck\"";
        const QByteArray onThisPage = "case \"$2\" in web2/*) %1;; esac\nexec " + real + " \"$@\"";
        const auto only = [&](const char* what) { return QByteArray(onThisPage).replace("%1", what); };
        QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << runnable << fault;
        QTest::newRow("hangs") << QByteArray("exec sleep 600") << runnable << fault;
        QTest::newRow("exits with an error") << QByteArray("exit 3") << runnable << fault;
        QTest::newRow("answers garbage") << QByteArray("echo garbage") << runnable << fault;
        QTest::newRow("answer cut short") << real + " \"$@\" | head -c 300" << runnable << fault;
        QTest::newRow("loads no page") << "exec " + real + " \"$1\" no-such-page.html" << runnable << fault;
        QTest::newRow("missing") << QByteArray() << runnable << fault;
        QTest::newRow("not executable") << "exec " + real + " \"$@\"" << QFile::Permissions(QFile::ReadOwner) << fault;
        QTest::newRow("not a program") << QByteArray("\x7f" "ELF garbage") << runnable << fault;
        QTest::newRow("crashes on this page only") << only("kill -SEGV $$") << runnable << 0.0f;
        QTest::newRow("hangs on this page only") << only("exec sleep 600") << runnable << 0.0f;
        QTest::newRow("exits with an error on this page only") << only("exit 3") << runnable << 0.0f;
        QTest::newRow("answers garbage on this page only") << only("echo garbage; exit 0") << runnable << 0.0f;
    }
    void checkerFails()
    {
        QFETCH(QByteArray, script);
        QFETCH(QFile::Permissions, mode);
        QFETCH(float, points);
        edit(2, solution(2));
        QCOMPARE(grade(2, fropkt()), 10.0f);
        QTemporaryDir program;
        QVERIFY(program.isValid());
        if (!script.isEmpty()) {
            write(program.filePath("pagecheck"), script.startsWith('\x7f') ? script : "#!/bin/sh\n" + script + "\n");
            QVERIFY(QFile::setPermissions(program.filePath("pagecheck"), mode));
        }
        paths::set_program_folder(program.path());
        htmlcheck::set_checker_wait_limit(2000);
        htmlcheck::start_grading_run();
        const float got = grade(2, fropkt());
        htmlcheck::start_grading_run();
        const htmlcheck::page page = htmlcheck::page::load(fropkt(), pageOf(2));
        htmlcheck::set_checker_wait_limit(0);
        use_built_page_checker();
        QCOMPARE(got, points);
        QVERIFY(!page.ok());
        QCOMPARE(page.checker_fault(), points < 0);
    }

    // The checker is bounded by the work it does, not by the time a loaded
    // machine takes to let it do it: one given a tiny share of a processor
    // (the lowest priority, on one processor beside busy loops) earns the
    // page its points though it needs far longer than the wait bound, since
    // waiting for a processor is no waiting on nothing. One that burns
    // processor time past its limit is refused by name; one that waits on
    // nothing, also in short sleeps that use a little processor time each
    // and with SIGTERM ignored, is ended by the wait bound; and one that
    // works on without end is ended by the bound on the whole check, far
    // before its processor limit. Each ends within its bound.
    void checkerLoad_data()
    {
        QTest::addColumn<QByteArray>("script"); // what the checker does on web2's page
        QTest::addColumn<int>("busy");          // busy loops beside it on its processor
        QTest::addColumn<int>("cpuLimit");      // seconds (0: the default)
        QTest::addColumn<int>("wallLimit");     // the whole check, ms (0: the default)
        QTest::addColumn<int>("waitLimit");     // waiting on nothing, ms
        QTest::addColumn<float>("points");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("endsWithinMs"); // the grade comes within this (0: not timed)
        const QByteArray real = "\"" PAGECHECK_DIR "/pagecheck\"";
        QTest::newRow("a tiny share of a loaded processor")
            << "exec taskset -c \"$CPU\" nice -n 19 " + real + " \"$@\"" << 3 << 0 << 0 << 500 << 10.0f << QString() << 0;
        QTest::newRow("burns processor time past its limit")
            << QByteArray("while :; do :; done") << 0 << 1 << 0 << 2000 << 0.0f
            << QStringLiteral("was not checked within 1 s of processor time") << 15000;
        QTest::newRow("ignores the signal of its processor limit")
            << QByteArray("trap '' XCPU; while :; do :; done") << 0 << 1 << 0 << 2000 << 0.0f
            << QStringLiteral("was not checked within 1 s of processor time") << 15000;
        QTest::newRow("waits on nothing") << QByteArray("exec sleep 600") << 0 << 0 << 0 << 2000 << 0.0f
                                          << QStringLiteral("the page checker waited on nothing for 2000 ms") << 15000;
        QTest::newRow("sleeps in short steps, SIGTERM ignored")
            << QByteArray("trap '' TERM; while :; do sleep 0.05; done") << 0 << 0 << 0 << 2000 << 0.0f
            << QStringLiteral("the page checker waited on nothing for 2000 ms") << 15000;
        QTest::newRow("sleeps in a child it waits for")
            << QByteArray("sh -c 'sleep 600'; exit 0") << 0 << 0 << 0 << 2000 << 0.0f
            << QStringLiteral("the page checker waited on nothing for 2000 ms") << 15000;
        QTest::newRow("works on without end, its processor limit far off")
            << QByteArray("trap '' TERM; while :; do :; done") << 0 << 0 << 12000 << 2000 << 0.0f
            << QStringLiteral("was not checked within 9000 ms") << 25000;
    }
    void checkerLoad()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, busy);
        QFETCH(int, cpuLimit);
        QFETCH(int, wallLimit);
        QFETCH(int, waitLimit);
        QFETCH(float, points);
        QFETCH(QString, error);
        QFETCH(int, endsWithinMs);
        edit(2, solution(2));
        // The first processor this test may run on.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        QCOMPARE(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        int cpu = 0;
        while (!CPU_ISSET(cpu, &allowed)) ++cpu;
        std::vector<std::unique_ptr<QProcess>> loops;
        for (int i = 0; i < busy; ++i) {
            loops.push_back(std::make_unique<QProcess>());
            loops.back()->start("taskset", {"-c", QString::number(cpu), "sh", "-c", "while :; do :; done"});
            QVERIFY(loops.back()->waitForStarted());
        }
        QTemporaryDir program;
        QVERIFY(program.isValid());
        write(program.filePath("pagecheck"), "#!/bin/sh\nCPU=" + QByteArray::number(cpu) + "\ncase \"$2\" in web2/*) " +
                                                 script + ";; esac\nexec \"" PAGECHECK_DIR "/pagecheck\" \"$@\"\n");
        QVERIFY(QFile::setPermissions(program.filePath("pagecheck"), QFile::ReadOwner | QFile::ExeOwner));
        paths::set_program_folder(program.path());
        htmlcheck::set_checker_wait_limit(waitLimit);
        htmlcheck::set_checker_wall_limit(wallLimit);
        htmlcheck::set_checker_cpu_limit(cpuLimit);
        QElapsedTimer clock;
        clock.start();
        const float got = grade(2, fropkt());
        const qint64 took = clock.elapsed();
        const htmlcheck::page page = points > 0 ? htmlcheck::page() : htmlcheck::page::load(fropkt(), pageOf(2));
        htmlcheck::set_checker_wait_limit(0);
        htmlcheck::set_checker_wall_limit(0);
        htmlcheck::set_checker_cpu_limit(0);
        use_built_page_checker();
        loops.clear();
        QCOMPARE(got, points);
        if (busy > 0)
            QVERIFY2(took > 2 * waitLimit, qPrintable(QStringLiteral("%1 ms: the load did not slow the checker").arg(took)));
        if (endsWithinMs > 0)
            QVERIFY2(took < endsWithinMs, qPrintable(QStringLiteral("graded after %1 ms").arg(took)));
        if (points == 0) {
            QVERIFY2(page.error().contains(error), qPrintable(page.error()));
            QVERIFY(!page.checker_fault());
        }
    }

    // A checker judged broken is not run again for the later pages of the
    // same grading run (each would wait out its bounds once more), nor while
    // it stays the same file; a new run, or a mended checker, is tried again.
    void brokenCheckerIsNotWaitedOnAgain()
    {
        edit(2, solution(2));
        QTemporaryDir program;
        QVERIFY(program.isValid());
        const QString checker = program.filePath("pagecheck");
        write(checker, "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 0.05; done\n");
        QVERIFY(QFile::setPermissions(checker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        paths::set_program_folder(program.path());
        htmlcheck::set_checker_wait_limit(1000);
        htmlcheck::start_grading_run();
        const auto timed = [&](float& points) {
            QElapsedTimer clock;
            clock.start();
            points = grade(2, fropkt());
            return clock.elapsed();
        };
        float first = 0, again = 0, nextRun = 0, mended = 0;
        const qint64 firstMs = timed(first);
        const qint64 againMs = timed(again);
        htmlcheck::start_grading_run();
        const qint64 nextRunMs = timed(nextRun);
        QVERIFY(QFile::remove(checker));
        write(checker, "#!/bin/sh\nexec \"" PAGECHECK_DIR "/pagecheck\" \"$@\"\n");
        QVERIFY(QFile::setPermissions(checker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        timed(mended);
        const htmlcheck::page judged = htmlcheck::page::load(fropkt(), pageOf(2));
        htmlcheck::set_checker_wait_limit(0);
        htmlcheck::start_grading_run();
        use_built_page_checker();
        QCOMPARE(first, ue_pagegrade::checker_fault);
        QVERIFY2(firstMs >= 2000, qPrintable(QString::number(firstMs)));
        QCOMPARE(again, ue_pagegrade::checker_fault);
        QVERIFY2(againMs < 500, qPrintable(QStringLiteral("waited %1 ms on a checker judged broken").arg(againMs)));
        QCOMPARE(nextRun, ue_pagegrade::checker_fault);
        QVERIFY2(nextRunMs >= 2000, qPrintable(QString::number(nextRunMs)));
        QCOMPARE(mended, 10.0f);
        QVERIFY(judged.ok());
    }

    // An answer of the checker framed as a page, whose tree points outside
    // itself or against document order, is refused as a whole: the question
    // earns nothing (the checker works on other pages) and none of its nodes is read (a parent after its child
    // would make a cycle, a child out of range a read past the end).
    void checkerAnswerIndexes_data()
    {
        QTest::addColumn<int>("node");   // the node changed
        QTest::addColumn<int>("parent"); // its parent instead (-9: unchanged)
        QTest::addColumn<int>("child");  // a child added to it (-9: none)
        QTest::addColumn<float>("points");
        QTest::newRow("sound tree") << 0 << -9 << -9 << 2.5f;
        QTest::newRow("parent past the end") << 3 << 9 << -9 << 0.0f;
        QTest::newRow("parent after its child") << 2 << 3 << -9 << 0.0f;
        QTest::newRow("parent is the node itself") << 2 << 2 << -9 << 0.0f;
        QTest::newRow("parent below -1") << 3 << -2 << -9 << 0.0f;
        QTest::newRow("a second root") << 4 << -1 << -9 << 0.0f;
        QTest::newRow("child past the end") << 4 << -9 << 5 << 0.0f;
        QTest::newRow("child before its parent") << 4 << -9 << 1 << 0.0f;
        QTest::newRow("child is the node itself") << 4 << -9 << 4 << 0.0f;
        QTest::newRow("negative child") << 1 << -9 << -1 << 0.0f;
    }
    void checkerAnswerIndexes()
    {
        QFETCH(int, node);
        QFETCH(int, parent);
        QFETCH(int, child);
        QFETCH(float, points);
        // html(0) > head(1) > title(2) > "友情链接"(3), html(0) > body(4): question 5's title.
        struct answer_node {
            const char* tag;
            QString text;
            int parent;
            QList<int> children;
        };
        QList<answer_node> nodes{{"html", {}, -1, {1, 4}}, {"head", {}, 0, {2}}, {"title", {}, 1, {3}},
                                 {"#text", QStringLiteral("友情链接"), 2, {}}, {"body", {}, 0, {}}};
        if (parent != -9) nodes[node].parent = parent;
        if (child != -9) nodes[node].children << child;
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        out << QByteArray("qorvex page 2") << true << QString() << fropkt() << fropkt() + "web5" << qint32(nodes.size());
        for (const answer_node& n : nodes)
            out << QString::fromLatin1(n.tag) << QMap<QString, QString>() << n.text << qint32(n.parent) << n.children
                << false << QMap<QString, QString>() << false;
        QTemporaryDir program;
        QVERIFY(program.isValid());
        write(program.filePath("pagecheck.answer"), answer);
        // The answer for the examinee's page only: on another page (the sound
        // page that tells a broken checker) the real checker answers.
        write(program.filePath("pagecheck"),
              "#!/bin/sh\ncase \"$2\" in web5/*) exec cat \"$0.answer\";; esac\nexec \"" PAGECHECK_DIR
              "/pagecheck\" \"$@\"\n");
        QVERIFY(QFile::setPermissions(program.filePath("pagecheck"), QFile::ReadOwner | QFile::ExeOwner));
        paths::set_program_folder(program.path());
        const float got = grade(5, fropkt());
        use_built_page_checker();
        QCOMPARE(got, points);
    }

    // The checker runs under its processor-time, address-space and core-file limits.
    void checkerLimits()
    {
        QTemporaryDir program;
        QVERIFY(program.isValid());
        write(program.filePath("pagecheck"), "#!/bin/sh\n{ ulimit -t; ulimit -v; ulimit -c; } > \"$0.limits\"\nexit 1\n");
        QVERIFY(QFile::setPermissions(program.filePath("pagecheck"), QFile::ReadOwner | QFile::ExeOwner));
        paths::set_program_folder(program.path());
        const float points = grade(2, fropkt());
        use_built_page_checker();
        QCOMPARE(points, ue_pagegrade::checker_fault);
        QFile limits(program.filePath("pagecheck.limits"));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = limits.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].toInt(), htmlcheck::kCheckerCpuSeconds);
#if !defined(__SANITIZE_ADDRESS__)
        QCOMPARE(lines[1].toLongLong(), htmlcheck::kCheckerAddressSpace / 1024);
#endif
        QCOMPARE(lines[2], QByteArray("0"));
    }

    // Names compare without regard to case, as the examinee's file manager shows them.
    void nameCase()
    {
        edit(7, solution(7));
        QVERIFY(QFile::rename(fropkt() + "web7/huangshan.svg", fropkt() + "web7/HuangShan.SVG"));
        QCOMPARE(grade(7, fropkt().toUpper().replace(tmp.path().toUpper(), tmp.path())), 10.0f);
    }

    void hostile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<float>("points");
        QTest::newRow("page is a link out of the folder") << "pagelink" << 0.0f;
        QTest::newRow("picture is a link out of the folder") << "imglink" << 7.5f;
        QTest::newRow("page over the size bound") << "huge" << 0.0f;
        QTest::newRow("too many tags") << "tags" << 0.0f;
        QTest::newRow("solved page over the tag bound") << "solvedtags" << 0.0f;
        QTest::newRow("solved page just under the tag bound") << "solvedunder" << 10.0f;
        QTest::newRow("deep nesting under the tag bound") << "deep" << 0.0f;
        QTest::newRow("formatting tags opened again in every paragraph") << "deepformat" << 2.5f;
        QTest::newRow("formatting elements past the element bound") << "formatelements" << 0.0f;
        QTest::newRow("binary noise") << "noise" << 0.0f;
        QTest::newRow("page is a folder") << "folder" << 0.0f;
        QTest::newRow("page is a FIFO") << "fifo" << 0.0f;
        QTest::newRow("selectors that would try every chain of ancestors") << "selectors" << 0.0f;
        QTest::newRow("style sheets importing each other") << "imports" << 10.0f;
        QTest::newRow("no web folder") << "nofolder" << 0.0f;
    }
    void hostile()
    {
        QFETCH(QString, kind);
        QFETCH(float, points);
        const QString page = fropkt() + pageOf(2);
        if (kind == "pagelink" || kind == "imglink") {
            edit(2, solution(2));
            const QString outside = tmp.path() + (kind == "pagelink" ? "/solved.html" : "/flower.svg");
            QVERIFY(QFile::rename(kind == "pagelink" ? page : fropkt() + "web2/flower.svg", outside));
            QVERIFY(QFile::link(outside, kind == "pagelink" ? page : fropkt() + "web2/flower.svg"));
        } else if (kind == "huge") {
            edit(2, solution(2));
            write(page, seeded(2) + QByteArray(3 * 1024 * 1024, ' '));
        } else if (kind == "solvedtags" || kind == "solvedunder") {
            edit(2, solution(2));
            const QByteArray solved = seeded(2);
            // Start tags count, end tags and a "<" in text do not.
            const int room = htmlcheck::kMaxTags - int(QString::fromUtf8(solved).count(QRegularExpression("<[a-zA-Z]")));
            write(page, solved + QByteArray("<i>1 < 2</i>").repeated(room + (kind == "solvedtags" ? 1 : 0)));
        } else if (kind == "tags") {
            write(page, "<title>课程表</title>" + QByteArray("<b>").repeated(htmlcheck::kMaxTags + 1));
        } else if (kind == "deep") {
            // The link lies far below the depth bound: what lies deeper is left out.
            write(page, "<title>x</title><body>" + QByteArray("<div>").repeated(9000) +
                            "<a href=\"index.html\">返回首页</a>");
        } else if (kind == "deepformat") {
            // Formatting tags the parser opens again inside each new paragraph.
            // (each paragraph holds the formatting elements of all before it,
            // up to three of a kind: 32,000 elements of 10,000 start tags)
            write(page, "<title>x</title><body>" + QByteArray("<p><b><i><u>").repeated(2498) +
                            "<a href=\"index.html\">返回首页</a>");
        } else if (kind == "formatelements") {
            // Within the start tag bound, past the element bound.
            write(page, "<title>x</title><body>" + QByteArray("<p><b><i><u>").repeated(htmlcheck::kMaxTags / 4 - 2) +
                            "<a href=\"index.html\">返回首页</a>");
        } else if (kind == "noise") {
            QByteArray b;
            for (unsigned i = 0; i < 200000; ++i) b += char((i * 7919u) % 256);
            write(page, b);
        } else if (kind == "folder") {
            QVERIFY(QFile::remove(page));
            QVERIFY(QDir().mkpath(page));
        } else if (kind == "selectors") {
            edit(2, solution(2));
            write(page, seeded(2).replace("</head>", "<style>p" + QByteArray(" div").repeated(12) + " span { color: red }</style></head>")
                            .replace("</body>", QByteArray("<div>").repeated(200) + "<span>x</span></body>"));
        } else if (kind == "imports") {
            edit(2, solution(2));
            write(page, seeded(2).replace("</head>", "<link rel=\"stylesheet\" href=\"a.css\"></head>"));
            write(fropkt() + "web2/a.css", "@import \"a.css\";\n@import \"b.css\";\n@import \"b.css\";\np { color: red }");
            write(fropkt() + "web2/b.css",
                  "@import \"a.css\";\n@import \"b.css\";\n" + QByteArray("td { border: 1px solid }\n").repeated(4000));
        } else if (kind == "fifo") {
            QVERIFY(QFile::remove(page));
            QCOMPARE(::mkfifo(QFile::encodeName(page).constData(), 0600), 0);
        } else {
            QVERIFY(QDir(fropkt()).removeRecursively());
        }
        // The process's peak memory (MB) may grow by a few pages' worth, not
        // with the square of the page's nesting.
        const auto peakMb = [] {
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            return u.ru_maxrss / 1024;
        };
        const long peakBefore = peakMb();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(grade(2, fropkt()), points);
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(peakMb() - peakBefore < 100, qPrintable(QStringLiteral("%1 MB more").arg(peakMb() - peakBefore)));
        // The page checker that did the work stayed within a few pages' worth too.
        QVERIFY2(checkerPeakMb() < kCheckerPeakBoundMb, qPrintable(QStringLiteral("%1 MB").arg(checkerPeakMb())));
    }

    // The second question's page solved, with a <style> of sheet and body
    // added at the end of its body.
    void write_styled(const QByteArray& sheet, const QByteArray& body)
    {
        edit(2, solution(2));
        write(fropkt() + pageOf(2),
              seeded(2).replace("</head>", "<style>" + sheet + "</style></head>").replace("</body>", body + "</body>"));
    }

    // Style sheets that would cost the style engine time or memory beyond its
    // bounds (counted before it sees them, never timed) are refused the same
    // way on every run, whatever the machine's load, and cheaply; sheets as
    // an editor or a hand writes them, a typo included, are styled.
    void costlyStyleSheets_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("body"); // added at the end of the body
        QTest::addColumn<float>("points");
        QTest::addColumn<QString>("bound"); // what the refusal names: the bound that stops the sheet alone
        const auto chain = [](const char* combinator, int parts) {
            return "p" + (QByteArray(combinator) + "div").repeated(parts - 1) + " { color: red }";
        };
        const int bound = htmlcheck::kMaxSelectorCompounds;
        const QByteArray elements = QByteArray("<i></i>").repeated(1000);
        QTest::newRow("3,000-part descendant selector") << chain(" ", 3000) << QByteArray() << 0.0f << QStringLiteral("a selector of more than");
        QTest::newRow("3,000-part child selector") << chain(" > ", 3000) << QByteArray() << 0.0f << QStringLiteral("a selector of more than");
        QTest::newRow("3,000-part sibling selector") << chain(" + ", 3000) << QByteArray() << 0.0f << QStringLiteral("a selector of more than");
        QTest::newRow(":not() nested 3,000 deep")
            << QByteArray(":not(").repeated(3000) + "p" + QByteArray(")").repeated(3000) + " { color: red }"
            << QByteArray() << 0.0f << QStringLiteral("a selector of more than");
        QTest::newRow("selector at the compound bound") << chain(" ", bound) << QByteArray() << 10.0f << QString();
        QTest::newRow("one compound over the bound") << chain(" ", bound + 1) << QByteArray() << 0.0f << QStringLiteral("a selector of more than");
        // (its 160,000 words stop it before the declarations it would apply)
        QTest::newRow("a rule for every element, 20,000 times")
            << QByteArray("* { color: red }").repeated(20000) << elements << 0.0f << QStringLiteral("words");
        QTest::newRow("a rule of 20,000 declarations for every element")
            << "* { " + QByteArray("color: red; ").repeated(20000) + "}" << elements << 0.0f << QStringLiteral("declarations");
        QTest::newRow("30,000 stray closing braces")
            << "p {}" + QByteArray("}").repeated(30000) + " p { color: red }" << QByteArray() << 0.0f << QStringLiteral("the parser read more than");
        // (its words stop it before the nesting; see the rows at the nesting bound)
        QTest::newRow("at-rules nested 20,000 deep")
            << QByteArray("@media screen { ").repeated(20000) + "p { color: red }" + QByteArray("}").repeated(20000)
            << QByteArray() << 0.0f << QStringLiteral("words");
        QTest::newRow("a sheet of 600,000 words") << "p { color: red; " + QByteArray("a ").repeated(600000) + "}"
                                                   << QByteArray() << 0.0f << QStringLiteral("words");
        QTest::newRow("2,000 class rules, an element of 300,000 classes")
            << QByteArray(".b { color: red }").repeated(2000) << "<p class=\"" + QByteArray("a ").repeated(300000) + "\">x</p>"
            << 0.0f << QStringLiteral("matching takes more than");
        QTest::newRow("a stray brace among media rules")
            << QByteArray("@media screen { td { border: 1px solid black } } } p { color: #333 }") << QByteArray() << 10.0f << QString();
        // Cascade layers reach the engine apart, their blocks taken away: a
        // flood of them costs the checker little.
        QTest::newRow("layers nested 20,000 deep")
            << QByteArray("@layer a { ").repeated(20000) + "p { color: red }" + QByteArray("}").repeated(20000) << QByteArray()
            << 10.0f << QString();
        QTest::newRow("100,000 layers named, 10,000 layer blocks under a long media query")
            << "@layer " + QByteArray("x, ").repeated(99999) + "y;\n@media screen" + QByteArray(", screen").repeated(20000) +
                   " { " + QByteArray("@layer z{p{color:red}}").repeated(10000) + "}"
            << QByteArray() << 10.0f << QString();
        // An unknown pseudo-class deep in :not(): the selector is read to a
        // bounded depth, never by a recursion as deep as the page makes it.
        QTest::newRow(":not() nested 100,000 deep around an unknown pseudo-class")
            << QByteArray(":not(").repeated(100000) + ":hoverr" + QByteArray(")").repeated(100000) + ", p { color: red }"
            << QByteArray() << 0.0f << QStringLiteral("a selector of more than");
        // At-rule blocks nested past their bound, few words: only the nesting stops them.
        const auto nested = [](int levels) {
            return QByteArray("@media screen { ").repeated(levels) + "p { color: red }" + QByteArray("}").repeated(levels);
        };
        QTest::newRow("at-rules nested 16 deep") << nested(16) << QByteArray() << 10.0f << QString();
        QTest::newRow("at-rules nested 17 deep") << nested(17) << QByteArray() << 0.0f << QStringLiteral("nested more than");
        // Selectors of 30 compounds each, one word each ("q>q>..."): only the
        // count of compounds in all stops them.
        const auto compounds = [](int rules) {
            return ("q" + QByteArray(">q").repeated(29) + "{color:red}").repeated(rules);
        };
        QTest::newRow("49,980 compounds in all") << compounds(1666) << QByteArray() << 10.0f << QString();
        QTest::newRow("50,010 compounds in all") << compounds(1667) << QByteArray() << 0.0f << QStringLiteral("compounds in all");
        // Short shorthands, each written out longer, one word in all: only the
        // bound on how much longer they make the style text stops them.
        QTest::newRow("20,000 short border shorthands")
            << "p{" + QByteArray("border:0;").repeated(20000) + "}" << QByteArray() << 10.0f << QString();
        QTest::newRow("23,000 short border shorthands")
            << "p{" + QByteArray("border:0;").repeated(23000) + "}" << QByteArray() << 0.0f << QStringLiteral("shorthands");
        // Characters beyond ASCII are a text piece each: a sheet of few
        // words but many of them passes the bound on words.
        const auto cjk = [](int n) { return "p { font-family: \"" + QByteArray("汉").repeated(n) + "\" }"; };
        QTest::newRow("99,000 characters of CJK in a sheet") << cjk(99000) << QByteArray() << 10.0f << QString();
        QTest::newRow("100,001 characters of CJK in a sheet") << cjk(100001) << QByteArray() << 0.0f << QStringLiteral("words");
        // The text of an at-rule's block is read once more at every level it
        // is nested in: 585 KB of rules (one word) in one block, and in 16.
        const auto wrapped = [](int levels) {
            return QByteArray("@media screen { ").repeated(levels) + QByteArray("q{color:red}").repeated(45000) +
                   QByteArray("}").repeated(levels);
        };
        QTest::newRow("585 KB of rules in an at-rule") << wrapped(1) << QByteArray() << 10.0f << QString();
        QTest::newRow("585 KB of rules in at-rules nested 16 deep") << wrapped(16) << QByteArray() << 0.0f
                                                                    << QStringLiteral("the parser read more than");
        // A rule without declarations still costs a record for every element it matches.
        QTest::newRow("999 empty rules for 1,000 elements") << QByteArray("i{}").repeated(999) << elements << 10.0f << QString();
        QTest::newRow("1,001 empty rules for 1,000 elements")
            << QByteArray("i{}").repeated(1001) << elements << 0.0f << QStringLiteral("declarations");
        // One parent of 19,600 children: the engine walks the siblings before
        // an element for "+" and "~", all of them for ":nth-child()", and an
        // element's children for ":empty"; this count walks every element
        // once per compound of every selector. Each only past the bound with
        // its walks charged.
        const QByteArray wide = "<div>" + QByteArray("<i></i>").repeated(19600) + "</div>";
        QTest::newRow("an adjacent sibling rule, a parent of 19,600 children")
            << QByteArray("b + i { color: red }") << wide << 10.0f << QString();
        QTest::newRow("3 adjacent sibling rules, a parent of 19,600 children")
            << QByteArray("b + i { color: red }").repeated(3) << wide << 0.0f << QStringLiteral("matching takes more than");
        QTest::newRow("2 general sibling rules, a parent of 19,600 children")
            << QByteArray("b ~ i { color: red }").repeated(2) << wide << 0.0f << QStringLiteral("matching takes more than");
        QTest::newRow("an :nth-child() rule among 19,600 children")
            << QByteArray("i:nth-child(2n) { color: red }") << wide << 0.0f << QStringLiteral("matching takes more than");
        QTest::newRow("4,000 :empty rules, a parent of 19,600 children")
            << QByteArray("b:empty{}").repeated(4000) << wide << 0.0f << QStringLiteral("matching takes more than");
        QTest::newRow("16,000 rules that match nothing on 19,600 elements")
            << QByteArray("q{}").repeated(16000) << wide << 0.0f << QStringLiteral("matching takes more than");
        // A rule with a long content for the pseudo-elements of every element
        // of a page of many paragraphs: no check reads pseudo-elements, so
        // they cost nothing (the engine made a box with the text of each).
        QByteArray many;
        for (int i = 0; i < 2000; ++i) many += "<p>" + QByteArray::number(i) + "</p>\n";
        QTest::newRow("a long content for every ::before, 2,000 paragraphs")
            << "*::before { content: \"" + QByteArray("a ").repeated(20000) + "\" }" << many << 10.0f << QString();
        // As a word processor exports a page: a rule for each of many
        // paragraph classes, the paragraphs, a page rule.
        QByteArray office = "body { font-family: \"宋体\"; font-size: 12pt; margin: 0 }\n";
        QByteArray paragraphs;
        for (int i = 0; i < 300; ++i) {
            office += "p.c" + QByteArray::number(i) +
                      " { margin: 0cm; margin-bottom: .0001pt; text-align: justify; font-size: 10.5pt; font-family: "
                      "\"Calibri\", sans-serif; line-height: 115%; color: black; background: transparent; widows: 2; "
                      "orphans: 2 }\n";
            paragraphs += "<p class=\"c" + QByteArray::number(i) + "\">段落</p>\n";
        }
        office += "@page WordSection1 { size: 595.3pt 841.9pt; margin: 72pt 90pt 72pt 90pt }\n"
                  "div.WordSection1 { page: WordSection1 }";
        QTest::newRow("a word processor's export") << office << "<div class=\"WordSection1\">" + paragraphs + "</div>"
                                                   << 10.0f << QString();
    }
    void costlyStyleSheets()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, body);
        QFETCH(float, points);
        QFETCH(QString, bound);
        write_styled(sheet, body);
        QElapsedTimer clock;
        clock.start();
        const float first = grade(2, fropkt());
        QCOMPARE(grade(2, fropkt()), first);
        QCOMPARE(first, points);
        const htmlcheck::page page = htmlcheck::page::load(fropkt(), pageOf(2));
        QCOMPARE(page.ok(), points > 0);
        if (!page.ok())
            QVERIFY2(page.error().contains("style sheets too costly") && page.error().contains(bound),
                     qPrintable(page.error()));
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(checkerPeakMb() < kCheckerPeakBoundMb, qPrintable(QStringLiteral("%1 MB").arg(checkerPeakMb())));
    }

    // Work that grows with a text or a walk the matching count must charge
    // in full: a pseudo-class's argument, which the engine reads again at
    // every element it tests it on, a walk inside that argument, a long name
    // this count looks up at every element, and this count's own walk over
    // the elements for every selector, charged before it is made. Each page
    // is refused by its counts, in little processor time (charged as one
    // step, the arguments ran into the checker's processor limit, ten such
    // walks took 32 s, the long name 7 s; the count walking on past the bound
    // took 15 to 49 s for the empty rules).
    void readCostStopsPage_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("body"); // added at the end of the body
        QTest::addColumn<QString>("bound");   // what the refusal names
        const QByteArray paragraphs = QByteArray("<p>").repeated(19000);
        QTest::newRow("p:not() of 1.9 MB, 19,000 paragraphs")
            << "p:not(." + QByteArray(1900000, 'a') + ") { color: red }" << paragraphs
            << QStringLiteral("matching takes more than");
        QTest::newRow("p:not() of 1 MB, 6,000 paragraphs")
            << "p:not(." + QByteArray(1000000, 'a') + ") { color: red }" << paragraphs.left(3 * 6000)
            << QStringLiteral("matching takes more than");
        QTest::newRow("a class of 1 MB, 19,000 paragraphs with a class")
            << "." + QByteArray(1000000, 'a') + " { color: red }" << QByteArray("<p class=\"x\">").repeated(19000)
            << QStringLiteral("matching takes more than");
        const QByteArray wide = "<div>" + QByteArray("<i></i>").repeated(19600) + "</div>";
        // (the words of the engine's text are counted first)
        QTest::newRow("300,000 empty rules, a parent of 19,600 children")
            << QByteArray("q{}").repeated(300000) << wide << QStringLiteral("words");
        // One word for the engine, so the count walks the page for selector
        // after selector: its own walk, charged before it is made, stops it
        // (past the compounds in all too, which are summed up at the end).
        // Without that charge the count alone takes some 17 s here.
        QTest::newRow("an empty rule of 300,000 selectors, a parent of 19,600 children")
            << "q" + QByteArray(",q").repeated(299999) + "{}" << wide << QStringLiteral("compounds in all");
        // (the siblings before each child walked for :nth-child() in the argument)
        QTest::newRow("an :nth-child() inside :not() among 19,600 children")
            << QByteArray("i:not(:nth-child(2n)) { color: red }") << wide << QStringLiteral("matching takes more than");
    }
    void readCostStopsPage()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, body);
        QFETCH(QString, bound);
        write_styled(sheet, body);
        const qint64 before = checkerCpuMs();
        const htmlcheck::page page = htmlcheck::page::load(fropkt(), pageOf(2));
        const qint64 cpu = checkerCpuMs() - before;
        QVERIFY(!page.ok());
        QVERIFY2(page.error().contains("style sheets too costly") && page.error().contains(bound), qPrintable(page.error()));
        QVERIFY2(cpu < kQuickRefusalMs, qPrintable(QStringLiteral("%1 ms").arg(cpu)));
    }

    // A portal's body as written by hand: a header of links, then four
    // columns of layout tables nested 5 to 8 deep (a ninth inside a box's
    // list), 30 boxes each, every box a table of a title and 30 headlines,
    // each headline a row of a link and its date; links at the foot up to
    // 19,970 start tags.
    static QByteArray portal_body()
    {
        QByteArray s = "<div id=\"top\"><table class=\"head\" width=\"960\"><tr><td class=\"nav\">";
        for (int i = 0; i < 20; ++i) s += "<a href=\"c" + QByteArray::number(i) + ".html\">频道</a> | ";
        s += "</td></tr></table></div>\n<table id=\"main\" class=\"main\" width=\"960\"><tr>\n";
        int item = 0;
        for (int col = 0; col < 4; ++col) {
            const int depth = 4 + col; // with the main table: 5 to 8 deep, the lists a level more
            s += "<td class=\"col\" valign=\"top\">";
            for (int d = 0; d < depth; ++d) s += "<table class=\"l" + QByteArray::number(d) + "\" width=\"100%\"><tr><td>";
            for (int b = 0; b < 30; ++b) {
                s += "<table class=\"box\" width=\"100%\"><tr><td class=\"bt\"><span class=\"tit\"><a href=\"list" +
                     QByteArray::number(col * 30 + b) + ".html\">栏目</a></span></td></tr>\n<tr><td class=\"bc\"><table class=\"list\">\n";
                for (int h = 0; h < 30; ++h, ++item)
                    s += "<tr><td class=\"hl\"><a href=\"news/2026/1216/" + QByteArray::number(100000 + item) +
                         ".html\" target=\"_blank\">本地新闻标题第" + QByteArray::number(item) +
                         "条</a></td><td class=\"dt\"><font color=\"#999999\">12-16</font></td></tr>\n";
                s += "</table></td></tr></table>\n";
            }
            s += QByteArray("</td></tr></table>").repeated(depth) + "</td>\n";
        }
        s += "</tr></table>\n<div class=\"foot\"><p>";
        // The page's start tags so far, with the solved page's 8 around it.
        int tags = 8;
        for (qsizetype i = 0; i + 1 < s.size(); ++i) tags += s[i] == '<' && std::isalpha(uchar(s[i + 1]));
        for (; tags < 19970 - 2; ++tags) s += "<a href=\"f.html\">友情链接</a> ";
        return s + "</p></div>\n";
    }
    // 86 descendant rules of such a page: the layout tables, the boxes and
    // their parts, a few for parts of other pages of the site that match
    // nothing here.
    static QByteArray portal_rules()
    {
        const QList<QByteArray> within = {"", "table ", "td ", "td td ", "td td td ", "table td table td ",
                                          "#main ", ".main td ", ".col ", ".col td td ", ".box ", ".box td ",
                                          "table.box td ", "#main .col table td "};
        const QList<QByteArray> parts = {"a", "td.hl a", ".list td a", "font", ".dt font", "span.tit a"};
        QByteArray rules;
        int n = 0;
        for (const QByteArray& w : within)
            for (const QByteArray& p : parts)
                if (n++ < 80) rules += w + p + " { color: #" + QByteArray::number(100 + n) + " }\n";
        for (const char* other : {"#left td td td td a", ".side td td td td a", "#foot table td table td a",
                                  ".ad td td td td font", "#left .box td td td a", ".side table td table td table td a"})
            rules += QByteArray(other) + " { color: #333 }\n";
        return rules;
    }
    // A forum's thread: posts of eight start tags each.
    static QByteArray forum(int posts)
    {
        QByteArray s = "<div class=\"thread\">\n";
        for (int i = 0; i < posts; ++i)
            s += "<div class=\"post\" id=\"p" + QByteArray::number(i) + "\"><div class=\"author\"><a href=\"u.html\">用户" +
                 QByteArray::number(i) + "</a> <span class=\"time\">12-16</span></div><div class=\"content\"><p>回复内容第一段。</p><p>第二段<b>加粗</b>。</p>"
                 "</div></div>\n";
        return s + "</div>\n";
    }

    // Pages as editors and frameworks make them, large but sound, are styled
    // as a browser shows them (the sample's first question solved with a
    // style sheet: 10 points only when its rules apply); beside each, a page
    // of the same shape past a bound is refused, for the bound it passes.
    void soundPagesAndBombs_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body"); // after the solved page's content
        QTest::addColumn<edits>("files");     // linked sheets
        QTest::addColumn<float>("points");
        QTest::addColumn<QString>("bound"); // what a refusal names
        const QByteArray looks = "h1 { text-align: center }\nbody { background: #ffc none }\n";
        const auto style = [&looks](const QByteArray& rules) { return "<style>" + looks + rules + "</style>"; };
        // Layout tables nested n deep, each holding a menu cell of 30 links
        // and the next.
        const auto nested = [](int n, const QByteArray& inner) {
            QByteArray s = inner;
            const QByteArray menu = QByteArray("<p><a href=\"m.html\">菜单</a></p>").repeated(30);
            for (int i = 0; i < n; ++i) s = "<table><tr><td>" + menu + "</td><td>" + s + "</td></tr></table>";
            return s;
        };
        const QByteArray cell = QByteArray("<p><a href=\"a.html\">链接</a> <font><b>粗</b></font></p>").repeated(3);
        QTest::newRow("6 nested layout tables, two descendant rules")
            << style("table td table td p a { color: red }\ntd td td p font b { color: blue }") << nested(6, cell)
            << edits{} << 10.0f << QString();
        QTest::newRow("7 nested layout tables, a descendant rule")
            << style("table td table td p a { color: red }") << nested(7, cell) << edits{} << 10.0f << QString();
        // (the first compound never matches: the engine tries every chain of 6 of the 40 cells around each link)
        QTest::newRow("40 nested layout tables, a descendant rule that never matches")
            << style("p td td td td td td a { color: red }") << nested(40, cell) << edits{} << 0.0f
            << QStringLiteral("matching takes more than");
        // (an attribute test is not read before the engine: it may pass, and every chain is counted)
        QTest::newRow("40 nested layout tables, a rule whose attribute test never passes")
            << style("table[title=none] td td td td td td a { color: red }") << nested(40, cell) << edits{} << 0.0f
            << QStringLiteral("matching takes more than");

        // A framework's sheet: 3,000 rules of the usual forms, for 300 elements.
        QByteArray framework;
        for (int i = 0; i < 3000; ++i) {
            const QByteArray n = QByteArray::number(i);
            switch (i % 6) {
            case 0: framework += ".btn-" + n + ":hover, .btn-" + n + ":focus { color: #333; background-color: #fff }\n"; break;
            case 1: framework += ".col-md-" + n + " > .row .cell-" + n + " { padding: 0 15px; float: left }\n"; break;
            case 2: framework += "div.nav-" + n + " ul li a { display: block; margin: 0 }\n"; break;
            case 3: framework += "table.t-" + n + " tr td + td { border-left: 1px solid #ddd }\n"; break;
            case 4: framework += ".card-" + n + " .card-body p ~ p { margin-top: 4px }\n"; break;
            default: framework += "ul li:nth-child(2n) a.item-" + n + " { color: #333 }\n"; break;
            }
        }
        QByteArray navs;
        for (int i = 0; i < 50; ++i)
            navs += "<div class=\"nav-" + QByteArray::number(6 * i + 2) + " row\"><ul><li><a class=\"item-" +
                    QByteArray::number(6 * i + 5) + "\" href=\"#\">x</a></li><li><a href=\"#\">y</a></li></ul></div>\n";
        QTest::newRow("a framework's 3,000 rules, 300 elements") << style(framework) << navs << edits{} << 10.0f << QString();
        QTest::newRow("a framework's 3,000 rules, 4,300 elements")
            << style(framework) << navs + QByteArray("<i></i>").repeated(4000) << edits{} << 10.0f << QString();
        QTest::newRow("a framework's 3,000 rules, 8,300 elements")
            << style(framework) << navs + QByteArray("<i></i>").repeated(8000) << edits{} << 10.0f << QString();
        QTest::newRow("a framework's 3,000 rules, at the tag bound")
            << style(framework) << navs + QByteArray("<i></i>").repeated(19600) << edits{} << 10.0f << QString();

        // A long table: rows of four cells (six start tags a row).
        const auto rows = [](int n) {
            QByteArray s = "<table>\n";
            for (int r = 0; r < n; ++r)
                s += "<tr><td>" + QByteArray::number(r) + "</td><td>名</td><td>" + QByteArray::number(3 * r) +
                     "</td><td><a href=\"#r\">x</a></td></tr>\n";
            return s + "</table>\n";
        };
        const QByteArray striped = "tr:nth-child(odd) td { background: #eee }\ntd + td { border-left: 1px solid }\n"
                                   "table tr td a { color: red }";
        QTest::newRow("a table of 1,300 rows") << style(striped) << rows(1300) << edits{} << 10.0f << QString();
        QTest::newRow("a table of 3,320 rows, at the tag bound") << style(striped) << rows(3320) << edits{} << 10.0f << QString();
        QTest::newRow("a table of 3,340 rows, past the tag bound")
            << style(striped) << rows(3340) << edits{} << 0.0f << QStringLiteral("more than %1 tags").arg(htmlcheck::kMaxTags);
        QTest::newRow("a table of 3,340 rows in upper case, past the tag bound")
            << style(striped) << rows(3340).toUpper() << edits{} << 0.0f
            << QStringLiteral("more than %1 tags").arg(htmlcheck::kMaxTags);

        // A 200-row table in two layout tables, ten rules naming its parts.
        QByteArray links = "<div id=\"main\"><table><tr><td><table><tr><td><table class=\"t0\">\n";
        for (int r = 0; r < 200; ++r)
            links += "<tr><td><a class=\"k" + QByteArray::number(r % 10) + "\" href=\"#\">" + QByteArray::number(r) +
                     "</a></td><td>名</td></tr>\n";
        links += "</table></td></tr></table></td></tr></table></div>\n";
        QByteArray named;
        for (int k = 0; k < 10; ++k)
            named += "#main table.t0 tr td a.k" + QByteArray::number(k) + " { color: #00" + QByteArray::number(k) + " }\n";
        QTest::newRow("a 200-row table in layout tables, 10 rules naming its parts")
            << style(named + "#main tr ~ tr ~ tr td a { font-weight: bold }") << links << edits{} << 10.0f << QString();
        // (every three rows before each link's row are tried)
        QTest::newRow("a 200-row table in layout tables, a sibling rule that never matches")
            << style(named + "#nope tr ~ tr ~ tr ~ tr td a { font-weight: bold }") << links << edits{} << 0.0f
            << QStringLiteral("matching takes more than");

        // A portal written by hand: four columns of layout tables nested 5 to
        // 9 deep, 120 boxes of 30 headlines (a table row each), 86 descendant
        // rules, just under the tag bound.
        QTest::newRow("a portal of 120 boxes in layout tables nested 5 to 9 deep, 86 descendant rules")
            << style(portal_rules()) << portal_body() << edits{} << 10.0f << QString();
        // A framework's sheet on a long table and on a forum.
        QTest::newRow("a framework's 3,000 rules, a table of 1,100 rows")
            << style(framework) << navs + rows(1100) << edits{} << 10.0f << QString();
        QTest::newRow("a framework's 3,000 rules, a forum of 1,000 posts")
            << style(framework) << navs + forum(1000) << edits{} << 10.0f << QString();

        // Linked sheets: 80 KB of rules in three files, a page of some 130 tags.
        QString big;
        for (int i = 0; i < 1000; ++i)
            big += QStringLiteral(".doc-%1 p code, .doc-%1 pre > span.k { font-family: monospace; color: #%2 }\n")
                       .arg(i)
                       .arg(i % 900 + 100);
        QByteArray doc;
        for (int i = 0; i < 40; ++i) doc += "<div class=\"doc-" + QByteArray::number(i) + "\"><p><code>x</code></p></div>\n";
        const QByteArray three = "<link rel=\"stylesheet\" href=\"a.css\"><link rel=\"stylesheet\" href=\"css/b.css\">"
                                 "<link rel=\"stylesheet\" href=\"c.css\">";
        QTest::newRow("three linked sheets of 80 KB")
            << three << doc << edits{{"a.css", big}, {"css/b.css", big}, {"c.css", QString::fromUtf8(looks)}} << 10.0f
            << QString();
        QTest::newRow("a linked sheet whose rule tries every chain of ancestors")
            << three << doc + QByteArray("<div>").repeated(200) + "<span>x</span>"
            << edits{{"a.css", big}, {"css/b.css", "p" + QString(" div").repeated(12) + " span { color: red }"},
                     {"c.css", QString::fromUtf8(looks)}}
            << 0.0f << QStringLiteral("matching takes more than");
    }
    void soundPagesAndBombs()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(edits, files);
        QFETCH(float, points);
        QFETCH(QString, bound);
        const QString dir = fropkt() + "web1/";
        for (const auto& [name, content] : files) write(dir + name, content.toUtf8());
        write(dir + "index.html", "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>我的学校</title>" + head +
                                      "</head>\n<body>\n<h1>欢迎访问我的学校</h1><hr><p><a href=\"mailto:school@example.edu.cn\">"
                                      "联系我们</a></p>\n" + body + "</body></html>\n");
        // (the checker's processor time: the wall clock depends on the machine's load)
        const qint64 before = checkerCpuMs();
        QCOMPARE(grade(1, fropkt()), points);
        const htmlcheck::page page = htmlcheck::page::load(fropkt(), "web1/index.html");
        QCOMPARE(page.ok(), points > 0);
        if (!page.ok()) QVERIFY2(page.error().contains(bound), qPrintable(page.error()));
        QVERIFY2(checkerCpuMs() - before < kSoundPagePairMs, qPrintable(QString::number(checkerCpuMs() - before)));
        QVERIFY2(checkerPeakMb() < kCheckerPeakBoundMb, qPrintable(QStringLiteral("%1 MB").arg(checkerPeakMb())));
    }

    // Lengths far beyond any screen where the style engine computes pixels
    // (from points, font sizes): the page loads, here too, where a sanitizer
    // watches the engine's callbacks, and grades as any other.
    void hugeLengths_data()
    {
        QTest::addColumn<QByteArray>("style");
        QTest::newRow("margin of 22,369,622 pt") << QByteArray("margin-left:22369622pt");
        QTest::newRow("margin of -22,369,622 pt") << QByteArray("margin-left:-22369622pt");
        QTest::newRow("font size of 2,147,483,647 px") << QByteArray("font-size:2147483647px");
        QTest::newRow("font size of 2,147,483,647 pt") << QByteArray("font-size:2147483647pt");
        QTest::newRow("font size of 99,999,999,999 px") << QByteArray("font-size:99999999999px");
    }
    void hugeLengths()
    {
        QFETCH(QByteArray, style);
        write(fropkt() + "web2/tiny.html", "<p style=\"" + style + "\">x</p>");
        const htmlcheck::page tiny = htmlcheck::page::load_here(fropkt(), "web2/tiny.html");
        QVERIFY2(tiny.ok(), qPrintable(tiny.error()));
        edit(2, solution(2));
        write(fropkt() + pageOf(2), seeded(2).replace("<p>课程表</p>", "<p style=\"" + style + "\">课程表</p>"));
        QVERIFY(htmlcheck::page::load_here(fropkt(), pageOf(2)).ok());
        QCOMPARE(grade(2, fropkt()), 10.0f);
    }

    // A checker that answers without end is ended once its answer passes the
    // bound, before it fills the program's memory; while it waits for this
    // process to take its answer it does not wait on nothing. (Last of
    // the tests: the answer taken so far leaves this process larger, and
    // every checker started afterwards would begin as large, which the
    // memory checks of the tests above would take for the checker's own.)
    void checkerAnswerWithoutEnd()
    {
        edit(2, solution(2));
        QTemporaryDir program;
        QVERIFY(program.isValid());
        write(program.filePath("pagecheck"), "#!/bin/sh\ncase \"$2\" in web2/*) exec yes;; esac\nexec \"" PAGECHECK_DIR
                                             "/pagecheck\" \"$@\"\n");
        QVERIFY(QFile::setPermissions(program.filePath("pagecheck"), QFile::ReadOwner | QFile::ExeOwner));
        paths::set_program_folder(program.path());
        QElapsedTimer clock;
        clock.start();
        const htmlcheck::page page = htmlcheck::page::load(fropkt(), pageOf(2));
        const qint64 took = clock.elapsed();
        use_built_page_checker();
        QVERIFY(!page.ok());
        QVERIFY(!page.checker_fault());
        QCOMPARE(page.error(), QStringLiteral("the page checker's answer on web2/table.html is longer than 268435456 bytes"));
        QVERIFY2(took < 60000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    }
};

QTEST_MAIN(tst_pagegrade)
#include "tst_pagegrade.moc"
