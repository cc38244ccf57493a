// Office checks on single items, on the seed's documents as the seed writes
// them (flat) and as LibreOffice saves them (zipped OpenDocument, Office Open
// XML): what an untouched document already has (A4 page, a bold "Heading 1",
// the seed's texts) passes, what it lacks fails, in every format.
#include "graderfixture.h"
#include "material.h"
#include "officedoc.h"
#include "sheetdoc.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>


namespace {

// Namespace attribute of every relationships part that rels() builds. It is written verbatim into
// the root element, so each generated _rels part declares the package relationships namespace and
// nothing else.
const QByteArray kRelNs = "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
// Common prefix of each relationship Type. rels() appends the short kind a caller gives, such as
// "slide", "theme" or "worksheet", so call sites name only the last segment.
const QByteArray kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The DrawingML, relationships and PresentationML namespaces, declared on the root of the
// presentation, master, layout and slide parts. Without them the a:, r: and p: prefixes in those
// parts would not resolve.
const QByteArray kPresNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// Builds a relationships part from (type suffix, target) pairs. Ids are numbered rId1, rId2 and so
// on in list order, so callers must list pairs in the order the referring part expects. For
// example the presentation names its master rId1 and its slide rId2, which holds only because
// slideMaster is listed before slide.
QByteArray rels(const QList<QPair<QByteArray, QByteArray>>& typeTarget)
{
    QByteArray r = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships " + kRelNs + ">";
    // Numbering starts at 1 on every call, so each part's relationships are numbered on their own.
    // The same rId1 means the master in the presentation's list and the layout in the master's
    // list.
    int id = 1;
    for (const auto& t : typeTarget)
        r += "<Relationship Id=\"rId" + QByteArray::number(id++) + "\" Type=\"" + kRelType + t.first + "\" Target=\"" + t.second + "\"/>";
    return r + "</Relationships>";
}

// One slide as PowerPoint writes it: the slide, its layout, the master with
// its colour map and title style, and the theme (Office colours, major font
// 黑体 for East Asian text unless majorFont says otherwise). slideBg goes
// after the slide's p:cSld opening, titleRuns into the title's paragraph;
// layoutBg and masterBg are the layout's and master's backgrounds, slideMap
// a p:clrMapOvr of the slide.
struct powerpoint_slide {
    // Default title: one run of 3600 hundredths of a point, i.e. 36 pt, tagged simplified Chinese.
    // The title tests replace it to vary fonts and sizes run by run.
    QByteArray titleRuns = "<a:r><a:rPr lang=\"zh-CN\" sz=\"3600\"/><a:t>环境问题</a:t></a:r>";
    // Empty by default, so the slide has no background of its own and shows its layout's or
    // master's.
    QByteArray slideBg;
    // Empty by default as well, which lets the master's background show through the layout.
    QByteArray layoutBg;
    // Background fill style 1001, the first entry of the theme's bgFillStyleLst, filled with
    // scheme colour bg1. Through the master's colour map bg1 is lt1, the system window colour
    // whose last value is FFFFFF.
    QByteArray masterBg = "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>";
    // The slide keeps the master's colour map. The background tests put an overrideClrMapping here
    // to remap bg1, bg2 and the rest for this slide alone.
    QByteArray slideMap = "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>";
    // The theme's major font: a Latin face and a single East Asian face. The master's title style
    // names it through +mj-lt and +mj-ea, so title runs without their own fonts end up in these
    // faces.
    QByteArray majorFont = "<a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"黑体\"/><a:cs typeface=\"\"/>";

    // Assembles the eleven parts of a one-slide package with the current field values spliced in,
    // so a test changes only the fields it varies. The content-types part is an empty Types
    // element, so a reader can reach the parts only through the relationship chain: root,
    // presentation, slide, layout, master, theme.
    QList<QPair<QString, QByteArray>> parts() const
    {
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
        // The Office colour scheme has dk1 and lt1 as system colours with last values and the rest
        // as sRGB. The font scheme takes majorFont and a fixed minor font. The background fill
        // list holds three entries built on phClr, the placeholder a bgRef colour replaces: solid
        // (1001), solid tinted 50 % (1002) and a gradient shaded 50 % (1003).
        const QByteArray theme =
            decl + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\"><a:themeElements>"
                   "<a:clrScheme name=\"Office\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                   "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"
                   "<a:lt2><a:srgbClr val=\"DEEBF7\"/></a:lt2><a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>"
                   "<a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2><a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3>"
                   "<a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4><a:accent5><a:srgbClr val=\"5B9BD5\"/></a:accent5>"
                   "<a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6><a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink>"
                   "<a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink></a:clrScheme>"
                   "<a:fontScheme name=\"Office\"><a:majorFont>" + majorFont + "</a:majorFont>"
                   "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"宋体\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
                   "<a:fmtScheme name=\"Office\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                   "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:lumMod val=\"110000\"/></a:schemeClr></a:gs></a:gsLst></a:gradFill>"
                   "<a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"50000\"/></a:schemeClr></a:solidFill></a:fillStyleLst>"
                   "<a:lnStyleLst/><a:effectStyleLst/>"
                   "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                   "<a:solidFill><a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/></a:schemeClr></a:solidFill>"
                   "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:shade val=\"50000\"/></a:schemeClr></a:gs></a:gsLst></a:gradFill>"
                   "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
        // Opening of the title placeholder shape, shared by the master, the layout and the slide.
        // The shared ph type="title" is what ties the slide's title to the master's title style.
        // Each user closes the shape with its own txBody and </p:sp>.
        const QByteArray titleSp = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title 1\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr>"
                                   "<p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr/>";
        // The master maps bg1→lt1, tx1→dk1, bg2→lt2 and tx2→dk2. Its title style gives level-one
        // text 4400 (44 pt) in tx1 with the theme fonts +mj-lt, +mj-ea and +mj-cs, which runs
        // without their own size or fonts inherit. Its layout list names rId1, the first entry of
        // the master's relationships.
        const QByteArray master =
            decl + "<p:sldMaster " + kPresNs + "><p:cSld>" + masterBg +
            "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" + titleSp +
            "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"zh-CN\"/><a:t>单击此处编辑母版标题样式</a:t></a:r></a:p></p:txBody></p:sp>"
            "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
            "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
            "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
            "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"l\"><a:defRPr sz=\"4400\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"
            "<a:latin typeface=\"+mj-lt\"/><a:ea typeface=\"+mj-ea\"/><a:cs typeface=\"+mj-cs\"/></a:defRPr></a:lvl1pPr></p:titleStyle>"
            "<p:bodyStyle/><p:otherStyle/></p:txStyles></p:sldMaster>";
        // A title-only layout. layoutBg goes right after the p:cSld opening, where a background
        // must precede the shape tree. The layout keeps the master's colour mapping, so any remap
        // comes from the slide alone.
        const QByteArray layout =
            decl + "<p:sldLayout " + kPresNs + " type=\"titleOnly\" preserve=\"1\"><p:cSld name=\"仅标题\">" + layoutBg +
            "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" + titleSp +
            "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"zh-CN\"/><a:t>单击此处编辑母版标题样式</a:t></a:r></a:p></p:txBody></p:sp>"
            "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
        // The slide: slideBg before the shape tree, then titleRuns in the one title paragraph
        // followed by an end-of-paragraph marker. slideMap follows p:cSld, where the slide schema
        // places a colour-map override.
        const QByteArray slide =
            decl + "<p:sld " + kPresNs + "><p:cSld>" + slideBg +
            "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" + titleSp +
            "<p:txBody><a:bodyPr/><a:lstStyle/><a:p>" + titleRuns + "<a:endParaRPr lang=\"zh-CN\" altLang=\"en-US\"/></a:p></p:txBody></p:sp>"
            "</p:spTree></p:cSld>" + slideMap + "</p:sld>";
        // The master is rId1 and the slide rId2, matching the order of the presentation's
        // relationship list below. The slide size of 12192000 × 6858000 EMU is 13.33 × 7.5 inches
        // at 914400 EMU per inch.
        const QByteArray pres = decl + "<p:presentation " + kPresNs + " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
                                       "</p:sldMasterIdLst><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst>"
                                       "<p:sldSz cx=\"12192000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>";
        // The root relationship leads to ppt/presentation.xml. Slide, layout and master
        // relationships use ../ targets relative to their own folders. The theme is reachable both
        // from the presentation and from the master.
        return {{"[Content_Types].xml", decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                {"_rels/.rels", rels({{"officeDocument", "ppt/presentation.xml"}})},
                {"ppt/presentation.xml", pres},
                {"ppt/_rels/presentation.xml.rels", rels({{"slideMaster", "slideMasters/slideMaster1.xml"}, {"slide", "slides/slide1.xml"},
                                                          {"theme", "theme/theme1.xml"}})},
                {"ppt/slides/slide1.xml", slide},
                {"ppt/slides/_rels/slide1.xml.rels", rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"}})},
                {"ppt/slideLayouts/slideLayout1.xml", layout},
                {"ppt/slideLayouts/_rels/slideLayout1.xml.rels", rels({{"slideMaster", "../slideMasters/slideMaster1.xml"}})},
                {"ppt/slideMasters/slideMaster1.xml", master},
                {"ppt/slideMasters/_rels/slideMaster1.xml.rels", rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"},
                                                                      {"theme", "../theme/theme1.xml"}})},
                {"ppt/theme/theme1.xml", theme}};
    }
};

// Wraps a colour element in a slide background with a solid fill and an empty effect list. Tests
// pass schemeClr, prstClr or scrgbClr elements, with transforms nested inside, as the colour.
QByteArray solidBg(const QByteArray& colour)
{
    return "<p:bg><p:bgPr><a:solidFill>" + colour + "</a:solidFill><a:effectLst/></p:bgPr></p:bg>";
}

// One title run tagged zh-CN with an en-US alternate. props defaults to sz 3600 (36 pt) and fonts
// goes inside rPr. Passing "" as props drops the size, which leaves it to the master's title
// style.
QByteArray run(const QByteArray& text, const QByteArray& props = "sz=\"3600\"", const QByteArray& fonts = {})
{
    return "<a:r><a:rPr lang=\"zh-CN\" altLang=\"en-US\" " + props + " dirty=\"0\">" + fonts + "</a:rPr><a:t>" + text + "</a:t></a:r>";
}

// A workbook as a spreadsheet library writes it: inline or shared strings,
// formulas with or without the value they give, rows and cells that may
// leave out their reference. sheetData is the sheet's rows.
QList<QPair<QString, QByteArray>> library_xlsx(const QByteArray& sheetData, const QByteArray& sharedStrings = {})
{
    // XML declaration placed at the head of each generated spreadsheet part, the content-types
    // part included.
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    // Main and relationships namespaces used on the workbook, sheet and shared-strings roots. The
    // workbook's r:id needs the r prefix.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // The worksheet is listed first so it gets rId1, the id the workbook's one sheet element
    // names.
    QList<QPair<QByteArray, QByteArray>> wbRels{{"worksheet", "worksheets/sheet1.xml"}};
    // The shared-strings relationship is added only when strings are given, and then it is rId2.
    // Cells with t="s" index into that part by position, e.g. <v>0</v> is the first si.
    if (!sharedStrings.isEmpty()) wbRels.append(QPair<QByteArray, QByteArray>("sharedStrings", "sharedStrings.xml"));
    QList<QPair<QString, QByteArray>> parts{
        {"[Content_Types].xml", decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
        {"xl/workbook.xml", decl + "<workbook " + ns + "><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", rels(wbRels)},
        {"xl/worksheets/sheet1.xml", decl + "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"}};
    // The shared-strings part is written under the same condition as its relationship, so the
    // package holds both or neither.
    if (!sharedStrings.isEmpty())
        parts.append(QPair<QString, QByteArray>("xl/sharedStrings.xml", decl + "<sst " + ns + ">" + sharedStrings + "</sst>"));
    return parts;
}

} // namespace

// Each private slot is a Qt Test function, and a slot ending in _data supplies rows to the slot of
// the same name without the suffix. tmp lives for the whole run. Each case clears its working
// folder first, so one row's document cannot be graded in the next.
class tst_office_checks : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // Grades one item against the document base.ext (flat: the seed's own file).
    double grade(const QString& base, const QString& ext, const QString& item)
    {
        // Folders used by grade() alone; the helpers below use w and b instead, so the two never
        // mix.
        const QString work = tmp.path() + "/work", bak = tmp.path() + "/bak";
        // Only work is cleared, so the grader sees the single document written for this call. bak
        // is only created, and its answer file is rewritten each time.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        QDir().mkpath(bak);
        // The flat formats fodt, fods and fodp all begin with 'f' and are taken from the seed
        // material itself. The match is on a path suffix, so the seed file ending in, e.g.,
        // "word1.fodt" is written out. If nothing matches, work stays empty.
        if (ext.startsWith('f')) {
            for (const material_file& m : seed_material())
                if (m.path.endsWith(base + "." + ext)) write_file(work + "/" + base + "." + ext, m.content);
        } else {
            // Zipped formats copy the LibreOffice-saved fixture named base_seed.ext under the name
            // base.ext, e.g. lo/excel2_seed.xlsx becomes work/excel2.xlsx.
            QFile::copy(QStringLiteral(FIXTURES_DIR "/lo/") + base + "_seed." + ext, work + "/" + base + "." + ext);
        }
        // The module is the base name without its last character: "word1" gives "word" and "ppt2"
        // gives "ppt". This relies on bases ending in one digit.
        const QString module = base.left(base.size() - 1);
        // Presentation keys are named ppt1.pwt; the others get the module name plus 1.key, e.g.
        // "excel1.key".
        const QString file = module == "ppt" ? "ppt1.pwt" : module + "1.key";
        // A key with the single item worth 3 points. The document name handed to answer_file is
        // base + ".f" as written.
        write_file(bak + "/" + file, answer_file(module, base + ".f", {item + "\npoints=3"}));
        // Owns the loaded component, so it is destroyed when grade() returns on any of the three
        // paths.
        std::unique_ptr<QObject> g;
        // The paths are set with a trailing slash and the key file name as properties. The score
        // is returned only when the total-points property equals 3, the item's points; otherwise
        // the result is -1. So a total that does not match the item cannot pass as a score of 0 or
        // 3.
        if (module == "word") {
            g = load_component("wordgrader.ocx", "WordGrader.grade");
            g->setProperty("pathofans", bak + "/");
            g->setProperty("pathofwordfile", work + "/");
            g->setProperty("ansname", file);
            return g->property("wordallgrade").toDouble() == 3 ? g->property("stuexcelgradeget").toDouble() : -1;
        }
        // The same sequence for spreadsheets, with that component's own property names for the
        // folders and the two grades.
        if (module == "excel") {
            g = load_component("excelgrader.ocx", "ExcelGrader.grade");
            g->setProperty("pathofans", bak + "/");
            g->setProperty("pathofexl", work + "/");
            g->setProperty("ansname", file);
            return g->property("excelallgrade").toDouble() == 3 ? g->property("excelgrade").toDouble() : -1;
        }
        // Any module other than word or excel falls through to the slide grader.
        g = load_component("slidegrader.ocx", "SlideGrader.grade");
        g->setProperty("pathofpptans", bak + "/");
        g->setProperty("pathofpptfile", work + "/");
        g->setProperty("ansname", file);
        return g->property("stdpptallgrade").toDouble() == 3 ? g->property("stdpptgrade").toDouble() : -1;
    }

    // Grades one item (3 points) against a Word document of these document
    // and styles parts; -1 when the document cannot be written.
    double gradeDocx(const QByteArray& document, const QByteArray& styles, const QString& item)
    {
        // Document relationships that link only the styles part, with id r1. A package from
        // gradeDocx therefore carries no settings or theme part.
        const QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"r1\" "
                                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>";
        // Separate w and b folders. Only w is cleared; b keeps just the key rewritten below.
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        // If either write fails the result is -1. That value equals neither 3.0 nor 0.0, so the
        // caller's QCOMPARE fails instead of passing silently.
        if (!write_zip(work + "/word1.docx", {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", document},
                                              {"word/styles.xml", styles}, {"word/_rels/document.xml.rels", rels}}) ||
            !write_file(bak + "/k1.key", answer_file("word", "word1.docx", {item + "\npoints=3"})))
            return -1;
        // Grades the key k1.key in bak against the document in work for the word module; the
        // item's 3 points or 0 is what callers compare.
        return grade_office("word", bak, work, "k1.key");
    }

private slots:
    // Lengths as the documents and the answer files write them.
    void lengths_data()
    {
        QTest::addColumn<QString>("text");
        // The expected length in centimetres, or NaN for text that length_cm must refuse.
        QTest::addColumn<double>("cm"); // NaN: not a length
        // NaN marks a refusal. lengths() tests it with isnan, because NaN never compares equal,
        // not even to itself.
        const double no = std::nan("");
        QTest::newRow("cm") << "2.5cm" << 2.5;
        // Blanks around the text and between the number and unit are accepted: 25 mm is 2.5 cm.
        QTest::newRow("mm with blanks") << " 25 mm " << 2.5;
        QTest::newRow("inch") << "1in" << 2.54;
        // 72 pt is one inch, so 2.54 cm.
        QTest::newRow("points") << "72pt" << 2.54;
        // 1440 twips, twentieths of a point, is also one inch: 1440 / 20 = 72 pt = 2.54 cm.
        QTest::newRow("twips") << "1440 twip" << 2.54;
        // A sign, a missing leading digit and an upper-case unit are all accepted together: -.5CM
        // gives -0.5.
        QTest::newRow("negative, no leading digit, upper case") << "-.5CM" << -0.5;
        // Tab and line end count as blanks and are trimmed like spaces.
        QTest::newRow("tab and line end") << "\t3cm\n" << 3.0;
        // A bare number is refused rather than given a default unit.
        QTest::newRow("no unit") << "3" << no;
        // A point must be followed by digits, so "1." is no number.
        QTest::newRow("ends in a point") << "1.cm" << no;
        QTest::newRow("two points") << "1.2.3cm" << no;
        QTest::newRow("no number") << "cm" << no;
        QTest::newRow("split unit") << "5 c m" << no;
        // Exponent notation is refused, even though 1e2 is a valid float elsewhere.
        QTest::newRow("exponent") << "1e2cm" << no;
        QTest::newRow("two signs") << "--1cm" << no;
        // Only the listed units are known; px has no fixed size in cm here.
        QTest::newRow("unknown unit") << "12px" << no;
        // The ideographic space U+3000 is not trimmed like an ASCII blank, so the text ends in an
        // unknown character and is refused.
        QTest::newRow("ideographic space") << "3cm\u3000" << no;
    }
    void lengths()
    {
        QFETCH(QString, text);
        QFETCH(double, cm);
        const double got = length_cm(text);
        // A NaN expectation requires NaN back. Otherwise a tolerance of 1e-9 absorbs rounding in
        // conversions such as 72 pt → 2.54 cm. The message prints what came back.
        if (std::isnan(cm)) QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
        else QVERIFY2(std::abs(got - cm) < 1e-9, qPrintable(QString::number(got)));
    }

    void cell_references_data()
    {
        QTest::addColumn<QString>("ref");
        // Row and column are zero-based; -1 marks text that cell_ref must refuse.
        QTest::addColumn<int>("row"); // -1: not a reference
        QTest::addColumn<int>("col");
        QTest::newRow("A1") << "A1" << 0 << 0;
        // Dollar signs before the column and the row are allowed, and letters are
        // case-insensitive: $b$2 is row 1, column 1.
        QTest::newRow("absolute, lower case") << "$b$2" << 1 << 1;
        // Letters count in base 26 with A=1: AA = 26 + 1 = 27, zero-based 26. Row 10 becomes 9.
        QTest::newRow("blanks around") << " AA10 " << 9 << 26;
        // The largest sheet cell: column XFD is 16384, zero-based 16383; row 1048576 becomes
        // 1048575.
        QTest::newRow("last cell") << "XFD1048576" << 1048575 << 16383;
        // Seven digits are accepted even past the sheet's last row, while eight digits and four
        // letters are refused. These rows fix the limits as lengths of the parts, not as sheet
        // size.
        QTest::newRow("seven digits") << "A9999999" << 9999998 << 0;
        QTest::newRow("four letters") << "ABCD1" << -1 << -1;
        // Rows start at 1, so A0 names no cell.
        QTest::newRow("row 0") << "A0" << -1 << -1;
        QTest::newRow("eight digits") << "A12345678" << -1 << -1;
        QTest::newRow("digits first") << "1A" << -1 << -1;
        QTest::newRow("no digits") << "A$" << -1 << -1;
        // At most one dollar sign may stand before each part.
        QTest::newRow("two dollars") << "$$A1" << -1 << -1;
        // Ä lies outside A–Z, so it is no column letter.
        QTest::newRow("letter outside a-z") << "\u00C41" << -1 << -1;
        QTest::newRow("trailing text") << "A1B" << -1 << -1;
        // Twenty digits must be refused outright, not read as a wrapped or clipped row number.
        QTest::newRow("many digits") << "A99999999999999999999" << -1 << -1;
    }
    void cell_references()
    {
        QFETCH(QString, ref);
        QFETCH(int, row);
        QFETCH(int, col);
        // r and c are compared only when a reference is accepted, so a refusal may leave them at
        // any value.
        int r = -1, c = -1;
        QCOMPARE(cell_ref(ref, &r, &c), row >= 0);
        if (row >= 0) {
            QCOMPARE(r, row);
            QCOMPARE(c, col);
        }
    }

    void untouched_documents_data()
    {
        // The seed document's base name, e.g. "word1". Its module and the three formats tried are
        // derived from it.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        // The seed heading of word1. Style items find their paragraph by its text.
        const QString heading = "关于举办计算机应用能力竞赛的通知";
        // The seed pages are A4, so A4 passes and A3 fails.
        QTest::newRow("word A4 untouched") << "word1" << "check=page\npaper=A4" << true;
        QTest::newRow("word A3") << "word1" << "check=page\npaper=A3" << false;
        // The heading is bold but not centred in the seed, so only the bold item passes.
        QTest::newRow("word heading bold") << "word1" << "check=style\ntarget=" + heading + "\nbold=yes" << true;
        QTest::newRow("word heading not centred") << "word1" << "check=style\ntarget=" + heading + "\nalign=center" << false;
        // Body paragraphs are not bold and have no first-line indent in the seed.
        QTest::newRow("word body not bold") << "word1" << "check=paragraph\ntarget=body\nbold=no" << true;
        QTest::newRow("word body no indent") << "word1" << "check=paragraph\ntarget=body\nindent=2ch" << false;
        // text= may hold several texts separated by |; both named here occur in word1.
        QTest::newRow("word text present") << "word1" << "check=text_present\ntext=各学院、各班级|电脑" << true;
        QTest::newRow("word text present no") << "word1" << "check=text_present\ntext=教务处处长" << false;
        // 电脑 occurs in word1, which is why text_absent fails for it while the text_present row
        // passes.
        QTest::newRow("word text absent") << "word1" << "check=text_absent\ntext=电脑" << false;
        // word2 has no table and no header, so both items fail, while its first paragraph is in
        // one column.
        QTest::newRow("word no table") << "word2" << "check=table\nrows=4" << false;
        QTest::newRow("word one column") << "word2" << "check=columns\ntarget=paragraph1\ncount=1" << true;
        QTest::newRow("word no header") << "word2" << "check=header\ntext=计算机应用基础" << false;
        QTest::newRow("excel text present") << "excel1" << "check=text_present\ntext=张明|总分" << true;
        QTest::newRow("excel text absent") << "excel1" << "check=text_absent\ntext=张明" << false;
        // The seed workbook's sheet is named Sheet1.
        QTest::newRow("excel sheet name") << "excel1" << "check=sheet_name\nname=Sheet1" << true;
        // Formula, merge, borders and chart items fail on the untouched workbooks; these are what
        // an examinee must add.
        QTest::newRow("excel no formula") << "excel2" << "check=formula\nrange=F3:F7\nfunction=SUM" << false;
        QTest::newRow("excel no merge") << "excel1" << "check=merge\nrange=A1:F1" << false;
        QTest::newRow("excel no borders") << "excel2" << "check=borders\nrange=A2:F7" << false;
        QTest::newRow("excel no chart") << "excel2" << "check=chart\ntype=column" << false;
        // ppt2 has four slides, so only the count of 4 passes.
        QTest::newRow("ppt count") << "ppt2" << "check=slide_count\ncount=4" << true;
        QTest::newRow("ppt count wrong") << "ppt2" << "check=slide_count\ncount=3" << false;
        QTest::newRow("ppt title") << "ppt1" << "check=slide_title\nslide=2\ntext=环境问题" << true;
        // In ppt1, slide 1 uses a title layout and slide 2, titled 环境问题, does not.
        QTest::newRow("ppt title slide") << "ppt1" << "check=slide_title\nslide=1\nlayout=title" << true;
        QTest::newRow("ppt not a title slide") << "ppt1" << "check=slide_title\nslide=2\nlayout=title" << false;
        QTest::newRow("ppt text present") << "ppt1" << "check=text_present\ntext=垃圾分类投放" << true;
        // ppt2 is not set to loop, so loop=no passes.
        QTest::newRow("ppt no loop") << "ppt2" << "check=show\nloop=no" << true;
        QTest::newRow("ppt no transition") << "ppt1" << "check=transition\neffect=wipe-right" << false;
        QTest::newRow("ppt no background") << "ppt2" << "check=background\ncolor=light-blue" << false;
        QTest::newRow("ppt no picture") << "ppt2" << "check=image\nslide=1\nfile=logo.svg" << false;
        // A slide number past the end fails the item instead of stopping the grading.
        QTest::newRow("ppt no slide 9") << "ppt2" << "check=slide_title\nslide=9\ntext=x" << false;
    }
    void untouched_documents()
    {
        QFETCH(QString, base);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        // As in grade(), the module is the base name minus its digit.
        const QString module = base.left(base.size() - 1);
        // The three forms of each family: flat OpenDocument, zipped OpenDocument and Office Open
        // XML.
        const QStringList exts = module == "word" ? QStringList{"fodt", "odt", "docx"}
                                 : module == "excel" ? QStringList{"fods", "ods", "xlsx"}
                                                     : QStringList{"fodp", "odp", "pptx"};
        // The same item must give the same score in every format: 3 when it passes, 0 when it
        // fails. A -1 from grade() fails the comparison.
        for (const QString& ext : exts) QCOMPARE(grade(base, ext, item), passes ? 3.0 : 0.0);
    }

    // Documents as other writers save them, each made small enough to show
    // one fault: the item scores what the office suite shows.
    void documents_from_other_writers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        // A cell style with a thin border on all four sides, used as a column's default cell
        // style.
        const QByteArray border = "<style:style style:name=\"ceB\" style:family=\"table-cell\"><style:table-cell-properties "
                                  "fo:border=\"0.06pt solid #000000\"/></style:style>";
        // A chart object embedded in the sheet's shapes carries its own local table with a header
        // column and two further columns. A reader that counted every table-column in the sheet
        // would take these as sheet columns and shift which column holds ceB.
        const QByteArray chart =
            "<table:shapes><draw:frame><draw:object><office:document><office:body><office:chart><chart:chart chart:class=\"chart:bar\">"
            "<table:table table:name=\"local-table\"><table:table-header-columns><table:table-column/></table:table-header-columns>"
            "<table:table-columns><table:table-column table:number-columns-repeated=\"2\"/></table:table-columns>"
            "<table:table-rows><table:table-row><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row></table:table-rows>"
            "</table:table></chart:chart></office:chart></office:body></office:document></draw:object></draw:frame></table:shapes>";
        // A single string cell, A1, with no style of its own, so its border can come only from its
        // column.
        const QByteArray row = "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a</text:p></table:table-cell></table:table-row>";
        // The sheet's one column carries ceB, so A1 is bordered only if the chart's columns are
        // not counted.
        QTest::newRow("flat sheet with a chart keeps its column styles")
            << "excel1.fods"
            << flat_odf("spreadsheet", border, "<table:table table:name=\"Sheet1\">" + chart +
                                                   "<table:table-column table:default-cell-style-name=\"ceB\"/>" + row + "</table:table>")
            << "check=borders\nrange=A1" << true;
        // The first column has no default style and ceB belongs to column B, so A1 must come out
        // unbordered.
        QTest::newRow("column style of a column without one is none")
            << "excel1.fods"
            << flat_odf("spreadsheet", border, "<table:table table:name=\"Sheet1\"><table:table-column/>"
                                               "<table:table-column table:default-cell-style-name=\"ceB\"/>" + row + "</table:table>")
            << "check=borders\nrange=A1" << false;
        // A 4x4 table holding a 1x2 table in a cell is 4x4.
        QByteArray cells;
        // Four rows of four cells. The cell at row 1, column 1 (B2) holds an inner table of two
        // columns and one row.
        for (int r = 0; r < 4; ++r) {
            cells += "<table:table-row>";
            for (int c = 0; c < 4; ++c)
                cells += r == 1 && c == 1 ? "<table:table-cell><table:table table:name=\"in\"><table:table-column table:number-columns-repeated=\"2\"/>"
                                            "<table:table-row><table:table-cell><text:p>i</text:p></table:table-cell><table:table-cell/></table:table-row></table:table></table:table-cell>"
                                          : "<table:table-cell><text:p>c</text:p></table:table-cell>";
            cells += "</table:table-row>";
        }
        // The outer table declares its four columns with one repeated column element.
        const QByteArray outer = "<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"4\"/>" + cells + "</table:table>";
        // The table check expects 4 × 4, counting neither the inner table's row nor its two cells.
        QTest::newRow("nested table is no column of its table") << "word1.fodt" << flat_odf("text", {}, outer)
                                                                << "check=table\nrows=4\ncolumns=4" << true;
        // Scores in C, names in A: the rows sorted whole, or the score column alone.
        auto scores = [](const QList<QPair<QByteArray, int>>& rows) {
            // Row 1 is the header: 姓名 in A, an empty B, 成绩 in C. Each data row puts the name in A
            // and the score in C as a float, with the same number as its shown text.
            QByteArray b = "<table:table table:name=\"Sheet1\"><table:table-row><table:table-cell office:value-type=\"string\"><text:p>姓名</text:p></table:table-cell>"
                           "<table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>成绩</text:p></table:table-cell></table:table-row>";
            for (const auto& r : rows)
                b += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" + r.first +
                     "</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type=\"float\" office:value=\"" +
                     QByteArray::number(r.second) + "\"><text:p>" + QByteArray::number(r.second) + "</text:p></table:table-cell></table:table-row>";
            return b + "</table:table>";
        };
        // The range A1:C4 is the header plus three rows, sorted by the column headed 成绩 in
        // descending order. values pairs each name with the score it must stay beside.
        const QString sortItem = "check=sort\nrange=A1:C4\nkey=成绩\norder=descending\nvalues=张明:70|李华:90|王芳:80";
        // Whole rows sorted: 90, 80, 70, each next to its own name, as values gives.
        QTest::newRow("sort of whole rows") << "excel1.fods" << flat_odf("spreadsheet", {}, scores({{"李华", 90}, {"王芳", 80}, {"张明", 70}}))
                                            << sortItem << true;
        // The scores descend, but the names stay in the old order, so 张明 now stands beside 90
        // rather than 70 and the pairs fail.
        QTest::newRow("sort of the key column alone") << "excel1.fods" << flat_odf("spreadsheet", {}, scores({{"张明", 90}, {"李华", 80}, {"王芳", 70}}))
                                                      << sortItem << false;
        // 80, 90, 70 is not descending, though every pair is right.
        QTest::newRow("sort out of order") << "excel1.fods" << flat_odf("spreadsheet", {}, scores({{"王芳", 80}, {"李华", 90}, {"张明", 70}}))
                                           << sortItem << false;
        const QByteArray data = scores({{"李华", 90}, {"王芳", 80}, {"张明", 70}});
        // A sheet with one blank cell. Placed before the scores, it tests finding data that is not
        // on the first sheet.
        const QByteArray empty = "<table:table table:name=\"Sheet2\"><table:table-row><table:table-cell/></table:table-row></table:table>";
        // The page: within 1 mm of the paper size.
        auto page = [](const QByteArray& width) {
            // One page layout pm1, tied to the Standard master page, with a varying width and the
            // A4 height of 29.7 cm.
            return flat_odf("text", "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"" + width +
                                        "\" fo:page-height=\"29.7cm\"/></style:page-layout>"
                                        "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>",
                            "<text:p>x</text:p>");
        };
        // A4 is 21.0 cm wide. 21.05 cm is 0.5 mm off, within the 1 mm allowed; 21.5 cm is 5 mm off
        // and fails.
        QTest::newRow("paper 0.5 mm off A4") << "word1.fodt" << page("21.05cm") << "check=page\npaper=A4" << true;
        QTest::newRow("paper 5 mm off A4") << "word1.fodt" << page("21.5cm") << "check=page\npaper=A4" << false;
        // Formula values within 0.5 %.
        auto formula = [](const QByteArray& value) {
            // A SUM formula in A1 whose stored value is also its shown text; the summed cells are
            // absent, so only the stored value can be compared.
            return flat_odf("spreadsheet", {}, "<table:table table:name=\"Sheet1\"><table:table-row><table:table-cell "
                                               "table:formula=\"of:=SUM([.B1:.C1])\" office:value-type=\"float\" office:value=\"" +
                                                   value + "\"><text:p>" + value + "</text:p></table:table-cell></table:table-row></table:table>");
        };
        // Against 100, a stored 100.4 is 0.4 % off, within the 0.5 % allowed; 103 is 3 % off and
        // fails.
        QTest::newRow("formula value 0.4 % off") << "excel1.fods" << formula("100.4") << "check=formula\nrange=A1\nfunction=SUM\nvalues=100" << true;
        QTest::newRow("formula value 3 % off") << "excel1.fods" << formula("103") << "check=formula\nrange=A1\nfunction=SUM\nvalues=100" << false;
        // A formula that gives a text holds that text (LibreOffice: a string value).
        auto textFormula = [](const QByteArray& text) {
            // An IF formula whose stored result is a string. B1 holds 75, so the formula's true
            // branch, 及格, is what it shows.
            return flat_odf("spreadsheet", {}, "<table:table table:name=\"Sheet1\"><table:table-row><table:table-cell "
                                               "table:formula=\"of:=IF([.B1]&gt;=60;&quot;及格&quot;;&quot;不及格&quot;)\" office:value-type=\"string\" "
                                               "office:string-value=\"" + text + "\"><text:p>" + text + "</text:p></table:table-cell>"
                                               "<table:table-cell office:value-type=\"float\" office:value=\"75\"/></table:table-row></table:table>");
        };
        // The stored text matches values= as text.
        QTest::newRow("text a formula gave in values") << "excel1.fods" << textFormula("及格") << "check=formula\nrange=A1\nfunction=IF\nvalues=及格" << true;
        // A stored 不及格 is not the 及格 the key expects.
        QTest::newRow("text a formula gave, not the one due") << "excel1.fods" << textFormula("不及格") << "check=formula\nrange=A1\nvalues=及格" << false;
        // The string "75" a formula gave does not match the number 75.
        QTest::newRow("text of a number a formula gave is no number") << "excel1.fods" << textFormula("75") << "check=formula\nrange=A1\nvalues=75" << false;
        // Cells written with their value and no paragraph show the value.
        auto bare = [](const QByteArray& cell) {
            // One row with the given cell and nothing else.
            return flat_odf("spreadsheet", {}, "<table:table table:name=\"Sheet1\"><table:table-row>" + cell + "</table:table-row></table:table>");
        };
        // The cell has no text:p, so its shown text must come from office:string-value.
        QTest::newRow("string value without a paragraph") << "excel1.fods" << bare("<table:table-cell office:value-type=\"string\" office:string-value=\"总分\"/>")
                                                          << "check=text_present\ntext=总分" << true;
        // A float cell without a paragraph shows its office:value, 87.5.
        QTest::newRow("number without a paragraph") << "excel1.fods" << bare("<table:table-cell office:value-type=\"float\" office:value=\"87.5\"/>")
                                                    << "check=text_present\ntext=87.5" << true;
        // A true boolean without a paragraph shows as TRUE.
        QTest::newRow("boolean without a paragraph") << "excel1.fods" << bare("<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>")
                                                     << "check=text_present\ntext=TRUE" << true;
        // Borders: B2 borrows only the side of a neighbour that faces it.
        auto around = [](bool facing) {
            // Four cell styles, each with a border on a single side: left, right, top or bottom.
            const QByteArray styles =
                "<style:style style:name=\"L\" style:family=\"table-cell\"><style:table-cell-properties fo:border-left=\"0.06pt solid #000000\"/></style:style>"
                "<style:style style:name=\"R\" style:family=\"table-cell\"><style:table-cell-properties fo:border-right=\"0.06pt solid #000000\"/></style:style>"
                "<style:style style:name=\"T\" style:family=\"table-cell\"><style:table-cell-properties fo:border-top=\"0.06pt solid #000000\"/></style:style>"
                "<style:style style:name=\"B\" style:family=\"table-cell\"><style:table-cell-properties fo:border-bottom=\"0.06pt solid #000000\"/></style:style>";
            // cell gives an empty cell with a named style; e is an empty unstyled cell.
            auto cell = [](const char* st) { return QByteArray("<table:table-cell table:style-name=\"") + st + "\"/>"; };
            const QByteArray e = "<table:table-cell/>";
            // Facing: A2 right, C2 left, B1 bottom, B3 top; else each the far side.
            const QByteArray b =
                "<table:table table:name=\"Sheet1\">"
                "<table:table-row>" + e + cell(facing ? "B" : "T") + e + "</table:table-row>"
                "<table:table-row>" + cell(facing ? "R" : "L") + "<table:table-cell office:value-type=\"string\"><text:p>v</text:p></table:table-cell>" +
                cell(facing ? "L" : "R") + "</table:table-row>"
                "<table:table-row>" + e + cell(facing ? "T" : "B") + e + "</table:table-row></table:table>";
            // B2 holds the only text, and its four neighbours alone carry styles.
            return flat_odf("spreadsheet", styles, b);
        };
        // A2's right, C2's left, B1's bottom and B3's top all face B2, so B2 counts as bordered.
        QTest::newRow("border from the neighbours' facing sides") << "excel1.fods" << around(true) << "check=borders\nrange=B2" << true;
        // Each neighbour is bordered on its side away from B2, so B2 gains nothing and fails.
        QTest::newRow("border only on the neighbours' far sides") << "excel1.fods" << around(false) << "check=borders\nrange=B2" << false;
        // A picture linked, not embedded, is no picture of a file the key
        // cannot read.
        QTest::newRow("linked picture, key picture unreadable")
            << "ppt1.fodp"
            << flat_odf("presentation", {}, "<draw:page draw:name=\"p1\"><draw:frame><draw:image xlink:href=\"other.png\"/></draw:frame></draw:page>")
            << "check=image\nslide=1\nfile=logo.svg" << false;
        // A linked picture whose name matches the key's file name passes even though the key's
        // picture cannot be read; a linked picture of another name fails.
        QTest::newRow("linked picture of the key's name")
            << "ppt1.fodp"
            << flat_odf("presentation", {}, "<draw:page draw:name=\"p1\"><draw:frame><draw:image xlink:href=\"logo.svg\"/></draw:frame></draw:page>")
            << "check=image\nslide=1\nfile=logo.svg" << true;
        // A cell without a style of its own shows the family's default style.
        QTest::newRow("unstyled cell in the default cell style")
            << "excel1.fods"
            << flat_odf("spreadsheet", "<style:default-style style:family=\"table-cell\"><style:text-properties style:font-name=\"宋体\" "
                                       "fo:font-size=\"14pt\" style:font-name-asian=\"宋体\" style:font-size-asian=\"14pt\"/></style:default-style>",
                        "<table:table table:name=\"Sheet1\"><table:table-row><table:table-cell table:number-columns-spanned=\"2\" "
                        "office:value-type=\"string\"><text:p>成绩表</text:p></table:table-cell><table:covered-table-cell/></table:table-row></table:table>")
            << "check=merge\nrange=A1:B1\nfont=宋体\nsize=14" << true;
        // The empty sheet comes first and the scores second. The sort item still passes, so the
        // scores are looked up past the first sheet.
        QTest::newRow("sheet inserted before the data") << "excel1.fods" << flat_odf("spreadsheet", {}, empty + data)
                                                        << sortItem << true;
    }
    void documents_from_other_writers()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, doc);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        // Both folders are cleared here because every row writes a different file name; a leftover
        // document in w or a leftover key in b could otherwise be graded.
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        QDir(bak).removeRecursively();
        QVERIFY(write_file(work + "/" + file, doc));
        // The module is chosen by the file name's prefix. Anything that starts with neither word
        // nor excel is graded as a presentation.
        const QString module = file.startsWith("word") ? "word" : file.startsWith("excel") ? "excel" : "ppt";
        // The key names the same file the row wrote, with the row's item worth 3 points.
        QVERIFY(write_file(bak + "/k1.key", answer_file(module, file, {item + "\npoints=3"})));
        QCOMPARE(grade_office(module, bak, work, "k1.key"), passes ? 3.0 : 0.0);
    }

    // Of the forms the examinee saved, the newest is graded.
    void newest_form_is_graded_data()
    {
        QTest::addColumn<bool>("odtNewer");
        QTest::newRow("odt newer") << true;
        QTest::newRow("docx newer") << false;
    }
    void newest_form_is_graded()
    {
        QFETCH(bool, odtNewer);
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        // The WordprocessingML namespace for the w: prefix of the minimal docx body.
        const QByteArray W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
        // A docx holding only an empty Types part and a document whose text is "docx".
        QVERIFY(write_zip(work + "/word1.docx", {{"[Content_Types].xml", "<Types/>"},
                                                 {"word/document.xml", "<w:document " + W + "><w:body><w:p><w:r><w:t>docx</w:t></w:r></w:p></w:body></w:document>"}}));
        // A zipped odt whose content.xml is a flat OpenDocument text document with the text "odt",
        // plus a placeholder styles part.
        QVERIFY(write_zip(work + "/word1.odt", {{"content.xml", flat_odf("text", {}, "<text:p>odt</text:p>")}, {"styles.xml", "<a/>"}}));
        // The form that must lose is backdated by an hour, so the other is newer whatever order
        // the files were written in.
        QFile older(work + (odtNewer ? "/word1.docx" : "/word1.odt"));
        // Opened ReadWrite because setFileTime acts on an open file.
        QVERIFY(older.open(QIODevice::ReadWrite));
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        older.close();
        // The key names word1.fodt, which neither file in the folder has, so the grader has to
        // choose among the forms present. Only the odt contains "odt", so the item scores 3
        // exactly when the odt is the newer.
        QVERIFY(write_file(bak + "/k1.key", answer_file("word", "word1.fodt", {"check=text_present\ntext=odt\npoints=3"})));
        QCOMPARE(grade_office("word", bak, work, "k1.key"), odtNewer ? 3.0 : 0.0);
    }

    // A slide title's font and size hold for every run a person sees;
    // blank runs show no font. Runs without their own take the master's
    // title style, whose theme fonts name the theme's.
    void slide_title_every_run_data()
    {
        QTest::addColumn<QByteArray>("runs");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        // East Asian face elements for 黑体 and 宋体, placed inside a run's rPr.
        const QByteArray hei = "<a:ea typeface=\"黑体\"/>", song = "<a:ea typeface=\"宋体\"/>";
        // Both runs in 黑体, so the font holds for the whole title.
        QTest::newRow("pptx every run in the font") << run("环境", "sz=\"3600\"", hei) + run("问题", "sz=\"3600\"", hei) << "font=黑体" << true;
        // One run in 宋体 is enough to fail.
        QTest::newRow("pptx second run in another font") << run("环境", "sz=\"3600\"", hei) + run("问题", "sz=\"3600\"", song) << "font=黑体" << false;
        // One run of 2800 (28 pt) fails size=36.
        QTest::newRow("pptx second run in another size") << run("环境", "sz=\"3600\"", hei) + run("问题", "sz=\"2800\"", hei) << "size=36" << false;
        // A run holding only a space, in another font and 1200 (12 pt), shows nothing, so it is
        // ignored for both font and size.
        QTest::newRow("pptx blank run in another font") << run("环境", "sz=\"3600\"", hei) + run(" ", "sz=\"1200\"", song) + run("问题", "sz=\"3600\"", hei)
                                                       << "font=黑体\nsize=36" << true;
        // Runs with no size and no fonts inherit the master's title style: 4400 gives 44 pt, and
        // +mj-ea gives the theme's major East Asian face, 黑体.
        QTest::newRow("pptx runs take the theme's title font") << run("环境", "") + run("问题", "") << "font=黑体\nsize=44" << true;
        // The second run's own 宋体 overrides the theme's face, so the title is not all 黑体.
        QTest::newRow("pptx one run of the theme's font, one of its own") << run("环境", "") + run("问题", "", song) << "font=黑体" << false;
    }
    void slide_title_every_run()
    {
        QFETCH(QByteArray, runs);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        // A default package with only the title runs replaced; the key asks about slide 1, the
        // package's only slide.
        powerpoint_slide p;
        p.titleRuns = runs;
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        QVERIFY(write_zip(work + "/ppt1.pptx", p.parts()));
        QVERIFY(write_file(bak + "/k1.pwt", answer_file("ppt", "ppt1.pptx", {"check=slide_title\nslide=1\n" + item + "\npoints=3"})));
        QCOMPARE(grade_office("ppt", bak, work, "k1.pwt"), passes ? 3.0 : 0.0);
    }

    // PowerPoint's own themes leave the East Asian face of their fonts empty
    // and list a face per script: a title in the theme's font is shown in
    // the face of the script of its language (simplified Chinese when it
    // names none), Latin text in the Latin face.
    void slide_title_theme_scripts_data()
    {
        QTest::addColumn<QByteArray>("runs");
        QTest::addColumn<QString>("font");
        QTest::addColumn<bool>("passes");
        // A run with the given rPr attributes and optional fonts. An empty attrs gives a run that
        // names no language.
        auto r = [](const QByteArray& attrs, const QByteArray& text, const QByteArray& fonts = {}) {
            return "<a:r><a:rPr " + attrs + " dirty=\"0\">" + fonts + "</a:rPr><a:t>" + text + "</a:t></a:r>";
        };
        // The language tag and alternate used for simplified Chinese runs.
        const QByteArray zh = "lang=\"zh-CN\" altLang=\"en-US\"";
        // With zh-CN, the theme's Hans face 黑体 applies, since the theme's ea face is empty.
        QTest::newRow("Chinese title in the simplified Chinese face") << r(zh, "环境问题") << "黑体" << true;
        QTest::newRow("Chinese title in no other face") << r(zh, "环境问题") << "宋体" << false;
        // zh-TW selects the Hant face 新細明體.
        QTest::newRow("traditional Chinese title") << r("lang=\"zh-TW\" altLang=\"en-US\"", "環境問題") << "新細明體" << true;
        // An en-US run whose alternate is zh-TW shows its Chinese characters in the Hant face.
        QTest::newRow("Chinese text of an English run with a Chinese alternative") << r("lang=\"en-US\" altLang=\"zh-TW\"", "環境") << "新細明體" << true;
        // Chinese text with no language falls back to the simplified Chinese face, 黑体.
        QTest::newRow("Chinese text without a language") << r({}, "环境问题") << "黑体" << true;
        // ja-JP selects the Jpan face.
        QTest::newRow("Japanese title") << r("lang=\"ja-JP\"", "環境") << "游ゴシック Light" << true;
        // Latin text uses the theme's Latin face, Calibri Light.
        QTest::newRow("Latin title in the Latin face") << r("lang=\"en-US\"", "Environment") << "Calibri Light" << true;
        // The full stop alone in its run is East Asian text, so its Latin Arial does not apply and
        // the title stays in 黑体.
        QTest::newRow("full stop alone in the East Asian face") << r(zh, "环境问题") + r(zh, "\xe3\x80\x82", "<a:latin typeface=\"Arial\"/>") << "黑体" << true;
        // ko-KR selects the Hang face, Malgun Gothic, and so not 黑体.
        QTest::newRow("Korean title in the Korean face") << r("lang=\"ko-KR\"", "환경문제") << "Malgun Gothic" << true;
        QTest::newRow("Korean title not in the simplified Chinese face") << r("lang=\"ko-KR\"", "환경문제") << "黑体" << false;
        // zh-HK selects the traditional face, like zh-TW.
        QTest::newRow("Hong Kong Chinese title in the traditional face") << r("lang=\"zh-HK\"", "環境問題") << "新細明體" << true;
        QTest::newRow("Hong Kong Chinese title not in the simplified face") << r("lang=\"zh-HK\"", "環境問題") << "黑体" << false;
        // U+20000, a surrogate pair: an ideograph, not two Latin characters.
        QTest::newRow("character beyond the BMP in the East Asian face")
            << r(zh, "环境") + r(zh, "\xf0\xa0\x80\x80", "<a:latin typeface=\"Arial\"/>") << "黑体" << true;
    }
    void slide_title_theme_scripts()
    {
        QFETCH(QByteArray, runs);
        QFETCH(QString, font);
        QFETCH(bool, passes);
        powerpoint_slide p;
        p.titleRuns = runs;
        // A major font whose ea face is empty and which lists one face per script: Jpan, Hang,
        // Hans and Hant. The face shown must come from the run's language.
        p.majorFont = "<a:latin typeface=\"Calibri Light\" panose=\"020F0302020204030204\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
                      "<a:font script=\"Jpan\" typeface=\"游ゴシック Light\"/><a:font script=\"Hang\" typeface=\"Malgun Gothic\"/>"
                      "<a:font script=\"Hans\" typeface=\"黑体\"/><a:font script=\"Hant\" typeface=\"新細明體\"/>";
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        QVERIFY(write_zip(work + "/ppt1.pptx", p.parts()));
        QVERIFY(write_file(bak + "/k1.pwt", answer_file("ppt", "ppt1.pptx", {"check=slide_title\nslide=1\nfont=" + font + "\npoints=3"})));
        QCOMPARE(grade_office("ppt", bak, work, "k1.pwt"), passes ? 3.0 : 0.0);
    }

    // The same for presentations in OpenDocument: every span counts.
    void odf_slide_title_every_run_data()
    {
        QTest::addColumn<QByteArray>("paragraph");
        QTest::addColumn<bool>("passes");
        // Both spans use style H, whose Asian face is 黑体 at 36 pt.
        QTest::newRow("every span in the font") << QByteArray("<text:span text:style-name=\"H\">环境</text:span><text:span text:style-name=\"H\">问题</text:span>") << true;
        // The second span's style S gives 宋体.
        QTest::newRow("second span in another font") << QByteArray("<text:span text:style-name=\"H\">环境</text:span><text:span text:style-name=\"S\">问题</text:span>") << false;
        // Text outside any span takes the frame's presentation style F, whose Asian face is 楷体, so
        // it fails.
        QTest::newRow("text outside the spans in the frame's font") << QByteArray("<text:span text:style-name=\"H\">环境</text:span>问题") << false;
        // A span holding only a blank, in 宋体, shows nothing and is ignored.
        QTest::newRow("blank span in another font") << QByteArray("<text:span text:style-name=\"H\">环境</text:span><text:span text:style-name=\"S\"> </text:span>"
                                                                  "<text:span text:style-name=\"H\">问题</text:span>") << true;
        // Style P has a Latin Arial at 20 pt but an Asian 黑体 at 36 pt. The full stop is Asian
        // text, so the Asian properties decide and it passes.
        QTest::newRow("full stop alone in its Asian font") << QByteArray("<text:span text:style-name=\"H\">环境问题</text:span><text:span text:style-name=\"P\">\xe3\x80\x82</text:span>") << true;
        // Style Q is the reverse: Latin 黑体, Asian 宋体. The full stop takes 宋体 and fails.
        QTest::newRow("full stop alone in another Asian font") << QByteArray("<text:span text:style-name=\"H\">环境问题</text:span><text:span text:style-name=\"Q\">\xe3\x80\x82</text:span>") << false;
    }
    void odf_slide_title_every_run()
    {
        QFETCH(QByteArray, paragraph);
        QFETCH(bool, passes);
        // Text styles H, S, P and Q differ only in their Latin and Asian faces and sizes. F is the
        // presentation style of the title frame, giving 楷体 to text outside any span.
        const QByteArray styles = "<style:style style:name=\"H\" style:family=\"text\"><style:text-properties style:font-family-asian=\"黑体\" style:font-size-asian=\"36pt\"/></style:style>"
                                  "<style:style style:name=\"S\" style:family=\"text\"><style:text-properties style:font-family-asian=\"宋体\" style:font-size-asian=\"36pt\"/></style:style>"
                                  "<style:style style:name=\"P\" style:family=\"text\"><style:text-properties fo:font-family=\"Arial\" fo:font-size=\"20pt\" style:font-family-asian=\"黑体\" style:font-size-asian=\"36pt\"/></style:style>"
                                  "<style:style style:name=\"Q\" style:family=\"text\"><style:text-properties fo:font-family=\"黑体\" fo:font-size=\"36pt\" style:font-family-asian=\"宋体\" style:font-size-asian=\"36pt\"/></style:style>"
                                  "<style:style style:name=\"F\" style:family=\"presentation\"><style:text-properties style:font-family-asian=\"楷体\" style:font-size-asian=\"36pt\"/></style:style>";
        // One page with a title frame styled F. The row's paragraph content is set inside its text
        // box.
        const QByteArray doc = flat_odf("presentation", styles, "<draw:page draw:name=\"p1\"><draw:frame presentation:class=\"title\" presentation:style-name=\"F\" svg:y=\"1cm\">"
                                                                "<draw:text-box><text:p>" + paragraph + "</text:p></draw:text-box></draw:frame></draw:page>");
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        QVERIFY(write_file(work + "/ppt1.fodp", doc));
        QVERIFY(write_file(bak + "/k1.pwt", answer_file("ppt", "ppt1.fodp", {"check=slide_title\nslide=1\nfont=黑体\nsize=36\npoints=3"})));
        QCOMPARE(grade_office("ppt", bak, work, "k1.pwt"), passes ? 3.0 : 0.0);
    }

    // Backgrounds in theme colours show the colour the theme, the colour
    // map and the transforms make of them, from the slide, its layout or
    // its master.
    void theme_colour_backgrounds_data()
    {
        QTest::addColumn<QByteArray>("slideBg");
        QTest::addColumn<QByteArray>("layoutBg");
        QTest::addColumn<QByteArray>("masterBg");
        QTest::addColumn<QByteArray>("slideMap");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("passes");
        // none is an empty background; plainMap keeps the master's colour map for the slide.
        const QByteArray none, plainMap = "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>";
        // The master's default background: fill style 1001 in bg1, which is white through the
        // master's map.
        const QByteArray white = "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>";
        // "Blue, Accent 1, Lighter 60%" as PowerPoint's colour picker writes it.
        const QByteArray lighter60 = solidBg("<a:schemeClr val=\"accent1\"><a:lumMod val=\"40000\"/><a:lumOff val=\"60000\"/></a:schemeClr>");
        // Applied to accent1, 4472C4, the row expects #b4c7e7.
        QTest::newRow("accent lighter 60%") << lighter60 << none << white << plainMap << "#b4c7e7" << true;
        // That colour also counts as the named colour light-blue.
        QTest::newRow("accent lighter 60% is light blue") << lighter60 << none << white << plainMap << "light-blue" << true;
        // accent1 untransformed, 4472C4, is not light blue.
        QTest::newRow("accent itself is no light blue") << solidBg("<a:schemeClr val=\"accent1\"/>") << none << white << plainMap << "light-blue" << false;
        // lumMod 50000 halves accent1's luminance; the row expects #203864.
        QTest::newRow("accent darker 50%") << solidBg("<a:schemeClr val=\"accent1\"><a:lumMod val=\"50000\"/></a:schemeClr>") << none << white << plainMap
                                           << "#203864" << true;
        // bg2 maps to lt2 through the master's map, giving DEEBF7.
        QTest::newRow("bg2 through the master's colour map") << solidBg("<a:schemeClr val=\"bg2\"/>") << none << white << plainMap << "#deebf7" << true;
        // The slide's own map sends bg2 to dk2, giving 44546A instead.
        QTest::newRow("bg2 through the slide's own map")
            << solidBg("<a:schemeClr val=\"bg2\"/>") << none << white
            << QByteArray("<p:clrMapOvr><a:overrideClrMapping bg1=\"dk1\" tx1=\"lt1\" bg2=\"dk2\" tx2=\"lt2\" accent1=\"accent1\" accent2=\"accent2\" "
                          "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/></p:clrMapOvr>")
            << "#44546a" << true;
        // bgRef 1001 takes the first background fill, solid phClr, with phClr set to bg2: DEEBF7,
        // which is light blue.
        QTest::newRow("background style of the theme") << QByteArray("<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg2\"/></p:bgRef></p:bg>") << none << white
                                                        << plainMap << "light-blue" << true;
        // bgRef 1002 takes the second fill, phClr tinted 50 %. With phClr black, the row expects
        // #bcbcbc.
        QTest::newRow("tinted background style") << QByteArray("<p:bg><p:bgRef idx=\"1002\"><a:srgbClr val=\"000000\"/></p:bgRef></p:bg>") << none << white
                                                 << plainMap << "#bcbcbc" << true;
        // bgRef 1003 takes the gradient, phClr shaded 50 %. With phClr white, the row expects the
        // same #bcbcbc.
        QTest::newRow("shaded gradient background style") << QByteArray("<p:bg><p:bgRef idx=\"1003\"><a:srgbClr val=\"FFFFFF\"/></p:bgRef></p:bg>") << none << white
                                                          << plainMap << "#bcbcbc" << true;
        // Neither slide nor layout has a background, so the master's bg1 shows: lt1 is the system
        // window colour, read from its last value FFFFFF.
        QTest::newRow("master's white from the system colour") << none << none << white << plainMap << "#ffffff" << true;
        // The slide's map override also applies to the inherited master background: bg1 becomes
        // dk1, the window-text colour with last value 000000.
        QTest::newRow("master's background through the slide's own map")
            << none << none << white
            << QByteArray("<p:clrMapOvr><a:overrideClrMapping bg1=\"dk1\" tx1=\"lt1\" bg2=\"dk2\" tx2=\"lt2\" accent1=\"accent1\" accent2=\"accent2\" "
                          "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/></p:clrMapOvr>")
            << "#000000" << true;
        // With no slide background, the layout's accent6, 70AD47, shows.
        QTest::newRow("layout's background") << none << solidBg("<a:schemeClr val=\"accent6\"/>") << white << plainMap << "#70ad47" << true;
        // The preset colour name ltBlue counts as light-blue.
        QTest::newRow("preset colour") << solidBg("<a:prstClr val=\"ltBlue\"/>") << none << white << plainMap << "light-blue" << true;
        // scrgbClr gives linear channels in thousandths of a percent. Linear green 21.404 %
        // encodes to about half intensity in sRGB, hence the expected #ff8000.
        QTest::newRow("linear colour") << solidBg("<a:scrgbClr r=\"100000\" g=\"21404\" b=\"0\"/>") << none << white << plainMap << "#ff8000" << true;
    }
    void theme_colour_backgrounds()
    {
        QFETCH(QByteArray, slideBg);
        QFETCH(QByteArray, layoutBg);
        QFETCH(QByteArray, masterBg);
        QFETCH(QByteArray, slideMap);
        QFETCH(QString, color);
        QFETCH(bool, passes);
        powerpoint_slide p;
        p.slideBg = slideBg;
        p.layoutBg = layoutBg;
        p.masterBg = masterBg;
        p.slideMap = slideMap;
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        QVERIFY(write_zip(work + "/ppt1.pptx", p.parts()));
        QVERIFY(write_file(bak + "/k1.pwt", answer_file("ppt", "ppt1.pptx", {"check=background\nslide=1\ncolor=" + color + "\npoints=3"})));
        QCOMPARE(grade_office("ppt", bak, work, "k1.pwt"), passes ? 3.0 : 0.0);
    }

    // A cell holds the value its writer stored with it; formulas are not
    // computed. Strings, booleans and shared formulas read as other writers
    // write them.
    void sheet_values_as_written_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        // A1..A3 hold 1, 2 and 3, so the SUM formulas below total 6.
        const QByteArray numbers = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>";
        // The formula and the value its writer stored both match.
        QTest::newRow("formula with its stored value") << numbers + "<row r=\"4\"><c r=\"A4\"><f>SUM(A1:A3)</f><v>6</v></c></row>" << QByteArray()
                                                       << "check=formula\nrange=A4\nfunction=SUM\nvalues=6" << true;
        // Without a stored <v> the cell has no value, because formulas are not computed here, so
        // values=6 fails.
        QTest::newRow("formula without a stored value has no value") << numbers + "<row r=\"4\"><c r=\"A4\"><f>SUM(A1:A3)</f></c></row>" << QByteArray()
                                                                     << "check=formula\nrange=A4\nfunction=SUM\nvalues=6" << false;
        // The same cell still counts as a SUM formula when no value is asked for.
        QTest::newRow("formula without a stored value is a formula") << numbers + "<row r=\"4\"><c r=\"A4\"><f>SUM(A1:A3)</f></c></row>" << QByteArray()
                                                                     << "check=formula\nrange=A4\nfunction=SUM" << true;
        // D2 holds the shared formula's master text with its range D2:D4; D3 and D4 carry only the
        // shared index. Each cell still counts as a SUM formula, and the values compared are the
        // stored 6, 15 and 24.
        const QByteArray sharedSum = "<row r=\"2\"><c r=\"D2\"><f t=\"shared\" ref=\"D2:D4\" si=\"0\">SUM(A2:C2)</f><v>6</v></c></row>"
                                     "<row r=\"3\"><c r=\"D3\"><f t=\"shared\" si=\"0\"/><v>15</v></c></row>"
                                     "<row r=\"4\"><c r=\"D4\"><f t=\"shared\" si=\"0\"/><v>24</v></c></row>";
        QTest::newRow("shared formula in every cell") << sharedSum << QByteArray() << "check=formula\nrange=D2:D4\nfunction=SUM\nvalues=6|15|24" << true;
        // An inline string in an is element with no shared-strings part.
        QTest::newRow("inline string") << QByteArray("<row><c t=\"inlineStr\"><is><t>总分</t></is></c></row>") << QByteArray() << "check=text_present\ntext=总分" << true;
        // The runs of an inline string join into one text, 总 + 分, so rich text still matches.
        QTest::newRow("inline string in runs") << QByteArray("<row><c t=\"inlineStr\"><is><r><t>总</t></r><r><rPr><b/></rPr><t>分</t></r></is></c></row>")
                                               << QByteArray() << "check=text_present\ntext=总分" << true;
        // The phonetic run rPh is not part of the shown text; only the base text 总分 is read.
        QTest::newRow("shared string without its phonetic guide")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")
            << QByteArray("<si><t>总分</t><rPh sb=\"0\" eb=\"2\"><t>zongfen</t></rPh></si>") << "check=text_present\ntext=总分" << true;
        // So the romanization inside rPh must not count as present.
        QTest::newRow("phonetic guide is not shown")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")
            << QByteArray("<si><t>总分</t><rPh sb=\"0\" eb=\"2\"><t>zongfen</t></rPh></si>") << "check=text_absent\ntext=zongfen" << true;
        // t="str" marks a string result; the stored 优秀 is what the cell shows. &amp; is the
        // escaped & of the formula.
        QTest::newRow("string a formula gave") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"优\"&amp;\"秀\"</f><v>优秀</v></c></row>") << QByteArray()
                                               << "check=text_present\ntext=优秀" << true;
        // A formula that gives a text holds that text, not a number: a number
        // in values= is no match for it, the same text is.
        const QByteArray textSix = "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>A2&amp;\"\"</f><v>6</v></c></row><row r=\"2\"><c r=\"A2\"><v>6</v></c></row>";
        // The string "6" does not match the number 6 in values=.
        QTest::newRow("text a formula gave is no number") << textSix << QByteArray() << "check=formula\nrange=A1\nvalues=6" << false;
        // A1 is the shared string 张明, B1 an IF whose stored string is 及格, and C1 holds 75.
        const QByteArray passed = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"str\"><f>IF(C1&gt;=60,\"及格\",\"不及格\")</f><v>及格</v></c>"
                                  "<c r=\"C1\"><v>75</v></c></row>";
        QTest::newRow("text a formula gave in values") << passed << QByteArray("<si><t>张明</t></si>") << "check=formula\nrange=B1\nfunction=IF\nvalues=及格" << true;
        QTest::newRow("text a formula gave, not the one due") << passed << QByteArray("<si><t>张明</t></si>") << "check=formula\nrange=B1\nvalues=不及格" << false;
        // A value may be named by its row's label: 张明:及格 matches B1 because A1 in the same row
        // shows 张明.
        QTest::newRow("text a formula gave, by its row's label") << passed << QByteArray("<si><t>张明</t></si>") << "check=formula\nrange=B1\nvalues=张明:及格" << true;
        // The number 6 a formula gave does not match the text 六.
        QTest::newRow("number a formula gave is no text") << numbers + "<row r=\"4\"><c r=\"A4\"><f>SUM(A1:A3)</f><v>6</v></c></row>" << QByteArray()
                                                          << "check=formula\nrange=A4\nvalues=六" << false;
        // t="b" with value 1 shows as TRUE.
        QTest::newRow("boolean shows TRUE") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c></row>") << QByteArray() << "check=text_present\ntext=TRUE" << true;
        // Cells without references follow each other: the sum lands in A4.
        QTest::newRow("rows and cells without references")
            << QByteArray("<row><c><v>1</v></c></row><row><c><v>2</v></c></row><row><c><v>3</v></c></row><row><c><f>SUM(A1:A3)</f><v>6</v></c></row>")
            << QByteArray() << "check=formula\nrange=A4\nfunction=SUM\nvalues=6" << true;
        // Empty rows count as rows (a run of them is read as one): the sum lands in A7.
        const QByteArray gap = "<row><c><v>1</v></c></row><row/><row/><row/><row><c><v>2</v></c></row><row/><row><c><f>SUM(A1:A5)</f><v>3</v></c></row>";
        QTest::newRow("empty rows between rows without references") << gap << QByteArray() << "check=formula\nrange=A7\nfunction=SUM\nvalues=3" << true;
        QTest::newRow("empty rows between rows without references, not one row") << gap << QByteArray() << "check=formula\nrange=A5\nfunction=SUM" << false;
        // An empty row with attributes (a height) is a row of its own, never
        // the start of a run: the rows after it follow its number, the sum lands in A8.
        const QByteArray styledGap = "<row r=\"1\"><c><v>1</v></c></row><row r=\"5\" ht=\"20\" customHeight=\"1\"/><row/><row/>"
                                     "<row><c><f>SUM(A1:A7)</f><v>1</v></c></row>";
        QTest::newRow("styled empty row before empty rows") << styledGap << QByteArray() << "check=formula\nrange=A8\nfunction=SUM\nvalues=1" << true;
        // Two empty rows are rows 1 and 2, which agrees with the explicit r="3" that follows.
        QTest::newRow("numbered row after empty rows")
            << QByteArray("<row/><row/><row r=\"3\"><c><f>SUM(B1:B2)</f><v>0</v></c></row>") << QByteArray() << "check=formula\nrange=A3\nfunction=SUM" << true;
    }
    void sheet_values_as_written()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, shared);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        // The workbook is built by library_xlsx from the row's sheet data and optional shared
        // strings.
        QVERIFY(write_zip(work + "/excel1.xlsx", library_xlsx(rows, shared)));
        QVERIFY(write_file(bak + "/k1.key", answer_file("excel", "excel1.xlsx", {item + "\npoints=3"})));
        QCOMPARE(grade_office("excel", bak, work, "k1.key"), passes ? 3.0 : 0.0);
    }

    // The same in OpenDocument: a formula without the value it gave holds none.
    void odf_formula_without_value()
    {
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        // The same sheet is graded twice, with and without the stored value; the work folder is
        // cleared before each pass.
        for (const bool stored : {true, false}) {
            QDir(work).removeRecursively();
            // Only the stored office:value gives the formula cell a value, so values=6 passes only
            // on the stored pass.
            const QByteArray cell = stored ? "<table:table-cell table:formula=\"of:=SUM([.A1:.A3])\" office:value-type=\"float\" office:value=\"6\"/>"
                                           : "<table:table-cell table:formula=\"of:=SUM([.A1:.A3])\"/>";
            QByteArray rows;
            // A1..A3 hold 1, 2 and 3 as floats without paragraphs.
            for (int i = 1; i <= 3; ++i)
                rows += "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"" + QByteArray::number(i) + "\"/></table:table-row>";
            QVERIFY(write_file(work + "/excel1.fods", flat_odf("spreadsheet", {}, "<table:table table:name=\"Sheet1\">" + rows +
                                                                                 "<table:table-row>" + cell + "</table:table-row></table:table>")));
            QVERIFY(write_file(bak + "/k1.key", answer_file("excel", "excel1.fods", {"check=formula\nrange=A4\nfunction=SUM\nvalues=6\npoints=3"})));
            QCOMPARE(grade_office("excel", bak, work, "k1.key"), stored ? 3.0 : 0.0);
        }
    }

    void shared_formulas_shift_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("shifted");
        // One row down shifts every relative reference by one row: A2:C2 becomes A3:C3.
        QTest::newRow("down a row") << "SUM(A2:C2)" << 1 << 0 << "SUM(A3:C3)";
        // Shifting by 2 rows and 1 column moves only the parts without a dollar sign: A2→B4,
        // $C2→$C4, D$1→E$1, while $B$1 stays.
        QTest::newRow("absolute parts stay") << "A2*$B$1+$C2+D$1" << 2 << 1 << "B4*$B$1+$C4+E$1";
        // LOG10 looks like a reference but is a function name, and "A1" inside quotes is text, so
        // neither shifts.
        QTest::newRow("function names and texts stay") << "LOG10(A1)&\"A1\"" << 1 << 1 << "LOG10(B2)&\"A1\"";
        // A reference to another sheet shifts too: 2 columns move A1 to C1 and B1 to D1.
        QTest::newRow("other sheet") << "Sheet2!A1+B1" << 0 << 2 << "Sheet2!C1+D1";
        // Moving A1 up one row would leave the sheet, so the whole result is #REF!.
        QTest::newRow("past the first row") << "A1" << -1 << 0 << "#REF!";
    }
    void shared_formulas_shift()
    {
        QFETCH(QString, formula);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, shifted);
        QCOMPARE(shifted_formula(formula, rows, cols), shifted);
    }

    // Word documents: properties resolved attribute by attribute along the
    // style chain, as Word shows them.
    void word_run_properties_data()
    {
        QTest::addColumn<QByteArray>("pPr");
        QTest::addColumn<QByteArray>("rPr");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        // firstLineChars counts hundredths of a character, so 200 is 2 characters, and it wins
        // over the twips given next to it.
        QTest::newRow("indent in characters wins over twips") << QByteArray("<w:ind w:firstLineChars=\"200\" w:firstLine=\"420\"/>")
                                                             << QByteArray("<w:sz w:val=\"24\"/>") << "indent=2ch" << true;
        // In twips alone, 480 twips is 24 pt, two characters of a 12 pt run (w:sz 24 is in
        // half-points).
        QTest::newRow("indent in twips alone") << QByteArray("<w:ind w:firstLine=\"480\"/>") << QByteArray("<w:sz w:val=\"24\"/>")
                                               << "indent=2ch" << true;
        // 420 twips is 21 pt, 1.75 characters of 12 pt, so 2ch fails.
        QTest::newRow("indent of 1.75 characters") << QByteArray("<w:ind w:firstLine=\"420\"/>") << QByteArray("<w:sz w:val=\"24\"/>")
                                                   << "indent=2ch" << false;
        // rFonts with only a hint names no face, so the style's East Asian 黑体 applies.
        QTest::newRow("hint-only fonts take the style's") << QByteArray() << QByteArray("<w:rFonts w:hint=\"eastAsia\"/>")
                                                          << "font=黑体" << true;
        // The run's own East Asian 宋体 overrides the style's 黑体.
        QTest::newRow("run's own East Asian font") << QByteArray() << QByteArray("<w:rFonts w:eastAsia=\"宋体\"/>")
                                                   << "font=黑体" << false;
        // w:sz 25 is 12.5 pt: 0.25 pt from 12.25 passes, 0.5 pt from 12 fails.
        QTest::newRow("size 0.25 pt off") << QByteArray() << QByteArray("<w:sz w:val=\"25\"/>") << "size=12.25" << true;
        QTest::newRow("size 0.5 pt off") << QByteArray() << QByteArray("<w:sz w:val=\"25\"/>") << "size=12" << false;
    }
    void word_run_properties()
    {
        QFETCH(QByteArray, pPr);
        QFETCH(QByteArray, rPr);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        const QByteArray W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
        // One paragraph in the Body style with the row's paragraph and run properties. Its text
        // 正文内容 is what the item targets.
        const QByteArray body = "<w:document " + W + "><w:body><w:p><w:pPr><w:pStyle w:val=\"Body\"/>" + pPr +
                                "</w:pPr><w:r><w:rPr>" + rPr + "</w:rPr><w:t>正文内容</w:t></w:r></w:p></w:body></w:document>";
        // Body gives Arial for Latin text, 黑体 for East Asian text and w:sz 21, i.e. 10.5 pt. The
        // rows override parts of this on the paragraph or run.
        const QByteArray styles = "<w:styles " + W + "><w:style w:type=\"paragraph\" w:styleId=\"Body\"><w:rPr><w:rFonts w:ascii=\"Arial\" "
                                  "w:eastAsia=\"黑体\"/><w:sz w:val=\"21\"/></w:rPr></w:style></w:styles>";
        QCOMPARE(gradeDocx(body, styles, "check=paragraph\ntarget=正文内容\n" + item), passes ? 3.0 : 0.0);
    }

    // Word documents as Word itself writes them: a default paragraph style
    // (Chinese Word names it "a") that body text does not name, fonts of the
    // document defaults and of headings given by the theme, East Asian and
    // Latin fonts in separate slots, localized style ids.
    void word_documents_as_word_writes_them_data()
    {
        QTest::addColumn<QByteArray>("normal"); // w:pPr / w:rPr of the Normal style
        QTest::addColumn<bool>("marked");       // Normal carries w:default="1"
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("lang"); // the settings' theme font language; empty: no settings part; "-": no theme either
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        // r builds a run and leaves out rPr when none is given; p builds a one-run paragraph the
        // same way for pPr.
        auto r = [](const QByteArray& rPr, const QByteArray& text) {
            return "<w:r>" + (rPr.isEmpty() ? QByteArray() : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t>" + text + "</w:t></w:r>";
        };
        auto p = [&r](const QByteArray& pPr, const QByteArray& rPr, const QByteArray& text) {
            return "<w:p>" + (pPr.isEmpty() ? QByteArray() : "<w:pPr>" + pPr + "</w:pPr>") + r(rPr, text) + "</w:p>";
        };
        // The theme font language set in settings for most rows; it selects the theme's Hans
        // faces.
        const QByteArray zh = "zh-CN";
        // A paragraph that names no style, with a hint-only run, so every property comes from the
        // default style and the document defaults.
        const QByteArray text = p({}, "<w:rFonts w:hint=\"eastAsia\"/>", "正文内容");
        // A first-line indent of 200 hundredths of a character, 2 characters, with a twips value
        // beside it.
        const QByteArray indent = "<w:pPr><w:ind w:firstLineChars=\"200\" w:firstLine=\"420\"/></w:pPr>";
        const QString target = "check=paragraph\ntarget=正文内容\n";

        // The default paragraph style applies to paragraphs that name no style.
        QTest::newRow("indent of the default style") << indent << true << text << zh << target + "indent=2ch" << true;
        // The style with id "a" applies to unstyled paragraphs even without w:default="1".
        QTest::newRow("indent of Normal not marked default") << indent << false << text << zh << target + "indent=2ch" << true;
        // Style a7 is not based on "a", so the default style's indent does not reach the
        // paragraph.
        QTest::newRow("style not based on the default has no indent")
            << indent << true << p("<w:pStyle w:val=\"a7\"/>", {}, "正文内容") << zh << target + "indent=2ch" << false;
        QTest::newRow("line spacing of the default style, spacing after given directly")
            << QByteArray("<w:pPr><w:spacing w:line=\"360\" w:lineRule=\"auto\"/></w:pPr>") << true
            << p("<w:spacing w:after=\"120\"/>", {}, "正文内容") << zh << target + "spacing=1.5" << true;
        // The default style gives 仿宋 and w:sz 28, i.e. 14 pt.
        QTest::newRow("East Asian font and size of the default style")
            << QByteArray("<w:rPr><w:rFonts w:eastAsia=\"仿宋\"/><w:sz w:val=\"28\"/></w:rPr>") << true << text << zh
            << target + "font=仿宋\nsize=14" << true;
        // The run's own East Asian face beats the default style's.
        QTest::newRow("direct font over the default style's")
            << QByteArray("<w:rPr><w:rFonts w:eastAsia=\"仿宋\"/></w:rPr>") << true
            << p({}, "<w:rFonts w:eastAsia=\"楷体\"/>", "正文内容") << zh << target + "font=楷体" << true;

        // Chinese text is shown in the East Asian slot, Latin text in the Latin one.
        QTest::newRow("Chinese text given only a Latin font")
            << QByteArray() << true << p({}, "<w:rFonts w:ascii=\"黑体\" w:hAnsi=\"黑体\"/>", "正文内容") << zh << target + "font=黑体" << false;
        // Without settings or theme the Latin 黑体 still does not apply to Chinese text.
        QTest::newRow("Chinese text given only a Latin font, no theme")
            << QByteArray() << true << p({}, "<w:rFonts w:ascii=\"黑体\" w:hAnsi=\"黑体\"/>", "正文内容") << QByteArray("-") << target + "font=黑体" << false;
        QTest::newRow("Chinese text in the theme's East Asian font")
            << QByteArray() << true << p({}, "<w:rFonts w:ascii=\"黑体\" w:hAnsi=\"黑体\"/>", "正文内容") << zh << target + "font=等线" << true;
        QTest::newRow("Chinese text in its East Asian font")
            << QByteArray() << true << p({}, "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"黑体\"/>", "正文内容") << zh << target + "font=黑体" << true;
        // Fullwidth Latin letters are East Asian characters and use the East Asian face.
        QTest::newRow("fullwidth text in the East Asian font")
            << QByteArray() << true << p({}, "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"黑体\"/>", "ＡＢＣ") << zh
            << "check=paragraph\ntarget=ＡＢＣ\nfont=黑体" << true;
        // U+20000, a surrogate pair, in a run of its own: an ideograph, not
        // two characters of the high-ANSI slot.
        const QByteArray fonts = "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"黑体\"/>";
        // A paragraph whose second run holds the single ideograph; it must count as East Asian
        // text in 黑体, not as two Latin characters in Arial.
        QTest::newRow("ideograph beyond the BMP in the East Asian font")
            << QByteArray() << true << "<w:p>" + r(fonts, "正文内容") + r(fonts, "\xf0\xa0\x80\x80") + "</w:p>" << zh
            << target + "font=黑体" << true;
        // Latin text uses the Latin face Arial, not the East Asian 黑体.
        QTest::newRow("Latin text in its Latin font")
            << QByteArray() << true << p({}, "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"黑体\"/>", "Hello") << zh
            << "check=paragraph\ntarget=Hello\nfont=Arial" << true;
        QTest::newRow("Latin text not in the East Asian font")
            << QByteArray() << true << p({}, "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"黑体\"/>", "Hello") << zh
            << "check=paragraph\ntarget=Hello\nfont=黑体" << false;
        // A dash between Chinese words is shown in the East Asian font where
        // the run is hinted so, as Word writes it after Chinese text.
        auto dash = [&r](const QByteArray& hint) {
            // Runs with Arial for Latin text and 黑体 for East Asian text; the second holds two
            // dashes, with or without the East Asian hint.
            const QByteArray fonts = "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"黑体\"";
            return "<w:p>" + r(fonts + "/>", "会议通知") + r(fonts + hint + "/>", "\xe2\x80\x94\xe2\x80\x94") + "</w:p>";
        };
        // With the hint the dashes are drawn in 黑体 and the paragraph is all 黑体; without it they
        // are drawn in Arial and it fails.
        QTest::newRow("dash hinted East Asian") << QByteArray() << true << dash(" w:hint=\"eastAsia\"") << zh
                                                << "check=paragraph\ntarget=会议通知\nfont=黑体" << true;
        QTest::newRow("dash not hinted") << QByteArray() << true << dash({}) << zh << "check=paragraph\ntarget=会议通知\nfont=黑体" << false;

        // Theme fonts: the theme attribute over the plain name of its slot.
        QTest::newRow("theme attribute over the plain name")
            << QByteArray() << true << p({}, "<w:rFonts w:eastAsia=\"宋体\" w:eastAsiaTheme=\"minorEastAsia\"/>", "正文内容") << zh
            << target + "font=宋体" << false;
        // A plain face on the run beats a theme attribute from a weaker level, the document
        // defaults.
        QTest::newRow("plain name over a weaker level's theme attribute")
            << QByteArray() << true << p({}, "<w:rFonts w:eastAsia=\"宋体\"/>", "正文内容") << zh << target + "font=宋体" << true;
        // ja-JP in settings selects the theme's Jpan minor face, 游明朝.
        QTest::newRow("theme font of the document's Japanese") << QByteArray() << true << text << QByteArray("ja-JP")
                                                               << target + "font=游明朝" << true;
        // Without settings, the defaults' w:lang eastAsia zh-TW selects the Hant face, 新細明體.
        QTest::newRow("theme font of the defaults' language without settings") << QByteArray() << true << text << QByteArray()
                                                                               << target + "font=新細明體" << true;
        // The Title style a3 uses major theme fonts, whose Hans face is 等线 Light.
        QTest::newRow("major theme font of the title")
            << QByteArray() << true << p("<w:pStyle w:val=\"a3\"/>", {}, "会议通知") << zh << "check=style\ntarget=会议通知\nfont=等线 Light" << true;
        // Latin text with no fonts of its own takes minorHAnsi, Calibri.
        QTest::newRow("Latin theme font") << QByteArray() << true << p({}, {}, "Hello") << zh << "check=style\ntarget=Hello\nfont=Calibri" << true;

        // Bold comes from the definitions, not from a style's name.
        QTest::newRow("title not bold by its definition")
            << QByteArray() << true << p("<w:pStyle w:val=\"a3\"/>", {}, "会议通知") << zh << "check=style\ntarget=会议通知\nbold=no" << true;
        QTest::newRow("heading 2 not bold by its definition")
            << QByteArray() << true << p("<w:pStyle w:val=\"2\"/>", {}, "一、概述") << zh << "check=style\ntarget=一、概述\nbold=no" << true;
        // Heading 1 carries w:b, so its paragraphs are bold.
        QTest::newRow("heading 1 bold by its definition")
            << QByteArray() << true << p("<w:pStyle w:val=\"1\"/>", {}, "一、概述") << zh << "check=style\ntarget=一、概述\nbold=yes" << true;
        // A run's w:b val 0 turns the heading's bold off.
        QTest::newRow("heading 1 made not bold")
            << QByteArray() << true << p("<w:pStyle w:val=\"1\"/>", "<w:b w:val=\"0\"/>", "一、概述") << zh
            << "check=style\ntarget=一、概述\nbold=no" << true;
        // Character style a6 sets bold false, which beats the paragraph style's bold.
        QTest::newRow("character style not bold in a bold heading")
            << QByteArray() << true << p("<w:pStyle w:val=\"1\"/>", "<w:rStyle w:val=\"a6\"/>", "一、概述") << zh
            << "check=style\ntarget=一、概述\nbold=no" << true;
        // Direct w:b on the run beats the character style.
        QTest::newRow("direct bold over the character style")
            << QByteArray() << true << p("<w:pStyle w:val=\"1\"/>", "<w:rStyle w:val=\"a6\"/><w:b/>", "一、概述") << zh
            << "check=style\ntarget=一、概述\nbold=yes" << true;
        // Bold from the default style reaches unstyled body text.
        QTest::newRow("bold of the default style") << QByteArray("<w:rPr><w:b/></w:rPr>") << true << text << zh << target + "bold=yes" << true;
        // Outline level 9 is body text, so the paragraph counts as paragraph1 and takes the
        // defaults' w:sz 21: 10.5 pt.
        QTest::newRow("body text level is no heading")
            << QByteArray() << true << p("<w:outlineLvl w:val=\"9\"/>", {}, "正文内容") << zh << "check=paragraph\ntarget=paragraph1\nsize=10.5" << true;

        // A custom style based on Heading 1 has what Heading 1 and the Normal
        // style under it give: bold and size from the one, the font and
        // alignment from the other, and it is a heading.
        const QByteArray chapter = p("<w:pStyle w:val=\"a9\"/>", {}, "第一章");
        // A Normal style that sets the East Asian face 仿宋.
        const QByteArray fangsong = "<w:rPr><w:rFonts w:eastAsia=\"仿宋\"/></w:rPr>";
        const QString chapterItem = "check=style\ntarget=第一章\n";
        QTest::newRow("bold through the style it is based on") << QByteArray() << true << chapter << zh << chapterItem + "bold=yes" << true;
        // Heading 1's w:sz 44 reaches a9 as 22 pt.
        QTest::newRow("size through the style it is based on") << QByteArray() << true << chapter << zh << chapterItem + "size=22" << true;
        QTest::newRow("font of Normal two styles down") << fangsong << true << chapter << zh << chapterItem + "font=仿宋" << true;
        QTest::newRow("font of Normal two styles down, not another") << fangsong << true << chapter << zh << chapterItem + "font=等线" << false;
        // Normal's default pPr, jc both, gives justified alignment.
        QTest::newRow("alignment of Normal two styles down") << QByteArray() << true << chapter << zh << chapterItem + "align=justify" << true;
        // The chapter paragraph counts as a heading, so paragraph1 is the paragraph after it, with
        // w:sz 30, i.e. 15 pt.
        QTest::newRow("style based on a heading is a heading")
            << QByteArray() << true << chapter + p({}, "<w:sz w:val=\"30\"/>", "正文内容") << zh << "check=paragraph\ntarget=paragraph1\nsize=15" << true;

        // CJK punctuation alone in a run is shown in the run's East Asian font.
        auto sentence = [&r](const QByteArray& punctuation, const QByteArray& fonts) {
            // A paragraph of 会议通知 in 黑体, followed by a run holding only the punctuation with the
            // fonts given.
            return "<w:p>" + r("<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"黑体\"/>", "会议通知") + r(fonts, punctuation) + "</w:p>";
        };
        // East Asian face 黑体; the punctuation run should pass.
        const QByteArray heiEast = "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"黑体\"/>";
        // 黑体 only in the Latin slots and 宋体 in the East Asian slot, so East Asian punctuation
        // shows in 宋体.
        const QByteArray heiLatin = "<w:rFonts w:ascii=\"黑体\" w:hAnsi=\"黑体\" w:eastAsia=\"宋体\"/>";
        const QString notice = "check=paragraph\ntarget=会议通知\nfont=黑体";
        // The full stop is drawn with the East Asian face 黑体.
        QTest::newRow("full stop in the East Asian font") << QByteArray() << true << sentence("\xe3\x80\x82", heiEast) << zh << notice << true;
        // The full stop, the enumeration comma and the fullwidth comma each take the East Asian
        // slot, 宋体, and fail, even though the Latin slots name 黑体.
        QTest::newRow("full stop in another East Asian font") << QByteArray() << true << sentence("\xe3\x80\x82", heiLatin) << zh << notice << false;
        QTest::newRow("enumeration comma in another East Asian font") << QByteArray() << true << sentence("\xe3\x80\x81", heiLatin) << zh << notice << false;
        QTest::newRow("fullwidth comma in another East Asian font") << QByteArray() << true << sentence("\xef\xbc\x8c", heiLatin) << zh << notice << false;

        // Word's tables take their borders from the "Table Grid" style.
        auto table = [](const QByteArray& tblPr) {
            // One cell with a fixed width in twips and the text 格; the row of two cells follows.
            const QByteArray cell = "<w:tc><w:tcPr><w:tcW w:w=\"4148\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>格</w:t></w:r></w:p></w:tc>";
            // A table of one row and two columns. The row's tblPr content is placed before the
            // width and look elements.
            return "<w:tbl><w:tblPr>" + tblPr + "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>"
                   "<w:gridCol w:w=\"4148\"/><w:gridCol w:w=\"4148\"/></w:tblGrid><w:tr>" + cell + cell + "</w:tr></w:tbl><w:p/>";
        };
        // a8 is Table Grid with borders of w:sz 4, eighths of a point, so 0.5 pt, and the table is
        // centred directly.
        QTest::newRow("table grid borders") << QByteArray() << true << table("<w:tblStyle w:val=\"a8\"/><w:jc w:val=\"center\"/>") << zh
                                            << "check=table_border\nwidth=0.5pt\nalign=center" << true;
        // a1, the default table style, has no borders.
        QTest::newRow("table of the default table style has no border")
            << QByteArray() << true << table({}) << zh << "check=table_border\nwidth=0.5pt" << false;
        // The table's own borders of w:sz 12, i.e. 1.5 pt, override Table Grid's 0.5 pt.
        QTest::newRow("table's own borders over its style's")
            << QByteArray() << true
            << table("<w:tblStyle w:val=\"a8\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"12\"/><w:left w:val=\"single\" w:sz=\"12\"/>"
                     "<w:bottom w:val=\"single\" w:sz=\"12\"/><w:right w:val=\"single\" w:sz=\"12\"/></w:tblBorders>")
            << zh << "check=table_border\nwidth=1.5pt" << true;
    }
    void word_documents_as_word_writes_them()
    {
        QFETCH(QByteArray, normal);
        QFETCH(bool, marked);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, lang);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        const QByteArray W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
        // An A4 section: 11906 × 16838 twips is 21.0 × 29.7 cm at about 567 twips per cm.
        const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document " + W +
                                    "><w:body>" + body + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
        // Major theme fonts for every slot, used by heading 2 and Title.
        const QByteArray themeFonts = "<w:rFonts w:asciiTheme=\"majorHAnsi\" w:eastAsiaTheme=\"majorEastAsia\" w:hAnsiTheme=\"majorHAnsi\" w:cstheme=\"majorBidi\"/>";
        // The defaults give minor theme fonts, w:sz 21 and an East Asian language of zh-TW. Normal
        // "a" gets the default flag when marked. Its widowControl and jc both are added only when
        // the row's normal brings no pPr of its own, so a row's pPr replaces them rather than
        // joining them.
        const QByteArray styles =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:styles " + W + "><w:docDefaults><w:rPrDefault><w:rPr>"
            "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\" w:hAnsiTheme=\"minorHAnsi\" w:cstheme=\"minorBidi\"/>"
            "<w:kern w:val=\"2\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-TW\" w:bidi=\"ar-SA\"/>"
            "</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>"
            "<w:latentStyles w:defLockedState=\"0\" w:count=\"376\"><w:lsdException w:name=\"Normal\" w:uiPriority=\"0\" w:qFormat=\"1\"/></w:latentStyles>"
            "<w:style w:type=\"paragraph\"" + QByteArray(marked ? " w:default=\"1\"" : "") + " w:styleId=\"a\"><w:name w:val=\"Normal\"/><w:qFormat/>" +
            (normal.contains("<w:pPr>") ? QByteArray() : "<w:pPr><w:widowControl w:val=\"0\"/><w:jc w:val=\"both\"/></w:pPr>") + normal +
            "</w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/><w:next w:val=\"a\"/><w:link w:val=\"10\"/>"
            "<w:qFormat/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before=\"340\" w:after=\"330\" w:line=\"578\" w:lineRule=\"auto\"/>"
            "<w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:kern w:val=\"44\"/><w:sz w:val=\"44\"/><w:szCs w:val=\"44\"/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"a\"/><w:next w:val=\"a\"/><w:qFormat/>"
            "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr>" + themeFonts + "<w:color w:val=\"2F5496\"/><w:sz w:val=\"26\"/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"a3\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"a\"/><w:next w:val=\"a\"/><w:qFormat/>"
            "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/><w:contextualSpacing/></w:pPr><w:rPr>" + themeFonts +
            "<w:spacing w:val=\"-10\"/><w:kern w:val=\"28\"/><w:sz w:val=\"56\"/><w:szCs w:val=\"56\"/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"a7\"><w:name w:val=\"Plain\"/><w:qFormat/></w:style>"
            "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"a9\"><w:name w:val=\"Chapter\"/><w:basedOn w:val=\"1\"/><w:qFormat/></w:style>"
            "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"a1\"><w:name w:val=\"Normal Table\"/><w:uiPriority w:val=\"99\"/><w:semiHidden/>"
            "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
            "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
            "<w:style w:type=\"table\" w:styleId=\"a8\"><w:name w:val=\"Table Grid\"/><w:basedOn w:val=\"a1\"/><w:uiPriority w:val=\"39\"/>"
            "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:left w:val=\"single\" w:sz=\"4\" "
            "w:space=\"0\" w:color=\"auto\"/><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:right w:val=\"single\" "
            "w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
            "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/></w:tblBorders></w:tblPr></w:style>"
            "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"a4\"><w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/>"
            "<w:semiHidden/><w:unhideWhenUsed/></w:style>"
            "<w:style w:type=\"character\" w:customStyle=\"1\" w:styleId=\"a6\"><w:name w:val=\"Plain Char\"/><w:basedOn w:val=\"a4\"/>"
            "<w:rPr><w:b w:val=\"false\"/></w:rPr></w:style></w:styles>";
        // The face list of one font group: an empty ea face and one face per script, with the
        // Latin and Hans faces varying between major and minor.
        auto fontList = [](const QByteArray& latin, const QByteArray& hans) {
            return "<a:latin typeface=\"" + latin + "\" panose=\"020F0302020204030204\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
                   "<a:font script=\"Jpan\" typeface=\"游明朝\"/><a:font script=\"Hang\" typeface=\"Malgun Gothic\"/>"
                   "<a:font script=\"Hans\" typeface=\"" + hans + "\"/><a:font script=\"Hant\" typeface=\"新細明體\"/>";
        };
        // A theme holding only the font scheme: major Calibri Light / 等线 Light, minor Calibri /
        // 等线.
        const QByteArray theme = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                 "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office 主题\"><a:themeElements>"
                                 "<a:fontScheme name=\"Office\"><a:majorFont>" + fontList("Calibri Light", "等线 Light") +
                                 "</a:majorFont><a:minorFont>" + fontList("Calibri", "等线") + "</a:minorFont></a:fontScheme>"
                                 "</a:themeElements></a:theme>";
        // The settings' theme font language is the row's lang. It is written even when empty, but
        // only linked below when it is set.
        const QByteArray settings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:settings " + W +
                                    "><w:zoom w:percent=\"100\"/><w:themeFontLang w:val=\"en-US\" w:eastAsia=\"" + lang + "\"/></w:settings>";
        const QByteArray R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        // webSettings and styles are always linked. settings is linked unless lang is empty or
        // "-", and theme unless lang is "-". The ids are not in sequence, since parts are found by
        // type.
        const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId3\" Type=\"" + R + "webSettings\" Target=\"webSettings.xml\"/>" +
                                (lang.isEmpty() || lang == "-" ? QByteArray() : "<Relationship Id=\"rId2\" Type=\"" + R + "settings\" Target=\"settings.xml\"/>") +
                                "<Relationship Id=\"rId1\" Type=\"" + R + "styles\" Target=\"styles.xml\"/>" +
                                (lang == "-" ? QByteArray() : "<Relationship Id=\"rId6\" Type=\"" + R + "theme\" Target=\"theme/theme1.xml\"/>") +
                                "</Relationships>";
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        // The zip always holds the settings and theme parts; only the relationships decide whether
        // the grader reads them.
        QVERIFY(write_zip(work + "/word1.docx", {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", document},
                                                 {"word/styles.xml", styles}, {"word/settings.xml", settings},
                                                 {"word/webSettings.xml", "<w:webSettings " + W + "/>"},
                                                 {"word/theme/theme1.xml", theme}, {"word/_rels/document.xml.rels", rels}}));
        // The key names word1.fodt while the folder holds word1.docx, so the grader has to find
        // the form that is present.
        QVERIFY(write_file(bak + "/k1.key", answer_file("word", "word1.fodt", {item + "\npoints=3"})));
        
        QCOMPARE(grade_office("word", bak, work, "k1.key"), passes ? 3.0 : 0.0);
    }

    // A table that names no table style (or one that is not there) has the
    // default table style's borders and alignment; one that names another
    // style has that style's; its own properties win over either.
    void word_table_default_style_data()
    {
        QTest::addColumn<QByteArray>("tblPr");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        // With no tblPr the table takes Ruled, the style marked default: w:sz 8, 1 pt, and
        // centred.
        QTest::newRow("borders of the default table style") << QByteArray() << "width=1pt" << true;
        QTest::newRow("borders of the default table style, not thinner") << QByteArray() << "width=0.5pt" << false;
        QTest::newRow("alignment of the default table style") << QByteArray() << "align=center" << true;
        // An unknown style id falls back to the default style's 1 pt and centring.
        QTest::newRow("a style that is not there gives the default's")
            << QByteArray("<w:tblStyle w:val=\"Missing\"/>") << "width=1pt\nalign=center" << true;
        // Thin gives w:sz 4, 0.5 pt, and has no alignment, so centre fails.
        QTest::newRow("a style of its own") << QByteArray("<w:tblStyle w:val=\"Thin\"/>") << "width=0.5pt" << true;
        QTest::newRow("a style of its own, without the default's alignment") << QByteArray("<w:tblStyle w:val=\"Thin\"/>") << "align=center" << false;
        // The table's own jc left beats the default style's centre.
        QTest::newRow("its own alignment over the default style's") << QByteArray("<w:jc w:val=\"left\"/>") << "align=center" << false;
        // The table's own borders of w:sz 4 override the default style's 8.
        QTest::newRow("its own borders over the default style's")
            << QByteArray("<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/>"
                          "<w:right w:val=\"single\" w:sz=\"4\"/></w:tblBorders>") << "width=0.5pt" << true;
    }
    void word_table_default_style()
    {
        QFETCH(QByteArray, tblPr);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        const QByteArray W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
        // All six sides, inside lines included, single with the given w:sz in eighths of a point.
        auto borders = [](const QByteArray& sz) {
            QByteArray b = "<w:tblBorders>";
            for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
                b += "<w:" + QByteArray(side) + " w:val=\"single\" w:sz=\"" + sz + "\" w:space=\"0\" w:color=\"auto\"/>";
            return b + "</w:tblBorders>";
        };
        // A style that is no default comes first: the default is the one marked so.
        const QByteArray styles = "<w:styles " + W + "><w:style w:type=\"table\" w:styleId=\"Thin\"><w:name w:val=\"Thin\"/><w:tblPr>" + borders("4") +
                                  "</w:tblPr></w:style><w:style w:type=\"table\" w:default=\"1\" w:styleId=\"Ruled\"><w:name w:val=\"Ruled\"/><w:tblPr>"
                                  "<w:jc w:val=\"center\"/>" + borders("8") + "</w:tblPr></w:style></w:styles>";
        const QByteArray cell = "<w:tc><w:p><w:r><w:t>格</w:t></w:r></w:p></w:tc>";
        // tblPr is written only when the row gives one, so the empty row has a table with no
        // properties at all. The table is 2 × 2 cells.
        const QByteArray document = "<w:document " + W + "><w:body><w:tbl>" + (tblPr.isEmpty() ? QByteArray() : "<w:tblPr>" + tblPr + "</w:tblPr>") +
                                    "<w:tblGrid><w:gridCol w:w=\"4148\"/><w:gridCol w:w=\"4148\"/></w:tblGrid><w:tr>" + cell + cell + "</w:tr><w:tr>" + cell +
                                    cell + "</w:tr></w:tbl><w:p/></w:body></w:document>";
        QCOMPARE(gradeDocx(document, styles, "check=table_border\n" + item), passes ? 3.0 : 0.0);
    }

    // A chart's title as the chart shows it: its own text, or the text of the
    // cell it is linked to (which the chart keeps with the link); the title
    // of an axis is not the chart's, and the cell of a title is none the
    // chart draws on.
    void chart_titles_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("axisTitle");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        // A title linked to a cell, with the text the chart keeps cached beside the reference.
        auto linked = [](const QByteArray& cell, const QByteArray& text) {
            return "<c:title><c:tx><c:strRef><c:f>Sheet1!" + cell + "</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" + text +
                   "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:overlay val=\"0\"/></c:title>";
        };
        // A title with its own text in a rich body.
        auto rich = [](const QByteArray& text) {
            return "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"zh-CN\"/><a:t>" + text +
                   "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
        };
        // The cached text 成绩统计 matches, and barDir col makes the chart a column chart.
        QTest::newRow("title linked to a cell") << linked("$A$1", "成绩统计") << QByteArray() << "check=chart\ntype=column\ntitle=成绩统计" << true;
        QTest::newRow("title linked to a cell of another text") << linked("$A$1", "成绩统计") << QByteArray() << "check=chart\ntitle=成绩表" << false;
        QTest::newRow("title of its own text") << rich("成绩统计") << QByteArray() << "check=chart\ntitle=成绩统计" << true;
        // The text sits only on the category axis, so the chart has no title.
        QTest::newRow("an axis's title is not the chart's") << QByteArray() << rich("成绩统计") << "check=chart\ntitle=成绩统计" << false;
        // The series' values are B2:B4, within B1:B4.
        QTest::newRow("the series' column is drawn on") << linked("$D$5", "成绩统计") << QByteArray() << "check=chart\nsource=B1:B4" << true;
        // The title's cell D5 is not data the chart draws, so a source of D1:D9 fails.
        QTest::newRow("the title's cell is not drawn on") << linked("$D$5", "成绩统计") << QByteArray() << "check=chart\nsource=D1:D9" << false;
    }
    void chart_titles()
    {
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, axisTitle);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        const QByteArray C = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
        // One bar series with categories A2:A4 and values B2:B4. The category axis takes the row's
        // axis title, if any.
        const QByteArray chart = "<c:chartSpace " + C + "><c:chart>" + title + "<c:autoTitleDeleted val=\"0\"/><c:plotArea><c:barChart>"
                                 "<c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:cat><c:strRef><c:f>Sheet1!$A$2:$A$4</c:f></c:strRef></c:cat>"
                                 "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f></c:numRef></c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/>" + axisTitle + "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:crossAx val=\"1\"/></c:valAx>"
                                 "</c:plotArea></c:chart></c:chartSpace>";
        // A1 holds 成绩统计 and B1 the header 成绩. Rows 2–4 hold 学生2…学生4 and the values 62, 63 and 64.
        QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>成绩统计</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>成绩</t></is></c></row>";
        for (int r = 2; r <= 4; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>学生" + QByteArray::number(r) +
                    "</t></is></c><c r=\"B" + QByteArray::number(r) + "\"><v>" + QByteArray::number(60 + r) + "</v></c></row>";
        // The chart is reached through a chain of relationships: sheet to drawing to chart. The
        // drawing part itself holds no anchor.
        auto parts = library_xlsx(rows);
        parts.append(QPair<QString, QByteArray>("xl/worksheets/_rels/sheet1.xml.rels", rels({{"drawing", "../drawings/drawing1.xml"}})));
        parts.append(QPair<QString, QByteArray>("xl/drawings/drawing1.xml", "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"/>"));
        parts.append(QPair<QString, QByteArray>("xl/drawings/_rels/drawing1.xml.rels", rels({{"chart", "../charts/chart1.xml"}})));
        parts.append(QPair<QString, QByteArray>("xl/charts/chart1.xml", chart));
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        QVERIFY(write_zip(work + "/excel1.xlsx", parts));
        QVERIFY(write_file(bak + "/k1.key", answer_file("excel", "excel1.xlsx", {item + "\npoints=3"})));
        QCOMPARE(grade_office("excel", bak, work, "k1.key"), passes ? 3.0 : 0.0);
    }

    // What a workbook's cells show counts against the document's budget of
    // text once for every cell that shows it: one long text repeated over
    // rows, over columns, as a blank run or as a shared string is read while
    // the copies stay within the budget and refused beyond it.
    void shown_text_budget_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("read");
        // Each of the four forms is read at 4 copies and refused at 5.
        for (const char* form : {"rows", "columns", "blanks", "shared"}) {
            QTest::addRow("%s, 4 copies", form) << QString(form) << 4 << true;
            QTest::addRow("%s, 5 copies", form) << QString(form) << 5 << false;
        }
    }
    void shown_text_budget()
    {
        QFETCH(QString, form);
        QFETCH(int, copies);
        QFETCH(bool, read);
        // A million characters a cell: four copies are within the 4 M, five are not.
        const QByteArray text = "ok" + QByteArray(1000000 - 2, 'x');
        const QString work = tmp.path() + "/w", bak = tmp.path() + "/b";
        QDir(work).removeRecursively();
        QString file = "excel1.fods";
        const QByteArray n = QByteArray::number(copies);
        // One row repeated copies times, so the text shows in that many cells.
        if (form == "rows")
            QVERIFY(write_file(work + "/" + file, flat_odf("spreadsheet", {}, "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"" + n +
                                                                                 "\"><table:table-cell office:value-type=\"string\"><text:p>" + text +
                                                                                 "</text:p></table:table-cell></table:table-row></table:table>")));
        // One cell repeated across copies columns.
        if (form == "columns")
            QVERIFY(write_file(work + "/" + file, flat_odf("spreadsheet", {}, "<table:table table:name=\"S\"><table:table-row><table:table-cell "
                                                                                 "table:number-columns-repeated=\"" + n + "\" office:value-type=\"string\"><text:p>" +
                                                                                 text + "</text:p></table:table-cell></table:table-row></table:table>")));
        // "ok" plus a run of 999998 spaces is also one million characters a cell, though the file
        // holds only a few bytes of text.
        if (form == "blanks")
            QVERIFY(write_file(work + "/" + file, flat_odf("spreadsheet", {}, "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"" + n +
                                                                                 "\"><table:table-cell office:value-type=\"string\"><text:p>ok<text:s text:c=\"999998\"/>"
                                                                                 "</text:p></table:table-cell></table:table-row></table:table>")));
        // A single shared string that copies cells each reference.
        if (form == "shared") {
            file = "excel1.xlsx";
            QByteArray rows;
            for (int r = 1; r <= copies; ++r) rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c></row>";
            QVERIFY(write_zip(work + "/" + file, library_xlsx(rows, "<si><t>" + text + "</t></si>")));
        }
        QVERIFY(write_file(bak + "/k1.key", answer_file("excel", file, {"check=text_present\ntext=ok\npoints=3"})));
        QCOMPARE(grade_office("excel", bak, work, "k1.key"), read ? 3.0 : 0.0);
        // The grader writes a report beside the key. Its note about characters of text must appear
        // exactly when the document was refused.
        QFile report(bak + "/k1.key.report.txt");
        QVERIFY(report.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(report.readAll()).contains("characters of text"), !read);
    }

    void colour_words()
    {
        // Several lighter blues all count as light-blue.
        QVERIFY(colour_matches("light-blue", "#b4c7dc"));
        QVERIFY(colour_matches("light-blue", "#ADD8E6"));
        QVERIFY(colour_matches("light-blue", "#729fcf"));
        // Navy, pale yellow, darker blues and pure blue are not light blue.
        QVERIFY(!colour_matches("light-blue", "#000080")); // navy is no light blue
        QVERIFY(!colour_matches("light-blue", "#ffffcc"));
        // A hex colour matches one a small distance off in each channel: #FFFFCC and #fefecb
        // differ by 1 or 2 per channel.
        QVERIFY(colour_matches("#FFFFCC", "#fefecb"));
        // 8 off per channel still matches, while red 15 off does not; the tolerance lies between
        // the two.
        QVERIFY(colour_matches("#FF0000", "#f70808"));  // 8 per channel
        QVERIFY(!colour_matches("#FF0000", "#f00000")); // 15 off
        QVERIFY(!colour_matches("light-blue", "#3465a4")); // dark blue
        QVERIFY(!colour_matches("light-blue", "#0000ff"));
    }
};

// Runs every private slot in order, without a GUI application, and runs each data-driven slot once
// per row of its data slot.
QTEST_GUILESS_MAIN(tst_office_checks)
#include "tst_office_checks.moc"
