#pragma once
// What the administration tests share: an installation started once, the
// examinee rows of a test written straight into the exam database, the
// data-management window opened as the administrator login opens it, and
// helpers that answer the windows and boxes it opens.
#include "admin/w_dbmanager.h"
#include "app/globals.h"
#include "platform/profile.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace admin_fixture {

inline bool exec(const QString& sql, const QVariantList& binds = {})
{
    const bool ok = sqlca.exec(sql, binds);
    if (!ok) qWarning("%s: %s", qPrintable(sql), qPrintable(sqlca.sqlerrtext));
    return ok;
}

inline void clear_examinees()
{
    for (const char* t : {"ksfshk", "ksksxx", "ksxx"}) exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    for (const char* t : {"block_ksfshk", "block_ksxx"}) exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(t));
}

inline void roster(const QString& code, const QString& name = QStringLiteral("张三"))
{
    exec(QStringLiteral("INSERT INTO ksxx (examcode, stuname, stusex, stuline, stuno, stuschool) VALUES (?, ?, ?, ?, ?, ?)"),
         {code, name, QStringLiteral("男"), QStringLiteral("计算机1班"), QStringLiteral("S") + code, QStringLiteral("信息学院")});
}

inline void exam_row(const QString& code, bool hasping = false)
{
    exec(QStringLiteral("INSERT INTO ksksxx (examcode, lefttime, hasping, t_wincz, t_wzlr, t_word, t_excel, t_net, t_ppt, "
                        "t_fp, t_outlook) VALUES (?, '3600', ?, 2, 2, 2, 2, 2, 2, 2, 2)"),
         {code, hasping});
}

// A score row; a null memo when memo is QVariant().
inline void score_row(const QString& code, const QVariant& memo, double score = 7.5)
{
    QVariantList b{code, memo};
    for (int i = 0; i < 10; ++i) b << score;
    exec(QStringLiteral("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, sc_net, sc_mail, "
                        "sc_ppt, sc_fp, sc_selsin, sc_selmul) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         b);
}

// exammemo of the examinee's score row; -1 without a row, -2 when null.
inline int memo_of(const QString& code)
{
    QVariantList r{QVariant()};
    if (!sqlca.selectinto(QStringLiteral("SELECT exammemo FROM ksfshk WHERE examcode = ?"), {code}, r)) return -1;
    return r[0].isNull() ? -2 : r[0].toInt();
}

// hasping of the examinee's examination row; -1 without a row.
inline int hasping_of(const QString& code)
{
    QVariantList r{QVariant()};
    if (!sqlca.selectinto(QStringLiteral("SELECT hasping FROM ksksxx WHERE examcode = ?"), {code}, r)) return -1;
    return r[0].toInt();
}

inline int count_of(const QString& table)
{
    QVariantList r{0};
    sqlca.selectinto(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, r);
    return r[0].toInt();
}

inline QStringList entries(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

inline bool choose(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    c->setCurrentIndex(i);
    return i >= 0;
}

inline void write_net(const QString& ip, quint16 port)
{
    const QString net = gs_path + QStringLiteral("net.ini");
    setprofilestring(net, QStringLiteral("Server"), QStringLiteral("ServerIP"), ip);
    setprofilestring(net, QStringLiteral("Server"), QStringLiteral("ServerPort"), QString::number(port));
    setprofilestring(net, QStringLiteral("Server"), QStringLiteral("ClientPort"), QStringLiteral("6666"));
}

// Runs step on every tick until it answers true (from inside modal waits).
inline void keep_trying(QObject* context, std::function<bool()> step, int ms = 20000)
{
    auto* t = new QTimer(context);
    auto left = std::make_shared<int>(ms / 25);
    t->setInterval(25);
    QObject::connect(t, &QTimer::timeout, context, [t, step, left] {
        if (step() || --*left <= 0) {
            t->stop();
            t->deleteLater();
        }
    });
    t->start();
}

// Real message boxes: answers each box shown with the button whose caption
// begins with the next answer ("是", "否", "确定"), or presses Enter on it
// ("Enter", recording the default button's caption), recording the box texts.
struct real_boxes {
    QStringList texts;
    QStringList answers;
    QStringList defaults;
    QTimer timer;
    real_boxes()
    {
        install_qt_messagebox();
        timer.setInterval(30);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool()) return;
            box->setProperty("answered", true);
            texts << box->text();
            const QString want = answers.isEmpty() ? QStringLiteral("确定") : answers.takeFirst();
            // "Enter": the key as a user presses it, answering the default button.
            if (want == QLatin1String("Enter")) {
                defaults << (box->defaultButton() ? box->defaultButton()->text() : QString());
                QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text().startsWith(want)) {
                    QTimer::singleShot(0, b, [b] { b->click(); });
                    return;
                }
        });
        timer.start();
    }
    ~real_boxes() { set_messagebox_handler(nullptr); }
};

} // namespace admin_fixture

#include <QFileDialog>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace admin_fixture {

// Runs sql on an SQLite file directly (roster files, the floppy file).
inline bool sqlite(const QString& file, const std::function<bool(QSqlDatabase&)>& work)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open() && work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A roster import file with table xuesheng holding rows (examcode, schno,
// sname, sex, zhye, xueyuan; a null QVariant stays null).
inline bool make_roster(const QString& file, const QList<QVariantList>& rows, bool withTable = true,
                        const QString& columnType = QStringLiteral("TEXT"))
{
    QFile::remove(file);
    return sqlite(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!withTable) return q.exec(QStringLiteral("CREATE TABLE other (x TEXT)"));
        if (!q.exec(QStringLiteral("CREATE TABLE xuesheng (examcode %1, schno %1, sname %1, sex %1, zhye %1, xueyuan %1)")
                        .arg(columnType)))
            return false;
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO xuesheng VALUES (?, ?, ?, ?, ?, ?)"));
        for (const QVariantList& r : rows) {
            for (int i = 0; i < 6; ++i) q.bindValue(i, r.value(i));
            if (!q.exec()) return false;
        }
        return db.commit();
    });
}

// Answers the file dialog once it shows: picks path, or cancels when empty.
// A dialog that will not take the name (it refuses some names itself) is
// cancelled after a while.
inline void pick_file(QObject* scope, const QString& path)
{
    auto tries = std::make_shared<int>(0);
    keep_trying(scope, [path, tries] {
        for (QWidget* tw : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(tw);
            if (!d || !d->isVisible()) continue;
            if (path.isEmpty() || *tries >= 40) {
                d->reject();
                return true;
            }
            // Typed into the name entry, as a user would.
            if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
            else d->selectFile(path);
            static_cast<QDialog*>(d)->accept();
            ++*tries;
            return false;
        }
        return *tries > 0;
    });
}

// The rows of ksxx as "examcode|stuname|stusex|stuline|stuno|stuschool", sorted.
inline QStringList ksxx_rows()
{
    QStringList out;
    QSqlQuery q = sqlca.cursor(QStringLiteral("SELECT examcode, stuname, stusex, stuline, stuno, stuschool FROM ksxx"));
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < 6; ++i) f << q.value(i).toString();
        out << f.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

} // namespace admin_fixture
