#include "app/datasource.h"
#include "installation.h"
#include "platform/lockwait.h"
#include "platform/paths.h"
#include "platform/pbwindow.h"
#include "platform/registry.h"
#include "platform/transaction.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

// A window whose Enter key looks a row up and shows the failure in a box,
// as the program's windows do; it keeps how long each lookup took.
class lookup_window : public QWidget {
public:
    explicit lookup_window(transaction& db) : m_db(db) {}
    QList<qint64> waits;
    void look_up()
    {
        QElapsedTimer t;
        t.start();
        QVariantList out;
        const bool found = m_db.selectinto("SELECT n FROM t WHERE k = ?", {"a"}, out);
        waits << t.elapsed();
        if (!found) messagebox(QStringLiteral("查询"), m_db.sqlerrtext, mb_icon::stopsign);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return) look_up();
    }

private:
    transaction& m_db;
};

class tst_transaction : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    transaction tx;

    // name.mdb holding the one row ('a', 1) behind the data source name_test;
    // db is given that data source, and connected unless connect is false.
    bool one_row_database(const QString& name, transaction& db, QString& file, bool connect = true)
    {
        file = dir.filePath(name + ".mdb");
        QFile::remove(file);
        db.dbms = "ODBC";
        db.dbparm = QStringLiteral("ConnectString='DSN=%1_test;PWD=x'").arg(name);
        return sample::run_sql(file, "CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER);\n"
                                     "INSERT INTO t VALUES ('a', 1);") &&
               write_odbc_data_source(name + "_test", file) == 0 && (!connect || db.connect() == 0);
    }
    // A wait for a lock that lasts: the bound, not much more.
    static bool about_the_bound(qint64 ms)
    {
        return ms >= transaction::lock_wait_ms - 100 && ms < transaction::lock_wait_ms + 1000;
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        registry::prepare_odbc_environment();
        paths::set_program_folder(dir.path());
        QString err;
        QVERIFY2(sample::run_sql(dir.filePath("t.mdb"),
                                 "CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER, d DOUBLE, b BLOB);\n"
                                 "INSERT INTO t VALUES ('a', 1, 2.5, NULL);",
                                 &err),
                 qPrintable(err));
        write_odbc_data_source("tx_test", dir.filePath("t.mdb"));
        tx.dbms = "ODBC";
        tx.dbparm = "ConnectString='DSN=tx_test;PWD=secret'";
        QCOMPARE(tx.connect(), 0);
        QCOMPARE(tx.sqlcode, 0L);
        QVERIFY(tx.connected());
    }

    void parseDbparm()
    {
        QString dsn, pwd;
        transaction::parse_dbparm("ConnectString='DSN=velbran_system;PWD=kilnabred'", &dsn, &pwd);
        QCOMPARE(dsn, QStringLiteral("velbran_system"));
        QCOMPARE(pwd, QStringLiteral("kilnabred"));
    }

    void singletonSelect()
    {
        QVariantList out{QStringLiteral("keep")};
        QVERIFY(tx.selectinto("SELECT n, d FROM t WHERE k = ?", {"a"}, out));
        QCOMPARE(tx.sqlcode, 0L);
        QCOMPARE(out.value(0).toInt(), 1);
        QCOMPARE(out.value(1).toDouble(), 2.5);

        // No row: sqlcode 100 and the targets keep their values.
        out = {QStringLiteral("keep")};
        QVERIFY(!tx.selectinto("SELECT n FROM t WHERE k = ?", {"zz"}, out));
        QCOMPARE(tx.sqlcode, 100L);
        QCOMPARE(out, QVariantList{QStringLiteral("keep")});

        // Error: -1 with the database's text, targets unchanged.
        QVERIFY(!tx.selectinto("SELECT nope FROM t WHERE k = ?", {"a"}, out));
        QCOMPARE(tx.sqlcode, -1L);
        QVERIFY(!tx.sqlerrtext.isEmpty());
        QCOMPARE(out, QVariantList{QStringLiteral("keep")});
    }

    // A statement prepared once answers lookup after lookup with the values
    // of each and what the table holds then, as selectinto() of the text does.
    void preparedLookups()
    {
        QSqlQuery lookup = tx.prepare("SELECT n FROM t WHERE k = ?");
        QCOMPARE(tx.sqlcode, 0L);
        QVariantList out;
        QVERIFY(tx.selectinto(lookup, {"a"}, out));
        QCOMPARE(out, QVariantList{1});
        out = {QStringLiteral("keep")};
        QVERIFY(!tx.selectinto(lookup, {"zz"}, out));
        QCOMPARE(tx.sqlcode, 100L);
        QCOMPARE(out, QVariantList{QStringLiteral("keep")});
        QVERIFY(tx.exec("UPDATE t SET n = 5 WHERE k = 'a'"));
        QVERIFY(tx.selectinto(lookup, {"a"}, out));
        QCOMPARE(out, QVariantList{5});
        QVERIFY(tx.exec("UPDATE t SET n = 1 WHERE k = 'a'"));

        tx.prepare("SELECT nope FROM t WHERE k = ?");
        QCOMPARE(tx.sqlcode, -1L);
        QVERIFY(!tx.sqlerrtext.isEmpty());
    }

    void boundValuesAreNeverSql()
    {
        const QString evil = "x'); DELETE FROM t; --";
        QVERIFY(tx.exec("INSERT INTO t (k, n) VALUES (?, ?)", {evil, 7}));
        QCOMPARE(tx.sqlnrows, 1L);
        QVariantList out;
        QVERIFY(tx.selectinto("SELECT n FROM t WHERE k = ?", {evil}, out));
        QCOMPARE(out.value(0).toInt(), 7);
        QVERIFY(tx.selectinto("SELECT count(*) FROM t", {}, out));
        QCOMPARE(out.value(0).toInt(), 2);
        QVERIFY(tx.exec("UPDATE t SET n = ? WHERE k = ?", {8, "nobody"}));
        QCOMPARE(tx.sqlnrows, 0L);
    }

    void blobRoundTrip()
    {
        QByteArray data;
        for (int i = 0; i < 100000; ++i) data.append(char(i * 7));
        QVERIFY(tx.updateblob("UPDATE t SET b = ? WHERE k = ?", data, {"a"}));
        QByteArray back;
        QVERIFY(tx.selectblob("SELECT b FROM t WHERE k = ?", {"a"}, back));
        QCOMPARE(back, data);
    }

    // A unit of work: rolled back it leaves nothing, committed it keeps all;
    // statements outside it commit by themselves again.
    void unitOfWork()
    {
        QVERIFY(tx.begin());
        QVERIFY(tx.exec("INSERT INTO t (k, n) VALUES ('u1', 1)"));
        QVERIFY(tx.exec("INSERT INTO t (k, n) VALUES ('u2', 2)"));
        QVERIFY(tx.rollback());
        QVariantList out{0};
        QVERIFY(tx.selectinto("SELECT count(*) FROM t WHERE k LIKE 'u%'", {}, out));
        QCOMPARE(out.value(0).toInt(), 0);
        QVERIFY(tx.begin());
        QVERIFY(tx.exec("INSERT INTO t (k, n) VALUES ('u1', 1)"));
        QVERIFY(!tx.exec("INSERT INTO t (k, n) VALUES ('u1', 1)"));
        QCOMPARE(tx.sqlcode, -1L);
        QVERIFY(tx.commit());
        QVERIFY(tx.exec("INSERT INTO t (k, n) VALUES ('u3', 3)"));
        QVERIFY(tx.selectinto("SELECT count(*) FROM t WHERE k LIKE 'u%'", {}, out));
        QCOMPARE(out.value(0).toInt(), 2);
        QVERIFY(tx.exec("DELETE FROM t WHERE k LIKE 'u%'"));
        transaction unconnected;
        QVERIFY(!unconnected.begin());
        QCOMPARE(unconnected.sqlcode, -1L);
    }

    void unknownDataSourceFails()
    {
        transaction other;
        other.dbms = "ODBC";
        other.dbparm = "ConnectString='DSN=no_such_source;PWD=x'";
        QCOMPARE(other.connect(), -1);
        QCOMPARE(other.sqlcode, -1L);
        QVERIFY(!other.sqlerrtext.isEmpty());
        QVERIFY(!other.connected());
        other.exec("SELECT 1");
        QCOMPARE(other.sqlcode, -1L);
    }

    // The driver manager reads the data-source file once per process: a data
    // source pointed at another file and connected again must open that file,
    // whatever characters its path holds.
    void repointedDataSourceOpensTheNewFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "plain";
        QTest::newRow("separator") << "a;b";
        QTest::newRow("braces") << "x{y}z";
        QTest::newRow("keyword inside") << "DRIVER=x;SERVER=y";
        QTest::newRow("blank at the end") << "blank ";
        QTest::newRow("chinese") << "考生 库";
        QTest::newRow("uri characters") << "a?mode=ro#x%41";
        QTest::newRow("file data source name") << "x.dsn";
    }
    void repointedDataSourceOpensTheNewFile()
    {
        QFETCH(QString, folder);
        QVERIFY(QDir(dir.path()).mkpath(folder));
        const QString first = dir.filePath("first.mdb");
        const QString second = dir.path() + "/" + folder + "/second.mdb";
        QString err;
        for (const auto& [file, tag] : {std::pair{first, "one"}, std::pair{second, "two"}})
            QVERIFY2(sample::run_sql(file,
                                     QStringLiteral("DROP TABLE IF EXISTS w;\nCREATE TABLE w (tag TEXT);\n"
                                                    "INSERT INTO w VALUES ('%1');\n")
                                         .arg(tag),
                                     &err),
                     qPrintable(err));
        transaction t;
        t.dbms = "ODBC";
        t.dbparm = "ConnectString='DSN=repoint;PWD=x'";
        QVariantList out{QString()};
        QCOMPARE(write_odbc_data_source("repoint", first), 0);
        QCOMPARE(t.connect(), 0);
        QVERIFY(t.selectinto("SELECT tag FROM w", {}, out));
        QCOMPARE(out.value(0).toString(), QStringLiteral("one"));
        t.disconnect();
        QCOMPARE(write_odbc_data_source("repoint", second), 0);
        QCOMPARE(t.connect(), 0);
        QVERIFY(t.selectinto("SELECT tag FROM w", {}, out));
        QCOMPARE(out.value(0).toString(), QStringLiteral("two"));
        t.disconnect();
        QCOMPARE(write_odbc_data_source("repoint", first), 0);
        QCOMPARE(t.connect(), 0);
        QVERIFY(t.selectinto("SELECT tag FROM w", {}, out));
        QCOMPARE(out.value(0).toString(), QStringLiteral("one"));
        t.disconnect();
    }

    void connectionValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("given");
        QTest::newRow("plain") << "/a/b.mdb" << "file:/a/b%2Emdb";
        QTest::newRow("separator and braces") << "/a;{b}" << "file:/a%3B%7Bb%7D";
        QTest::newRow("keywords") << "/x.dsn/DRIVER=y" << "file:/x%2Edsn/DRIVER%3Dy";
        QTest::newRow("query and fragment") << "/a?mode=memory#x" << "file:/a%3Fmode%3Dmemory%23x";
        QTest::newRow("chinese") << "/考" << "file:/%E8%80%83";
        QTest::newRow("control character") << "/a\tb" << "file:/a%09b";
    }
    void connectionValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, given);
        QCOMPARE(transaction::connection_value(value), given);
    }

    // Another program holding the database. A lock that ends within the
    // bound goes unnoticed. One that lasts fails the statement after the
    // bound (well before the driver's default of 100 s) with a text naming
    // the file, changes nothing, and the same statement run again once the
    // lock is gone succeeds. A lock for writing lets reads go on. A program
    // that only reads lets reads and the first write go on, and stops the
    // commit (a statement's own or a unit's): the commit is tried again.
    void lockedDatabase_data()
    {
        QTest::addColumn<QString>("statement"); // select, update, or unit (begin, insert, commit)
        QTest::addColumn<QString>("hold");      // exclusive, write, or read
        QTest::addColumn<int>("holdMs");        // below 0: held until the test releases it
        QTest::addColumn<bool>("connectHeld");  // connected while the lock is held
        QTest::addColumn<bool>("succeeds");
        for (const char* s : {"select", "update", "unit"}) {
            const bool select = QByteArray(s) == "select";
            QTest::addRow("%s, released within the bound", s) << s << "exclusive" << 1000 << false << true;
            QTest::addRow("%s, held", s) << s << "exclusive" << -1 << false << false;
            QTest::addRow("%s, held for writing", s) << s << "write" << -1 << false << select;
            QTest::addRow("%s, read by another", s) << s << "read" << -1 << false << select;
            if (!select)
                QTest::addRow("%s, read by another within the bound", s) << s << "read" << 1000 << false << true;
        }
        QTest::newRow("select, connected while held") << "select" << "exclusive" << -1 << true << false;
        QTest::newRow("update, connected while held") << "update" << "exclusive" << -1 << true << false;
    }
    void lockedDatabase()
    {
        QFETCH(QString, statement);
        QFETCH(QString, hold);
        QFETCH(int, holdMs);
        QFETCH(bool, connectHeld);
        QFETCH(bool, succeeds);
        QString file;
        transaction db;
        QVERIFY(one_row_database("locked", db, file, !connectHeld));
        auto run = [&] {
            if (statement == "select") {
                QVariantList out;
                return db.selectinto("SELECT n FROM t WHERE k = ?", {"a"}, out) && out.value(0).toInt() == 1;
            }
            if (statement == "update") return db.exec("UPDATE t SET n = n + 1 WHERE k = ?", {"a"});
            if (!db.begin()) return false;
            if (db.exec("INSERT INTO t (k, n) VALUES ('b', 2)") && db.commit()) return true;
            const QString why = db.sqlerrtext;
            db.rollback();
            db.set_failure(why);
            return false;
        };
        database_holder holder;
        QVERIFY(hold == "read" ? holder.take_read(file, holdMs) : holder.take(file, hold == "exclusive", holdMs));
        QElapsedTimer t;
        t.start();
        if (connectHeld) QCOMPARE(db.connect(), 0);
        const bool ok = run();
        const qint64 waited = t.elapsed();
        qInfo("%s: %lld ms", ok ? "went through" : "failed", waited);
        QCOMPARE(ok, succeeds);
        if (!succeeds) // the bound, not much more
            QVERIFY2(about_the_bound(waited), qPrintable(QString::number(waited)));
        else if (holdMs > 0) // the lock did stop it until it ended
            QVERIFY2(waited >= holdMs - 300, qPrintable(QString::number(waited)));
        if (!succeeds) {
            QCOMPARE(db.sqlcode, -1L);
            QVERIFY(db.in_use());
            QCOMPARE(db.database_name(), file);
            QCOMPARE(db.sqlerrtext, transaction::in_use_text(file));
            QVERIFY2(db.sqlerrtext.contains("“" + file + "”") && db.sqlerrtext.contains("正被其他程序使用"),
                     qPrintable(db.sqlerrtext));
        } else {
            QCOMPARE(db.sqlcode, 0L);
            QVERIFY(!db.in_use());
        }
        QVERIFY(holder.release());
        // Nothing changed by a failed statement; run again, it goes through.
        QVariantList out;
        QVERIFY(db.selectinto("SELECT (SELECT n FROM t WHERE k = 'a'), (SELECT count(*) FROM t)", {}, out));
        const bool changed = succeeds && statement != "select";
        QCOMPARE(out.value(0).toInt() + out.value(1).toInt(), changed ? 3 : 2);
        if (!succeeds) {
            QVERIFY(run());
            QVERIFY(!db.in_use());
        }
        db.disconnect();
    }

    // A step the person took waits for another program's lock once, up to
    // the bound, however many statements it runs: the first waits the bound,
    // each further one makes one try, and all fail naming the file. The wait
    // said in the box is the wait made. A new step waits the bound again.
    void stepWaitsTheBoundOnce_data()
    {
        QTest::addColumn<QString>("statement"); // select or update
        QTest::addColumn<int>("statements");    // run in one step
        QTest::newRow("one select") << "select" << 1;
        QTest::newRow("one update") << "update" << 1;
        QTest::newRow("five selects") << "select" << 5;
        QTest::newRow("five updates") << "update" << 5;
    }
    void stepWaitsTheBoundOnce()
    {
        QFETCH(QString, statement);
        QFETCH(int, statements);
        QString file;
        transaction db;
        QVERIFY(one_row_database("step", db, file));
        auto run = [&] {
            QVariantList out;
            return statement == "select" ? db.selectinto("SELECT n FROM t WHERE k = ?", {"a"}, out)
                                         : db.exec("UPDATE t SET n = n + 1 WHERE k = ?", {"a"});
        };
        database_holder holder;
        QVERIFY(holder.take(file, true));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < statements; ++i) {
            QVERIFY(!run());
            QVERIFY(db.in_use());
            QCOMPARE(db.sqlerrtext, transaction::in_use_text(file));
        }
        const qint64 step = t.elapsed();
        qInfo("%d statement(s) in one step: %lld ms", statements, step);
        // The bound, and not much more: never one wait per statement.
        QVERIFY2(about_the_bound(step), qPrintable(QString::number(step)));
        QVERIFY(transaction::in_use_text(file).contains(QString("等待%1秒").arg(transaction::lock_wait_ms / 1000)));
        // The next step waits again.
        lockwait::new_step();
        t.restart();
        QVERIFY(!run());
        const qint64 next = t.elapsed();
        QVERIFY2(about_the_bound(next), qPrintable(QString::number(next)));
        QVERIFY(holder.release());
        lockwait::new_step();
        QVERIFY(run());
        db.disconnect();
    }

    // A statement that fails for a cause other than a lock is not tried
    // again: it fails at once with the database's own text and leaves the
    // step's wait whole, so a statement of the same step that a lock stops
    // still waits the bound. (Another program reads the database meanwhile:
    // reads and the first write go on, each statement meets its own fault,
    // and the update's commit meets the reader.)
    void otherFailureWaitsNothing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("says"); // the database's text holds it
        QTest::newRow("syntax error") << "UPDAT t SET n = 2" << "syntax error";
        QTest::newRow("missing table") << "SELECT n FROM no_such_table" << "no such table";
        QTest::newRow("constraint violation") << "INSERT INTO t (k, n) VALUES ('a', 2)" << "UNIQUE constraint failed";
    }
    void otherFailureWaitsNothing()
    {
        QFETCH(QString, sql);
        QFETCH(QString, says);
        QString file;
        transaction db;
        QVERIFY(one_row_database("fault", db, file));
        QVariantList out;
        QVERIFY(db.selectinto("SELECT n FROM t WHERE k = ?", {"a"}, out)); // the tables are read
        database_holder holder;
        QVERIFY(holder.take_read(file));
        QElapsedTimer t;
        t.start();
        QVERIFY(!db.exec(sql));
        const qint64 failed = t.elapsed();
        QCOMPARE(db.sqlcode, -1L);
        QVERIFY(!db.in_use());
        QVERIFY2(db.sqlerrtext.contains(says), qPrintable(db.sqlerrtext));
        QVERIFY2(failed < 300, qPrintable(QString::number(failed)));
        QCOMPARE(lockwait::remaining_ms(), lockwait::bound_ms);
        // The same step, a statement the reader stops: the whole bound.
        t.restart();
        QVERIFY(!db.exec("UPDATE t SET n = n + 1 WHERE k = ?", {"a"}));
        const qint64 locked = t.elapsed();
        qInfo("failed for its own cause: %lld ms; then a lock: %lld ms", failed, locked);
        QVERIFY(db.in_use());
        QVERIFY2(about_the_bound(locked), qPrintable(QString::number(locked)));
        QVERIFY(holder.release());
        lockwait::new_step();
        QVERIFY(db.selectinto("SELECT n FROM t WHERE k = ?", {"a"}, out));
        QCOMPARE(out, QVariantList{1});
        db.disconnect();
    }

    // Steps the person takes in a running program: each key press on a
    // window reads the database, which another program holds, and shows the
    // read's failure in a box. A step that began inside the event loop ends
    // when input reaches the program there (a key press queued while the
    // step ran), or when that loop waits for events again (a timer's work
    // after the loop went idle): the next step waits the whole bound again
    // and says again, in a box of its own, that the file is in use.
    void stepInTheEventLoopEnds_data()
    {
        QTest::addColumn<bool>("keys");  // key presses, else a timer's work
        QTest::addColumn<int>("idleMs"); // the loop idle between the steps; 0: no turn of the loop
        QTest::newRow("key presses, the loop idle between") << true << 100;
        QTest::newRow("key presses, one after the other") << true << 0;
        QTest::newRow("timer's work, the loop idle between") << false << 100;
    }
    void stepInTheEventLoopEnds()
    {
        QFETCH(bool, keys);
        QFETCH(int, idleMs);
        QString file;
        transaction db;
        QVERIFY(one_row_database("steps", db, file));
        lookup_window w(db);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        install_qt_messagebox();
        every_real_box boxes;
        database_holder holder;
        QVERIFY(holder.take(file));
        QEventLoop loop;
        auto step = [&] {
            if (keys) QTest::keyClick(&w, Qt::Key_Return);
            else w.look_up();
        };
        QTimer::singleShot(0, &loop, [&] {
            step();
            if (idleMs == 0) {
                step();
                loop.quit();
                return;
            }
            QTimer::singleShot(idleMs, &loop, [&] {
                step();
                loop.quit();
            });
        });
        loop.exec();
        QVERIFY(holder.release());
        set_messagebox_handler(nullptr);
        QCOMPARE(w.waits.size(), 2);
        qInfo("steps waited %lld ms and %lld ms", w.waits.value(0), w.waits.value(1));
        for (qint64 waited : w.waits)
            QVERIFY2(about_the_bound(waited), qPrintable(QString::number(waited)));
        const QString box = QStringLiteral("查询|") + transaction::in_use_text(file);
        QCOMPARE(boxes.seen, QStringList({box, box}));
        lockwait::new_step();
        db.disconnect();
    }

    // One way to recognise a lock, in the driver's words and in SQLite's.
    void lockErrorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lock");
        QTest::newRow("ODBC driver") << "[SQLite]database is locked (5) QODBC: Unable to execute statement" << true;
        QTest::newRow("SQLite") << "database is locked" << true;
        QTest::newRow("another error") << "no such table: ksxx" << false;
        QTest::newRow("disk") << "disk I/O error" << false;
        QTest::newRow("empty") << "" << false;
    }
    void lockErrorText()
    {
        QFETCH(QString, text);
        QFETCH(bool, lock);
        QCOMPARE(transaction::is_lock_error(text), lock);
        QCOMPARE(transaction::error_text("/x/qorv.mdb", text), lock ? transaction::in_use_text("/x/qorv.mdb") : text);
    }

    void disconnect()
    {
        QCOMPARE(tx.disconnect(), 0);
        QVERIFY(!tx.connected());
        QCOMPARE(tx.connect(), 0);
    }
};

QTEST_MAIN(tst_transaction)
#include "tst_transaction.moc"
