// Documents an examinee controls can be anything: corrupt, empty, huge, a zip
// bomb, deeply nested, with entity expansion, a link out of the work folder.
// The checks on such a document lose their points; the grader neither
// crashes, hangs nor reads outside the work place.
#include "graderfixture.h"

#include "odfstyles.h"
#include "package.h"
#include "sheetdoc.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <QThread>

#include <csignal>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

// This is the POSIX process environment; grade_in_child copies it so the child inherits everything
// this process has, plus one added variable.
extern char** environ;


namespace {

// This is a minimal flat ODF text document whose only paragraph is "ok", the text the default
// check looks for. Tests edit copies of it with replace() to inject blanks, spans, entities or a
// different text.
const QByteArray text_doc = "<?xml version=\"1.0\"?><office:document "
                            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
                            "<text:p>ok</text:p></office:text></office:body></office:document>";

// The peak memory of this process so far, in MB.
long peak_mb()
{
    rusage u{};
    // On Linux, ru_maxrss is the high-water mark of resident memory in kilobytes, so it divides by
    // 1024 into MB. Because it covers the whole process so far, it never drops between test rows.
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

#if defined(__SANITIZE_ADDRESS__)
// This is a ceiling on the whole test process's peak, checked by document_within_budget after each
// row.
constexpr long kPeakLimitMb = 3000; // the sanitizer's own shadow memory and quarantine
#else
constexpr long kPeakLimitMb = 1200;
#endif

// What grading one answer file took in a process of its own: the points
// (-1 when the process failed), its peak memory and its time. The child
// reports its own peak (VmHWM): the kernel's resource usage of a spawned
// child also counts the memory of the parent it was started from.
struct child_grading {
    // This stays at -1 when the spawn fails, when the child is killed after the time limit, or
    // when it exits with 255.
    double points = -1;
    // This stays 0 when the child wrote no report.
    long peak_mb = 0;
    qint64 ms = 0;
    qint64 cpu_ms = 0; // user and system time of the child
};

// Grades in a child process (this test program, told so by its environment)
// so that its peak memory is its own, not what earlier tests left behind.
child_grading grade_in_child(const QString& module, const QString& bak, const QString& work, const QString& ans)
{
    child_grading out;
    // The child is this same test program; main sees QORVEX_GRADE_CHILD and grades instead of
    // running the tests.
    const QByteArray exe = QFile::encodeName(QCoreApplication::applicationFilePath());
    QList<QByteArray> env;
    for (char** e = environ; *e; ++e) env << QByteArray(*e);
    const QString report = bak + "/peak.txt";
    // The old report is removed so that a child which dies before writing one leaves peak_mb at 0
    // rather than an earlier row's figure.
    QFile::remove(report);
    // The five fields are joined by newlines in the order main unpacks them; main refuses any
    // other count.
    env << "QORVEX_GRADE_CHILD=" + QStringList{module, bak, work, ans, report}.join(QLatin1Char('\n')).toUtf8();
    std::vector<char*> envp;
    // envp points into the byte arrays held by env, so env must live until posix_spawn has copied
    // them; data() on the non-const array gives writable storage.
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // argv holds only the program path, because the child never reaches the QTest command-line
    // parsing.
    char* argv[] = {const_cast<char*>(exe.constData()), nullptr};
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    // If the spawn fails, the result keeps points -1, ms 0 and peak 0.
    if (posix_spawn(&pid, exe.constData(), nullptr, nullptr, argv, envp.data()) != 0) return out;
    int status = 0;
    // A child still grading after two minutes is far past any budget: it is ended.
    pid_t done = 0;
    rusage use{};
    while ((done = wait4(pid, &status, WNOHANG, &use)) == 0 && t.elapsed() < 120000) QThread::msleep(50);
    if (done == 0) {
        // The hung child is killed and then reaped with a blocking wait, so use is still filled.
        // Its status then shows a signal, WIFEXITED is false and points stays -1.
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &use);
    }
    out.ms = t.elapsed();
    // User and system time are summed. For example, user 1 s 200000 µs and system 0 s 300000 µs
    // give (1 + 0) * 1000 + 500000 / 1000 = 1500 ms.
    out.cpu_ms = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
    QFile r(report);
    // The report holds the child's VmHWM in kB, for example "204800", which gives 200 MB.
    if (r.open(QIODevice::ReadOnly)) out.peak_mb = r.readAll().trimmed().toLong() / 1024;
    // The exit status carries the points as main truncated them to an int; 255 is the child's
    // failure value, so it leaves points at -1.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 255) out.points = WEXITSTATUS(status);
    return out;
}

#if defined(__SANITIZE_ADDRESS__)
// These are the per-child ceilings checked by small_document_within_budget (peak only) and
// part_named_many_times (peak and time).
constexpr long kChildPeakLimitMb = 1500; // the sanitizer's shadow memory and quarantine come on top
constexpr qint64 kChildTimeLimitMs = 30000; // and its checks slow every access down
#else
constexpr long kChildPeakLimitMb = 256;
constexpr qint64 kChildTimeLimitMs = 10000;
#endif

// A relationships part naming each (type, target) in turn, ids rId1, rId2, ...
QByteArray relationships_xml(const QList<QPair<QByteArray, QByteArray>>& typeTarget)
{
    QByteArray r = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Ids follow list order from 1, so two entries give rId1 and rId2. Each type is appended to
    // the officeDocument relationships namespace, so "header" becomes .../relationships/header,
    // and the target is inserted as given.
    for (qsizetype i = 0; i < typeTarget.size(); ++i)
        r += "<Relationship Id=\"rId" + QByteArray::number(i + 1) + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
             typeTarget[i].first + "\" Target=\"" + typeTarget[i].second + "\"/>";
    return r + "</Relationships>";
}

// The same relationship n times.
QList<QPair<QByteArray, QByteArray>> named_again(const QByteArray& type, const QByteArray& target, int n)
{
    // This gives n identical pairs, used to make many relationships name one single target part.
    return QList<QPair<QByteArray, QByteArray>>(n, {type, target});
}

// A presentation as PowerPoint's packages hold it, its slide list naming the
// slide parts in listed (numbers from 1): each slide part holds a title "ok"
// and slideShapes, and names the one layout, whose shape tree holds
// layoutShapes.
QList<QPair<QString, QByteArray>> presentation(const QList<int>& listed, const QByteArray& slideShapes, const QByteArray& layoutShapes)
{
    const QByteArray ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                          "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    // This is a local alias of relationships_xml, keeping the long part list below readable.
    const auto rels = relationships_xml;
    // The same "ok" title shape is placed in the master, in the layout and on every slide.
    const QByteArray title = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr/>"
                             "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>ok</a:t></a:r></a:p></p:txBody></p:sp>";
    int parts = 0;
    QByteArray list;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // Each slide-list entry gets id 256 + i and points at rId(listed[i] + 1), because rId1 of
        // the presentation's relationships is the master and slide part k is appended as rId(k +
        // 1). For example, listed {1, 1} gives two entries both naming rId2, and only one slide
        // part.
        list += "<p:sldId id=\"" + QByteArray::number(256 + i) + "\" r:id=\"rId" + QByteArray::number(listed[i] + 1) + "\"/>";
        // parts is the highest slide number listed, which is how many slide parts are written.
        parts = qMax(parts, listed[i]);
    }
    // The master comes first so that it is rId1, which the numbering of slide entries above relies
    // on.
    QList<QPair<QByteArray, QByteArray>> presRels{{"slideMaster", "slideMasters/slideMaster1.xml"}};
    QList<QPair<QString, QByteArray>> out{
        {"[Content_Types].xml", "<Types/>"},
        {"ppt/presentation.xml", "<p:presentation " + ns + "><p:sldIdLst>" + list + "</p:sldIdLst></p:presentation>"},
        {"ppt/slideLayouts/slideLayout1.xml", "<p:sldLayout " + ns + "><p:cSld><p:spTree>" + layoutShapes + title + "</p:spTree></p:cSld></p:sldLayout>"},
        {"ppt/slideLayouts/_rels/slideLayout1.xml.rels", rels({{"slideMaster", "../slideMasters/slideMaster1.xml"}})},
        {"ppt/slideMasters/slideMaster1.xml", "<p:sldMaster " + ns + "><p:cSld><p:spTree>" + title + "</p:spTree></p:cSld></p:sldMaster>"}};
    for (int i = 1; i <= parts; ++i) {
        const QString name = QStringLiteral("ppt/slides/slide%1.xml").arg(i);
        // mid(4) drops "ppt/", giving a target relative to ppt/presentation.xml, such as
        // "slides/slide3.xml".
        presRels.append({"slide", name.mid(4).toUtf8()});
        out.append({name, "<p:sld " + ns + "><p:cSld><p:spTree>" + title + slideShapes + "</p:spTree></p:cSld></p:sld>"});
        out.append({QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(i), rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"}})});
    }
    // The presentation's relationships part is appended only after the loop, once every slide has
    // added its entry.
    out.append({"ppt/_rels/presentation.xml.rels", rels(presRels)});
    return out;
}

} // namespace

class tst_hostile_documents : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString work, bak, outside;

private slots:
    void init()
    {
        // The temporary folder itself is removed and rebuilt, so each test function and each data
        // row starts from an empty tree.
        QDir(tmp.path()).removeRecursively();
        work = tmp.path() + "/work/wordkt";
        bak = tmp.path() + "/bak";
        outside = tmp.path() + "/outside";
        QVERIFY(QDir().mkpath(work) && QDir().mkpath(bak) && QDir().mkpath(outside));
        // This answer file is what the component tests, which load wordgrader.ocx, read as
        // ansname.
        QVERIFY(write_file(bak + "/word1.wrd",
                           answer_file("word", "word1.fodt", {"check=text_present\ntext=ok\npoints=4"})));
    }

    // Documents that expand far beyond their size, or that block whoever
    // opens them: each is refused within the budget (memory and time) and
    // loses its points; what is merely odd (an absurd column count) grades.
    void document_within_budget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("points");
        QTest::newRow("a billion blanks in one run") << "blanks" << 0.0;
        QTest::newRow("16 sheets of a row repeated 5000x256") << "sheets" << 0.0;
        QTest::newRow("1.9 M tiny elements") << "elements" << 0.0;
        // The two repeat counts of 2147483647 each fill a 32-bit int, and their sum overflows one;
        // the row still expects the full 4 points.
        QTest::newRow("column repeat counts that overflow") << "columns" << 4.0;
        QTest::newRow("a FIFO as the document") << "fifodoc" << 0.0;
        QTest::newRow("a FIFO as the key's picture") << "fifopicture" << 0.0;
        QTest::newRow("a FIFO as the answer file") << "fifokey" << 0.0;
    }
    void document_within_budget()
    {
        QFETCH(QString, kind);
        QFETCH(double, points);
        const QString root = tmp.path() + "/work";
        // By default a Word flat document is checked for the text "ok"; rows below switch module,
        // file and check.
        QString module = "word", file = "wordkt/word1.fodt", item = "check=text_present\ntext=ok";
        QByteArray doc;
        if (kind == "blanks")
            doc = flat_odf("text", {}, "<text:p>ok<text:s text:c=\"1000000000\"/></text:p>");
        if (kind == "columns")
            doc = flat_odf("text", {},
                           "<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"2147483647\"/>"
                           "<table:table-column table:number-columns-repeated=\"2147483647\"/><table:table-row>"
                           "<table:table-cell><text:p>ok</text:p></table:table-cell></table:table-row></table:table>");
        if (kind == "sheets") {
            module = "excel";
            file = "Excelkt/excel1.fods";
            QByteArray sheets;
            for (int i = 0; i < 16; ++i)
                sheets += "<table:table table:name=\"S" + QByteArray::number(i) +
                          "\"><table:table-row table:number-rows-repeated=\"5000\"><table:table-cell "
                          "table:number-columns-repeated=\"256\" office:value-type=\"string\"><text:p>ok</text:p>"
                          "</table:table-cell></table:table-row></table:table>";
            doc = flat_odf("spreadsheet", {}, sheets);
        }
        if (kind == "elements") {
            QByteArray content = text_doc;
            // 1,900,000 empty spans in one paragraph; the check below requires the zip to stay
            // under 1 MB.
            content.replace("<text:p>ok</text:p>", "<text:p>ok" + QByteArray("<text:span/>").repeated(1900000) + "</text:p>");
            QVERIFY(write_zip(root + "/wordkt/word1.odt",
                              {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}, {"styles.xml", "<a/>"}}));
            QVERIFY(QFileInfo(root + "/wordkt/word1.odt").size() < 1024 * 1024);
        }
        // The document itself is a FIFO with no writer, so opening it for reading in the usual way
        // would wait.
        if (kind == "fifodoc") QCOMPARE(mkfifo(QFile::encodeName(root + "/wordkt/word1.fodt").constData(), 0600), 0);
        if (kind == "fifopicture") {
            module = "ppt";
            file = "Powpitkt/ppt1.fodp";
            // The check compares slide 1's picture with the key's picture file logo.svg, which is
            // made a FIFO below, while the document's picture is named x.png.
            item = "check=image\nslide=1\nfile=logo.svg";
            doc = flat_odf("presentation", {}, "<draw:page draw:name=\"p1\"><draw:frame><draw:image xlink:href=\"x.png\"/></draw:frame></draw:page>");
            QVERIFY(QDir().mkpath(root + "/Powpitkt"));
            QCOMPARE(mkfifo(QFile::encodeName(root + "/Powpitkt/logo.svg").constData(), 0600), 0);
        }
        // The FIFO rows and the elements row leave doc empty, so nothing is written here for them.
        if (!doc.isEmpty()) QVERIFY(write_file(root + "/" + file, doc));
        const QString ans = module + "1.key";
        if (kind == "fifokey") {
            QVERIFY(write_file(root + "/wordkt/word1.fodt", text_doc));
            // The document is sound here; the answer key the grader must read is the FIFO.
            QCOMPARE(mkfifo(QFile::encodeName(bak + "/" + ans).constData(), 0600), 0);
        } else {
            QVERIFY(write_file(bak + "/" + ans, answer_file(module, QFileInfo(file).fileName(), {item + "\npoints=4"})));
        }
        QElapsedTimer t;
        t.start();
        // grade_office runs in this process, with the work place set to the folder holding the
        // document.
        QCOMPARE(grade_office(module, bak, root + "/" + QFileInfo(file).path(), ans), points);
        // Seconds on a quiet machine; generous for a loaded one (and the
        // sanitizers), far below what the unbounded documents took.
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
        // peak_mb() is the process-wide high-water mark, so this bounds every row run so far, not
        // only this one.
        QVERIFY2(peak_mb() < kPeakLimitMb, qPrintable(QString::number(peak_mb())));
        QFile r(bak + "/" + ans + ".report.txt");
        // The last two newline-separated sections of the report are printed for information; when
        // the report ends in a newline, that is its last line.
        if (r.open(QIODevice::ReadOnly)) qInfo().noquote() << QString::fromUtf8(r.readAll()).section('\n', -2).trimmed();
    }

    // Each bound of the readers stops a case that no other bound stops (small
    // limits keep the cases small).
    void each_bound_stops_its_case_data()
    {
        QTest::addColumn<QString>("bound");
        for (const char* b : {"part inflation", "package inflation", "one picture", "all pictures", "document type", "elements",
                              "elements counted at a text", "depth", "node memory", "text", "blank run", "tag or text length"})
            QTest::newRow(b) << QString(b);
    }
    void each_bound_stops_its_case()
    {
        QFETCH(QString, bound);
        read_limits lim;
        // Every limit is set far above the small samples, so only the one limit lowered below can
        // refuse them.
        lim.part_bytes = lim.total_bytes = lim.node_bytes = lim.text_chars = lim.run_bytes = 1 << 30;
        lim.xml_nodes = 1 << 30;
        lim.xml_depth = 1 << 20;
        QByteArray xml = "<a><b>some text</b><b/><b><c/></b></a>";
        QString why;
        if (bound == "part inflation" || bound == "package inflation") {
            const QString z = tmp.path() + "/p.zip";
            // Each part inflates to 3007 bytes: "<a>", 3000 blanks and "</a>".
            QVERIFY(write_zip(z, {{"one.xml", "<a>" + QByteArray(3000, ' ') + "</a>"}, {"two.xml", "<a>" + QByteArray(3000, ' ') + "</a>"}}));
            // 2000 is below either part, so both are refused and why ends up naming the second.
            // With 5000 for all parts, the first reaches 3007 and the second would bring the sum
            // to 6014.
            if (bound == "part inflation") lim.part_bytes = 2000;
            else lim.total_bytes = 5000;
            zip_package p(lim);
            QVERIFY(p.open(z, &why));
            const bool one = p.xml("one.xml", &why) != nullptr;
            const bool two = p.xml("two.xml", &why) != nullptr;
            QCOMPARE(one, bound == "package inflation"); // the sum is over only with the second part
            QVERIFY(!two);
            // The reason names the part that passed the limit, and which limit.
            QVERIFY2(why.startsWith("the part \"two.xml\"") &&
                         why.contains(bound == "part inflation" ? "the size limit of one part" : "the size limit of all parts read"),
                     qPrintable(why));
            return;
        }
        if (bound == "one picture" || bound == "all pictures") {
            // Pictures are only fingerprinted: they have bounds of their own
            // and take nothing of the bytes the parsed parts may inflate to.
            const QString z = tmp.path() + "/p.zip";
            QVERIFY(write_zip(z, {{"one.png", QByteArray(3000, 'a')}, {"two.png", QByteArray(3000, 'b')}, {"x.xml", "<a/>"}}));
            // 100 bytes for all parsed parts is far below either 3000-byte picture, so any digest
            // given proves pictures are not counted there; x.xml must still parse.
            lim.total_bytes = 100;
            if (bound == "one picture") lim.picture_bytes = 2000;
            else lim.all_picture_bytes = 5000;
            zip_package p(lim);
            QVERIFY(p.open(z, &why));
            const QByteArray one = p.digest("one.png"), two = p.digest("two.png");
            QCOMPARE(one.isEmpty(), bound == "one picture");
            QVERIFY(two.isEmpty());
            QVERIFY2(p.xml("x.xml", &why), qPrintable(why));
            // With 3000 for one picture and for all pictures, one.png exactly fills both limits,
            // and two.png would bring the total to 6000.
            lim.picture_bytes = lim.all_picture_bytes = 3000; // each within, and the two together
            zip_package roomy(lim);
            QVERIFY(roomy.open(z, &why));
            // The digest of the package entry must equal picture_digest of the same bytes computed
            // directly.
            QCOMPARE(roomy.digest("one.png"), picture_digest(QByteArray(3000, 'a')));
            QVERIFY(roomy.digest("two.png").isEmpty());
            return;
        }
        QByteArray plain = xml; // the case without the trait only the bound looks at
        if (bound == "document type") xml.prepend("<!DOCTYPE a>");
        // The sample holds five elements (a, three b and c) and one text, more than 4 nodes.
        if (bound == "elements") lim.xml_nodes = 4;
        if (bound == "elements counted at a text") {
            lim.xml_nodes = 3;
            // Three elements fit the limit of 3, so refusal here shows that a text node counts as
            // well.
            xml = "<a><b/><b/>text</a>"; // the text is the fourth
        }
        // The sample nests c in b in a, three deep.
        if (bound == "depth") lim.xml_depth = 2;
        if (bound == "node memory") lim.node_bytes = 600;
        // "some text" has 9 characters, one more than 8.
        if (bound == "text") lim.text_chars = 8;
        if (bound == "tag or text length") lim.run_bytes = 8; // "some text" is 9
        if (bound == "blank run") {
            // The source is short, but the 5000 blanks it asks for exceed the 1000 characters of
            // text.
            lim.text_chars = 1000;
            xml = "<text:p xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">a<text:s text:c=\"5000\"/></text:p>";
        }
        // Except for the DOCTYPE case, the very document refused under lim must parse under the
        // default limits.
        if (bound != "document type") plain = xml;
        read_limits roomy;
        QVERIFY2(parse_xml(plain, roomy, &why), qPrintable(why)); // within the usual limits it reads
        QVERIFY(!parse_xml(xml, lim, &why));
        QVERIFY(!why.isEmpty());
    }

    // Once a document is past a bound, no part of it is given any more, and
    // every lookup of a part's relationships counts its .rels part again.
    // Small limits keep the cases small; each step says what it must give.
    void document_past_a_bound_gives_no_part_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a part asked for after the text budget passed") << "aftertext";
        QTest::newRow("a part asked for after a part passed its nesting") << "afterdepth";
        QTest::newRow("relationships looked up again and again") << "rels";
        QTest::newRow("relationships looked up twice (sound)") << "relstwice";
    }
    void document_past_a_bound_gives_no_part()
    {
        QFETCH(QString, kind);
        const QString z = tmp.path() + "/doc.zip";
        // Twenty header relationships, all naming h.xml; each lookup yields all 20.
        const QByteArray rels = relationships_xml(named_again("header", "h.xml", 20));
        // text.xml holds 600 characters of text and deep.xml nests 40 levels; plain.xml is tiny
        // and has the relationships part.
        QVERIFY(write_zip(z, {{"text.xml", "<a>" + QByteArray(600, 't') + "</a>"},
                              {"deep.xml", QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40)},
                              {"plain.xml", "<a><b/></a>"},
                              {"_rels/plain.xml.rels", rels}}));
        read_limits lim;
        lim.text_chars = 1000;
        // 1000 characters admit one copy of text.xml but not two, and depth 20 is half of
        // deep.xml's 40.
        lim.xml_depth = 20;
        if (kind.startsWith("rels")) { // room for the .rels part read five times, not six
            zip_package probe;
            QVERIFY(probe.open(z, nullptr));
            QVERIFY(probe.xml("_rels/plain.xml.rels", nullptr));
            // A probe with default limits measures the node memory of one read of the .rels part.
            // Five and a half times that (n * 11 / 2 in integers) leaves room for five reads but
            // not a sixth.
            lim.node_bytes = probe.usage().node_bytes * 11 / 2;
        }
        office_source src;
        src.kind = office_source::ooxml;
        src.zip = std::make_unique<zip_package>(lim);
        QString why;
        QVERIFY(src.zip->open(z, &why));
        if (kind == "aftertext") {
            QVERIFY2(src.part("text.xml", &why), qPrintable(why));
            // 600 + 600 = 1200 characters, past the 1000.
            QVERIFY(!src.part("text.xml", &why)); // its copy passes the text budget
            QVERIFY2(why.contains("characters of text"), qPrintable(why));
            why.clear();
            QVERIFY(!src.part("plain.xml", &why)); // no text of its own, yet refused
            QVERIFY2(why.contains("characters of text"), qPrintable(why));
        }
        if (kind == "afterdepth") {
            QVERIFY(!src.part("deep.xml", &why));
            QVERIFY2(why.contains("nested too deeply"), qPrintable(why));
            why.clear();
            QVERIFY(!src.part("plain.xml", &why)); // within every limit, yet refused
            QVERIFY2(why.contains("nested too deeply"), qPrintable(why));
        }
        if (kind.startsWith("rels")) {
            // Six lookups for rels: the first five give all 20 headers and the sixth, whose read
            // passes the node memory, gives none. Two lookups stay within.
            const int lookups = kind == "rels" ? 6 : 2;
            for (int i = 0; i < lookups; ++i) {
                const QStringList headers = src.related("plain.xml", "/header");
                QCOMPARE(headers.size(), i < 5 ? 20 : 0);
            }
        }
        // Only the two-lookup row is still within budget at the end; every other kind has passed a
        // bound.
        QCOMPARE(src.within_budget(&why), kind == "relstwice");
        if (kind == "rels") QVERIFY2(why.contains("memory limit"), qPrintable(why));
    }

    // A sheet that repeats one row a million times is read only as far as
    // the checks look.
    void repeated_rows_are_bounded()
    {
        const QString f = tmp.path() + "/rows.fods";
        // One row repeated 200,000 times, each repetition holding the number 1.
        QVERIFY(write_file(f, flat_odf("spreadsheet", {},
                                       "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"200000\">"
                                       "<table:table-cell office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p>"
                                       "</table:table-cell></table:table-row></table:table>")));
        QString why;
        const auto src = open_office_file(f, &why);
        QVERIFY2(src, qPrintable(why));
        workbook book;
        QVERIFY2(read_workbook(*src, book, &why), qPrintable(why));
        QCOMPARE(book.sheets.size(), 1);
        // At most 5000 cells are kept, and the one at (4999, 0) is among them.
        QVERIFY(book.sheets[0].cells.size() <= 5000);
        QVERIFY(book.sheets[0].cell(4999, 0));
    }

    // A property of a style at the end of a long parent chain is resolved
    // once: asking for it again, as every paragraph naming the style does,
    // costs about what it costs for a style without parents (without that,
    // each asking walked the chain again, 32 styles each time). Processor
    // time of this thread, so a loaded machine does not decide it.
    void style_chain_resolved_once()
    {
        QByteArray styles = "<style:style style:name=\"P\" style:family=\"paragraph\"/>";
        // S0 to S2999 each name the next style as parent; S2999 names S3000, which is not defined.
        for (int i = 0; i < 3000; ++i) {
            // S20 gives the alignment, S40 the indent: 20 and 40 styles up from S0.
            const QByteArray props = i == 20   ? "<style:paragraph-properties fo:text-align=\"center\"/>"
                                     : i == 40 ? "<style:paragraph-properties fo:text-indent=\"2cm\"/>"
                                               : QByteArray();
            styles += "<style:style style:name=\"S" + QByteArray::number(i) + "\" style:family=\"paragraph\" style:parent-style-name=\"S" +
                      QByteArray::number(i + 1) + "\">" + props + "</style:style>";
        }
        QString why;
        const auto doc = parse_xml(flat_odf("text", styles, "<text:p>ok</text:p>"), read_limits(), &why);
        QVERIFY2(doc, qPrintable(why));
        const odf_styles st({doc.get()});
        const QString family = QStringLiteral("paragraph"), elem = QStringLiteral("style:paragraph-properties"),
                      attr = QStringLiteral("fo:text-align"), indent = QStringLiteral("fo:text-indent");
        // A chain is followed 32 styles up from the style named, whichever
        // style of it was resolved first.
        QCOMPARE(st.prop(family, "S30", elem, indent), QString("2cm"));
        // S40 is 40 styles up from S0, beyond the 32, so the indent is not found.
        QCOMPARE(st.prop(family, "S0", elem, indent), QString());
        // S20 is 20 up from S0, within reach.
        QCOMPARE(st.prop(family, "S0", elem, attr), QString("center"));
        // S20 lies below S25 in the chain, since parents have higher numbers, so S25 finds no
        // alignment.
        QCOMPARE(st.prop(family, "S25", elem, attr), QString());
        // Each timing asks 100,000 times for fo:line-height, which no style defines, so every
        // lookup goes the whole way. It returns -1 if the value is ever found, and the check below
        // then fails.
        const auto cpu_ms = [&](const QString& name) {
            timespec a{}, b{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
            for (int i = 0; i < 100000; ++i)
                if (!st.prop(family, name, elem, QStringLiteral("fo:line-height")).isEmpty()) return -1.0;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
            return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
        };
        const double plain = cpu_ms(QStringLiteral("P")), chain = cpu_ms(QStringLiteral("S0"));
        qInfo("100,000 lookups: %.1f ms without parents, %.1f ms at the head of a 3000-deep chain", plain, chain);
        QVERIFY(plain >= 0 && chain >= 0);
        // Lookups at the head of the chain may cost at most three times the parentless ones plus
        // 20 ms.
        QVERIFY2(chain < 3 * plain + 20, qPrintable(QStringLiteral("%1 ms against %2 ms").arg(chain).arg(plain)));
    }

    // Small documents that would take far more memory or time than any
    // document may: each is graded or refused within the budget, measured in
    // a process of its own.
    void small_document_within_budget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("points");
        QTest::newRow("a long blank run repeated over a sheet") << "repeatedblanks" << 0.0;
        QTest::newRow("a shared string of long text in every cell") << "sharedtext" << 0.0;
        QTest::newRow("a part of one long text") << "longtext" << 0.0;
        QTest::newRow("a part of one long tag") << "longtag" << 0.0;
        QTest::newRow("a part of long attributes") << "longattributes" << 4.0;
        QTest::newRow("a part of many elements") << "manyelements" << 0.0;
        QTest::newRow("ten pictures of 15 MB on one slide") << "pictures" << 4.0;
        QTest::newRow("seven 3840x2160 BMP pictures on one slide") << "4kpictures" << 4.0;
        QTest::newRow("30 slides, each with a 1920x1080 BMP picture") << "hdslides" << 4.0;
        QTest::newRow("a slide of much text listed 2000 times") << "listedslide" << 0.0;
        QTest::newRow("a short slide listed 2000 times") << "listedshortslide" << 4.0;
        QTest::newRow("a slide listed 2000 times naming a huge layout") << "listedlayout" << 4.0;
        QTest::newRow("1900 slides naming one huge layout") << "sharedlayout" << 4.0;
        QTest::newRow("2000 pages naming one huge page layout") << "pagelayout" << 4.0;
        QTest::newRow("2000 titles naming one style of many elements") << "pagestyle" << 4.0;
        QTest::newRow("an element of 100,000 attributes") << "attributes" << 0.0;
        QTest::newRow("120,000 paragraphs naming a style of a 3000-deep chain") << "stylechain" << 4.0;
        QTest::newRow("120,000 paragraphs naming a style without parents (control)") << "nochain" << 4.0;
        QTest::newRow("1,000,000 empty rows after the cells") << "emptyrows" << 4.0;
        QTest::newRow("2,100,000 empty rows after the cells") << "manyemptyrows" << 0.0;
        QTest::newRow("2,000,000 elements reached at a value's text after empty rows") << "elementsattext" << 0.0;
        QTest::newRow("100,000 numbers in cells (sound, near the memory budget)") << "cells" << 4.0;
    }
    void small_document_within_budget()
    {
        QFETCH(QString, kind);
        QFETCH(double, points);
        const QString root = tmp.path() + "/work";
        QString module = "excel", file = "Excelkt/excel1.fods", item = "check=text_present\ntext=ok";
        const QByteArray W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
        // Calling this switches module and file to the Word document as a side effect; the given
        // body precedes a final "ok" paragraph.
        auto docx = [&](const QByteArray& body) {
            module = "word";
            file = "wordkt/word1.docx";
            return write_zip(root + "/" + file, {{"[Content_Types].xml", "<Types/>"},
                                                 {"word/document.xml", "<w:document " + W + "><w:body>" + body + "<w:p><w:r><w:t>ok</w:t></w:r></w:p></w:body></w:document>"}});
        };
        if (kind == "repeatedblanks") { // 766 bytes on disk; a check of a text it lacks reads every cell
            item = "check=text_present\ntext=nowhere";
            // 900 rows × 256 cells, each asking for 4,000,000 blanks after "ok".
            QVERIFY(write_file(root + "/" + file,
                               flat_odf("spreadsheet", {}, "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"900\">"
                                                           "<table:table-cell table:number-columns-repeated=\"256\" office:value-type=\"string\">"
                                                           "<text:p>ok<text:s text:c=\"4000000\"/></text:p></table:table-cell></table:table-row></table:table>")));
        }
        // 60,000 cells, all naming shared string 0, which holds "ok" followed by 3,000,000
        // characters.
        if (kind == "sharedtext") { // every check of texts would read them all
            file = "Excelkt/excel1.xlsx";
            item = "check=text_present\ntext=nowhere";
            const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
            const QByteArray rel = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                   "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
            QByteArray rows;
            for (int r = 1; r <= 1000; ++r) {
                rows += "<row r=\"" + QByteArray::number(r) + "\">";
                for (int c = 0; c < 60; ++c) rows += "<c t=\"s\"><v>0</v></c>";
                rows += "</row>";
            }
            QVERIFY(write_zip(root + "/" + file,
                              {{"[Content_Types].xml", "<Types/>"},
                               {"xl/workbook.xml", "<workbook " + ns + "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                               {"xl/_rels/workbook.xml.rels", rel},
                               {"xl/sharedStrings.xml", "<sst " + ns + "><si><t>ok" + QByteArray(3000000, 'x') + "</t></si></sst>"},
                               {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"}}));
        }
        // One 40 MB text in a single run, compressed into a small zip.
        if (kind == "longtext") QVERIFY(docx("<w:p><w:r><w:t>" + QByteArray(40 * 1024 * 1024, 'x') + "</w:t></w:r></w:p>"));
        // One 40 MB attribute value in a single tag.
        if (kind == "longtag") QVERIFY(docx("<w:p w:rsidR=\"" + QByteArray(40 * 1024 * 1024, 'x') + "\"/>"));
        if (kind == "longattributes") {
            // Three paragraphs, each with a 7 MB attribute, 21 MB in all, expected to grade.
            const QByteArray p = "<w:p w:rsidR=\"" + QByteArray(7 * 1024 * 1024, 'x') + "\"/>";
            QVERIFY(docx(p + p + p));
        }
        // 1,300,000 paragraphs, each holding one empty run.
        if (kind == "manyelements") QVERIFY(docx(QByteArray("<w:p><w:r/></w:p>").repeated(1300000)));
        if (kind == "pictures") {
            module = "ppt";
            file = "Powpitkt/ppt1.fodp";
            item = "check=image\nslide=1\nfile=logo.png";
            QList<QPair<QString, QByteArray>> parts{{"mimetype", "application/vnd.oasis.opendocument.presentation"}};
            QByteArray frames;
            for (int i = 0; i < 10; ++i) {
                // Ten 15 MB pictures, each filled with its own byte from 0x61 + i.
                parts.append(QPair<QString, QByteArray>(QStringLiteral("Pictures/p%1.png").arg(i), QByteArray(15 * 1024 * 1024, char(0x61 + i))));
                frames += "<draw:frame><draw:image xlink:href=\"Pictures/p" + QByteArray::number(i) + ".png\"/></draw:frame>";
            }
            parts.append(QPair<QString, QByteArray>("content.xml", flat_odf("presentation", {}, "<draw:page draw:name=\"p1\">" + frames + "</draw:page>")));
            parts.append(QPair<QString, QByteArray>("styles.xml", "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"));
            file = "Powpitkt/ppt1.odp";
            QVERIFY(write_zip(root + "/" + file, parts));
            // 'j' is 0x61 + 9, so the key's picture has the same bytes as p9.png.
            QVERIFY(write_file(root + "/Powpitkt/logo.png", QByteArray(15 * 1024 * 1024, 'j'))); // the last picture's bytes
        }
        // Like docx, this switches module and file, here to the PowerPoint package.
        auto slides = [&](const QList<QPair<QString, QByteArray>>& parts) {
            module = "ppt";
            file = "Powpitkt/ppt1.pptx";
            return write_zip(root + "/" + file, parts);
        };
        // Screenshots pasted as BMP pictures: only fingerprinted, they take
        // nothing of what the slides may inflate to (together 166 MB and
        // 186 MB, past the 160 MB of all parts read).
        if (kind == "4kpictures" || kind == "hdslides") {
            const bool hd = kind == "hdslides";
            const int count = hd ? 30 : 7;
            // The 4k row lists one slide; the HD row lists slides 1 to 30.
            QList<int> listed{1};
            for (int i = 2; hd && i <= count; ++i) listed << i;
            auto pic = [](int rel) {
                return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + QByteArray::number(10 + rel) + "\" name=\"Picture\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                       "<p:blipFill><a:blip r:embed=\"rId" + QByteArray::number(rel) + "\"/><a:stretch/></p:blipFill><p:spPr/></p:pic>";
            };
            QByteArray shapes;
            // Slide relationships put the layout at rId1 and pictures from rId2. An HD slide
            // carries one picture (rId2); the 4k slide carries seven (rId2 to rId8).
            for (int i = 2; i <= (hd ? 2 : count + 1); ++i) shapes += pic(i);
            QList<QPair<QString, QByteArray>> parts = presentation(listed, shapes, {});
            for (int i = 1; i <= count; ++i)
                parts.append({QStringLiteral("ppt/media/image%1.bmp").arg(i), hd ? bmp_picture(1920, 1080, i) : bmp_picture(3840, 2160, i)});
            for (auto& p : parts) {
                // "ppt/slides/_rels/slide" is 22 characters, so "ppt/slides/_rels/slide7.xml.rels"
                // yields 7; other parts yield 0 and are skipped.
                const int slide = p.first.startsWith("ppt/slides/_rels/slide") ? p.first.mid(22).section('.', 0, 0).toInt() : 0;
                if (slide < 1) continue;
                QList<QPair<QByteArray, QByteArray>> rels{{"slideLayout", "../slideLayouts/slideLayout1.xml"}};
                for (int i = 1; i <= count; ++i)
                    if (!hd || i == slide) rels.append({"image", "../media/image" + QByteArray::number(i) + ".bmp"});
                p.second = relationships_xml(rels);
            }
            if (hd) { // the last slide's picture is the key's
                item = "check=image\nslide=30\nfile=shot.bmp";
                // shot.bmp is built like image30.bmp, the picture of slide 30.
                QVERIFY(write_file(root + "/Powpitkt/shot.bmp", bmp_picture(1920, 1080, 30)));
            }
            QVERIFY(slides(parts));
        }
        // The page given is repeated 2000 times in content.xml; styles go to its automatic styles
        // and layouts to styles.xml.
        auto pages = [&](const QByteArray& styles, const QByteArray& layouts, const QByteArray& page) {
            module = "ppt";
            file = "Powpitkt/ppt1.odp";
            const QByteArray O = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                 "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                                 "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                                 "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
                                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";
            return write_zip(root + "/" + file,
                             {{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                              {"content.xml", "<office:document-content " + O + "><office:automatic-styles>" + styles +
                                                  "</office:automatic-styles><office:body><office:presentation>" + page.repeated(2000) +
                                                  "</office:presentation></office:body></office:document-content>"},
                              {"styles.xml", "<office:document-styles " + O + "><office:styles>" + layouts + "</office:styles></office:document-styles>"}});
        };
        const QByteArray titleFrame = "<draw:frame presentation:class=\"title\"><draw:text-box><text:p>ok</text:p></draw:text-box></draw:frame>";
        // The single slide 1 listed 2000 times.
        const QList<int> once2000(2000, 1);
        // Every copy of a slide counts: 2000 copies of 400 frames of text are far past the budget.
        if (kind == "listedslide")
            QVERIFY(slides(presentation(once2000, QByteArray("<p:sp><p:txBody><a:p><a:r><a:t>" + QByteArray(200, 'x') + "</a:t></a:r></a:p></p:txBody></p:sp>").repeated(400), {})));
        if (kind == "listedshortslide") {
            item = "check=slide_title\nslide=2000\ntext=ok"; // the last copy is the slide itself
            QVERIFY(slides(presentation(once2000, {}, {})));
        }
        // A slide listed 2000 times whose layout holds 250,000 elements, expected still to grade.
        if (kind == "listedlayout") QVERIFY(slides(presentation(once2000, {}, "<p:grpSp>" + QByteArray("<a:x/>").repeated(250000) + "</p:grpSp>")));
        if (kind == "sharedlayout") {
            QList<int> each;
            for (int i = 1; i <= 1900; ++i) each << i; // two zip entries each: within the entry limit
            // 1900 slides naming one layout of 300,000 elements.
            QVERIFY(slides(presentation(each, {}, "<p:grpSp>" + QByteArray("<a:x/>").repeated(300000) + "</p:grpSp>")));
        }
        // 2000 pages naming one page layout of 380,000 placeholders.
        if (kind == "pagelayout")
            QVERIFY(pages({}, "<style:presentation-page-layout style:name=\"L\">" +
                                  QByteArray("<presentation:placeholder/>").repeated(380000) + "</style:presentation-page-layout>",
                          "<draw:page presentation:presentation-page-layout-name=\"L\">" + titleFrame + "</draw:page>"));
        if (kind == "pagestyle") // each run of each title looks its paragraph style up
            QVERIFY(pages("<style:style style:name=\"P\" style:family=\"paragraph\">" + QByteArray("<style:x/>").repeated(350000) + "</style:style>", {},
                          "<draw:page><draw:frame presentation:class=\"title\"><draw:text-box><text:p text:style-name=\"P\">ok" +
                              QByteArray("<text:span>环</text:span>").repeated(10) + "</text:p></draw:text-box></draw:frame></draw:page>"));
        if (kind == "attributes") {
            QByteArray attributes;
            // Attributes x0 to x99999 on one element, all empty.
            for (int i = 0; i < 100000; ++i) attributes += " x" + QByteArray::number(i) + "=\"\"";
            QVERIFY(pages("<style:style style:name=\"dp\" style:family=\"drawing-page\"><style:drawing-page-properties" + attributes + "/></style:style>", {},
                          "<draw:page draw:style-name=\"dp\">" + titleFrame + "</draw:page>"));
        }
        if (kind == "emptyrows" || kind == "manyemptyrows" || kind == "cells" || kind == "elementsattext") {
            // An empty row holds nothing: a run of them costs what one costs.
            file = "Excelkt/excel1.xlsx";
            const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
            QByteArray rows = "<row r=\"1\"><c t=\"inlineStr\"><is><t>ok</t></is></c></row>";
            // 2000 rows of 50 numbers, 100,000 cells after the "ok" row.
            if (kind == "cells")
                for (int r = 2; r <= 2001; ++r)
                    rows += "<row r=\"" + QByteArray::number(r) + "\">" + QByteArray("<c><v>1</v></c>").repeated(50) + "</row>";
            else if (kind == "elementsattext") // a run of empty rows holds no memory: the count of elements stops it
                rows += QByteArray("<row/>").repeated(1999990) + "<row><c><v>1</v></c></row>"; // the 2,000,001st is the text "1"
            else
                rows += QByteArray("<row/>").repeated(kind == "emptyrows" ? 1000000 : 2100000);
            QVERIFY(write_zip(root + "/" + file,
                              {{"[Content_Types].xml", "<Types/>"},
                               {"xl/workbook.xml", "<workbook " + ns + "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                               {"xl/_rels/workbook.xml.rels", relationships_xml({{"worksheet", "worksheets/sheet1.xml"}})},
                               {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"}}));
        }
        if (kind == "stylechain" || kind == "nochain") {
            // Each paragraph and run looks its properties up along the chain.
            module = "word";
            file = "wordkt/word1.odt";
            QByteArray chain;
            // 3000 styles; only the chain row links each to the next, and S2999 has no parent
            // there.
            for (int i = 0; i < 3000; ++i)
                chain += "<style:style style:name=\"S" + QByteArray::number(i) + "\" style:family=\"paragraph\"" +
                         (kind == "stylechain" && i < 2999 ? " style:parent-style-name=\"S" + QByteArray::number(i + 1) + "\"" : QByteArray()) +
                         "/>";
            QVERIFY(write_zip(root + "/" + file,
                              {{"mimetype", "application/vnd.oasis.opendocument.text"},
                               {"content.xml", flat_odf("text", chain, "<text:p>ok</text:p>" + QByteArray("<text:p text:style-name=\"S0\">x</text:p>").repeated(120000))},
                               {"styles.xml", "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"}}));
        }
        // (Slides in parts of their own take more room: 1.3 MB.)
        QVERIFY2(QFileInfo(root + "/" + file).size() < (kind == "sharedlayout" ? 2048 : 256) * 1024,
                 qPrintable(QString::number(QFileInfo(root + "/" + file).size())));
        const QString ans = module + "1.key";
        QVERIFY(write_file(bak + "/" + ans, answer_file(module, QFileInfo(file).fileName(), {item + "\npoints=4"})));
        // The child grades in its own process, so its peak is measured apart from what earlier
        // rows left in this one.
        const child_grading g = grade_in_child(module, bak, root + "/" + QFileInfo(file).path(), ans);
        QFile r(bak + "/" + ans + ".report.txt");
        const QString why = r.open(QIODevice::ReadOnly) ? QString::fromUtf8(r.readAll()).section('\n', -2).trimmed() : QString();
        qInfo().noquote() << kind << g.ms << "ms," << g.cpu_ms << "ms CPU," << g.peak_mb << "MB peak:" << why;
        // 0 points for a refused document, 4 for one that must grade; -1 if the child failed or
        // was killed.
        QCOMPARE(g.points, points);
        // Seconds on a quiet machine; the bound is loose for a loaded one.
        QVERIFY2(g.ms < 30000, qPrintable(QString::number(g.ms)));
        QVERIFY2(g.peak_mb < kChildPeakLimitMb, qPrintable(QString::number(g.peak_mb)));
    }

    // A part that relationships, sheets or objects name many times is walked
    // at each naming, so each naming counts against the document's budget
    // (its elements and text as if its copy stood there): a document whose
    // namings pass the budget is refused, quickly and in little memory, by
    // the bound it passes; a sound document that names a part a few times
    // grades as before. Measured in a process of its own.
    void part_named_many_times_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("refusal"); // the bound the report names; empty: graded
        const QString memory = "beyond the memory limit", text = "characters of text";
        QTest::newRow("1000 header relationships naming one header of 5000 paragraphs") << "headers" << 0.0 << memory;
        QTest::newRow("10,000 shared-strings relationships naming one part") << "sharedstrings" << 0.0 << memory;
        QTest::newRow("2000 styles relationships naming one styles part") << "styles" << 0.0 << memory;
        QTest::newRow("3000 sheets naming one worksheet of merges and far rows") << "sheets" << 0.0 << memory;
        QTest::newRow("1000 sheets naming one worksheet whose drawing names one chart 100 times") << "sheetcharts" << 0.0 << memory;
        QTest::newRow("2000 chart relationships naming one chart of a long linked title") << "charttitle" << 0.0 << text;
        QTest::newRow("10,000 settings relationships naming one large part") << "settings" << 0.0 << memory;
        QTest::newRow("10,000 presentation-properties relationships naming one large part") << "presprops" << 0.0 << memory;
        QTest::newRow("10,000 theme relationships naming one theme of 10,000 fonts") << "themes" << 0.0 << memory;
        QTest::newRow("2000 objects naming one chart object of a long title") << "objects" << 0.0 << text;
        QTest::newRow("a title of 20,000 runs against 20,000 theme fonts") << "titlefonts" << 4.0 << QString();
        QTest::newRow("15,000 paragraphs in a section whose style holds 250,000 elements") << "sectionstyle" << 4.0 << QString();
        QTest::newRow("sound: three header relationships naming one header") << "sharedheader" << 4.0 << QString();
        QTest::newRow("sound: shared strings and styles named once") << "sharedonce" << 4.0 << QString();
        QTest::newRow("sound: 40,000 paragraphs, a header of 1000 named three times") << "large" << 4.0 << QString();
    }
    void part_named_many_times()
    {
        QFETCH(QString, kind);
        QFETCH(double, points);
        QFETCH(QString, refusal);
        const QString root = tmp.path() + "/work";
        QString module, file, item = "check=text_present\ntext=ok";
        using parts_t = QList<QPair<QString, QByteArray>>;
        using rels_t = QList<QPair<QByteArray, QByteArray>>;
        const QByteArray R = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
        const QByteArray A = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
        const QByteArray W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" " + R;
        const QByteArray X = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" " + R;
        const QByteArray C = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" " + A;
        const QByteArray P = "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" " + A + " " + R;
        // Each builder sets module and file before writing the zip, so the answer file made below
        // matches the document.
        auto zip = [&](const QString& m, const QString& f, const parts_t& parts) {
            module = m;
            file = f;
            return write_zip(root + "/" + file, parts);
        };
        auto docx = [&](const rels_t& rels, const parts_t& parts, const QByteArray& body = {}) {
            return zip("word", "wordkt/word1.docx",
                       parts_t{{"[Content_Types].xml", "<Types/>"},
                               {"word/document.xml", "<w:document " + W + "><w:body>" + body + "<w:p><w:r><w:t>ok</w:t></w:r></w:p></w:body></w:document>"},
                               {"word/_rels/document.xml.rels", relationships_xml(rels)}} + parts);
        };
        // A workbook of the given sheets (rId1 is the worksheet) whose first
        // cell shows "ok" inline or, with shared, as shared string 0.
        const QByteArray oneSheet = "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>";
        auto worksheet = [&](const QByteArray& rows, const QByteArray& after, bool shared = false) -> QByteArray {
            return "<worksheet " + X + "><sheetData><row r=\"1\">" +
                   (shared ? "<c r=\"A1\" t=\"s\"><v>0</v></c>" : "<c r=\"A1\" t=\"inlineStr\"><is><t>ok</t></is></c>") + "</row>" + rows +
                   "</sheetData>" + after + "</worksheet>";
        };
        auto xlsx = [&](const rels_t& rels, const QByteArray& sheets, const parts_t& parts) {
            return zip("excel", "Excelkt/excel1.xlsx",
                       parts_t{{"[Content_Types].xml", "<Types/>"},
                               {"xl/workbook.xml", "<workbook " + X + "><sheets>" + sheets + "</sheets></workbook>"},
                               {"xl/_rels/workbook.xml.rels", relationships_xml(rels)}} + parts);
        };
        // rId1 of the workbook's relationships, which oneSheet names.
        const rels_t sheetRel{{"worksheet", "worksheets/sheet1.xml"}};
        // A bar chart with the given title XML placed before its plot area, and the given number
        // of series, each referencing S!$B$1:$B$5.
        auto barChart = [&](const QByteArray& title, int series) {
            QByteArray ser;
            for (int i = 0; i < series; ++i) ser += "<c:ser><c:val><c:numRef><c:f>S!$B$1:$B$5</c:f></c:numRef></c:val></c:ser>";
            return "<c:chartSpace " + C + "><c:chart>" + title + "<c:plotArea><c:barChart><c:barDir val=\"col\"/>" + ser +
                   "</c:barChart></c:plotArea></c:chart></c:chartSpace>";
        };
        const QByteArray para = "<w:p><w:r><w:t>Header ok</w:t></w:r></w:p>";
        if (kind == "headers")
            QVERIFY(docx(named_again("header", "header1.xml", 1000), {{"word/header1.xml", "<w:hdr " + W + ">" + para.repeated(5000) + "</w:hdr>"}}));
        if (kind == "sharedstrings") {
            item = "check=text_present\ntext=nowhere"; // every cell's text is read
            // 10,000 shared-strings relationships naming one part of 2001 strings; the only cell
            // shows string 0.
            QVERIFY(xlsx(sheetRel + named_again("sharedStrings", "sharedStrings.xml", 10000), oneSheet,
                         {{"xl/worksheets/sheet1.xml", worksheet({}, {}, true)},
                          {"xl/sharedStrings.xml", "<sst " + X + "><si><t>ok</t></si>" + QByteArray("<si><t>shared</t></si>").repeated(2000) + "</sst>"}}));
        }
        if (kind == "styles")
            QVERIFY(xlsx(sheetRel + named_again("styles", "styles.xml", 2000), oneSheet,
                         {{"xl/worksheets/sheet1.xml", worksheet({}, {})},
                          {"xl/styles.xml", "<styleSheet " + X + "><fonts><font><name val=\"Arial\"/><sz val=\"11\"/></font></fonts><cellXfs>" +
                                                QByteArray("<xf fontId=\"0\" numFmtId=\"2\"/>").repeated(3000) + "</cellXfs></styleSheet>"}}));
        if (kind == "sheets") {
            QByteArray far;
            // Rows 6001 to 7000 hold five numbers each; rows 1 to 2000 merge B with C. The
            // workbook lists this one worksheet 3000 times.
            for (int r = 6001; r <= 7000; ++r)
                far += "<row r=\"" + QByteArray::number(r) + "\">" + QByteArray("<c><v>1</v></c>").repeated(5) + "</row>";
            QByteArray merges;
            for (int r = 1; r <= 2000; ++r) merges += "<mergeCell ref=\"B" + QByteArray::number(r) + ":C" + QByteArray::number(r) + "\"/>";
            QVERIFY(xlsx(sheetRel, oneSheet.repeated(3000),
                         {{"xl/worksheets/sheet1.xml", worksheet(far, "<mergeCells>" + merges + "</mergeCells>")}}));
        }
        if (kind == "sheetcharts")
            QVERIFY(xlsx(sheetRel, oneSheet.repeated(1000),
                         {{"xl/worksheets/sheet1.xml", worksheet({}, {})},
                          {"xl/worksheets/_rels/sheet1.xml.rels", relationships_xml({{"drawing", "../drawings/drawing1.xml"}})},
                          {"xl/drawings/_rels/drawing1.xml.rels", relationships_xml(named_again("chart", "../charts/chart1.xml", 100))},
                          {"xl/charts/chart1.xml", barChart({}, 100)}}));
        if (kind == "charttitle")
            QVERIFY(xlsx(sheetRel, oneSheet,
                         {{"xl/worksheets/sheet1.xml", worksheet({}, {})},
                          {"xl/worksheets/_rels/sheet1.xml.rels", relationships_xml({{"drawing", "../drawings/drawing1.xml"}})},
                          {"xl/drawings/_rels/drawing1.xml.rels", relationships_xml(named_again("chart", "../charts/chart1.xml", 2000))},
                          {"xl/charts/chart1.xml", barChart("<c:title><c:tx><c:strRef><c:f>S!$A$1</c:f><c:strCache><c:pt idx=\"0\"><c:v>" +
                                                                QByteArray(200000, 't') + "</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title>", 1)}}));
        if (kind == "settings")
            QVERIFY(docx(named_again("settings", "settings.xml", 10000),
                         {{"word/settings.xml", "<w:settings " + W + ">" + QByteArray("<w:x/>").repeated(20000) +
                                                    "<w:themeFontLang w:eastAsia=\"zh-CN\"/></w:settings>"}}));
        if (kind == "presprops" || kind == "titlefonts") {
            parts_t parts = presentation({1}, {}, {});
            for (auto& p : parts)
                if (p.first == "ppt/_rels/presentation.xml.rels" && kind == "presprops")
                    p.second = relationships_xml(rels_t{{"slideMaster", "slideMasters/slideMaster1.xml"}, {"slide", "slides/slide1.xml"}} +
                                                 named_again("presProps", "presProps.xml", 10000));
            if (kind == "presprops")
                parts.append({"ppt/presProps.xml", "<p:presentationPr " + P + ">" + QByteArray("<p:x/>").repeated(20000) +
                                                       "<p:showPr loop=\"1\"/></p:presentationPr>"});
            if (kind == "titlefonts") { // each run's East Asian face is the theme's font of its language's script
                item = "check=slide_title\nslide=1\nfont=宋体";
                QByteArray fonts;
                // The 20,000 script entries precede the Hans entry, which comes last in each list
                // and carries the typeface the check expects.
                for (int i = 0; i < 20000; ++i) fonts += "<a:font script=\"S" + QByteArray::number(i) + "\" typeface=\"F\"/>";
                const QByteArray list = "<a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>" + fonts + "<a:font script=\"Hans\" typeface=\"宋体\"/>";
                parts.append({"ppt/slideMasters/_rels/slideMaster1.xml.rels", relationships_xml({{"theme", "../theme/theme1.xml"}})});
                parts.append({"ppt/theme/theme1.xml", "<a:theme " + A + "><a:themeElements><a:fontScheme><a:majorFont>" + list +
                                                          "</a:majorFont><a:minorFont>" + list + "</a:minorFont></a:fontScheme></a:themeElements></a:theme>"});
                for (auto& p : parts)
                    if (p.first == "ppt/slides/slide1.xml")
                        p.second.replace("<a:r><a:t>ok</a:t></a:r>",
                                         QByteArray("<a:r><a:rPr lang=\"zh-CN\"><a:ea typeface=\"+mj-ea\"/></a:rPr><a:t>环</a:t></a:r>").repeated(20000));
            }
            QVERIFY(zip("ppt", "Powpitkt/ppt1.pptx", parts));
        }
        if (kind == "themes") {
            QByteArray fonts;
            // A theme whose two font lists hold 5000 script entries each, named by 10,000
            // relationships.
            for (int i = 0; i < 5000; ++i) fonts += "<a:font script=\"S" + QByteArray::number(i) + "\" typeface=\"F\"/>";
            const QByteArray list = "<a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>" + fonts;
            QVERIFY(docx(named_again("theme", "theme/theme1.xml", 10000),
                         {{"word/theme/theme1.xml", "<a:theme " + A + "><a:themeElements><a:fontScheme><a:majorFont>" + list +
                                                        "</a:majorFont><a:minorFont>" + list + "</a:minorFont></a:fontScheme></a:themeElements></a:theme>"}}));
        }
        const QByteArray odfStyles = "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>";
        if (kind == "objects")
            QVERIFY(zip("excel", "Excelkt/excel1.ods",
                        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                         {"content.xml", flat_odf("spreadsheet", {}, "<table:table table:name=\"S\"><table:table-row><table:table-cell><text:p>ok</text:p>" +
                                                                         QByteArray("<draw:frame><draw:object xlink:href=\"./Object 1\"/></draw:frame>").repeated(2000) +
                                                                         "</table:table-cell></table:table-row></table:table>")},
                         {"styles.xml", odfStyles},
                         {"Object 1/content.xml", flat_odf("chart", {}, "<chart:chart chart:class=\"chart:bar\"><chart:title><text:p>" +
                                                                            QByteArray(200000, 't') + "</text:p></chart:title></chart:chart>")}}));
        if (kind == "sectionstyle") // each paragraph looks its section's columns up
            QVERIFY(zip("word", "wordkt/word1.odt",
                        {{"mimetype", "application/vnd.oasis.opendocument.text"},
                         {"content.xml", flat_odf("text", "<style:style style:name=\"Sect1\" style:family=\"section\"><style:section-properties>" +
                                                              QByteArray("<style:x/>").repeated(250000) + "</style:section-properties></style:style>",
                                                  "<text:section text:style-name=\"Sect1\">" + QByteArray("<text:p>ok</text:p>").repeated(15000) + "</text:section>")},
                         {"styles.xml", odfStyles}}));
        if (kind == "sharedheader" || kind == "large") {
            // The check looks for "Header ok" in the header, which this document names three
            // times.
            item = "check=header\ntext=Header ok";
            // Sound is a header of one paragraph; large is a header of 1000 paragraphs with 40,000
            // body paragraphs.
            const int paras = kind == "large" ? 1000 : 1;
            QVERIFY(docx(named_again("header", "header1.xml", 3) +
                             rels_t{{"styles", "styles.xml"}, {"settings", "settings.xml"}, {"theme", "theme/theme1.xml"}},
                         {{"word/header1.xml", "<w:hdr " + W + ">" + para.repeated(paras) + "</w:hdr>"},
                          {"word/styles.xml", "<w:styles " + W + "><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style></w:styles>"},
                          {"word/settings.xml", "<w:settings " + W + "><w:themeFontLang w:eastAsia=\"zh-CN\"/></w:settings>"},
                          {"word/theme/theme1.xml", "<a:theme " + A + "><a:themeElements><a:fontScheme><a:majorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
                                                    "<a:font script=\"Hans\" typeface=\"宋体\"/></a:majorFont></a:fontScheme></a:themeElements></a:theme>"}},
                         QByteArray("<w:p><w:r><w:t>body text</w:t></w:r></w:p>").repeated(kind == "large" ? 40000 : 1)));
        }
        if (kind == "sharedonce")
            QVERIFY(xlsx(sheetRel + rels_t{{"sharedStrings", "sharedStrings.xml"}, {"styles", "styles.xml"}}, oneSheet,
                         {{"xl/worksheets/sheet1.xml", worksheet({}, {}, true)},
                          {"xl/sharedStrings.xml", "<sst " + X + "><si><t>ok</t></si></sst>"},
                          {"xl/styles.xml", "<styleSheet " + X + "><cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>"}}));
        // Each document is small on disk; only its namings make it large to read.
        QVERIFY2(QFileInfo(root + "/" + file).size() < 256 * 1024, qPrintable(QString::number(QFileInfo(root + "/" + file).size())));
        const QString ans = module + "1.key";
        QVERIFY(write_file(bak + "/" + ans, answer_file(module, QFileInfo(file).fileName(), {item + "\npoints=4"})));
        const child_grading g = grade_in_child(module, bak, root + "/" + QFileInfo(file).path(), ans);
        QFile r(bak + "/" + ans + ".report.txt");
        const QString report = r.open(QIODevice::ReadOnly) ? QString::fromUtf8(r.readAll()) : QString();
        qInfo().noquote() << kind << g.ms << "ms," << g.cpu_ms << "ms CPU," << g.peak_mb << "MB peak:" << report.section('\n', -2).trimmed();
        QCOMPARE(g.points, points);
        // A refused row's report must name the bound it passed; an empty refusal means the row
        // grades.
        if (!refusal.isEmpty()) QVERIFY2(report.contains(refusal), qPrintable(report));
        // Unbounded these took 7 to 47 s and up to 3 GB; bounded, well under a
        // second on a quiet machine (the bound is loose for a loaded one).
        QVERIFY2(g.ms < kChildTimeLimitMs, qPrintable(QString::number(g.ms)));
        QVERIFY2(g.peak_mb < kChildPeakLimitMb, qPrintable(QString::number(g.peak_mb)));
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
        // A row writes to one of these three forms; the other two stay absent.
        const QString flat = work + "/word1.fodt", zipped = work + "/word1.odt", docx = work + "/word1.docx";
        if (kind == "good") QVERIFY(write_file(flat, text_doc));
        if (kind == "goodzip")
            QVERIFY(write_zip(zipped, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                       {"content.xml", text_doc},
                                       {"styles.xml", "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"}}));
        if (kind == "empty") QVERIFY(write_file(zipped, ""));
        // A zip local-header signature followed by 5000 bytes of junk.
        if (kind == "corrupt") QVERIFY(write_file(zipped, QByteArray("PK\x03\x04") + QByteArray(5000, '\x7f')));
        if (kind == "truncated") {
            QVERIFY(write_zip(zipped, {{"content.xml", text_doc + QByteArray(100000, ' ')}, {"styles.xml", "<a/>"}}));
            QFile f(zipped);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Cutting the file in half removes the end of the zip, where its central directory is
            // kept.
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
            // 5000 tiny entries in one package.
            for (int i = 0; i < 5000; ++i) many.append({QStringLiteral("x/%1").arg(i), "x"});
            QVERIFY(write_zip(zipped, many));
        }
        if (kind == "deep") {
            QByteArray d = text_doc;
            // 100,000 spans nested inside one paragraph.
            d.replace("<text:p>ok</text:p>", QByteArray("<text:p>ok") + QByteArray("<text:span>").repeated(100000) +
                                                 QByteArray("</text:span>").repeated(100000) + "</text:p>");
            QVERIFY(write_file(flat, d));
        }
        if (kind == "entities") {
            // Entity a is 20 characters; b to k each repeat the previous one ten times, so k would
            // expand to 20 × 10^10 characters.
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
            // The outside file holds "ok", so resolving the entity would earn the points; 0 points
            // shows it was not read.
            write_file(outside + "/secret.txt", "ok");
            QByteArray d = text_doc;
            d.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?><!DOCTYPE office:document [<!ENTITY x SYSTEM \"file://" +
                                                     outside.toUtf8() + "/secret.txt\">]>");
            d.replace("<text:p>ok</text:p>", "<text:p>&x;</text:p>");
            QVERIFY(write_file(flat, d));
        }
        if (kind == "link") {
            // The linked file is a good document, so only refusing the link keeps the points at 0.
            QVERIFY(write_file(outside + "/word1.fodt", text_doc));
            QVERIFY(QFile::link(outside + "/word1.fodt", flat));
        }
        if (kind == "emptydocx") QVERIFY(write_zip(docx, {{"[Content_Types].xml", "<Types/>"}}));

        auto g = load_component("wordgrader.ocx", "WordGrader.grade");
        QVERIFY(g);
        g->setProperty("edebug2", true);
        // The achieved points start at 0 before grading.
        g->setProperty("stuexcelgradeget", 0);
        g->setProperty("isgetname", false);
        g->setProperty("pathofans", bak + "/");
        g->setProperty("pathofwordfile", tmp.path() + "/work/wordkt/");
        g->setProperty("ansname", "word1.wrd");
        QElapsedTimer t;
        // The timer covers the reads of the totals below, which must finish within 20 s.
        t.start();
        // 4 is the total of the answer file's single check, whatever the document.
        QCOMPARE(g->property("wordallgrade").toDouble(), 4.0);
        const double achieved = g->property("stuexcelgradeget").toDouble();
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(achieved, kind.startsWith("good") ? 4.0 : 0.0);
        QFile r(bak + "/word1.wrd.report.txt");
        QVERIFY(r.open(QIODevice::ReadOnly));
        qInfo().noquote() << QString::fromUtf8(r.readAll()).section('\n', -2).trimmed();
    }

    // Of the document's forms the newest is graded, but never one reached
    // through a link out of the work place, however new; a link that stays
    // inside counts like the file it names, also for the document's folder.
    void newest_form_stays_inside_data()
    {
        QTest::addColumn<QString>("workfile");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<double>("achieved");
        QTest::newRow("older file, newer link out") << "word1.fodt" << "linkout" << 4.0;
        QTest::newRow("older file, newer link inside") << "word1.fodt" << "linkin" << 4.0;
        QTest::newRow("older link inside, newer file") << "word1.fodt" << "linkinolder" << 0.0;
        QTest::newRow("folder linked inside") << "sub/word1.fodt" << "dirin" << 4.0;
        QTest::newRow("folder linked out") << "sub/word1.fodt" << "dirout" << 0.0;
    }
    void newest_form_stays_inside()
    {
        QFETCH(QString, workfile);
        QFETCH(QString, setup);
        QFETCH(double, achieved);
        // For the sub/ rows the answer names the document inside a subfolder of the work folder.
        QVERIFY(write_file(bak + "/word1.wrd",
                           answer_file("word", workfile, {"check=text_present\ntext=ok\npoints=4"})));
        QByteArray bad = text_doc;
        // A document saying "no" earns 0 points, so the points show which form was graded.
        bad.replace("<text:p>ok</text:p>", "<text:p>no</text:p>");
        const auto zipped = [](const QByteArray& doc) {
            return QList<QPair<QString, QByteArray>>{
                {"mimetype", "application/vnd.oasis.opendocument.text"},
                {"content.xml", doc},
                {"styles.xml", "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"}};
        };
        const auto age = [](const QString& file, int seconds) {
            // This sets a file's modification time the given number of seconds in the past.
            QFile f(file);
            return f.open(QIODevice::ReadWrite) &&
                   f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
        };
        // The link out is the newer form, since only the plain file is aged; 4 points show the
        // link was passed over.
        if (setup == "linkout") { // the plain file earns the points, the link out would not
            QVERIFY(write_file(work + "/word1.fodt", text_doc) && age(work + "/word1.fodt", 100));
            QVERIFY(write_zip(outside + "/word1.odt", zipped(bad)));
            QVERIFY(QFile::link(outside + "/word1.odt", work + "/word1.odt"));
        }
        if (setup == "linkin" || setup == "linkinolder") {
            // The zipped form is bad and the link word1.fodt names a good copy inside the work
            // folder.
            QVERIFY(write_zip(work + "/word1.odt", zipped(bad)));
            QVERIFY(write_file(work + "/keep/copy.fodt", text_doc));
            QVERIFY(QFile::link(work + "/keep/copy.fodt", work + "/word1.fodt"));
            // For linkin the zipped form is aged, so the link is newer and the good copy earns 4.
            // For linkinolder the link's target is aged, so the link counts as older, the bad
            // zipped form is graded and earns 0.
            QVERIFY(age(setup == "linkin" ? work + "/word1.odt" : work + "/keep/copy.fodt", 100));
        }
        if (setup == "dirin") {
            QVERIFY(write_file(work + "/real/word1.fodt", text_doc));
            // sub is a link to a folder inside the work folder, holding a good document.
            QVERIFY(QFile::link(work + "/real", work + "/sub"));
        }
        if (setup == "dirout") {
            QVERIFY(write_file(outside + "/word1.fodt", text_doc));
            // sub is a link to the outside folder, whose good document must not be graded.
            QVERIFY(QFile::link(outside, work + "/sub"));
        }
        auto g = load_component("wordgrader.ocx", "WordGrader.grade");
        QVERIFY(g);
        g->setProperty("edebug2", true);
        g->setProperty("pathofans", bak + "/");
        g->setProperty("pathofwordfile", tmp.path() + "/work/wordkt/");
        g->setProperty("ansname", "word1.wrd");
        // The total stays 4 in every row; only the achieved points differ.
        QCOMPARE(g->property("wordallgrade").toDouble(), 4.0);
        QCOMPARE(g->property("stuexcelgradeget").toDouble(), achieved);
    }
};

// Run with QORVEX_GRADE_CHILD set ("module\nanswer folder\nwork place\nanswer
// file\nreport file"), the program grades that one answer file, writes its
// peak memory in kB to the report file and exits with the points (255 when
// the component cannot be loaded).
int main(int argc, char** argv)
{
    // The application object is made before either branch, so the child grades with one too.
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("QORVEX_GRADE_CHILD")) {
        const QStringList a = qEnvironmentVariable("QORVEX_GRADE_CHILD").split(QLatin1Char('\n'));
        // A malformed variable gives 255, which grade_in_child reads as a failed child.
        if (a.size() != 5) return 255;
        const double points = grade_office(a[0], a[1], a[2], a[3]);
        QFile status(QStringLiteral("/proc/self/status"));
        QByteArray peak;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').value(0);
        write_file(a[4], peak);
        // Negative points become 255; other points are truncated to an int exit status.
        return points < 0 ? 255 : int(points);
    }
    // Without the variable, the program runs the tests as usual.
    tst_hostile_documents t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_hostile_documents.moc"
