// Every Windows, Word, Excel and PowerPoint question of the sample bank can be
// solved: the paper is prepared as the program prepares it (answer files from
// the bank, the real seed program's material), each task is done in code on
// the work folder, and the module's grading component, created by ProgID as
// the engine creates it, gives full points; on the untouched work folder it
// gives what was already right.
#include "paperfixture.h"

#include <QTest>

class tst_solve_samplebank : public QObject, paper_fixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fx = new prep_fixture;
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
    }
    void cleanupTestCase() { delete fx; }

    void solved_gets_full_points_untouched_what_was_right_data()
    {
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
        const module_info& m = modules[module];
        QVERIFY(prepare(m.module, id));
        const auto before = grade(m);
        QVERIFY(before.first > 0);
        QCOMPARE(before.second, untouched);
        QVERIFY(solve(m.module, id));
        const auto after = grade(m);
        const QString prefix = QString(m.module) == "wincz" ? "win" : m.module;
        const QString ext = QString(m.module) == "wincz" ? ".win" : QString(m.module) == "word" ? ".wrd"
                            : QString(m.module) == "excel" ? ".exl" : ".pwt";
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
        for (const char* f : {"word1_seed.odt", "word1_seed.docx", "word2_seed.odt", "word2_seed.docx", "excel1_seed.ods",
                              "excel1_seed.xlsx", "excel2_seed.ods", "excel2_seed.xlsx", "ppt1_seed.odp", "ppt1_seed.pptx",
                              "ppt2_seed.odp", "ppt2_seed.pptx"}) {
            const QString name(f);
            const int module = name.startsWith("word") ? 1 : name.startsWith("excel") ? 2 : 3;
            QTest::newRow(f) << module << name.section('_', 0, 0).right(1).toInt() << name << false;
        }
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
        QVERIFY(prepare(m.module, id));
        const QString dir = fx->work() + QString::fromLatin1(m.sub);
        const QString base = fixture.section('.', 0, 0).section('_', 0, 0);
        for (const QString& flat : QDir(dir).entryList({base + ".f*"})) QFile::remove(dir + flat);
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES_DIR "/lo/") + fixture, dir + base + "." + fixture.section('.', 1)));
        const auto after = grade(m);
        QVERIFY(after.first > 0);
        if (!solved) {
            // Untouched, saved by the office suite: nothing of the tasks is done.
            QCOMPARE(after.second, 0.0);
            return;
        }
        const QString prefix = QString(m.module) == "wincz" ? "win" : m.module;
        const QString ext = QString(m.module) == "word" ? ".wrd" : QString(m.module) == "excel" ? ".exl" : ".pwt";
        QVERIFY2(after.second == after.first, qPrintable(report(prefix + "1" + ext) + "\n" + report(prefix + "2" + ext)));
    }
};

QTEST_MAIN(tst_solve_samplebank)
#include "tst_solve_samplebank.moc"
