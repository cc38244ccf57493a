// Floppy score collection onto the installation's removable-disk folder: the
// probe component, a blank disk, a disk that already holds the file (rows
// replaced or added, nothing stops half-way), a failing write that leaves the
// file untouched, a missing disk and missing components.
#include "adminfixture.h"

#include "platform/component.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace admin_fixture;

namespace {
const QString kBakupKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\VELBRAN_BAKUP");
const QString kInsert = QStringLiteral("请将软盘插入驱动器，并确定软盘未被写保护!");
const QString kNoDisk = QStringLiteral("驱动器A里面没有软盘！请插入磁盘然后再进行软盘收分");
const QString kDone = QStringLiteral("完成收分操作");

QString dbq()
{
    QVariant v;
    registry::get(kBakupKey, QStringLiteral("DBQ"), v);
    return v.toString();
}

// The floppy file's rows as "examcode:exammemo:sc_wincz:sc_selmul", sorted.
QStringList disk_rows(const QString& file)
{
    QStringList out;
    sqlite(file, [&](QSqlDatabase& db) {
        QSqlQuery q(QStringLiteral("SELECT examcode, exammemo, sc_wincz, sc_selmul FROM ksfshk"), db);
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                      q.value(2).toString(), q.value(3).toString());
        return true;
    });
    out.sort();
    return out;
}

QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class tst_floppy : public QObject {
    Q_OBJECT
    std::unique_ptr<test_installation> inst;
    std::unique_ptr<messagebox_recorder> boxes;
    w_dbmanager* w = nullptr;

    QString disk() const { return inst->floppy() + QStringLiteral("/qorv.mdb"); }

    void collect()
    {
        if (!w) w = open_window<w_dbmanager>();
        w->tab_1->setCurrentIndex(3);
        w->cb_7->click();
        QVERIFY(w->cb_7->isEnabled());
        QVERIFY(!QFileInfo::exists(disk() + QStringLiteral(".part")));
        QVERIFY(!scoretoa.connected());
        QVERIFY(sqlca.connected());
    }

private slots:
    void initTestCase()
    {
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->start(), qPrintable(inst->error()));
    }
    void cleanupTestCase() { inst.reset(); }
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        clear_examinees();
        score_row("E1", 1, 85);
        score_row("E2", 10, gd_zero);
        score_row("E3", 100, 12.5);
        QDir(inst->floppy()).removeRecursively();
    }
    void cleanup()
    {
        if (w) {
            w->close_window();
            delete w;
            w = nullptr;
        }
        boxes.reset();
        QFile(inst->floppy()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void probe_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("present");
        QTest::newRow("folder missing") << "missing" << false;
        QTest::newRow("a file, not a folder") << "file" << false;
        QTest::newRow("writable folder") << "folder" << true;
    }
    void probe()
    {
        QFETCH(QString, state);
        QFETCH(bool, present);
        if (state == "file") QVERIFY(QFile(inst->floppy()).open(QIODevice::WriteOnly));
        if (state == "folder") QVERIFY(QDir().mkpath(inst->floppy()));
        oleobject o;
        QCOMPARE(o.connecttonewobject(QStringLiteral("DiskProbe.floppy")), 0);
        QVERIFY(o.set("xk_existfloppy", true));
        QCOMPARE(o.get("xk_existfloppy").toBool(), present);
        QFile::remove(inst->floppy());
    }

    void noDisk()
    {
        const QString before = dbq();
        collect();
        QCOMPARE(boxes->texts(), QStringList({kInsert, kNoDisk}));
        QCOMPARE(boxes->calls[0].title, QStringLiteral("请插入软盘"));
        QCOMPARE(boxes->calls[0].icon, mb_icon::exclamation);
        QCOMPARE(boxes->calls[1].icon, mb_icon::stopsign);
        QCOMPARE(dbq(), before);
        QVERIFY(!QFileInfo::exists(inst->floppy()));
    }

    // A blank disk, answered through real message boxes.
    void blankDisk()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        boxes.reset();
        real_boxes real;
        collect();
        QCOMPARE(real.texts, QStringList({kInsert, kDone}));
        QCOMPARE(disk_rows(disk()), QStringList({"E1:1:85:85", "E2:10:-1379:-1379", "E3:100:12.5:12.5"}));
        QCOMPARE(dbq(), disk());
        boxes = std::make_unique<messagebox_recorder>();
    }

    // A second collection onto the same file replaces the rows it brings and
    // keeps the others.
    void secondCollectionMerges()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        collect();
        QVERIFY(sqlite(disk(), [](QSqlDatabase& db) {
            return QSqlQuery(db).exec(QStringLiteral("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_selmul) "
                                                     "VALUES ('OTHER', 1, 1, 1)"));
        }));
        QVERIFY(exec("UPDATE ksfshk SET exammemo = 100, sc_wincz = 3 WHERE examcode = 'E1'"));
        score_row("E4", 1, 60);
        boxes->clear();
        collect();
        QCOMPARE(boxes->texts(), QStringList({kInsert, kDone}));
        QCOMPARE(disk_rows(disk()), QStringList({"E1:100:3:85", "E2:10:-1379:-1379", "E3:100:12.5:12.5",
                                                 "E4:1:60:60", "OTHER:1:1:1"}));
    }

    void emptyScoreTableLeavesTheFile()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        collect();
        QVERIFY(exec("DELETE FROM ksfshk"));
        boxes->clear();
        collect();
        QCOMPARE(boxes->texts(), QStringList({kInsert, kDone}));
        QCOMPARE(disk_rows(disk()).size(), 3);
    }

    // A write the disk's file refuses: reported, and the file is as it was.
    void failedWriteLeavesTheFileUntouched()
    {
        QVERIFY(QDir().mkpath(inst->floppy()));
        collect();
        QVERIFY(sqlite(disk(), [](QSqlDatabase& db) {
            return QSqlQuery(db).exec(QStringLiteral(
                "CREATE TRIGGER block BEFORE UPDATE ON ksfshk WHEN NEW.examcode = 'E3' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }));
        QVERIFY(exec("UPDATE ksfshk SET sc_wincz = 99"));
        const QByteArray before = bytes(disk());
        boxes->clear();
        collect();
        QCOMPARE(boxes->calls.size(), 2);
        QCOMPARE(boxes->calls[1].title, QStringLiteral("错误"));
        QVERIFY(boxes->calls[1].text.startsWith(QStringLiteral("无法向磁盘写入数据")));
        QVERIFY(boxes->calls[1].text.contains(QStringLiteral("refused")));
        QCOMPARE(bytes(disk()), before);
    }

    void missingComponents_data()
    {
        QTest::addColumn<QString>("progid");
        QTest::newRow("file component") << "PathKit.pathops";
        QTest::newRow("floppy component") << "DiskProbe.floppy";
    }
    void missingComponents()
    {
        QFETCH(QString, progid);
        QVERIFY(QDir().mkpath(inst->floppy()));
        QCOMPARE(registry::remove_key(oleobject::classes_key(progid)), 1);
        collect();
        QVERIFY(inst->register_components());
        QCOMPARE(boxes->texts(), QStringList{"初始化操作对象错误，可能系统已经被破坏。"});
        QVERIFY(!QFileInfo::exists(disk()));
    }
};

QTEST_MAIN(tst_floppy)
#include "tst_floppy.moc"
