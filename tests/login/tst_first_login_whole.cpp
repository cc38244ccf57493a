#include "login/w_login_ks.h"
#include "login/w_relogin_ks.h"
#include "../prepare/permissions.h"
#include "loginfixture.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <cstring>

using namespace loginfixture;

namespace {

// Operation modules with answer files and both choice modules: every kind of
// step the preparation has (the network module needs the seed program's
// folder and is left out).
const QString counts = QStringLiteral("wincz=2,word=2,excel=2,ppt=2,fp=2,selsin=2,selmul=1");

void set_counts()
{
    for (size_t i = 0; i < all_modules.size(); ++i) module_count(int(i)) = 0;
    for (const QString& part : counts.split(QLatin1Char(',')))
        for (size_t i = 0; i < all_modules.size(); ++i)
            if (part.section('=', 0, 0) == QLatin1String(all_modules[i].key))
                module_count(int(i)) = short(part.section('=', 1).toInt());
}

} // namespace

// A first exam-mode login prepares the whole paper or leaves none: a program
// killed anywhere in the preparation leaves no examinee row, so the next login
// is a first login again and prepares the whole paper; a paper that is
// complete goes to the second login. A database that cannot be read stops the
// preparation with one box and leaves no row.
class tst_first_login_whole : public exam_room_test {
    Q_OBJECT

    QString exam_ini() const { return paths::exam_ini_file(testdir, first); }
    QString backup() const { return paths::examinee_backup_folder(testdir, first); }

    // Everything a complete paper holds: both rows, every operation module's
    // answer files as the bank has them for the examinee's question, and the
    // drawn choice questions, one per question the groups give.
    void verify_complete_paper()
    {
        QCOMPARE(row_count("ksksxx", first), 1);
        QCOMPARE(row_count("ksfshk", first), 1);
        const struct {
            const char* section;
            const char* type;
            const char* column;
            const char* file;
        } modules[] = {{"wincz", "windows", "t_wincz", "win%1.win"},
                       {"word", "word", "t_word", "word%1.wrd"},
                       {"excel", "excel", "t_excel", "excel%1.exl"},
                       {"ppt", "ppt", "t_ppt", "ppt%1.pwt"},
                       {"FP", "FP", "t_fp", "FP%1.pwt"}};
        for (const auto& m : modules) {
            QVariantList id{0};
            QVERIFY(sqlca.selectinto(QStringLiteral("SELECT %1 FROM ksksxx WHERE examcode = ?").arg(m.column), {first},
                                     id));
            QVariantList n{0, 0};
            QVERIFY(sqlca.selectinto("SELECT ans_num, pic_num FROM ans_k WHERE ans_type = ? AND ans_id = ?",
                                     {QString(m.type), id[0]}, n));
            QVERIFY(n[0].toInt() >= 1);
            QCOMPARE(profilestring(exam_ini(), m.section, "ansnum", "?"), n[0].toString());
            QCOMPARE(profilestring(exam_ini(), m.section, "picnum", "?"), n[1].toString());
            for (int i = 1; i <= n[0].toInt(); ++i) {
                const QString path = backup() + "/" + QString(m.file).arg(i);
                QCOMPARE(profilestring(exam_ini(), m.section, "ans" + QString::number(i), "?"), path);
                QByteArray want;
                QVERIFY(sqlca.selectblob("SELECT ans_file FROM ansfile_k WHERE ans_type = ? AND ans_id = ? AND "
                                         "ans_num = ?",
                                         {QString(m.type), id[0], i}, want));
                QFile f(path);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                QCOMPARE(f.readAll(), want);
            }
        }
        for (int type : {1, 2}) {
            const QString section = type == 1 ? "selsin" : "selmul";
            const int groups = type == 1 ? selsin : selmul;
            int want = 0;
            for (int g = 1; g <= groups; ++g) {
                QVariantList r{0, 0};
                QVERIFY(sqlca.selectinto("SELECT sel_num, sel_all FROM sel_id WHERE sel_type = ? AND sel_id = ?",
                                         {type, QString::number(g)}, r));
                want += qBound(1, r[0].toInt(), r[1].toInt());
            }
            QCOMPARE(profilestring(exam_ini(), section, "total", "?"), QString::number(want));
            QVERIFY(!profilestring(exam_ini(), section, "num" + QString::number(want), "").isEmpty());
        }
    }

    // One login attempt through the window, the examinee confirming.
    void log_in()
    {
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        w->sle_1->setText(first);
        boxes->answers = {1};
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
    }

    // The login window with the first examinee's number, real boxes shown.
    void open_with_real_boxes(QPointer<w_login_ks>& w)
    {
        boxes.reset();
        install_qt_messagebox();
        w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_1->setText(first);
    }

    // A stopped preparation: the login open for another attempt, nothing of
    // the examination open, no examination row.
    void stayed_open(const QPointer<w_login_ks>& w)
    {
        QVERIFY(w && w->isVisible());
        QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());
        QVERIFY(!window_var<w_main>());
        QCOMPARE(row_count("ksksxx", first), 0);
    }

private slots:
    void init()
    {
        begin_case();
        set_counts();
    }
    void cleanup() { end_case(); }

    void killed_preparation_data()
    {
        QTest::addColumn<QString>("step"); // the kill comes right after it
        QTest::addColumn<bool>("complete");
        for (const char* step : {"rows", "folders", "randmode", "initwincz", "initword", "initexcel", "initppt",
                                 "initfp", "selsin", "selmul"})
            QTest::newRow(step) << QString(step) << false;
        QTest::newRow("complete") << QStringLiteral("complete") << true;
    }
    void killed_preparation()
    {
        QFETCH(QString, step);
        QFETCH(bool, complete);

        QProcess killed;
        killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        killed.start(QCoreApplication::applicationDirPath() + "/prepare_killed",
                     {inst->program(), first, counts, step});
        QVERIFY(killed.waitForFinished(60000));
        const QString said = QString::fromUtf8(killed.readAllStandardOutput());
        QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
        QVERIFY2(said.contains("STEP " + step + "\n") && !said.contains("BOX"), qPrintable(said));

        if (!complete) {
            // Nothing says the examination started: the next login is a first login.
            QCOMPARE(row_count("ksksxx", first), 0);
            QCOMPARE(row_count("ksfshk", first), 0);
            log_in();
            QVERIFY2(boxes->calls.size() == 1, qPrintable(boxes->texts().join(" | ")));
            QVERIFY(boxes->calls[0].text.startsWith("考生姓名："));
            QVERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());
            verify_complete_paper();
            close_all();
            boxes->clear();
        } else {
            verify_complete_paper();
        }

        // A complete paper goes to the second login.
        log_in();
        QVERIFY2(boxes->calls.size() == 1, qPrintable(boxes->texts().join(" | ")));
        QVERIFY(boxes->calls[0].text.startsWith("二次登录信息："));
        QVERIFY(window_var<w_relogin_ks>() && window_var<w_relogin_ks>()->isVisible());
        QVERIFY(!window_var<w_main>());
        verify_complete_paper();
    }

    // A 64 MiB answer file goes to its file in slices: the preparation's peak
    // memory grows by far less than twice the file.
    void large_answer_file_in_slices()
    {
        constexpr qint64 size = 64 << 20;
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        {
            const QString name = QUuid::createUuid().toString();
            {
                QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", name);
                d.setDatabaseName(db);
                QVERIFY(d.open());
                QSqlQuery q(d);
                QVERIFY(q.exec(QStringLiteral("UPDATE ansfile_k SET ans_file = zeroblob(%1) "
                                              "WHERE ans_type = 'word' AND ans_id = 1 AND ans_num = 1")
                                   .arg(size)));
                QCOMPARE(q.numRowsAffected(), 1);
            }
            QSqlDatabase::removeDatabase(name);
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationDirPath() + "/prepare_killed",
                {inst->program(), first, QStringLiteral("word=1,selsin=1"), QStringLiteral("never")});
        QVERIFY(p.waitForFinished(120000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(said.contains("DONE") && !said.contains("BOX"), qPrintable(said));
        QList<qint64> peaks;
        for (const QString& line : said.split('\n'))
            if (line.startsWith("PEAK ")) peaks << line.mid(5).toLongLong() * 1024;
        QCOMPARE(peaks.size(), 2);
        QVERIFY2(peaks[1] - peaks[0] < size, qPrintable(QString("peak grew by %1 bytes").arg(peaks[1] - peaks[0])));
        QFile f(backup() + "/word1.wrd");
        QCOMPARE(f.size(), size);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.seek(size - 4096));
        QCOMPARE(f.read(4096), QByteArray(4096, '\0'));
        QCOMPARE(row_count("ksksxx", first), 1);
    }

    // A bank table that cannot be read (its pages overwritten): one box naming
    // the problem, no row, the login open for another attempt; nothing of the
    // examination opens.
    void unreadable_bank_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text"); // the box's text starts so
        QTest::newRow("answer-file counts") << "ans_k" << "数据库读取错误！\n";
        QTest::newRow("choice groups") << "sel_id" << "数据库操作失败！\n";
    }
    void unreadable_bank()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        const QString db = inst->program() + "VELBRAN/qorv.mdb";
        sqlca.disconnect();
        qint64 page = 0, size = 0;
        {
            const QString name = QUuid::createUuid().toString();
            {
                QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", name);
                d.setDatabaseName(db);
                QVERIFY(d.open());
                QSqlQuery q(d);
                QVERIFY(q.exec("PRAGMA page_size") && q.next());
                size = q.value(0).toLongLong();
                QVERIFY(q.prepare("SELECT rootpage FROM sqlite_master WHERE name = ?"));
                q.addBindValue(table);
                QVERIFY(q.exec() && q.next());
                page = q.value(0).toLongLong();
            }
            QSqlDatabase::removeDatabase(name);
        }
        QVERIFY(page > 1 && size >= 512);
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek((page - 1) * size));
        QCOMPARE(f.write(QByteArray(int(size), '\xA5')), size);
        f.close();
        QCOMPARE(sqlca.connect(), 0);

        QPointer<w_login_ks> w;
        open_with_real_boxes(w);
        if (QTest::currentTestFailed()) return;
        real_box confirm, problem;
        confirm.answer_with(Qt::Key_unknown, QStringLiteral("是"));
        // The problem's box is answered once the confirmation is gone.
        QTimer::singleShot(0, [&] {
            wait_until([&] { return confirm.seen; }, 20000);
            problem.answer_with(Qt::Key_Return);
        });
        QTest::mouseClick(w->cb_1, Qt::LeftButton);
        set_messagebox_handler(nullptr);
        QVERIFY(confirm.seen);
        QCOMPARE(confirm.title, QStringLiteral("考生信息"));
        QVERIFY(problem.seen);
        QCOMPARE(problem.title, QStringLiteral("错误"));
        QVERIFY2(problem.text.startsWith(text) && problem.text.contains("malformed") &&
                     problem.text.endsWith(QStringLiteral("考试准备没有完成！\n本次考试准备建立的文件夹“%1”、“%2”"
                                                          "已连同复制到其中的文件一起删除。")
                                               .arg(paths::examinee_folder(testdir, first), backup())),
                 qPrintable(problem.text));
        QVERIFY(!QFileInfo::exists(backup()));
        stayed_open(w);
        QCOMPARE(row_count("ksfshk", first), 0);
    }

    // The exam database this user cannot write (installed by another user):
    // the first login's box names the database file and why, not only the
    // database's own words; no row, the login stays open.
    void database_this_user_cannot_write()
    {
        const QString db = paths::resolve(inst->program() + "VELBRAN/qorv.mdb");
        const QFile::Permissions before = QFile::permissions(db);
        QVERIFY(QFile::setPermissions(
            db, before & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther)));
        const auto restore = qScopeGuard([&] {
            sqlca.disconnect();
            QFile::setPermissions(db, before);
            sqlca.connect();
        });
        permissions_apply as_user;
        QVERIFY(as_user.ok());
        sqlca.disconnect();
        QCOMPARE(sqlca.connect(), 0);

        QPointer<w_login_ks> w;
        open_with_real_boxes(w);
        if (QTest::currentTestFailed()) return;
        {
            every_real_box a;
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
            QCOMPARE(a.seen.size(), 2);
            QVERIFY2(a.seen[0].startsWith(QStringLiteral("考生信息|")), qPrintable(a.seen[0]));
            QVERIFY2(a.seen[1].startsWith(QStringLiteral("错误|考生考试记录写入失败，考试准备没有完成！\n数据库文件“") + db +
                                          QStringLiteral("”无法写入：当前用户不能写入这个文件（") +
                                          QString::fromLocal8Bit(std::strerror(EACCES)) + QStringLiteral("）")),
                     qPrintable(a.seen[1]));
        }
        stayed_open(w);
        QVERIFY(!QFileInfo::exists(backup()));
    }
};

QTEST_MAIN(tst_first_login_whole)
#include "tst_first_login_whole.moc"
