// The sample installation's question bank, read back through the exam
// database connection: a question for every id the sample's counts allow, GBK
// texts, answer files, captioned pictures, choice groups and typing texts; and
// the seed program's material for the questions.
#include "prepfixture.h"

#include "app/globals.h"
#include "installation.h"
#include "platform/gbk.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// GBK bytes that decode to text with Chinese in it and encode back unchanged.
bool is_gbk_chinese(const QByteArray& bytes)
{
    // The bytes are decoded as GBK and re-encoded; any loss shows as a mismatch or as U+FFFD. The
    // text must also hold at least one CJK unified ideograph in U+4E00–U+9FFF. Empty input is
    // rejected.
    const QString text = gbk::decode(bytes);
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    return !bytes.isEmpty() && gbk::encode(text) == bytes && text.contains(han) && !text.contains(QChar(0xFFFD));
}

int sample_count(const char* key)
{
    // A key missing from the sample's default numbers gives 0 here, which the callers' count >= 2
    // checks then reject.
    return sample::default_number().value(QLatin1String(key)).toInt();
}

} // namespace

// The fixture is made and reset once, so every test reads the same freshly installed sample bank
// and none writes to it.
class tst_samplebank : public QObject {
    Q_OBJECT
    prep_fixture* fx = nullptr;

private slots:
    void initTestCase()
    {
        fx = new prep_fixture;
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
        fx->reset();
    }
    void cleanupTestCase() { delete fx; }

    void operation_questions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("count");
        QTest::newRow("windows") << QStringLiteral("windows") << sample_count("windows");
        QTest::newRow("word") << QStringLiteral("word") << sample_count("word");
        QTest::newRow("excel") << QStringLiteral("excel") << sample_count("excel");
        QTest::newRow("ppt") << QStringLiteral("ppt") << sample_count("ppt");
        // The row's count comes from the key "fp", while the bank's ans_type is "FP".
        QTest::newRow("FP") << QStringLiteral("FP") << sample_count("fp");
    }
    void operation_questions()
    {
        QFETCH(QString, type);
        QFETCH(int, count);
        QVERIFY(count >= 2);
        // ans_k must hold exactly one row per id the sample count allows.
        QCOMPARE(fx->row("SELECT COUNT(*) FROM ans_k WHERE ans_type = ?", {type}).value(0).toInt(), count);
        int windowsPoints = 0; // every item's points (out of 100 per question for Windows)
        for (int id = 1; id <= count; ++id) {
            const QVariantList counts =
                fx->row("SELECT ans_num, pic_num FROM ans_k WHERE ans_type = ? AND ans_id = ?", {type, id});
            // ans_num gives how many answer files a question has, and pic_num how many pictures (1
            // or 2). Both are checked against the row counts of ansfile_k and pic_k.
            const int files = counts.value(0).toInt(), pictures = counts.value(1).toInt();
            QVERIFY(files >= 1);
            QVERIFY(pictures >= 1 && pictures <= 2);
            const QByteArray text = fx->blob("SELECT ans_txt FROM ans_k WHERE ans_type = ? AND ans_id = ?", {type, id});
            QVERIFY2(is_gbk_chinese(text), qPrintable(type));
            QVERIFY(text.contains("\r\n"));
            // Each question text must carry its own number in the marker, so ids are not shifted
            // or swapped.
            QVERIFY(gbk::decode(text).contains(QStringLiteral("（第 %1 题）").arg(id)));
            QCOMPARE(fx->row("SELECT COUNT(*) FROM ansfile_k WHERE ans_type = ? AND ans_id = ?", {type, id})
                         .value(0)
                         .toInt(),
                     files);
            for (int n = 1; n <= files; ++n) {
                const QByteArray answer = fx->blob(
                    "SELECT ans_file FROM ansfile_k WHERE ans_type = ? AND ans_id = ? AND ans_num = ?", {type, id, n});
                QVERIFY(is_gbk_chinese(answer));
                const QString key = gbk::decode(answer);
                // Each answer file is an INI-like GBK text with an [answer] section, and it names
                // the question it grades.
                QVERIFY(key.startsWith(QStringLiteral("[answer]\r\n")));
                QVERIFY(key.contains(QStringLiteral("question=%1\r\n").arg(id)));
                // (?m) lets ^ and $ match per line. Lines end in CRLF and $ stops before \n, so \r
                // is matched explicitly. For example, "points=40\r\npoints=60\r\n" adds 100.
                static const QRegularExpression points(QStringLiteral("(?m)^points=(\\d+)\\r$"));
                // The sum runs over every answer file of every id of this type, so for Windows
                // with count 2 it must reach 200.
                for (auto it = points.globalMatch(key); it.hasNext();) windowsPoints += it.next().captured(1).toInt();
            }
            QCOMPARE(
                fx->row("SELECT COUNT(*) FROM pic_k WHERE ans_type = ? AND ans_id = ?", {type, id}).value(0).toInt(),
                pictures);
            for (int n = 1; n <= pictures; ++n) {
                const QString caption =
                    fx->row("SELECT pic_des FROM pic_k WHERE ans_type = ? AND ans_id = ? AND ans_num = ?",
                            {type, id, n})
                        .value(0)
                        .toString();
                // Each caption begins with its picture number followed by an ideographic space.
                // The question text must refer to every picture by number.
                QVERIFY(caption.startsWith(QStringLiteral("图%1　").arg(n)));
                QVERIFY(gbk::decode(text).contains(QStringLiteral("图 %1").arg(n)));
                const QImage picture = QImage::fromData(fx->blob(
                    "SELECT ans_file FROM pic_k WHERE ans_type = ? AND ans_id = ? AND ans_num = ?", {type, id, n}));
                QVERIFY(!picture.isNull());
                // Every picture must decode as an image of exactly 320 by 240.
                QCOMPARE(picture.size(), QSize(320, 240));
            }
        }
        // The Windows points of each question's answer files count out of 100.
        if (type == "windows")
            QCOMPARE(windowsPoints, 100 * count);
        else
            QVERIFY(windowsPoints > 0);
    }

    void network_questions()
    {
        const int count = sample_count("net");
        QVERIFY(count >= 2);
        for (int id = 1; id <= count; ++id) {
            // Both the question text and the material of every network question must be Chinese
            // GBK. The material must start with a [net] line ending in CRLF.
            QVERIFY(is_gbk_chinese(fx->blob("SELECT type_txt FROM net_k WHERE type_id = ?", {id})));
            const QByteArray data = fx->blob("SELECT type_memo FROM net_k WHERE type_id = ?", {id});
            QVERIFY(is_gbk_chinese(data));
            QVERIFY(data.startsWith("[net]\r\n"));
        }
        // Mail material is checked the same way; if the outlook count is 0, this loop checks
        // nothing.
        for (int id = 1; id <= sample_count("outlook"); ++id)
            QVERIFY(is_gbk_chinese(fx->blob("SELECT type_memo FROM mail_k WHERE type_id = ?", {id})));
    }

    void typing_texts()
    {
        const int count = sample_count("wzlr");
        QVERIFY(count >= 2);
        for (int id = 1; id <= count; ++id) {
            // Typing texts are read as strings rather than raw blobs. Each needs at least 150
            // characters and full-width punctuation only.
            const QString text = fx->row("SELECT type_memo FROM type_k WHERE type_id = ?", {id}).value(0).toString();
            QVERIFY(text.size() >= 150);
            for (const QChar c : QStringLiteral("，。")) QVERIFY2(text.contains(c), qPrintable(QString(c)));
            QVERIFY(!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.')));
            // Each text is a single line, and it must survive a GBK round trip unchanged.
            QVERIFY(!text.contains(QLatin1Char('\n')));
            QCOMPARE(gbk::decode(gbk::encode(text)), text);
        }
        // The second typing text must contain this quoted term.
        QVERIFY(fx->row("SELECT type_memo FROM type_k WHERE type_id = 2")
                    .value(0)
                    .toString()
                    .contains(QStringLiteral("“地球村”")));
    }

    void choice_groups_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("groups");
        QTest::newRow("single choice") << 1 << sample_count("selsin");
        QTest::newRow("multiple choice") << 2 << sample_count("selmul");
    }
    void choice_groups()
    {
        QFETCH(int, type);
        QFETCH(int, groups);
        // Single choice (type 1) needs at least two groups; multiple choice needs at least one.
        QVERIFY(groups >= (type == 1 ? 2 : 1));
        for (int g = 1; g <= groups; ++g) {
            // Group ids are bound as strings. sel_num is how many questions are drawn and must lie
            // between 1 and sel_all.
            const QVariantList r = fx->row("SELECT sel_num, sel_all FROM sel_id WHERE sel_type = ? AND sel_id = ?",
                                           {type, QString::number(g)});
            QCOMPARE(r.size(), 2);
            const int num = r[0].toInt(), all = r[1].toInt();
            QVERIFY(num >= 1 && num <= all);
            // In sel_k, chk_sm is matched against the choice type and chk_type against the group
            // number as a string. Each group must hold exactly sel_all rows.
            QCOMPARE(fx->row("SELECT COUNT(*) FROM sel_k WHERE chk_sm = ? AND chk_type = ?", {type, QString::number(g)})
                         .value(0)
                         .toInt(),
                     all);
            for (int n = 1; n <= all; ++n) {
                const QVariantList q = fx->row("SELECT chk_tm, chk_1, chk_2, chk_3, chk_4, chk_answ FROM "
                                               "sel_k WHERE chk_no = ? AND chk_type = ? "
                                               "AND chk_sm = ?",
                                               {n, QString::number(g), type});
                QCOMPARE(q.size(), 6);
                // Each stem has the full-width blank, and all four options are non-empty.
                QVERIFY(q[0].toString().contains(QStringLiteral("（　　）")));
                for (int o = 1; o <= 4; ++o) QVERIFY(!q[o].toString().isEmpty());
                const QString answer = q[5].toString();
                // The answer is four 0/1 digits, one per option. Single choice has exactly one 1,
                // as in "0100"; multiple choice has at least two, as in "1010".
                static const QRegularExpression code(QStringLiteral("^[01]{4}$"));
                QVERIFY(code.match(answer).hasMatch());
                if (type == 1)
                    QCOMPARE(answer.count(QLatin1Char('1')), 1);
                else
                    QVERIFY(answer.count(QLatin1Char('1')) >= 2);
            }
        }
    }

    // The single-row lookups of a question are served by the table's key, so
    // their cost does not grow with the bank.
    void lookups_use_the_keys_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QVariantList>("binds");
        // Each row binds its values in the order and type the query's WHERE clause uses them.
        QTest::newRow("choice grading") << "SELECT chk_answ || '' FROM sel_k WHERE chk_sm = ? AND chk_no = ? AND chk_type = ?"
                                        << QVariantList{1, 3, QStringLiteral("1")};
        QTest::newRow("choice page") << "SELECT chk_tm, chk_1, chk_2, chk_3, chk_4 FROM sel_k WHERE chk_no = ? AND "
                                        "chk_type = ? AND chk_sm = ?"
                                     << QVariantList{3, QStringLiteral("1"), 1};
        QTest::newRow("choice draw") << "SELECT chk_no FROM sel_k WHERE chk_sm = ? AND chk_type = ? AND chk_no = ?"
                                     << QVariantList{1, QStringLiteral("1"), 3};
        QTest::newRow("typing text") << "SELECT type_memo FROM type_k WHERE type_id = ?" << QVariantList{1};
    }
    void lookups_use_the_keys()
    {
        QFETCH(QString, select);
        QFETCH(QVariantList, binds);
        // Only the first plan row is read, and column 3 of SQLite's EXPLAIN QUERY PLAN output is
        // its detail text. A SEARCH through an index or primary key passes; a full SCAN fails.
        const QString plan = fx->row("EXPLAIN QUERY PLAN " + select, binds).value(3).toString();
        QVERIFY2(plan.startsWith(QStringLiteral("SEARCH ")) &&
                     (plan.contains(QStringLiteral(" INDEX ")) || plan.contains(QStringLiteral("PRIMARY KEY"))),
                 qPrintable(plan));
        // The lookup must also return the sample's row, so a keyed but empty result does not pass.
        QVERIFY(!fx->row(select, binds).isEmpty()); // and finds the sample's question
    }

    // The bank must hold at least 30 choice questions across all groups and types.
    void thirty_choice_questions_at_least() { QVERIFY(fx->row("SELECT COUNT(*) FROM sel_k").value(0).toInt() >= 30); }

    void questions_name_the_seed_programs_material()
    {
        // Lay out the material as the preparation would, then look for the
        // documents each question tells the examinee to open.
        QTemporaryDir work;
        // The installed seed program runs in a temporary folder and must exit 0 within 30 s. Only
        // file names are collected, not their subfolders.
        QProcess seed;
        seed.setWorkingDirectory(work.path());
        seed.start(fx->inst.program() + "VELBRAN/seedkit.dat", {});
        QVERIFY(seed.waitForFinished(30000));
        QCOMPARE(seed.exitCode(), 0);
        QSet<QString> names;
        QDirIterator it(work.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) names.insert(QFileInfo(it.next()).fileName());

        // This matches a file name with a lowercase extension inside Chinese double quotes. For
        // example, “word1.fodt” counts if the seed program made a file of that name anywhere.
        static const QRegularExpression quoted(QStringLiteral("“([^”]+\\.[a-z]+)”"));
        QList<QByteArray> texts;
        // The first two questions of each operation type and the first two network questions are
        // checked.
        for (const char* type : {"windows", "word", "excel", "ppt", "FP"})
            for (int id = 1; id <= 2; ++id)
                texts << fx->blob("SELECT ans_txt FROM ans_k WHERE ans_type = ? AND ans_id = ?", {QString(type), id});
        for (int id = 1; id <= 2; ++id) texts << fx->blob("SELECT type_txt FROM net_k WHERE type_id = ?", {id});
        for (const QByteArray& t : texts) {
            const QString text = gbk::decode(t);
            int found = 0;
            auto m = quoted.globalMatch(text);
            while (m.hasNext()) found += names.contains(m.next().captured(1));
            QVERIFY2(found >= 1, qPrintable(text.left(40)));
        }
    }

    // The seed program must sit in the installation's VELBRAN folder as an executable file.
    void seed_program_is_installed() { QVERIFY(QFileInfo(fx->inst.program() + "VELBRAN/seedkit.dat").isExecutable()); }
};

QTEST_GUILESS_MAIN(tst_samplebank)
#include "tst_samplebank.moc"
