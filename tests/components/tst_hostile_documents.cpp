// Documents an examinee controls can be anything: corrupt, empty, huge, a zip
// bomb, deeply nested, with entity expansion, a link out of the work folder.
// The checks on such a document lose their points; the grader neither
// crashes, hangs nor reads outside the work place.
#include "graderfixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

bool write_zip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (const auto& e : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first))) return false;
        f.write(e.second);
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

const QByteArray text_doc = "<?xml version=\"1.0\"?><office:document "
                            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
                            "<text:p>ok</text:p></office:text></office:body></office:document>";

} // namespace

class tst_hostile_documents : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString work, bak, outside;

private slots:
    void init()
    {
        QDir(tmp.path()).removeRecursively();
        work = tmp.path() + "/work/wordkt";
        bak = tmp.path() + "/bak";
        outside = tmp.path() + "/outside";
        QVERIFY(QDir().mkpath(work) && QDir().mkpath(bak) && QDir().mkpath(outside));
        QVERIFY(write_file(bak + "/word1.wrd",
                           answer_file("word", "word1.fodt", {"check=text_present\ntext=ok\npoints=4"})));
    }

    void document_loses_its_points_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("good flat (control)") << "good";
        QTest::newRow("good zipped (control)") << "goodzip";
        QTest::newRow("empty") << "empty";
        QTest::newRow("corrupt zip") << "corrupt";
        QTest::newRow("truncated zip") << "truncated";
        QTest::newRow("not xml") << "notxml";
        QTest::newRow("huge file") << "huge";
        QTest::newRow("zip bomb") << "bomb";
        QTest::newRow("many entries") << "entries";
        QTest::newRow("deep nesting") << "deep";
        QTest::newRow("entity expansion") << "entities";
        QTest::newRow("external entity") << "external";
        QTest::newRow("link out of the work folder") << "link";
        QTest::newRow("docx without parts") << "emptydocx";
    }
    void document_loses_its_points()
    {
        QFETCH(QString, kind);
        const QString flat = work + "/word1.fodt", zipped = work + "/word1.odt", docx = work + "/word1.docx";
        if (kind == "good") QVERIFY(write_file(flat, text_doc));
        if (kind == "goodzip")
            QVERIFY(write_zip(zipped, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                       {"content.xml", text_doc},
                                       {"styles.xml", "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"}}));
        if (kind == "empty") QVERIFY(write_file(zipped, ""));
        if (kind == "corrupt") QVERIFY(write_file(zipped, QByteArray("PK\x03\x04") + QByteArray(5000, '\x7f')));
        if (kind == "truncated") {
            QVERIFY(write_zip(zipped, {{"content.xml", text_doc + QByteArray(100000, ' ')}, {"styles.xml", "<a/>"}}));
            QFile f(zipped);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        }
        if (kind == "notxml") QVERIFY(write_file(flat, "<office:document><unclosed>"));
        if (kind == "huge") {
            QFile f(flat);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(80) * 1024 * 1024)); // sparse
        }
        if (kind == "bomb") // 200 MB of blanks inflate from a small file
            QVERIFY(write_zip(docx, {{"[Content_Types].xml", "<Types/>"},
                                     {"word/document.xml", QByteArray("<a>") + QByteArray(200 * 1024 * 1024, ' ') + "</a>"}}));
        if (kind == "entries") {
            QList<QPair<QString, QByteArray>> many;
            for (int i = 0; i < 5000; ++i) many.append({QStringLiteral("x/%1").arg(i), "x"});
            QVERIFY(write_zip(zipped, many));
        }
        if (kind == "deep") {
            QByteArray d = text_doc;
            d.replace("<text:p>ok</text:p>", QByteArray("<text:p>ok") + QByteArray("<text:span>").repeated(100000) +
                                                 QByteArray("</text:span>").repeated(100000) + "</text:p>");
            QVERIFY(write_file(flat, d));
        }
        if (kind == "entities") {
            QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE office:document [<!ENTITY a \"okokokokokokokokokok\">";
            for (char c = 'b'; c <= 'k'; ++c)
                dtd += QByteArray("<!ENTITY ") + c + " \"" + QByteArray("&").append(char(c - 1)).append(';').repeated(10) + "\">";
            dtd += "]>";
            QByteArray d = text_doc;
            d.replace("<?xml version=\"1.0\"?>", dtd);
            d.replace("<text:p>ok</text:p>", "<text:p>&k;</text:p>");
            QVERIFY(write_file(flat, d));
        }
        if (kind == "external") {
            write_file(outside + "/secret.txt", "ok");
            QByteArray d = text_doc;
            d.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?><!DOCTYPE office:document [<!ENTITY x SYSTEM \"file://" +
                                                     outside.toUtf8() + "/secret.txt\">]>");
            d.replace("<text:p>ok</text:p>", "<text:p>&x;</text:p>");
            QVERIFY(write_file(flat, d));
        }
        if (kind == "link") {
            QVERIFY(write_file(outside + "/word1.fodt", text_doc));
            QVERIFY(QFile::link(outside + "/word1.fodt", flat));
        }
        if (kind == "emptydocx") QVERIFY(write_zip(docx, {{"[Content_Types].xml", "<Types/>"}}));

        auto g = load_component("wordgrader.ocx", "WordGrader.grade");
        QVERIFY(g);
        g->setProperty("edebug2", true);
        g->setProperty("stuexcelgradeget", 0);
        g->setProperty("isgetname", false);
        g->setProperty("pathofans", bak + "/");
        g->setProperty("pathofwordfile", tmp.path() + "/work/wordkt/");
        g->setProperty("ansname", "word1.wrd");
        QElapsedTimer t;
        t.start();
        QCOMPARE(g->property("wordallgrade").toDouble(), 4.0);
        const double achieved = g->property("stuexcelgradeget").toDouble();
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(achieved, kind.startsWith("good") ? 4.0 : 0.0);
        QFile r(bak + "/word1.wrd.report.txt");
        QVERIFY(r.open(QIODevice::ReadOnly));
        qInfo().noquote() << QString::fromUtf8(r.readAll()).section('\n', -2).trimmed();
    }
};

QTEST_GUILESS_MAIN(tst_hostile_documents)
#include "tst_hostile_documents.moc"
