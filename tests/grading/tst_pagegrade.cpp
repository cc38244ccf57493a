#include "grading/ue_pagegrade_a.h"
#include "grading/ue_pagegrade_b.h"
#include "grading/ue_pagegrade_c.h"
#include "grading/ue_pagegrade_d.h"
#include "grading/ue_pagegrade_e.h"
#include "grading/ue_pagegrade_f.h"
#include "grading/ue_pagegrade_g.h"
#include "grading/ue_pagegrade_h.h"
#include "material.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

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

    static QString pageOf(int id)
    {
        static const char* const files[] = {"web1/index.html", "web2/table.html", "web3/news.html", "web4/club.html",
                                            "web5/links.html", "web6/score.html", "web7/travel.html", "web8/poem.html"};
        return QString::fromLatin1(files[id - 1]);
    }

    static float grade(int id, const QString& folder)
    {
        switch (id) {
        case 1: return ue_pagegrade_a().pagegrade_a(folder);
        case 2: return ue_pagegrade_b().pagegrade_b(folder);
        case 3: return ue_pagegrade_c().pagegrade_c(folder);
        case 4: return ue_pagegrade_d().pagegrade_d(folder);
        case 5: return ue_pagegrade_e().pagegrade_e(folder);
        case 6: return ue_pagegrade_f().pagegrade_f(folder);
        case 7: return ue_pagegrade_g().pagegrade_g(folder);
        default: return ue_pagegrade_h().pagegrade_h(folder);
        }
    }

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
    void init()
    {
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

    // A page saved in GBK with its charset declared reads the same.
    void gbkPage()
    {
        edit(1, solution(1));
        QString page = QString::fromUtf8(seeded(1)).replace("charset=\"utf-8\"", "charset=\"gbk\"");
        QStringEncoder gbk("GBK");
        write(fropkt() + pageOf(1), gbk.encode(page));
        QCOMPARE(grade(1, fropkt()), 10.0f);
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
        QTest::newRow("deep nesting under the tag bound") << "deep" << 0.0f;
        QTest::newRow("binary noise") << "noise" << 0.0f;
        QTest::newRow("page is a folder") << "folder" << 0.0f;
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
        } else if (kind == "tags") {
            write(page, "<title>课程表</title>" + QByteArray("<b>").repeated(20000));
        } else if (kind == "deep") {
            // The link lies far below the depth bound: what lies deeper is left out.
            write(page, "<title>x</title><body>" + QByteArray("<div>").repeated(9000) +
                            "<a href=\"index.html\">返回首页</a>");
        } else if (kind == "noise") {
            QByteArray b;
            for (unsigned i = 0; i < 200000; ++i) b += char((i * 7919u) % 256);
            write(page, b);
        } else if (kind == "folder") {
            QVERIFY(QFile::remove(page));
            QVERIFY(QDir().mkpath(page));
        } else {
            QVERIFY(QDir(fropkt()).removeRecursively());
        }
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(grade(2, fropkt()), points);
        QVERIFY(clock.elapsed() < 10000);
    }
};

QTEST_MAIN(tst_pagegrade)
#include "tst_pagegrade.moc"
