// The roster import page: the file chosen in the real file dialog, the data
// source repointed, the roster checked whole before anything changes, and the
// old roster replaced in one unit of work.
#include "adminfixture.h"

#include "platform/registry.h"
#include "platform/transaction.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <csignal>
#include <sys/resource.h>

using namespace admin_fixture;

namespace {
const QString kBakupKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\VELBRAN_BAKUP");
const QString kRefused = QStringLiteral("您所选择的数据库中的考生数据有误，没有导入：\r\n");

QString dbq()
{
    QVariant v;
    registry::get(kBakupKey, QStringLiteral("DBQ"), v);
    return v.toString();
}

// The exam database file behind the window's connection.
QString exam_database()
{
    QVariant v;
    registry::get(QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\velbran_system"), QStringLiteral("Database"), v);
    return v.toString();
}

// Every ksxx row of the database file as it holds it: each value's storage
// class and bytes, in the order the rows were stored.
QStringList stored_rows(const QString& database)
{
    QStringList out;
    sqlite(database, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        QString sql = QStringLiteral("SELECT ");
        for (const char* c : {"examcode", "stuname", "stusex", "stuline", "stuno", "stuschool"})
            sql += QStringLiteral("typeof(%1) || ':' || hex(%1) || ' ' || ").arg(QLatin1String(c));
        if (!q.exec(sql + QStringLiteral("'' FROM ksxx ORDER BY rowid"))) return false;
        while (q.next()) out << q.value(0).toString();
        return true;
    });
    return out;
}

QVariantList row(const QVariant& code, const QVariant& name = QStringLiteral("李四"))
{
    return {code, QStringLiteral("2024001"), name, QStringLiteral("女"), QStringLiteral("会计2班"), QStringLiteral("商学院")};
}
} // namespace

class tst_roster_import : public QObject {
    Q_OBJECT
    std::unique_ptr<test_installation> inst;
    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<QObject> scope;
    w_dbmanager* w = nullptr;
    QStringList oldRoster;

    QString file(const QString& name) const { return inst->root() + QLatin1Char('/') + name; }

    // Runs one import of path (empty: the dialog is cancelled).
    void import(const QString& path)
    {
        w = open_window<w_dbmanager>();
        w->tab_1->setCurrentIndex(2);
        pick_file(scope.get(), path);
        w->cb_6->click();
    }

    void oldRosterIntact()
    {
        QVERIFY(sqlca.connected());
        QCOMPARE(ksxx_rows(), oldRoster);
        QCOMPARE(memo_of("OLD1"), 1);
        QCOMPARE(hasping_of("OLD1"), 0);
        QVERIFY(!scoretoa.connected());
        QVERIFY(w->cb_6->isVisible());
        QVERIFY(!w->hpb_1->isVisible());
    }

private slots:
    void initTestCase()
    {
        inst = std::make_unique<test_installation>();
        QVERIFY2(inst->start(), qPrintable(inst->error()));
        w_dbmanager::import_start_folder() = inst->root();
    }
    void cleanupTestCase() { inst.reset(); }
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        scope = std::make_unique<QObject>();
        clear_examinees();
        roster("OLD1");
        roster("OLD2");
        exam_row("OLD1");
        score_row("OLD1", 1);
        oldRoster = ksxx_rows();
    }
    void cleanup()
    {
        if (w) {
            w->close_window();
            delete w;
            w = nullptr;
        }
        scope.reset();
        boxes.reset();
        if (!sqlca.connected()) sqlca.connect();
    }

    void cancelledDialog()
    {
        const QString before = dbq();
        import(QString());
        QCOMPARE(boxes->texts(), QStringList{"您没能选择正确地文件"});
        QCOMPARE(boxes->calls[0].title, QStringLiteral("对不起"));
        QCOMPARE(dbq(), before);
        oldRosterIntact();
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dbqSet");
        QTest::newRow("line break in the path") << "newline" << "您没能选择正确地文件" << false;
        QTest::newRow("no xuesheng table") << "notable" << "您所选择的数据库没有考生数据！" << true;
        QTest::newRow("empty xuesheng") << "empty" << "您所选择的数据库没有考生数据！" << true;
        QTest::newRow("only null numbers") << "nullcodes" << "您所选择的数据库没有考生数据！" << true;
        QTest::newRow("not a database") << "garbage" << "您所选择的数据库没有考生数据！" << true;
    }
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, dbqSet);
        QString path = file(kind == "newline" ? "ro\nster.mdb" : kind + ".mdb");
        if (kind == "garbage") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else {
            QVERIFY(make_roster(path, kind == "empty" ? QList<QVariantList>{}
                                      : kind == "nullcodes" ? QList<QVariantList>{row(QVariant())}
                                                            : QList<QVariantList>{row("N1")},
                                kind != "notable"));
        }
        const QString before = dbq();
        import(path);
        QCOMPARE(boxes->calls.size(), 1);
        QVERIFY2(boxes->calls[0].text.startsWith(text), qPrintable(boxes->calls[0].text));
        QCOMPARE(dbq(), dbqSet ? path : before);
        oldRosterIntact();
    }

    // The whole roster is checked first; a bad one is refused with the old
    // roster intact and no question asked, whether it is read straight
    // (columns declared TEXT) or through the data source.
    void badRoster_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QString>("problem");
        QTest::newRow("repeated number") << QList<QVariantList>{row("A1"), row("A2"), row("A1")} << "准考证号“A1”重复出现。";
        QTest::newRow("repeated in another case") << QList<QVariantList>{row("ab1"), row("AB1")} << "准考证号“AB1”重复出现。";
        QTest::newRow("null number") << QList<QVariantList>{row("A1"), row(QVariant())} << "第2个考生没有准考证号。";
        QTest::newRow("empty number") << QList<QVariantList>{row("")} << "第1个考生没有准考证号。";
        QTest::newRow("slash") << QList<QVariantList>{row("../x")} << "第1个考生的准考证号“../x”含有不允许的字符。";
        QTest::newRow("backslash") << QList<QVariantList>{row("a\\b")} << "第1个考生的准考证号“a\\b”含有不允许的字符。";
        QTest::newRow("dot dot") << QList<QVariantList>{row("..")} << "第1个考生的准考证号“..”含有不允许的字符。";
        QTest::newRow("line break") << QList<QVariantList>{row("a\nb")} << "第1个考生的准考证号含有控制字符。";
        // A ticket number names the examinee's folders: one file name of this
        // system, with room for the ending of a folder kept aside.
        QTest::newRow("blank number") << QList<QVariantList>{row("A1"), row("   ")} << "第2个考生没有准考证号。";
        QTest::newRow("ideographic blank number") << QList<QVariantList>{row("\u3000")} << "第1个考生没有准考证号。";
        QTest::newRow("tab in number") << QList<QVariantList>{row("A\t1")} << "第1个考生的准考证号含有控制字符。";
        QTest::newRow("NUL in number") << QList<QVariantList>{row(QString::fromUtf8("A\0" "1", 3))}
                                       << "第1个考生的准考证号含有控制字符。";
        QTest::newRow("DEL in number") << QList<QVariantList>{row("A\x7f" "1")} << "第1个考生的准考证号含有控制字符。";
        QTest::newRow("300-character number") << QList<QVariantList>{row("A1"), row(QString(300, 'x'))}
                                              << "第2个考生的准考证号太长（300 字节，最多 223 字节），不能用作文件夹名称。";
        QTest::newRow("number of 224 bytes") << QList<QVariantList>{row(QString(224, '7'))}
                                             << "第1个考生的准考证号太长（224 字节，最多 223 字节），不能用作文件夹名称。";
        QTest::newRow("100 Chinese characters") << QList<QVariantList>{row(QString(QStringLiteral("号")).repeated(100))}
                                                << "第1个考生的准考证号太长（300 字节，最多 223 字节），不能用作文件夹名称。";
        QTest::newRow("name with backslash") << QList<QVariantList>{row("A1", "张\\三")} << "第1个考生的姓名含有反斜杠或换行。";
        QTest::newRow("name with line break") << QList<QVariantList>{row("A1", "张\r三")} << "第1个考生的姓名含有反斜杠或换行。";
        QTest::newRow("name with NUL") << QList<QVariantList>{row("A1"), row("A2", QString::fromUtf8("张\0三", 7))}
                                       << "第2个考生的姓名含有控制字符。";
        QTest::newRow("name ending in NUL") << QList<QVariantList>{row("A1", QString::fromUtf8("张三\0", 7))}
                                            << "第1个考生的姓名含有控制字符。";
        QTest::newRow("name with tab") << QList<QVariantList>{row("A1", "张\t三")} << "第1个考生的姓名含有控制字符。";
        QTest::newRow("name with escape") << QList<QVariantList>{row("A1", "张\x1b[2J")} << "第1个考生的姓名含有控制字符。";
        QTest::newRow("name with C1 control") << QList<QVariantList>{row("A1", QStringLiteral("张") + QChar(0x85) + QStringLiteral("三"))} << "第1个考生的姓名含有控制字符。";
        // A BLOB is no text (the data source hands it over as "X'D5C5C8FD'").
        QTest::newRow("name stored as a BLOB") << QList<QVariantList>{row("A1"), row("A2", QByteArray("\xD5\xC5\xC8\xFD"))}
                                               << "第2个考生的姓名不是文本（以二进制数据存储）。";
        QTest::newRow("number stored as a BLOB") << QList<QVariantList>{row(QByteArray("30\xFF\xFE" "99"))}
                                                 << "第1个考生的准考证号不是文本（以二进制数据存储）。";
        QTest::newRow("number stored as a BLOB of text bytes") << QList<QVariantList>{row(QByteArray("A1"))}
                                                               << "第1个考生的准考证号不是文本（以二进制数据存储）。";
        QVariantList school = row("A1");
        school[5] = QByteArray("\xC9\xCC");
        QTest::newRow("school stored as a BLOB") << QList<QVariantList>{school} << "第1个考生的学院不是文本（以二进制数据存储）。";
        // The name travels in the score message, one datagram of at most
        // 65,507 bytes: with the longest ticket number, host name and scores
        // 64,771 GBK bytes are left for it.
        const QString longest = QString(QStringLiteral("张")).repeated(32385) + QStringLiteral("x");
        QTest::newRow("name one byte too long") << QList<QVariantList>{row("A1"), row("A2", longest + QStringLiteral("x"))}
                                                << "第2个考生的姓名太长（64772 字节，最多 64771 字节），成绩无法发送到收分服务器。";
        QTest::newRow("100,000-character name") << QList<QVariantList>{row("A1", QString(100000, QLatin1Char('n')))}
                                                << "第1个考生的姓名太长（100000 字节，最多 64771 字节），成绩无法发送到收分服务器。";
    }
    void badRoster()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, problem);
        for (const QString type : {"TEXT", "VARCHAR(20)"}) {
            QVERIFY(make_roster(file("bad.mdb"), rows, true, type));
            boxes->clear();
            import(file("bad.mdb"));
            QCOMPARE(boxes->texts(), QStringList{kRefused + problem});
            oldRosterIntact();
            w->close_window();
            delete w;
            w = nullptr;
        }
    }

    // "No" to the warning, answered on a real message box.
    void warningAnsweredNo()
    {
        QVERIFY(make_roster(file("r.mdb"), {row("N1")}));
        boxes.reset();
        real_boxes real;
        real.answers = {"否"};
        import(file("r.mdb"));
        QCOMPARE(real.texts, QStringList{"您所选择的此项功能会清除您的考生信息，是否继续？"});
        oldRosterIntact();
        boxes = std::make_unique<messagebox_recorder>();
    }

    // Enter on the real warning box answers No: the roster stays.
    void warningEnterAnswersNo()
    {
        QVERIFY(make_roster(file("r.mdb"), {row("N1")}));
        boxes.reset();
        real_boxes real;
        real.answers = {"Enter"};
        import(file("r.mdb"));
        QCOMPARE(real.texts, QStringList{"您所选择的此项功能会清除您的考生信息，是否继续？"});
        QCOMPARE(real.defaults.size(), 1);
        QVERIFY2(real.defaults[0].startsWith(QStringLiteral("否")), qPrintable(real.defaults[0]));
        oldRosterIntact();
        boxes = std::make_unique<messagebox_recorder>();
    }

    void importReplacesTheRoster()
    {
        QVERIFY(make_roster(file("r.mdb"), {row("N2", "王五"), row("N1", "赵六"), row("N3", "钱七")}));
        w = open_window<w_dbmanager>();
        w->tab_1->setCurrentIndex(2);
        QVERIFY(choose(w->ddlb_3, "OLD1"));
        // The bar's state while the closing message is up.
        int barValue = -1, barMax = -1;
        bool barShown = false, buttonHidden = false;
        set_messagebox_handler([&](const messagebox_call& c) {
            boxes->calls << c;
            if (c.text == QStringLiteral("导入操作结束！")) {
                barValue = w->hpb_1->value();
                barMax = w->hpb_1->maximum();
                barShown = w->hpb_1->isVisible();
                buttonHidden = !w->cb_6->isVisible();
            }
            return 1;
        });
        pick_file(scope.get(), file("r.mdb"));
        w->cb_6->click();
        QCOMPARE(boxes->texts(), QStringList({"您所选择的此项功能会清除您的考生信息，是否继续？", "导入操作结束！"}));
        QCOMPARE(boxes->calls[1].title, QStringLiteral("完成"));
        QCOMPARE(barValue, 3);
        QCOMPARE(barMax, 3);
        QVERIFY(barShown);
        QVERIFY(buttonHidden);
        QCOMPARE(ksxx_rows(), QStringList({"N1|赵六|女|会计2班|2024001|商学院", "N2|王五|女|会计2班|2024001|商学院",
                                           "N3|钱七|女|会计2班|2024001|商学院"}));
        QCOMPARE(count_of("ksfshk"), 0);
        QCOMPARE(count_of("ksksxx"), 0);
        QCOMPARE(dbq(), file("r.mdb"));
        QVERIFY(sqlca.connected());
        QVERIFY(!scoretoa.connected());
        QVERIFY(w->cb_6->isVisible());
        QVERIFY(!w->hpb_1->isVisible());
        // The lists show the database as it now is.
        QCOMPARE(w->ddlb_3->count(), 0);
    }

    // Whatever the roster holds is stored as it is, in its order: nulls stay
    // null, empty texts empty, and names outside the basic plane, long names,
    // blanks and number-like texts keep every byte; also from a roster whose
    // columns are declared otherwise than TEXT.
    void valuesStoredAsTheyAre_data()
    {
        QTest::addColumn<QString>("columnType");
        QTest::addColumn<QVariantList>("values");
        const QString rare = QString::fromUcs4(U"\U00020BB7\U0002A6A5\U0002B820"); // outside the basic plane
        const QString longName = QString(QStringLiteral("欧阳")).repeated(300) + rare;
        QTest::newRow("nulls") << "TEXT" << QVariantList{"N1", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
        QTest::newRow("empty texts") << "TEXT" << QVariantList{"N1", "", "", "", "", ""};
        QTest::newRow("rare characters") << "TEXT" << QVariantList{"N1", "2024001", rare, "女", "会计2班", "商学院"};
        QTest::newRow("long name") << "TEXT" << QVariantList{"N1", "2024001", longName, "女", "会计2班", "商学院"};
        QTest::newRow("blanks kept") << "TEXT" << QVariantList{"N1", " 1 ", "\u3000张三\u3000", "\t", "a  b", "  "};
        QTest::newRow("number-like texts") << "TEXT" << QVariantList{"007", "0012", "1e3", "-0", "3.50", "0x10"};
        QTest::newRow("combining and wide") << "text" << QVariantList{"N1", "e\u0301", "Ａｂｃ", "\u00e9", "\U0001F600", "ℌ"};
        QTest::newRow("varchar columns") << "VARCHAR(20)" << QVariantList{"N1", QVariant(), rare, "", "007", "商学院"};
        QTest::newRow("longest ticket number") << "TEXT" << QVariantList{QString(223, '7'), "2024001", "张三", "女", "会计2班", "商学院"};
        // The longest name the score message carries, also in characters GBK
        // lacks (each goes out as one byte): stored as they are.
        QTest::newRow("longest name") << "TEXT" << QVariantList{"N1", "2024001", QString(QStringLiteral("张")).repeated(32385) + "x", "女", "会计2班", "商学院"};
        QTest::newRow("long name of characters GBK lacks") << "VARCHAR(20)" << QVariantList{"N1", "2024001", rare.repeated(20000), "女", "会计2班", "商学院"};
        QTest::newRow("longest ticket number in Chinese")
            << "TEXT" << QVariantList{QString(QStringLiteral("号")).repeated(74) + "7", "2024001", "张三", "女", "会计2班", "商学院"};
    }
    void valuesStoredAsTheyAre()
    {
        QFETCH(QString, columnType);
        QFETCH(QVariantList, values);
        // More rows than one block of the copy, the odd one among them.
        QList<QVariantList> rows;
        for (int i = 0; i < 250; ++i) rows << row(QStringLiteral("R%1").arg(i));
        rows.insert(137, values);
        QVERIFY(make_roster(file("odd.mdb"), rows, true, columnType));
        boxes->answers = {1};
        import(file("odd.mdb"));
        QCOMPARE(boxes->texts(), QStringList({"您所选择的此项功能会清除您的考生信息，是否继续？", "导入操作结束！"}));
        // The same rows written straight into a table of the same layout.
        const QString expected = file("expected.db");
        QFile::remove(expected);
        QVERIFY(sqlite(expected, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("CREATE TABLE ksxx (examcode TEXT PRIMARY KEY, stuname TEXT, stusex TEXT, "
                                       "stuline TEXT, stuno TEXT, stuschool TEXT)")))
                return false;
            q.prepare(QStringLiteral("INSERT INTO ksxx VALUES (?, ?, ?, ?, ?, ?)"));
            for (const QVariantList& r : rows) {
                const int order[] = {0, 2, 3, 4, 1, 5};
                for (int c = 0; c < 6; ++c) q.bindValue(c, r[order[c]]);
                if (!q.exec()) return false;
            }
            return true;
        }));
        const QStringList want = stored_rows(expected);
        QCOMPARE(want.size(), 251);
        // Empty texts are texts, not nulls.
        if (QTest::currentDataTag() == QByteArrayLiteral("empty texts"))
            QCOMPARE(want[137], QStringLiteral("text:4E31 text: text: text: text: text: "));
        QCOMPARE(stored_rows(exam_database()), want);
    }

    // Texts that are not plain UTF-8 (stray bytes, a NUL, an encoded
    // surrogate, an overlong form) and plain ones with a byte-order mark are
    // stored exactly as a roster whose columns are declared VARCHAR, read
    // through the data source, stores them.
    void oddBytesAsThroughTheDataSource_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stray bytes") << QByteArray("\xff\xfe\x41");
        QTest::newRow("nul inside") << QByteArray("a\0b", 3);
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf\xe5\xbc\xa0");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80z");
        QTest::newRow("overlong") << QByteArray("\xc0\xaf");
        QTest::newRow("past the last code point") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("cut short") << QByteArray("x\xe5\xbc");
    }
    void oddBytesAsThroughTheDataSource()
    {
        QFETCH(QByteArray, bytes);
        QStringList stored[2];
        for (int pass = 0; pass < 2; ++pass) {
            const QString path = file(pass == 0 ? "text.mdb" : "varchar.mdb");
            QVERIFY(make_roster(path, {row("N1"), row("N2")}, true, pass == 0 ? "TEXT" : "VARCHAR(20)"));
            QVERIFY(sqlite(path, [&](QSqlDatabase& db) {
                QSqlQuery q(db);
                // A name holding a NUL is refused (see badRoster): such bytes
                // go into the student number only.
                const bool nul = bytes.contains('\0');
                q.prepare(nul ? QStringLiteral("UPDATE xuesheng SET schno = CAST(? AS TEXT) WHERE examcode = 'N1'")
                              : QStringLiteral("UPDATE xuesheng SET sname = CAST(? AS TEXT), schno = CAST(? AS TEXT) "
                                               "WHERE examcode = 'N1'"));
                q.addBindValue(bytes);
                if (!nul) q.addBindValue(bytes);
                return q.exec() && q.numRowsAffected() == 1;
            }));
            boxes.reset();
            boxes = std::make_unique<messagebox_recorder>();
            boxes->answers = {1};
            import(path);
            QCOMPARE(boxes->texts(), QStringList({"您所选择的此项功能会清除您的考生信息，是否继续？", "导入操作结束！"}));
            stored[pass] = stored_rows(exam_database());
            w->close_window();
            delete w;
            w = nullptr;
        }
        QCOMPARE(stored[0].size(), 2);
        QCOMPARE(stored[0], stored[1]);
    }

    // A roster file damaged where only the full read of the rows reaches
    // (the tails of long names) is refused with the database's own words and
    // the old roster kept.
    void damagedRosterFile()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 30; ++i) rows << row(QStringLiteral("D%1").arg(i), QString(QStringLiteral("长")).repeated(5000));
        const QString path = file("damaged.mdb");
        QVERIFY(make_roster(path, rows));
        QList<qint64> overflow;
        QVERIFY(sqlite(path, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE pagetype = 'overflow'"))) return false;
            while (q.next()) overflow << q.value(0).toLongLong();
            return true;
        }));
        QVERIFY(overflow.size() >= 60); // more than one page of each name
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray head = f.read(100);
            const qint64 pageSize = (quint8(head[16]) << 8) | quint8(head[17]);
            for (qint64 page : overflow) {
                QVERIFY(f.seek((page - 1) * pageSize));
                QCOMPARE(f.write(QByteArray(int(pageSize), '\x55')), pageSize);
            }
        }
        boxes->answers = {1};
        import(path);
        QCOMPARE(boxes->calls.size(), 1);
        QCOMPARE(boxes->calls[0].title, QStringLiteral("数据库连接错误!"));
        QVERIFY2(boxes->calls[0].text.contains(QStringLiteral("malformed")), qPrintable(boxes->calls[0].text));
        QCOMPARE(dbq(), path);
        oldRosterIntact();
    }

    // Another program holding the roster file or the exam database (real
    // boxes). A lock that ends within the bound goes unnoticed. One that
    // lasts stops the import after a bounded wait with a box naming the file
    // as in use, and the old roster stays whole. A roster held for writing
    // reads as usual; an exam database held for writing is read but not
    // changed. An exam database another program only reads is changed once
    // the reader ends within the bound (the commit is tried again). The click
    // says once that the file is in use (the lists' reload after the failed
    // import fails under the same lock, without a box of its own).
    void heldByAnotherProgram_data()
    {
        QTest::addColumn<QString>("held");      // "roster" or "exam"
        QTest::addColumn<QString>("hold");      // exclusive, write, or read
        QTest::addColumn<int>("holdMs");        // below 0: until the import has ended
        QTest::addColumn<QStringList>("texts"); // the boxes' texts start so; <roster>, <exam>: the in-use text
        QTest::addColumn<bool>("imported");
        const QString warning = QStringLiteral("您所选择的此项功能会清除您的考生信息，是否继续？");
        const QString done = QStringLiteral("导入操作结束！");
        const QStringList unchanged{warning, "<exam>\n原有的考生数据没有改变。"};
        QTest::newRow("roster held") << "roster" << "exclusive" << -1 << QStringList{"<roster>\n没有导入。"} << false;
        QTest::newRow("roster held briefly") << "roster" << "exclusive" << 1000 << QStringList{warning, done} << true;
        QTest::newRow("roster held for writing") << "roster" << "write" << -1 << QStringList{warning, done} << true;
        QTest::newRow("exam database held") << "exam" << "exclusive" << -1 << unchanged << false;
        QTest::newRow("exam database held for writing") << "exam" << "write" << -1 << unchanged << false;
        QTest::newRow("exam database held briefly") << "exam" << "exclusive" << 1000 << QStringList{warning, done} << true;
        QTest::newRow("exam database read by another") << "exam" << "read" << -1 << unchanged << false;
        QTest::newRow("exam database read briefly") << "exam" << "read" << 1000 << QStringList{warning, done} << true;
    }
    void heldByAnotherProgram()
    {
        QFETCH(QString, held);
        QFETCH(QString, hold);
        QFETCH(int, holdMs);
        QFETCH(QStringList, texts);
        QFETCH(bool, imported);
        const QString path = file("held.mdb");
        QFile::remove(path);
        QVERIFY(make_roster(path, {row("H1", "王五"), row("H2", "赵六")}));
        const QString examDb = exam_database();
        w = open_window<w_dbmanager>();
        w->tab_1->setCurrentIndex(2);
        pick_file(scope.get(), path);
        boxes.reset();
        real_boxes real;
        if (texts.first().startsWith(QStringLiteral("您所选择的此项功能"))) real.answers = {"是"};
        database_holder holder;
        const QString heldFile = held == "roster" ? path : examDb;
        QVERIFY(hold == "read" ? holder.take_read(heldFile, holdMs) : holder.take(heldFile, hold == "exclusive", holdMs));
        QElapsedTimer t;
        t.start();
        w->cb_6->click();
        // One step: the bound once (and the boxes' answers), never a wait per statement.
        const qint64 took = t.elapsed();
        qInfo("%lld ms", took);
        QVERIFY2(took < transaction::lock_wait_ms + 3000, qPrintable(QString::number(took)));
        // A lock that lasts, the whole bound; one that ends within it, until it ends.
        const int least = !imported ? transaction::lock_wait_ms - 100 : holdMs > 0 ? holdMs - 300 : 0;
        QVERIFY2(took >= least, qPrintable(QString::number(took)));
        QVERIFY(holder.release());
        QCOMPARE(real.texts.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QString text = texts[i];
            text.replace("<roster>", transaction::in_use_text(path)).replace("<exam>", transaction::in_use_text(examDb));
            QVERIFY2(real.texts[i].startsWith(text), qPrintable(real.texts[i] + " / " + text));
        }
        boxes = std::make_unique<messagebox_recorder>();
        if (imported) {
            QCOMPARE(ksxx_rows(), QStringList({"H1|王五|女|会计2班|2024001|商学院", "H2|赵六|女|会计2班|2024001|商学院"}));
            QCOMPARE(count_of("ksfshk"), 0);
        } else {
            oldRosterIntact();
        }
    }

    // A failure in the middle of the copy leaves the old roster whole.
    void failureMidwayKeepsTheOldRoster()
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= 5; ++i) rows << row(QStringLiteral("X%1").arg(i));
        QVERIFY(make_roster(file("r.mdb"), rows));
        QVERIFY(exec("CREATE TRIGGER block_ksxx BEFORE INSERT ON ksxx WHEN NEW.examcode = 'X4' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        boxes->answers = {1};
        import(file("r.mdb"));
        // No box of a finished import after the failure.
        QCOMPARE(boxes->calls.size(), 2);
        QCOMPARE(boxes->calls[1].title, QStringLiteral("数据库连接错误!"));
        QVERIFY(boxes->calls[1].text.contains(QStringLiteral("refused")));
        oldRosterIntact();
    }

    // The exam database cannot grow (a full disk, here the process's file
    // size limit): the copy fails with the database's words and the old
    // roster stays whole.
    void databaseThatCannotGrowKeepsTheOldRoster()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 3000; ++i) rows << row(QStringLiteral("G%1").arg(i), QString(QStringLiteral("名")).repeated(40));
        QVERIFY(make_roster(file("big.mdb"), rows));
        const qint64 size = QFileInfo(exam_database()).size();
        QVERIFY(size > 0);
        struct rlimit old {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = old;
        limited.rlim_cur = rlim_t(size + 8192);
        // Answered on real message boxes: the failure is shown before the end.
        boxes.reset();
        real_boxes real;
        real.answers = {"是", "确定"};
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        import(file("big.mdb"));
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        QCOMPARE(real.texts.size(), 2);
        QVERIFY2(real.texts[1].endsWith(QStringLiteral("原有的考生数据没有改变。")), qPrintable(real.texts[1]));
        oldRosterIntact();
        boxes = std::make_unique<messagebox_recorder>();
    }
};

QTEST_MAIN(tst_roster_import)
#include "tst_roster_import.moc"
