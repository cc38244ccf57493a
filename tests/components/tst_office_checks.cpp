// Office checks on single items, on the seed's documents as the seed writes
// them (flat) and as LibreOffice saves them (zipped OpenDocument, Office Open
// XML): what an untouched document already has (A4 page, a bold "Heading 1",
// the seed's texts) passes, what it lacks fails, in every format.
#include "graderfixture.h"
#include "material.h"
#include "officedoc.h"

#include <QTemporaryDir>
#include <QTest>

class tst_office_checks : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // Grades one item against the document base.ext (flat: the seed's own file).
    double grade(const QString& base, const QString& ext, const QString& item)
    {
        const QString work = tmp.path() + "/work", bak = tmp.path() + "/bak";
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        QDir().mkpath(bak);
        if (ext.startsWith('f')) {
            for (const material_file& m : seed_material())
                if (m.path.endsWith(base + "." + ext)) write_file(work + "/" + base + "." + ext, m.content);
        } else {
            QFile::copy(QStringLiteral(FIXTURES_DIR "/lo/") + base + "_seed." + ext, work + "/" + base + "." + ext);
        }
        const QString module = base.left(base.size() - 1);
        const QString file = module == "ppt" ? "ppt1.pwt" : module + "1.key";
        write_file(bak + "/" + file, answer_file(module, base + ".f", {item + "\npoints=3"}));
        std::unique_ptr<QObject> g;
        if (module == "word") {
            g = load_component("wordgrader.ocx", "WordGrader.grade");
            g->setProperty("pathofans", bak + "/");
            g->setProperty("pathofwordfile", work + "/");
            g->setProperty("ansname", file);
            return g->property("wordallgrade").toDouble() == 3 ? g->property("stuexcelgradeget").toDouble() : -1;
        }
        if (module == "excel") {
            g = load_component("excelgrader.ocx", "ExcelGrader.grade");
            g->setProperty("pathofans", bak + "/");
            g->setProperty("pathofexl", work + "/");
            g->setProperty("ansname", file);
            return g->property("excelallgrade").toDouble() == 3 ? g->property("excelgrade").toDouble() : -1;
        }
        g = load_component("slidegrader.ocx", "SlideGrader.grade");
        g->setProperty("pathofpptans", bak + "/");
        g->setProperty("pathofpptfile", work + "/");
        g->setProperty("ansname", file);
        return g->property("stdpptallgrade").toDouble() == 3 ? g->property("stdpptgrade").toDouble() : -1;
    }

private slots:
    void untouched_documents_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("passes");
        const QString heading = "关于举办计算机应用能力竞赛的通知";
        QTest::newRow("word A4 untouched") << "word1" << "check=page\npaper=A4" << true;
        QTest::newRow("word A3") << "word1" << "check=page\npaper=A3" << false;
        QTest::newRow("word heading bold") << "word1" << "check=style\ntarget=" + heading + "\nbold=yes" << true;
        QTest::newRow("word heading not centred") << "word1" << "check=style\ntarget=" + heading + "\nalign=center" << false;
        QTest::newRow("word body not bold") << "word1" << "check=paragraph\ntarget=body\nbold=no" << true;
        QTest::newRow("word body no indent") << "word1" << "check=paragraph\ntarget=body\nindent=2ch" << false;
        QTest::newRow("word text present") << "word1" << "check=text_present\ntext=各学院、各班级|电脑" << true;
        QTest::newRow("word text present no") << "word1" << "check=text_present\ntext=教务处处长" << false;
        QTest::newRow("word text absent") << "word1" << "check=text_absent\ntext=电脑" << false;
        QTest::newRow("word no table") << "word2" << "check=table\nrows=4" << false;
        QTest::newRow("word one column") << "word2" << "check=columns\ntarget=paragraph1\ncount=1" << true;
        QTest::newRow("word no header") << "word2" << "check=header\ntext=计算机应用基础" << false;
        QTest::newRow("excel text present") << "excel1" << "check=text_present\ntext=张明|总分" << true;
        QTest::newRow("excel text absent") << "excel1" << "check=text_absent\ntext=张明" << false;
        QTest::newRow("excel sheet name") << "excel1" << "check=sheet_name\nname=Sheet1" << true;
        QTest::newRow("excel no formula") << "excel2" << "check=formula\nrange=F3:F7\nfunction=SUM" << false;
        QTest::newRow("excel no merge") << "excel1" << "check=merge\nrange=A1:F1" << false;
        QTest::newRow("excel no borders") << "excel2" << "check=borders\nrange=A2:F7" << false;
        QTest::newRow("excel no chart") << "excel2" << "check=chart\ntype=column" << false;
        QTest::newRow("ppt count") << "ppt2" << "check=slide_count\ncount=4" << true;
        QTest::newRow("ppt count wrong") << "ppt2" << "check=slide_count\ncount=3" << false;
        QTest::newRow("ppt title") << "ppt1" << "check=slide_title\nslide=2\ntext=环境问题" << true;
        QTest::newRow("ppt title slide") << "ppt1" << "check=slide_title\nslide=1\nlayout=title" << true;
        QTest::newRow("ppt not a title slide") << "ppt1" << "check=slide_title\nslide=2\nlayout=title" << false;
        QTest::newRow("ppt text present") << "ppt1" << "check=text_present\ntext=垃圾分类投放" << true;
        QTest::newRow("ppt no loop") << "ppt2" << "check=show\nloop=no" << true;
        QTest::newRow("ppt no transition") << "ppt1" << "check=transition\neffect=wipe-right" << false;
        QTest::newRow("ppt no background") << "ppt2" << "check=background\ncolor=light-blue" << false;
        QTest::newRow("ppt no picture") << "ppt2" << "check=image\nslide=1\nfile=logo.svg" << false;
        QTest::newRow("ppt no slide 9") << "ppt2" << "check=slide_title\nslide=9\ntext=x" << false;
    }
    void untouched_documents()
    {
        QFETCH(QString, base);
        QFETCH(QString, item);
        QFETCH(bool, passes);
        const QString module = base.left(base.size() - 1);
        const QStringList exts = module == "word" ? QStringList{"fodt", "odt", "docx"}
                                 : module == "excel" ? QStringList{"fods", "ods", "xlsx"}
                                                     : QStringList{"fodp", "odp", "pptx"};
        for (const QString& ext : exts) QCOMPARE(grade(base, ext, item), passes ? 3.0 : 0.0);
    }

    void colour_words()
    {
        QVERIFY(colour_matches("light-blue", "#b4c7dc"));
        QVERIFY(colour_matches("light-blue", "#ADD8E6"));
        QVERIFY(colour_matches("light-blue", "#729fcf"));
        QVERIFY(!colour_matches("light-blue", "#000080")); // navy is no light blue
        QVERIFY(!colour_matches("light-blue", "#ffffcc"));
        QVERIFY(colour_matches("#FFFFCC", "#fefecb"));
    }
};

QTEST_GUILESS_MAIN(tst_office_checks)
#include "tst_office_checks.moc"
