// Roster import of 100,000 examinees with Chinese names through the real
// window (file dialog, warning, copy), timed next to the sqlite3 program's own
// import of the same rows into a table of the same layout.
#include "adminfixture.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

using namespace admin_fixture;

namespace {
constexpr int kRows = 100000;
constexpr int kRuns = 5;
double g_ratio = -1;        // the window's time over the sqlite3 program's import into an empty table
double g_replaceRatio = -1; // over its replacing a roster of the same size in one transaction, as the window does

// Chooses the file the moment the file dialog shows, as typed into its name
// entry: the time a user takes to choose is not the program's (polling for
// the dialog would add up to a polling period to the measured time).
class instant_pick : public QObject {
public:
    explicit instant_pick(const QString& path) : m_path(path) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* d = qobject_cast<QFileDialog*>(watched);
        if (d && event->type() == QEvent::Show)
            QTimer::singleShot(0, d, [d, path = m_path] {
                if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
                else d->selectFile(path);
                static_cast<QDialog*>(d)->accept();
            });
        return false;
    }

private:
    QString m_path;
};

QString chinese_name(int i)
{
    static const QString family = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
    static const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂");
    return QString(family[i % family.size()]) + given[(i / 7) % given.size()] + given[(i / 3) % given.size()];
}
} // namespace

class bench_roster_import : public QObject {
    Q_OBJECT
    std::unique_ptr<test_installation> inst;

private slots:
    void initTestCase()
    {
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->start(), qPrintable(inst->error()));
        w_dbmanager::import_start_folder() = inst->root();
    }
    void cleanupTestCase() { inst.reset(); }

    void hundredThousandRows()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < kRows; ++i)
            rows << QVariantList{QStringLiteral("2024%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("S%1").arg(i),
                                 chinese_name(i), i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                                 QStringLiteral("计算机%1班").arg(i % 40), QStringLiteral("信息工程学院")};
        const QString file = inst->root() + QStringLiteral("/roster.mdb");
        QVERIFY(make_roster(file, rows));
        clear_examinees();
        roster("OLD1");

        // The same rows for the sqlite3 program's CSV import.
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        const QString csv = inst->root() + QStringLiteral("/roster.csv");
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QTextStream out(&f);
            for (const QVariantList& row : rows)
                out << row[0].toString() << ',' << row[2].toString() << ',' << row[3].toString() << ','
                    << row[4].toString() << ',' << row[1].toString() << ',' << row[5].toString() << '\n';
        }

        // Both in turns, the median of each: the machines are shared and noisy.
        QList<qint64> ours, cli, cliReplace;
        for (int run = 0; run < kRuns; ++run) {
            messagebox_recorder boxes;
            boxes.answers = {1};
            w_dbmanager* w = open_window<w_dbmanager>();
            w->tab_1->setCurrentIndex(2);
            instant_pick pick(file);
            QElapsedTimer t;
            t.start();
            w->cb_6->click();
            ours << t.elapsed();
            QCOMPARE(boxes.texts().last(), QStringLiteral("导入操作结束！"));
            QCOMPARE(count_of("ksxx"), kRows);
            QVariantList r{QString()};
            QVERIFY(sqlca.selectinto("SELECT stuname FROM ksxx WHERE examcode = '2024000123'", {}, r));
            QCOMPARE(r[0].toString(), chinese_name(123));
            w->close_window();
            delete w;

            if (sqlite3.isEmpty()) continue;
            const QString db = inst->root() + QStringLiteral("/cli%1.db").arg(run);
            QProcess p;
            p.start(sqlite3, {db, QStringLiteral("CREATE TABLE ksxx (examcode TEXT PRIMARY KEY, stuname TEXT, "
                                                 "stusex TEXT, stuline TEXT, stuno TEXT, stuschool TEXT);")});
            QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
            t.restart();
            p.start(sqlite3, {db, QStringLiteral(".mode csv"), QStringLiteral(".import ") + csv + QStringLiteral(" ksxx")});
            QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
            cli << t.elapsed();
            // The window replaces a roster: the old rows go in the same
            // transaction (here the rows just imported).
            t.restart();
            p.start(sqlite3, {db, QStringLiteral("BEGIN IMMEDIATE; DELETE FROM ksxx;"), QStringLiteral(".mode csv"),
                              QStringLiteral(".import ") + csv + QStringLiteral(" ksxx"), QStringLiteral("COMMIT;")});
            QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
            cliReplace << t.elapsed();
            p.start(sqlite3, {db, QStringLiteral("SELECT COUNT(*) FROM ksxx;")});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray::number(kRows));
        }
        auto median = [](QList<qint64> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        if (cli.isEmpty()) {
            qInfo("roster import of %d rows through the window: %lld ms (sqlite3 program not installed)", kRows,
                  median(ours));
            return;
        }
        qInfo("roster import of %d rows, median of %d: through the window %lld ms, sqlite3 program's .import %lld ms "
              "(into an empty table), %lld ms (replacing as many rows in one transaction)",
              kRows, kRuns, median(ours), median(cli), median(cliReplace));
        g_ratio = double(median(ours)) / double(qMax<qint64>(1, median(cli)));
        g_replaceRatio = double(median(ours)) / double(qMax<qint64>(1, median(cliReplace)));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench_roster_import bench;
    const int failed = QTest::qExec(&bench, argc, argv);
    // Last lines of the output: the ratios (negative when they could not be measured).
    std::printf("ratio roster_replace %.2f\n", g_replaceRatio);
    std::printf("ratio roster %.2f\n", g_ratio);
    return failed;
}

#include "bench_roster_import.moc"
