// The network material: net.net in the work folder's "netkt" (waiting for the
// seed program to make it, for a bounded time) and in the backup folder.
#include "prepfixture.h"

#include "app/globals.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "prepare/blobtofile.h"
#include "prepare/uo_inital.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

// Each test starts from a reset fixture with two network questions and question 2 chosen in
// god_ini, so memo(2) is the expected file content. initnet is then driven with the sleep hook in
// place, so pauses are recorded in fx->sleeps instead of slept.
class tst_prepare_net : public QObject {
    Q_OBJECT
    prep_fixture* fx = nullptr;

    // This is where initnet must write the material in the work folder; its bytes are compared
    // with memo() for the chosen question.
    QString workfile() { return fx->work() + "/netkt/net.net"; }
    QString backupfile() { return fx->backup() + "/net.net"; }
    // memo reads the bank's type_memo blob for one question. Both the work and backup files are
    // expected to hold exactly these bytes.
    QByteArray memo(int id) { return fx->blob("SELECT type_memo FROM net_k WHERE type_id = ?", {id}); }

    // Pauses that pass simulated time; the seed program makes "netkt" once
    // seedAfter milliseconds have passed (at once for 0, never when negative).
    void simulate_seed(int seedAfter)
    {
        // With seedAfter 0 the folder exists before initnet runs. The tests still expect one
        // recorded 500 ms pause in that case.
        if (seedAfter == 0) QDir().mkpath(fx->work() + "/netkt");
        // Each pause is recorded, and the simulated time is the sum of every pause recorded so
        // far. This assumes fx->sleeps starts the test empty. For seedAfter 1200 the sums are 500,
        // 1000 and then 1500, so the folder is made inside the third pause.
        runtime::set_sleep_hook([this, seedAfter](int ms) {
            fx->sleeps << ms;
            int elapsed = 0;
            for (int s : fx->sleeps) elapsed += s;
            // A negative seedAfter never passes this check, so the folder only exists if the test
            // made it itself.
            if (seedAfter >= 0 && elapsed >= seedAfter) QDir().mkpath(fx->work() + "/netkt");
        });
    }

private slots:
    void initTestCase()
    {
        // One fixture serves every test; if its setup failed, the fixture's own error text is
        // shown.
        fx = new prep_fixture;
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
    }
    void cleanupTestCase() { delete fx; }
    void init()
    {
        // Resetting before each test keeps files, boxes and pauses from leaking between tests.
        // blankfolders must succeed so the work and backup folders exist.
        fx->reset();
        set_counts({{"net", 2}});
        uo_inital u;
        QVERIFY(u.blankfolders());
        setprofilestring(fx->god_ini(), "exam", "net", "2");
    }

    void slow_seed_program()
    {
        simulate_seed(1200);
        uo_inital u;
        u.initnet();
        // Written at 0, 0.5, 1.0 and 1.5 s; the last write lands, the test after its pause ends the wait.
        QCOMPARE(fx->sleeps, (QList<int>{500, 500, 500, 500}));
        // The slow seed program still gets the material, and so does the backup.
        QCOMPARE(fx->read(workfile()), memo(2));
        QCOMPARE(fx->read(backupfile()), memo(2));
        // Without this, two empty reads compared with an empty memo would pass.
        QVERIFY(!memo(2).isEmpty());
        // A wait that ends in success shows no message box.
        QVERIFY(fx->boxes.calls.isEmpty());
    }

    void folder_there_from_the_start()
    {
        QVERIFY(QDir().mkpath(fx->work() + "/netkt"));
        simulate_seed(-1);
        uo_inital u;
        u.initnet();
        // Even with the folder present from the start, exactly one 500 ms pause is taken.
        QCOMPARE(fx->sleeps, QList<int>{500});
        QCOMPARE(fx->read(workfile()), memo(2));
        QCOMPARE(fx->read(backupfile()), memo(2));
    }

    void seed_folder_never_comes()
    {
        simulate_seed(-1);
        uo_inital u;
        u.initnet();
        // The wait is bounded by net_wait_attempts pauses of 500 ms, which comes to 30 s; that
        // matches the figure the message text must name.
        QCOMPARE(fx->sleeps.size(), uo_inital::net_wait_attempts);
        QCOMPARE(fx->sleeps.size() * 500, 30000);
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->boxes.calls[0].title, QStringLiteral("错误"));
        QVERIFY(fx->boxes.calls[0].text.contains(workfile()));
        QVERIFY(fx->boxes.calls[0].text.contains(QStringLiteral("30 秒")));
        // Giving up skips only the work file; the backup is written from the bank regardless.
        QVERIFY(!QFileInfo::exists(workfile()));
        QCOMPARE(fx->read(backupfile()), memo(2));
    }

    void preparation_goes_on_after_the_wait()
    {
        // init() runs the whole preparation with the net wait giving up. It still returns true and
        // goes on to write the single-choice total.
        simulate_seed(-1);
        set_counts({{"net", 2}, {"selsin", 2}});
        uo_inital u;
        QVERIFY(u.init());
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(profilestring(fx->exam_ini(), "selsin", "total", "?"), QStringLiteral("10"));
    }

    void file_already_there_is_kept()
    {
        QVERIFY(fx->write(workfile(), "examinee's own"));
        simulate_seed(-1);
        uo_inital u;
        u.initnet();
        // An existing work file means no wait at all, and the examinee's content is kept. The
        // backup is still refreshed from the bank.
        QVERIFY(fx->sleeps.isEmpty());
        QCOMPARE(fx->read(workfile()), QByteArray("examinee's own"));
        QCOMPARE(fx->read(backupfile()), memo(2));
    }

    void empty_data_shows_net()
    {
        // A NULL memo is treated differently from a zero-length one: it shows a box titled "net",
        // writes neither file and takes no pause.
        QVERIFY(fx->bank_sql("UPDATE net_k SET type_memo = NULL WHERE type_id = 2;"));
        simulate_seed(0);
        uo_inital u;
        u.initnet();
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->boxes.calls[0].title, QStringLiteral("net"));
        QCOMPARE(fx->boxes.calls[0].text, QStringLiteral("net"));
        QVERIFY(!QFileInfo::exists(workfile()));
        QVERIFY(!QFileInfo::exists(backupfile()));
        QVERIFY(fx->sleeps.isEmpty());
    }

    void zero_bytes_give_empty_files()
    {
        // A zero-length blob is not an error; both files are made with size 0 and no box appears.
        QVERIFY(fx->bank_sql("UPDATE net_k SET type_memo = X'' WHERE type_id = 2;"));
        simulate_seed(0);
        uo_inital u;
        u.initnet();
        QVERIFY2(fx->boxes.calls.isEmpty(), qPrintable(fx->boxes.texts().join(' ')));
        QVERIFY(QFileInfo(workfile()).isFile());
        QCOMPARE(QFileInfo(workfile()).size(), 0);
        QCOMPARE(QFileInfo(backupfile()).size(), 0);
        QCOMPARE(fx->sleeps.size(), 1);
    }

    void question_without_a_row_gives_empty_files()
    {
        // Question 9 has no row in net_k, yet empty files are written and no box appears, unlike
        // the NULL case.
        setprofilestring(fx->god_ini(), "exam", "net", "9");
        simulate_seed(0);
        uo_inital u;
        u.initnet();
        QVERIFY(fx->boxes.calls.isEmpty());
        QVERIFY(QFileInfo(workfile()).isFile());
        QCOMPARE(QFileInfo(workfile()).size(), 0);
        QVERIFY(QFileInfo(backupfile()).isFile());
        QCOMPARE(QFileInfo(backupfile()).size(), 0);
        QCOMPARE(fx->sleeps.size(), 1);
    }

    void whole_slices_arrive_whole()
    {
        // The data is exactly two slices long, with distinct first and last bytes, so a dropped or
        // repeated slice at either end changes the comparison.
        QByteArray data(int(2 * blob_slice), 'n');
        data[0] = 'N';
        data[data.size() - 1] = 'Z';
        QVERIFY(fx->exec("UPDATE net_k SET type_memo = ? WHERE type_id = 2", {data}));
        simulate_seed(0);
        uo_inital u;
        u.initnet();
        QCOMPARE(fx->read(workfile()), data);
        QCOMPARE(fx->read(backupfile()), data);
    }

    void exam_mode_reads_t_net()
    {
        // In exam mode the question id comes from ksksxx.t_net (here 1) rather than god_ini (2).
        // The check below proves the two memos differ.
        themode = true;
        QVERIFY(fx->exec("INSERT INTO ksksxx (examcode, lefttime, hasping, t_net) VALUES (?, '9000', 0, 1)",
                         {gs_examcode}));
        simulate_seed(0);
        uo_inital u;
        u.initnet();
        QCOMPARE(fx->read(workfile()), memo(1));
        QVERIFY(memo(1) != memo(2));
    }

    void missing_backup_folder_is_reported()
    {
        // Without the backup folder the work file is still written, and the single box names the
        // backup path.
        QVERIFY(QDir(fx->backup()).removeRecursively());
        simulate_seed(0);
        uo_inital u;
        u.initnet();
        QCOMPARE(fx->read(workfile()), memo(2));
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.contains(backupfile()));
    }

    void failing_read_writes_nothing()
    {
        // Renaming the table makes the bank read fail. It is renamed back before any check, so a
        // failing QCOMPARE cannot leave the table missing for later tests.
        QVERIFY(fx->bank_sql("ALTER TABLE net_k RENAME TO net_away;"));
        simulate_seed(0);
        uo_inital u;
        u.initnet();
        QVERIFY(fx->bank_sql("ALTER TABLE net_away RENAME TO net_k;"));
        QCOMPARE(fx->boxes.calls.size(), 1);
        // A failed read shows one box starting with the database read error text and writes
        // neither file.
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("数据库读取错误！\n")));
        QVERIFY(!QFileInfo::exists(workfile()));
        QVERIFY(!QFileInfo::exists(backupfile()));
    }

    void real_seed_program_and_real_pauses()
    {
        // This test uses the real seed program and real sleeps; copyfile must succeed before
        // initnet.
        fx->real_programs();
        uo_inital u;
        QElapsedTimer t;
        t.start();
        QVERIFY(u.copyfile());
        u.initnet();
        // The 25 s limit sits below the 30 s give-up, so passing shows the real folder appeared
        // and the wait did not time out.
        QVERIFY2(t.elapsed() < 25000, qPrintable(QString::number(t.elapsed()))); // the give-up is at 30 s
        QVERIFY(fx->boxes.calls.isEmpty());
        QCOMPARE(fx->read(workfile()), memo(2));
        QCOMPARE(fx->read(backupfile()), memo(2));
    }
};

QTEST_GUILESS_MAIN(tst_prepare_net)
#include "tst_prepare_net.moc"
