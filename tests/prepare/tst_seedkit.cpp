// The seed program: run in a work folder, it makes the work subfolders and
// lays out the question material as documents the office suite opens.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// All tests share one temporary folder, and each runs the seed program in its own subfolder of it.
class tst_seedkit : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // A run that times out after 30 s or crashes gives -1, so checks for exit code 0 or 1 fail on
    // either.
    static int run_in(const QString& dir)
    {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral(SEEDKIT_PROGRAM), {});
        if (!p.waitForFinished(30000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Paths are relative to dir and include hidden files, and the list is sorted, so the
    // comparison does not depend on directory order.
    static QStringList files(const QString& dir)
    {
        QStringList out;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // A file that cannot be opened reads as empty, the same as an empty file.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void makes_the_work_subfolders_and_material()
    {
        // The work folder name contains a space and non-ASCII characters, so the program must
        // handle such paths.
        const QString work = tmp.filePath("考生 11111111111");
        QVERIFY(QDir().mkpath(work));
        QCOMPARE(run_in(work), 0);
        // All six work subfolders must exist, including netkt, which the preparation waits for.
        for (const char* sub : {"Winkt", "wordkt", "Excelkt", "Powpitkt", "fropkt", "netkt"})
            QVERIFY2(QFileInfo(work + "/" + QString::fromUtf8(sub)).isDir(), sub);
        const QStringList want{
            "Excelkt/excel1.fods",      "Excelkt/excel2.fods",     "Powpitkt/logo.svg",      "Powpitkt/ppt1.fodp",
            "Powpitkt/ppt2.fodp",       "Winkt/旧资料/旧通知.txt", "Winkt/网页/备注.txt",    "Winkt/网页/招生简章.html",
            "Winkt/网页/校园新闻.html", "Winkt/素材/临时.tmp",     "Winkt/素材/成绩单.txt",  "Winkt/素材/通讯录.csv",
            "Winkt/说明.txt",           "fropkt/web1/index.html",  "fropkt/web2/flower.svg", "fropkt/web2/index.html",
            "fropkt/web2/table.html",   "fropkt/web3/news.html",   "fropkt/web3/run.svg",    "fropkt/web4/club.html",
            "fropkt/web5/library.html", "fropkt/web5/links.html",  "fropkt/web6/score.html", "fropkt/web7/huangshan.svg",
            "fropkt/web7/index.html",   "fropkt/web7/travel.html", "fropkt/web8/poem.html",  "netkt/book.html",         "netkt/cover.svg",        "netkt/jsjzs.html",
            "wordkt/word1.fodt",        "wordkt/word2.fodt"};
        // The expected list is sorted the same way as files(), so order differences cannot fail
        // the comparison.
        QStringList sorted = want;
        sorted.sort();
        QCOMPARE(files(work), sorted);
        // Nothing is written outside the work folder.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"考生 11111111111"});
    }

    void documents_are_well_formed()
    {
        const QString work = tmp.filePath("docs");
        QVERIFY(QDir().mkpath(work));
        QCOMPARE(run_in(work), 0);
        const QMap<QString, QString> mimetypes{{"fodt", "application/vnd.oasis.opendocument.text"},
                                               {"fods", "application/vnd.oasis.opendocument.spreadsheet"},
                                               {"fodp", "application/vnd.oasis.opendocument.presentation"}};
        int checked = 0;
        for (const QString& f : files(work)) {
            const QString suffix = QFileInfo(f).suffix();
            const QByteArray bytes = read(work + "/" + f);
            QVERIFY2(!bytes.isEmpty(), qPrintable(f));
            // HTML files are checked by text only and are not parsed as XML.
            if (suffix == "html") {
                QVERIFY2(bytes.contains("<meta charset=\"utf-8\">"), qPrintable(f));
                QVERIFY2(bytes.contains("</html>"), qPrintable(f));
                continue;
            }
            // Only svg and the three flat ODF suffixes are parsed; txt, csv and tmp files are
            // skipped.
            if (!mimetypes.contains(suffix) && suffix != "svg") continue;
            QXmlStreamReader xml(bytes);
            QString root, mimetype;
            while (!xml.atEnd()) {
                // The root name and mimetype come from the first start element. Reading goes on to
                // the end so hasError covers the whole document.
                if (xml.readNext() == QXmlStreamReader::StartElement && root.isEmpty()) {
                    root = xml.qualifiedName().toString();
                    mimetype = xml.attributes().value("office:mimetype").toString();
                }
            }
            QVERIFY2(!xml.hasError(), qPrintable(f + ": " + xml.errorString()));
            if (suffix == "svg") {
                QCOMPARE(root, QStringLiteral("svg"));
            } else {
                QCOMPARE(root, QStringLiteral("office:document"));
                QCOMPARE(mimetype, mimetypes[suffix]);
            }
            ++checked;
        }
        // This expects 6 flat ODF documents (two each for Word, spreadsheet and presentation) plus
        // 5 svg files.
        QCOMPARE(checked, 6 + 5);
        // The Word material holds what its question asks to change.
        const QString notice = QString::fromUtf8(read(work + "/wordkt/word1.fodt"));
        // The Word document must contain the term exactly three times.
        QCOMPARE(notice.count(QStringLiteral("电脑")), 3);
        QVERIFY(notice.contains(QStringLiteral("关于举办计算机应用能力竞赛的通知")));
        QVERIFY(read(work + "/Excelkt/excel1.fods").contains("office:value=\"92\""));
    }

    void a_second_run_lays_out_the_material_again()
    {
        const QString work = tmp.filePath("again");
        QVERIFY(QDir().mkpath(work));
        QCOMPARE(run_in(work), 0);
        // A second run must restore the original content over an edited file, not keep the edit.
        const QByteArray original = read(work + "/wordkt/word1.fodt");
        QFile f(work + "/wordkt/word1.fodt");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("edited");
        f.close();
        QCOMPARE(run_in(work), 0);
        QCOMPARE(read(work + "/wordkt/word1.fodt"), original);
    }

    void unwritable_place_fails()
    {
        const QString work = tmp.filePath("blocked");
        QVERIFY(QDir().mkpath(work));
        // A plain file named wordkt blocks that subfolder. The run exits 1, but netkt is still
        // made, so one failure does not stop the other folders.
        QFile block(work + "/wordkt");
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        QCOMPARE(run_in(work), 1);
        QVERIFY(QFileInfo(work + "/netkt").isDir());
    }
};

QTEST_GUILESS_MAIN(tst_seedkit)
#include "tst_seedkit.moc"
