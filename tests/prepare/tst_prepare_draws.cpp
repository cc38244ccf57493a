// Random question numbers (ksksxx columns) and the choice-question draw
// (exam.ini), with a scripted random source and with the real generator.
#include "prepfixture.h"

#include "app/globals.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "prepare/uo_inital.h"
#include "shared/modules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>

namespace {

// A random source that answers from a script and records what was asked.
struct script {
    // Answers are used front to back; once they run out every draw gets fallback. Each bound asked
    // for is recorded, scripted or not.
    QList<int> answers;
    QList<int> asked;
    int fallback = 1;
    void install()
    {
        // The hook captures this, so the script must stay in place while installed; cleanup()
        // removes the hook after each test.
        runtime::set_rand_hook([this](int n) {
            asked << n;
            return answers.isEmpty() ? fallback : answers.takeFirst();
        });
    }
};

// Records the seeding and the draws of a whole preparation, in order.
class seed_recorder : public uo_inital {
public:
    QStringList events;
    // Each seeding during a preparation appends one event before the real seeding runs, so tests
    // can count seedings and see where they fall among the draws.
    void seed() override
    {
        events << QStringLiteral("seed");
        uo_inital::seed();
    }
};

} // namespace

// One fixture serves the whole class and is reset before every test; init() also switches on exam
// mode and makes the blank folders, so a draw finds the examinee folders in place.
class tst_prepare_draws : public QObject {
    Q_OBJECT
    prep_fixture* fx = nullptr;
    script rnd;

    QString key(const char* section, const QString& k) { return profilestring(fx->exam_ini(), section, k, "<none>"); }
    // (group, number) of every drawn question of a section.
    QList<QPair<int, int>> drawn(const char* section)
    {
        QList<QPair<int, int>> out;
        // Only keys 1 to total are read; a missing total converts to 0 and gives an empty list.
        const int total = key(section, "total").toInt();
        for (int n = 1; n <= total; ++n)
            out.append(
                {key(section, "type" + QString::number(n)).toInt(), key(section, "num" + QString::number(n)).toInt()});
        return out;
    }
    // The groups of a kind (group, sel_num, sel_all) and, as a sound bank
    // holds them, their questions 1 to sel_all in sel_k.
    void groups(int type, const QList<QVariantList>& rows)
    {
        // Existing groups and questions of the kind are removed first, so rows replaces the bank's
        // content for that kind. Each row becomes one sel_id record, and a positive sel_all also
        // inserts questions 1 to sel_all through a recursive count: {"1", 3, 5} adds chk_no 1 to 5
        // in group 1.
        QVERIFY(fx->exec("DELETE FROM sel_id WHERE sel_type = ?", {type}));
        QVERIFY(fx->exec("DELETE FROM sel_k WHERE chk_sm = ?", {type}));
        for (const QVariantList& r : rows) {
            QVERIFY(fx->exec("INSERT INTO sel_id (sel_type, sel_id, sel_num, sel_all) VALUES (?, ?, ?, ?)",
                             {type, r.value(0), r.value(1), r.value(2)}));
            // A zero or empty sel_all adds no questions, leaving a group that exists but holds
            // nothing.
            if (r.value(2).toInt() > 0)
                QVERIFY(fx->exec("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) WITH RECURSIVE n(x) AS "
                                 "(SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) SELECT ?, ?, x, '1000' FROM n",
                                 {r.value(2), type, r.value(0)}));
        }
    }
    void insert_row()
    {
        // Every question column starts at 9, so a column the draw skips is seen still holding 9.
        QVERIFY(fx->exec("INSERT INTO ksksxx (examcode, lefttime, hasping, t_wincz, t_wzlr, t_word, t_excel, "
                         "t_net, t_ppt, "
                         "t_fp, t_outlook) VALUES (?, '9000', 0, 9, 9, 9, 9, 9, 9, 9, 9)",
                         {gs_examcode}));
    }
    QVariantList columns()
    {
        // The columns come in the order the draw visits the modules, so index i matches the i-th
        // module of that order.
        return fx->row("SELECT t_wincz, t_word, t_excel, t_net, t_wzlr, t_outlook, t_ppt, t_fp FROM ksksxx "
                       "WHERE examcode = ?",
                       {gs_examcode});
    }

private slots:
    void initTestCase()
    {
        fx = new prep_fixture;
        // A failure here stops the test case, so no test runs against a half-built installation.
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
    }
    void cleanupTestCase() { delete fx; }
    void init()
    {
        fx->reset();
        // A fresh script drops the answers and asked bounds of the previous test; its hook was
        // already removed in cleanup().
        rnd = script();
        themode = true;
        uo_inital u;
        QVERIFY(u.blankfolders());
    }
    void cleanup() { runtime::set_rand_hook(nullptr); }

    // ------------------------------------------------------------ randmode

    void randmode_fills_each_drawn_column()
    {
        insert_row();
        set_counts(
            {{"wincz", 3}, {"word", 0}, {"excel", 5}, {"net", 2}, {"wzlr", 4}, {"outlook", 1}, {"ppt", -1}, {"fp", 7}});
        rnd.answers = {3, 1, 2, 4, 1, 6};
        rnd.install();
        uo_inital u;
        u.randmode();
        // Order: wincz, word, excel, net, wzlr, outlook, ppt, fp; 0 and negative counts are skipped.
        QCOMPARE(rnd.asked, (QList<int>{3, 5, 2, 4, 1, 7}));
        // Answers land in order: wincz 3, excel 1, net 2, wzlr 4, outlook 1, fp 6; word and ppt
        // keep their starting 9.
        QCOMPARE(columns(), (QVariantList{3, 9, 1, 2, 4, 1, 9, 6}));
    }

    void randmode_with_the_real_generator_stays_in_range()
    {
        insert_row();
        set_counts(
            {{"wincz", 1}, {"word", 2}, {"excel", 3}, {"net", 2}, {"wzlr", 2}, {"outlook", 1}, {"ppt", 2}, {"fp", 2}});
        const QList<int> counts{1, 2, 3, 2, 2, 1, 2, 2};
        // Twenty runs with the real generator check that every column stays within 1 and its
        // module's count.
        for (int run = 0; run < 20; ++run) {
            uo_inital u;
            u.randmode();
            const QVariantList c = columns();
            for (int i = 0; i < counts.size(); ++i) QVERIFY(c[i].toInt() >= 1 && c[i].toInt() <= counts[i]);
            QCOMPARE(c[0].toInt(), 1); // a pool of one always gives question 1
            QCOMPARE(c[5].toInt(), 1);
        }
    }

    void randmode_without_a_row_changes_nothing()
    {
        set_counts({{"wincz", 2}, {"word", 2}});
        uo_inital u;
        u.randmode();
        // With no row to update, no row is inserted and no box is shown.
        QCOMPARE(fx->row("SELECT COUNT(*) FROM ksksxx").value(0).toInt(), 0);
        QVERIFY(fx->boxes.calls.isEmpty());
    }

    void randmode_seeds_from_the_clock_also_without_wincz()
    {
        // A generator seeded with a fixed value would give every examinee the
        // same paper; the preparation seeds it from the clock before its first
        // draw, also when the Windows module is not in the examination.
        set_counts({{"word", 30000}, {"excel", 30000}, {"net", 30000}, {"wzlr", 30000}, {"ppt", 30000}, {"fp", 30000}});
        // The six values a generator seeded with 12345 gives for bound 30000 are taken first;
        // seeding again with 12345 just before the preparation means the paper would repeat them
        // unless the preparation seeds anew.
        runtime::randomize(12345);
        QVariantList fixed;
        for (int i = 0; i < 6; ++i) fixed << runtime::rand(30000);
        insert_row();
        runtime::randomize(12345);
        uo_inital u;
        u.randmode();
        const QVariantList c = columns();
        const QVariantList got{c[1], c[2], c[3], c[4], c[6], c[7]};
        // Equal lists would mean no new seeding happened; a chance match of six values below 30000
        // is very unlikely.
        QVERIFY(got != fixed);
    }

    void one_seeding_before_the_first_draw_of_a_preparation_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::newRow("with the Windows module") << true;
        QTest::newRow("without the Windows module") << false;
    }
    void one_seeding_before_the_first_draw_of_a_preparation()
    {
        QFETCH(bool, windows);
        set_counts({{"wincz", windows ? 2 : 0}, {"word", 2}, {"wzlr", 2}, {"selsin", 2}, {"selmul", 1}});
        ifshow = true;
        seed_recorder u;
        // Each draw is logged after any seeding event and answers its own bound, which is in
        // range, so the preparation can run to its end.
        runtime::set_rand_hook([&u](int n) {
            u.events << QStringLiteral("draw");
            return n;
        });
        QVERIFY(u.init());
        // randmode: wincz (when present), word, wzlr; then 5 + 5 + 4 choice questions.
        QCOMPARE(u.events.first(), QStringLiteral("seed"));
        QCOMPARE(u.events.count(QStringLiteral("seed")), 1);
        QVERIFY(u.events.count(QStringLiteral("draw")) >= (windows ? 3 : 2) + 14);
    }

    // ------------------------------------------------------------ choice draw

    void one_group_all_of_it()
    {
        set_counts({{"selsin", 1}});
        groups(1, {{"1", 3, 3}});
        // Group 1 holds 3 and wants 3: 2 is kept, the second 2 is a repeat and drawn again, then 3
        // and 1 are kept, making four draws of bound 3.
        rnd.answers = {2, 2, 3, 1};
        rnd.install();
        uo_inital u;
        u.selsin();
        QCOMPARE(drawn("selsin"), (QList<QPair<int, int>>{{1, 2}, {1, 3}, {1, 1}}));
        QCOMPARE(key("selsin", "total"), QStringLiteral("3"));
        QCOMPARE(rnd.asked, (QList<int>{3, 3, 3, 3}));
        // The written section holds total first, then one type and num pair per question in draw
        // order.
        QCOMPARE(fx->section(fx->exam_ini(), "selsin"),
                 (QStringList{"total=3", "type1=1", "num1=2", "type2=1", "num2=3", "type3=1", "num3=1"}));
    }

    void numbers_repeat_only_across_groups()
    {
        set_counts({{"selsin", 2}});
        groups(1, {{"1", 1, 10}, {"2", 2, 10}});
        // Group 1 keeps 4; group 2 may keep 4 too, since repeats are only checked within a group,
        // rejects the next 4 and keeps 7.
        rnd.answers = {4, 4, 4, 7};
        rnd.install();
        uo_inital u;
        u.selsin();
        QCOMPARE(drawn("selsin"), (QList<QPair<int, int>>{{1, 4}, {2, 4}, {2, 7}}));
    }

    void group_count_below_one_draws_one_data()
    {
        QTest::addColumn<QVariant>("selnum");
        QTest::newRow("0") << QVariant(0);
        QTest::newRow("negative") << QVariant(-2);
        QTest::newRow("empty") << QVariant(QMetaType::fromType<int>());
    }
    void group_count_below_one_draws_one()
    {
        QFETCH(QVariant, selnum);
        set_counts({{"selmul", 1}});
        groups(2, {{"1", selnum, 10}});
        uo_inital u;
        u.selmul();
        // With sel_num 0, negative or empty the group still gives exactly one question, and no box
        // is shown.
        QCOMPARE(drawn("selmul").size(), 1);
        QCOMPARE(drawn("selmul")[0].first, 1);
        QVERIFY(fx->boxes.calls.isEmpty());
    }

    void more_wanted_than_the_group_holds_ends()
    {
        set_counts({{"selsin", 1}});
        // Five are wanted from a group of three: the draw ends once all three numbers are taken,
        // each exactly once.
        groups(1, {{"1", 5, 3}});
        uo_inital u;
        u.selsin();
        QList<int> numbers;
        for (const auto& q : drawn("selsin")) numbers << q.second;
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (QList<int>{1, 2, 3}));
    }

    // Huge counts in the bank stop at the pages' bound, quickly, with a word.
    void huge_groups_are_bounded_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<int>("systemCount");
        // Each row wants more questions in total than max_item_count allows: 100000 from one
        // group, 600 + 600 + 5 from three, or 30000 groups from the module count.
        QTest::newRow("one group of 100000 wanted") << QList<QVariantList>{{"1", 100000, 100000}} << 1;
        QTest::newRow("many groups") << QList<QVariantList>{{"1", 600, 700}, {"2", 600, 700}, {"3", 5, 5}} << 3;
        QTest::newRow("system.ini asks for 30000 groups") << QList<QVariantList>{{"1", 1, 1}} << 30000;
    }
    void huge_groups_are_bounded()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(int, systemCount);
        groups(1, rows);
        // The global selsin count is set directly; short holds 30000.
        selsin = short(systemCount);
        QElapsedTimer t;
        t.start();
        uo_inital u;
        u.selsin();
        // The draw must stop early: within a minute, with at least one box and no more than five.
        QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!fx->boxes.calls.isEmpty());
        QVERIFY2(fx->boxes.calls.size() <= 5, qPrintable(fx->boxes.texts().join(" | ")));
        QVERIFY(fx->boxes.calls[0].text.contains("999"));
        const int total = key("selsin", "total").toInt();
        QVERIFY(total >= 1 && total <= max_item_count);
        // For the 30000-groups row only the range is required; the other rows must fill exactly
        // max_item_count.
        if (systemCount < 30000) QCOMPARE(total, max_item_count);
        // No num key past total, so nothing is written beyond the counted questions.
        QCOMPARE(key("selsin", "num" + QString::number(total + 1)), QStringLiteral("<none>"));
    }

    void a_source_that_keeps_repeating_ends()
    {
        set_counts({{"selsin", 1}});
        groups(1, {{"1", 3, 5}});
        // Every answer is 1, so after the first pick only repeats come; the draw still ends,
        // holding 1, 2 and 3 in that order.
        rnd.fallback = 1;
        rnd.install();
        uo_inital u;
        u.selsin();
        QCOMPARE(drawn("selsin"), (QList<QPair<int, int>>{{1, 1}, {1, 2}, {1, 3}}));
    }

    void a_source_out_of_range_is_drawn_again()
    {
        set_counts({{"selsin", 1}});
        groups(1, {{"1", 2, 4}});
        // 0 is out of range, 9 is out of range, 4 is kept, -1 is out of range, the second 4 is a
        // repeat and 2 is kept.
        rnd.answers = {0, 9, 4, -1, 4, 2};
        rnd.install();
        uo_inital u;
        u.selsin();
        QCOMPARE(drawn("selsin"), (QList<QPair<int, int>>{{1, 4}, {1, 2}}));
    }

    void repeats_are_caught_without_the_file()
    {
        // The backup folder is gone, so nothing can be written or read back;
        // the draw still knows what it drew.
        QVERIFY(QDir(fx->backup()).removeRecursively());
        set_counts({{"selsin", 1}});
        groups(1, {{"1", 2, 5}});
        rnd.answers = {1, 1, 2};
        rnd.install();
        uo_inital u;
        u.selsin();
        // The second 1 is still caught as a repeat, making exactly three draws, although exam.ini
        // is never written.
        QCOMPARE(rnd.asked.size(), 3);
        QVERIFY(!QFileInfo::exists(fx->exam_ini()));
    }

    void missing_group_is_reported_and_left_out()
    {
        set_counts({{"selsin", 3}});
        // Group 2 is absent: one error box names it, group 1 keeps 5 and 6, group 3 keeps 7, and
        // no draw is spent on the missing group.
        groups(1, {{"1", 2, 10}, {"3", 1, 10}});
        rnd.answers = {5, 6, 7};
        rnd.install();
        uo_inital u;
        u.selsin();
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->boxes.calls[0].title, QStringLiteral("错误"));
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("数据库操作失败！\n")));
        QVERIFY(fx->boxes.calls[0].text.contains(QStringLiteral("单选题第 2 组")));
        QCOMPARE(drawn("selsin"), (QList<QPair<int, int>>{{1, 5}, {1, 6}, {3, 7}}));
        QCOMPARE(rnd.asked, (QList<int>{10, 10, 10}));
    }

    void group_without_questions_is_reported_data()
    {
        QTest::addColumn<QVariant>("selall");
        QTest::newRow("empty") << QVariant(QMetaType::fromType<int>());
        QTest::newRow("0") << QVariant(0);
    }
    void group_without_questions_is_reported()
    {
        QFETCH(QVariant, selall);
        set_counts({{"selmul", 2}});
        // Group 1 has no questions and is reported and skipped; only group 2's single question is
        // written.
        groups(2, {{"1", 3, selall}, {"2", 1, 4}});
        uo_inital u;
        u.selmul();
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.contains(QStringLiteral("多选题第 1 组")));
        QCOMPARE(drawn("selmul").size(), 1);
        QCOMPARE(drawn("selmul")[0].first, 2);
    }

    void failing_lookup_ends_the_draw()
    {
        set_counts({{"selsin", 2}});
        // Renaming sel_id makes the group lookup fail; it is renamed back before any assertion, so
        // a failed check cannot leave the bank broken for the next reset.
        QVERIFY(fx->bank_sql("ALTER TABLE sel_id RENAME TO sel_id_away;"));
        uo_inital u;
        u.selsin();
        QVERIFY(fx->bank_sql("ALTER TABLE sel_id_away RENAME TO sel_id;"));
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("数据库操作失败！\n")));
        QVERIFY(fx->boxes.calls[0].text.size() > QStringLiteral("数据库操作失败！\n").size());
        // The box carries more text after its fixed first line, and no section is written.
        QCOMPARE(key("selsin", "total"), QStringLiteral("<none>"));
    }

    void sample_bank_draws_distinct_numbers_per_group()
    {
        // The sample bank: single choice 5 of 12 and 5 of 10, multiple choice 4 of 10.
        set_counts({{"selsin", 2}, {"selmul", 1}});
        for (int run = 0; run < 25; ++run) {
            // exam.ini is emptied each run, so the sections read back belong to this run alone.
            fx->write(fx->exam_ini(), QByteArray());
            uo_inital u;
            u.selsin();
            u.selmul();
            const auto sin = drawn("selsin"), mul = drawn("selmul");
            QCOMPARE(sin.size(), 10);
            QCOMPARE(key("selsin", "num10").isEmpty(), false);
            QCOMPARE(mul.size(), 4);
            QSet<QPair<int, int>> seen;
            for (const auto& q : sin) {
                QVERIFY(q.second >= 1 && q.second <= (q.first == 1 ? 12 : 10));
                seen.insert(q);
            }
            QCOMPARE(seen.size(), 10);
            // Indices 4 and 5 mark the change of group: five questions of group 1, then five of
            // group 2.
            QCOMPARE(sin[4].first, 1);
            QCOMPARE(sin[5].first, 2);
            QSet<int> m;
            for (const auto& q : mul) m.insert(q.second);
            QCOMPARE(m.size(), 4);
        }
        QVERIFY(fx->boxes.calls.isEmpty());
    }

    void every_group_continues_the_one_generator()
    {
        // Two groups drawn within the same moment would repeat each other's
        // numbers if each group seeded the generator from the clock again.
        set_counts({{"selsin", 2}});
        // With 30000 questions per group, six equal numbers by chance are very unlikely, so equal
        // lists would show the generator seeded again between groups.
        groups(1, {{"1", 6, 30000}, {"2", 6, 30000}});
        uo_inital u;
        u.selsin();
        const auto q = drawn("selsin");
        QCOMPARE(q.size(), 12);
        QList<int> first, second;
        for (int i = 0; i < 6; ++i) {
            first << q[i].second;
            second << q[i + 6].second;
        }
        QVERIFY(first != second);
    }
};

QTEST_GUILESS_MAIN(tst_prepare_draws)
#include "tst_prepare_draws.moc"
