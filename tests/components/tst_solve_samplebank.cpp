// Every Windows, Word, Excel and PowerPoint question of the sample bank can be
// solved: the paper is prepared as the program prepares it (answer files from
// the bank, the real seed program's material), each task is done in code on
// the work folder, and the module's grading component, created by ProgID as
// the engine creates it, gives full points; on the untouched work folder it
// gives what was already right.
#include "graderfixture.h"
#include "paperfixture.h"

#include <QRegularExpression>
#include <QTest>

// Inherits paper_fixture privately, because a class base with no access specifier is private, and
// uses its prepare, solve, grade and report helpers. Q_OBJECT lets QTest run each private slot as
// a test, and each slot ending in _data supplies the rows of the slot of the same name without it.
class tst_solve_samplebank : public QObject, paper_fixture {
    Q_OBJECT

    // The work folder of a prepared paper of question id of module m, without
    // the seed's flat form of document base (a saved form replaces it); empty
    // when the paper cannot be prepared.
    QString prepared_without_flat(const module_info& m, int id, const QString& base)
    {
        // A failed prepare yields an empty string, and every caller checks for that with QVERIFY
        // before going on.
        if (!prepare(m.module, id)) return {};
        // The concatenations here and in the callers (dir + flat, dir + base) only form valid
        // paths if m.sub ends with a separator.
        const QString dir = fx->work() + QString::fromLatin1(m.sub);
        // entryList returns bare names, so each one is joined to dir again. For base "word1" the
        // pattern "word1.f*" removes every word1 file whose extension starts with f, and matches
        // nothing else. If no file matches, nothing is removed, and the result of QFile::remove is
        // not checked.
        for (const QString& flat : QDir(dir).entryList({base + ".f*"})) QFile::remove(dir + flat);
        return dir;
    }

private slots:
    void initTestCase()
    {
        // fx is created once for the whole run and deleted in cleanupTestCase. A failed QVERIFY2
        // here stops the test case and prints fx->error().
        fx = new prep_fixture;
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
    }
    void cleanupTestCase() { delete fx; }

    void solved_gets_full_points_untouched_what_was_right_data()
    {
        // module indexes modules (0 to 3), id is the question of that module, and untouched is
        // compared exactly with the points given before solving.
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("id");
        QTest::addColumn<double>("untouched"); // points already right in the seed's material
        QTest::newRow("windows 1") << 0 << 1 << 0.0;
        QTest::newRow("windows 2") << 0 << 2 << 0.0;
        QTest::newRow("word 1") << 1 << 1 << 0.0;
        QTest::newRow("word 2") << 1 << 2 << 0.0;
        QTest::newRow("excel 1") << 2 << 1 << 0.0;
        QTest::newRow("excel 2") << 2 << 2 << 0.0;
        QTest::newRow("ppt 1") << 3 << 1 << 0.0;
        QTest::newRow("ppt 2") << 3 << 2 << 0.0;
    }
    void solved_gets_full_points_untouched_what_was_right()
    {
        QFETCH(int, module);
        QFETCH(int, id);
        QFETCH(double, untouched);
        // Taken by reference from the row's index; the four rows per module pair use indexes 0, 1,
        // 2 and 3.
        const module_info& m = modules[module];
        QVERIFY(prepare(m.module, id));
        // grade is used as a pair of (points possible, points given). It must be called after
        // prepare, because it grades the work folder that prepare filled.
        const auto before = grade(m);
        QVERIFY(before.first > 0);
        QCOMPARE(before.second, untouched);
        // solve works on the same work folder, so the second grade sees the solved files.
        QVERIFY(solve(m.module, id));
        const auto after = grade(m);
        // The report names take the module name, except that "wincz" becomes "win". For "excel"
        // they are excel1.exl and excel2.exl. Both reports go into the failure message whatever
        // the row's id is.
        const QString prefix = QString(m.module) == "wincz" ? "win" : m.module;
        const QString ext = QString(m.module) == "wincz" ? ".win" : QString(m.module) == "word" ? ".wrd"
                            : QString(m.module) == "excel" ? ".exl" : ".pwt";
        // Exact double equality: the points given must equal the points possible.
        QVERIFY2(after.second == after.first,
                 qPrintable(report(prefix + "1" + ext) + "\n" + report(prefix + "2" + ext)));
    }

    // The same solutions, and the untouched documents, opened and saved by a
    // real LibreOffice in its other formats (fixtures/make_fixtures.sh).
    void office_saved_solutions_get_full_points_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("solved");
        // Each _seed fixture is an untouched document saved by the office suite, so its rows carry
        // solved = false.
        for (const char* f : {"word1_seed.odt", "word1_seed.docx", "word2_seed.odt", "word2_seed.docx", "excel1_seed.ods",
                              "excel1_seed.xlsx", "excel2_seed.ods", "excel2_seed.xlsx", "ppt1_seed.odp", "ppt1_seed.pptx",
                              "ppt2_seed.odp", "ppt2_seed.pptx"}) {
            const QString name(f);
            // Module from the name prefix: word gives 1, excel gives 2, and anything else gives 3.
            const int module = name.startsWith("word") ? 1 : name.startsWith("excel") ? 2 : 3;
            // The id is the last character before the underscore: "excel2_seed.xlsx" gives
            // "excel2", then "2". Only one-digit ids can be read this way.
            QTest::newRow(f) << module << name.section('_', 0, 0).right(1).toInt() << name << false;
        }
        // mid(4, 1) reads the digit after "word"; the loops below use 5 for "excel" and 3 for
        // "ppt". For example, "ppt2.pptx" gives character 3, '2'.
        for (const char* f : {"word1.odt", "word1.docx", "word2.odt", "word2.docx"})
            QTest::newRow(f) << 1 << QString(f).mid(4, 1).toInt() << QString(f) << true;
        for (const char* f : {"excel1.ods", "excel1.xlsx", "excel2.ods", "excel2.xlsx"})
            QTest::newRow(f) << 2 << QString(f).mid(5, 1).toInt() << QString(f) << true;
        for (const char* f : {"ppt1.odp", "ppt1.pptx", "ppt2.odp", "ppt2.pptx"})
            QTest::newRow(f) << 3 << QString(f).mid(3, 1).toInt() << QString(f) << true;
    }
    void office_saved_solutions_get_full_points()
    {
        QFETCH(int, module);
        QFETCH(int, id);
        QFETCH(QString, fixture);
        QFETCH(bool, solved);
        const module_info& m = modules[module];
        // Both fixture kinds map to one base: "word1_seed.odt" and "word1.odt" both give "word1".
        const QString base = fixture.section('.', 0, 0).section('_', 0, 0);
        const QString dir = prepared_without_flat(m, id, base);
        QVERIFY(!dir.isEmpty());
        // section('.', 1) keeps everything after the first dot, so "excel2_seed.xlsx" is copied as
        // dir + "excel2.xlsx". QFile::copy does not overwrite, so this also fails if prepare left
        // a file of that name.
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES_DIR "/lo/") + fixture, dir + base + "." + fixture.section('.', 1)));
        const auto after = grade(m);
        QVERIFY(after.first > 0);
        if (!solved) {
            // Untouched, saved by the office suite: nothing of the tasks is done.
            QCOMPARE(after.second, 0.0);
            return;
        }
        const QString prefix = QString(m.module) == "wincz" ? "win" : m.module;
        // The rows here only use modules 1 to 3, so the ext choice has no ".win" case and falls
        // back to ".pwt" for ppt.
        const QString ext = QString(m.module) == "word" ? ".wrd" : QString(m.module) == "excel" ? ".exl" : ".pwt";
        QVERIFY2(after.second == after.first, qPrintable(report(prefix + "1" + ext) + "\n" + report(prefix + "2" + ext)));
    }

    // A solved document saved by the office suite with one part made far
    // larger: past a bound of the readers (a million elements, a text longer
    // than a tag may be), the document is refused as a whole by that bound,
    // each item saying so, whichever part it is; a million empty rows hold
    // nothing and the sheet is graded in full.
    void solution_with_a_part_past_a_bound_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("bloat");
        // A non-empty refusal only has to appear as a substring of the first "Not graded: " line.
        QTest::addColumn<QString>("refusal"); // empty: graded in full
        const QString memory = "the document expands beyond the memory limit of 64 MB";
        const QString longText = "holds a tag or a text longer than 8 MB";
        // The control row: the same million rows, but empty, must not trip the element bound.
        QTest::newRow("xlsx worksheet: 1,000,000 empty rows (sound)") << 2 << 2 << "excel2.xlsx" << "xl/worksheets/sheet1.xml" << "emptyrows" << QString();
        QTest::newRow("xlsx worksheet") << 2 << 2 << "excel2.xlsx" << "xl/worksheets/sheet1.xml" << "elements" << memory;
        QTest::newRow("xlsx worksheet: rows with attributes") << 2 << 2 << "excel2.xlsx" << "xl/worksheets/sheet1.xml" << "rows" << memory;
        QTest::newRow("xlsx styles") << 2 << 2 << "excel2.xlsx" << "xl/styles.xml" << "elements" << memory;
        QTest::newRow("xlsx shared strings") << 2 << 2 << "excel2.xlsx" << "xl/sharedStrings.xml" << "elements" << memory;
        QTest::newRow("xlsx chart") << 2 << 2 << "excel2.xlsx" << "xl/charts/chart1.xml" << "elements" << memory;
        QTest::newRow("xlsx chart: a long text") << 2 << 2 << "excel2.xlsx" << "xl/charts/chart1.xml" << "longtext" << longText;
        QTest::newRow("pptx theme") << 3 << 1 << "ppt1.pptx" << "ppt/theme/theme1.xml" << "elements" << memory;
        QTest::newRow("pptx master") << 3 << 1 << "ppt1.pptx" << "ppt/slideMasters/slideMaster1.xml" << "elements" << memory;
        QTest::newRow("pptx layout") << 3 << 1 << "ppt1.pptx" << "ppt/slideLayouts/slideLayout2.xml" << "elements" << memory;
        QTest::newRow("pptx last slide") << 3 << 1 << "ppt1.pptx" << "ppt/slides/slide4.xml" << "elements" << memory;
        QTest::newRow("pptx last slide: a long text") << 3 << 1 << "ppt1.pptx" << "ppt/slides/slide4.xml" << "longtext" << longText;
        // This row's refusal names the part and the 24 MB limit of one part, not the 64 MB memory
        // limit.
        QTest::newRow("pptx slide: inflated past the size of one part")
            << 3 << 2 << "ppt2.pptx" << "ppt/slides/slide2.xml" << "inflated"
            << "the part \"ppt/slides/slide2.xml\" inflates beyond 24 MB, the size limit of one part";
        QTest::newRow("pptx presentation properties") << 3 << 1 << "ppt1.pptx" << "ppt/presProps.xml" << "elements" << memory;
        QTest::newRow("docx document") << 1 << 2 << "word2.docx" << "word/document.xml" << "elements" << memory;
        QTest::newRow("docx header") << 1 << 2 << "word2.docx" << "word/header1.xml" << "elements" << memory;
        QTest::newRow("docx styles") << 1 << 2 << "word2.docx" << "word/styles.xml" << "elements" << memory;
        QTest::newRow("docx settings") << 1 << 2 << "word2.docx" << "word/settings.xml" << "elements" << memory;
        QTest::newRow("odt content") << 1 << 1 << "word1.odt" << "content.xml" << "elements" << memory;
        QTest::newRow("odt styles") << 1 << 1 << "word1.odt" << "styles.xml" << "elements" << memory;
        QTest::newRow("ods content") << 2 << 2 << "excel2.ods" << "content.xml" << "elements" << memory;
        QTest::newRow("ods chart object") << 2 << 2 << "excel2.ods" << "Object 1/content.xml" << "elements" << memory;
        QTest::newRow("odp content") << 3 << 1 << "ppt1.odp" << "content.xml" << "elements" << memory;
        QTest::newRow("odp styles") << 3 << 1 << "ppt1.odp" << "styles.xml" << "elements" << memory;
    }
    void solution_with_a_part_past_a_bound()
    {
        QFETCH(int, module);
        QFETCH(int, id);
        QFETCH(QString, fixture);
        QFETCH(QString, part);
        QFETCH(QString, bloat);
        QFETCH(QString, refusal);
        const module_info& m = modules[module];
        // These fixtures have no _seed suffix, so the text before the first dot is the base:
        // "excel2.xlsx" gives "excel2".
        const QString base = fixture.section('.', 0, 0);
        const QString dir = prepared_without_flat(m, id, base);
        QVERIFY(!dir.isEmpty());
        // read_zip is used as a list of (path, bytes) pairs. The loop edits the bytes through a
        // reference, so write_zip later writes the changed parts.
        auto parts = read_zip(QStringLiteral(FIXTURES_DIR "/lo/") + fixture);
        bool found = false;
        for (auto& p : parts) {
            // found makes a wrong part path fail the test, instead of silently grading an
            // unchanged document.
            if (p.first != part) continue;
            found = true;
            QByteArray& x = p.second;
            if (bloat == "emptyrows") {
                QVERIFY(x.contains("</sheetData>"));
                // A million "<row/>" of 6 bytes each adds 6,000,000 bytes inside sheetData, before
                // its closing tag.
                x.replace("</sheetData>", QByteArray("<row/>").repeated(1000000) + "</sheetData>");
            } else if (bloat == "inflated") { // 25 MB of blanks between tags: nothing to keep, only bytes
                // The last "</" is normally the root's end tag, so the bloat goes inside the root
                // element. The end > 0 check also rejects a missing tag.
                const qsizetype end = x.lastIndexOf("</");
                QVERIFY(end > 0);
                // Each block is 1,048,576 blanks plus 7 bytes of empty comment, 1,048,583 bytes.
                // Repeated 25 times that is 26,214,575 bytes, past the 24 MB of one part.
                x.insert(end, QByteArray(1024 * 1024, ' ').append("<!---->").repeated(25));
            } else {
                const qsizetype end = x.lastIndexOf("</");
                QVERIFY(end > 0);
                // rows: 18 bytes times a million is 18 MB. longtext: 9 MiB of 'x' in one element,
                // past 8 MB. The default: a million "<b/>" of 4 bytes each.
                x.insert(end, bloat == "rows"       ? QByteArray("<row spans=\"1:1\"/>").repeated(1000000)
                              : bloat == "longtext" ? "<b>" + QByteArray(9 * 1024 * 1024, 'x') + "</b>"
                                                    : QByteArray("<b/>").repeated(1000000));
            }
        }
        QVERIFY2(found, qPrintable(part));
        QVERIFY(write_zip(dir + base + "." + fixture.section('.', 1), parts));
        // The archive on disk must stay under 512 KiB, so any refusal comes from what the parts
        // expand to and not from the file's size.
        QVERIFY(QFileInfo(dir + base + "." + fixture.section('.', 1)).size() < 512 * 1024);
        const auto after = grade(m);
        QVERIFY(after.first > 0);
        // The module name is used as is, since these rows only use word, excel and ppt.
        const QString prefix = m.module;
        const QString ext = prefix == "word" ? ".wrd" : prefix == "excel" ? ".exl" : ".pwt";
        const QString r = report(prefix + "1" + ext) + report(prefix + "2" + ext);
        if (refusal.isEmpty()) {
            QVERIFY2(after.second == after.first, qPrintable(r));
            return;
        }
        // A refused document scores nothing, whichever part carried the bloat.
        QCOMPARE(after.second, 0.0);
        // The refusal names the bound, and no item gives a reason of its own.
        const QStringList lines = r.split('\n');
        const QStringList notGraded = lines.filter(QRegularExpression("^Not graded: "));
        QVERIFY2(!notGraded.isEmpty() && notGraded.first().contains(refusal), qPrintable(r));
        // why is the reason text after the prefix. For example, "Not graded: the document expands
        // …" leaves "the document expands …".
        const QString why = notGraded.first().mid(QStringLiteral("Not graded: ").size());
        // The item lines of both reports start with two spaces and "check ". Every one of them
        // must end with the same reason as the document.
        const QStringList items = lines.filter(QRegularExpression("^  check "));
        QVERIFY(!items.isEmpty());
        for (const QString& line : items) QVERIFY2(line.endsWith(": " + why), qPrintable(line));
    }

    // A solved presentation with screenshots pasted in as BMP pictures, as
    // the office program keeps them (3840x2160 is 24 MB, full HD 6 MB): the
    // pictures are only fingerprinted, so they take nothing of what the
    // slides may inflate to, and the presentation is graded in full.
    void solution_with_large_pictures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("count"); // pictures on slide 2
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Seven pictures at about 24 MB each come to roughly 170 MB, and thirty at 6 MB to about
        // 180 MB. Both are far past the 64 MB in the memory refusal above, which these pictures
        // must not count against.
        QTest::newRow("pptx: seven 3840x2160 pictures on slide 2") << "ppt2.pptx" << 7 << 3840 << 2160;
        QTest::newRow("odp: seven 3840x2160 pictures on slide 2") << "ppt2.odp" << 7 << 3840 << 2160;
        QTest::newRow("pptx: thirty 1920x1080 pictures on slide 2") << "ppt2.pptx" << 30 << 1920 << 1080;
    }
    void solution_with_large_pictures()
    {
        QFETCH(QString, fixture);
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(int, height);
        // Index 3 is the presentation module; question 2 has the base "ppt2".
        const module_info& m = modules[3];
        const QString dir = prepared_without_flat(m, 2, "ppt2");
        QVERIFY(!dir.isEmpty());
        auto parts = read_zip(QStringLiteral(FIXTURES_DIR "/lo/") + fixture);
        const bool odp = fixture.endsWith(".odp");
        QByteArray shapes;
        QByteArray rels;
        for (int i = 1; i <= count; ++i) {
            // i numbers the pictures 1 to count, giving distinct names screenN and relationship
            // ids rIdSN.
            const QByteArray n = QByteArray::number(i);
            if (odp) {
                shapes += "<draw:frame draw:name=\"screen" + n + "\" svg:width=\"8cm\" svg:height=\"4.5cm\" svg:x=\"1cm\" svg:y=\"5cm\">"
                          "<draw:image xlink:href=\"Pictures/screen" + n + ".bmp\" draw:mime-type=\"image/bmp\"/></draw:frame>";
                // The part path matches the frame's xlink:href, so each frame points at a picture
                // that is really in the archive.
                parts.append({"Pictures/screen" + n + ".bmp", bmp_picture(width, height, i)});
            } else {
                // The shape ids run from 101 upward. The offsets and sizes are in EMU, at 360000
                // per cm: x 1 cm, y 5 cm, width 8 cm and height 4.5 cm, the same as the odp
                // frames.
                shapes += "<p:pic><p:nvPicPr><p:cNvPr id=\"" + QByteArray::number(100 + i) + "\" name=\"screen" + n + "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                          "<p:blipFill><a:blip r:embed=\"rIdS" + n + "\"/><a:stretch/></p:blipFill><p:spPr><a:xfrm><a:off x=\"360000\" y=\"1800000\"/>"
                          "<a:ext cx=\"2880000\" cy=\"1620000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
                // The target is relative to ppt/slides, so it resolves to ppt/media/screenN.bmp,
                // the part appended below.
                rels += "<Relationship Id=\"rIdS" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                        "Target=\"../media/screen" + n + ".bmp\"/>";
                parts.append({"ppt/media/screen" + n + ".bmp", bmp_picture(width, height, i)});
            }
        }
        // changed shows that each part the shapes depend on was found: content.xml for odp, and
        // both the slide and its rels for pptx.
        int changed = 0;
        for (auto& p : parts) {
            QByteArray& x = p.second;
            if (odp && p.first == "content.xml") { // the second page
                // The search starts one past the first page's tag, so this finds the second
                // "<draw:page ". With a single page it returns -1 and the check below fails.
                const qsizetype page2 = x.indexOf("<draw:page ", x.indexOf("<draw:page ") + 1);
                const qsizetype end = x.indexOf("</draw:page>", page2);
                QVERIFY(page2 > 0 && end > page2);
                x.insert(end, shapes);
                ++changed;
            }
            if (!odp && p.first == "ppt/slides/slide2.xml") {
                QVERIFY(x.contains("</p:spTree>"));
                // The shapes go just before the end of the slide's shape tree.
                x.replace("</p:spTree>", shapes + "</p:spTree>");
                ++changed;
            }
            if (!odp && p.first == "ppt/slides/_rels/slide2.xml.rels") {
                QVERIFY(x.contains("</Relationships>"));
                x.replace("</Relationships>", rels + "</Relationships>");
                ++changed;
            }
        }
        // odp needs 1 change and pptx needs 2; anything else means a part was missing.
        QCOMPARE(changed, odp ? 1 : 2);
        const QString file = dir + "ppt2." + fixture.section('.', 1);
        QVERIFY(write_zip(file, parts));
        // The BMPs must compress well enough that the whole archive stays under 512 KiB.
        QVERIFY(QFileInfo(file).size() < 512 * 1024);
        const auto after = grade(m);
        QVERIFY(after.first > 0);
        QVERIFY2(after.second == after.first, qPrintable(report("ppt1.pwt") + report("ppt2.pwt")));
    }
};

// QTEST_MAIN supplies main(). The moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(tst_solve_samplebank)
#include "tst_solve_samplebank.moc"
