#pragma once
// A started test installation with an examinee, the examinee's exam.ini and
// question-bank rows made by the test: what the paper preparation leaves
// behind for the answer pages.
#include "support/testenv.h"

#include "app/globals.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include "pages/choice_page.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <memory>

struct page_fixture {
    std::unique_ptr<test_installation> inst;
    std::unique_ptr<messagebox_recorder> boxes;

    bool start() {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>();
        if (!inst->ok() || !inst->start()) {
            qWarning() << "installation:" << inst->error();
            return false;
        }
        // The test's own question rows only.
        for (const char* table : {"sel_k", "type_k", "ksksxx"})
            if (!sqlca.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table))) return false;
        gs_examcode = QStringLiteral("11111111111");
        themode = false;
        return QDir().mkpath(backup_folder());
    }
    void stop() {
        boxes.reset();
        inst.reset();
    }

    QString backup_folder() const { return paths::examinee_backup_folder(testdir, gs_examcode); }
    QString examini() const { return backup_folder() + QStringLiteral("/exam.ini"); }
    QString godini() const { return gs_path + QStringLiteral("god.ini"); }

    void ini(const QString& section, const QString& key, const QString& value) const {
        QCOMPARE(setprofilestring(examini(), section, key, value), 1);
    }
    QString ini(const QString& section, const QString& key) const {
        return profilestring(examini(), section, key, QStringLiteral("<missing>"));
    }
    QByteArray examini_bytes() const {
        QFile f(examini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The drawn questions of a choice section: question n is group "1",
    // number n of that group; codes[n - 1] is stored as its answer unless it
    // is "-" (no key).
    void draw(const QString& section, int total, const QStringList& codes = {}) const {
        ini(section, QStringLiteral("total"), QString::number(total));
        for (int n = 1; n <= total; ++n) {
            ini(section, QStringLiteral("type%1").arg(n), QStringLiteral("1"));
            ini(section, QStringLiteral("num%1").arg(n), QString::number(n));
            const QString c = codes.value(n - 1, QStringLiteral("-"));
            if (c != QLatin1String("-")) ini(section, QStringLiteral("ans%1").arg(n), c);
        }
    }

    // A question-bank row of sel_k; a null QVariant stores NULL.
    static bool sel_k(int sm, const QString& type, int no, const QVariant& tm, const QVariant& o1,
                      const QVariant& o2, const QVariant& o3, const QVariant& o4) {
        return sqlca.exec(
            QStringLiteral("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_tm, chk_1, chk_2, chk_3, "
                           "chk_4, chk_answ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {sm, type, no, tm, o1, o2, o3, o4, QStringLiteral("1000")});
    }
    // Questions 1..count of group "1" with recognisable texts.
    static bool sel_k_series(int sm, int count) {
        for (int n = 1; n <= count; ++n)
            if (!sel_k(sm, QStringLiteral("1"), n, stem(sm, n), QStringLiteral("甲%1").arg(n),
                       QStringLiteral("乙%1").arg(n), QStringLiteral("丙%1").arg(n),
                       QStringLiteral("丁%1").arg(n)))
                return false;
        return true;
    }
    static QString stem(int sm, int n) { return QStringLiteral("第%1题（%2）题干").arg(n).arg(sm); }
    static QString text_of(int sm, int n) {
        return stem(sm, n) +
               QStringLiteral("\r\n\r\nＡ：甲%1\r\n\r\nＢ：乙%1\r\n\r\nＣ：丙%1\r\n\r\nＤ：丁%1").arg(n);
    }

    static bool type_k(int id, const QVariant& memo) {
        return sqlca.exec(QStringLiteral("INSERT INTO type_k (type_id, type_memo) VALUES (?, ?)"),
                          {id, memo});
    }
};

// Clicks the list item at position (from 1) with the mouse.
inline void click_item(QListWidget* list, int position) {
    QListWidgetItem* item = list->item(position - 1);
    QVERIFY(item);
    list->scrollToItem(item);
    const QRect r = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// The list's item texts, in order.
inline QStringList items_of(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Position (from 1) of the selected list item, 0 when none is.
inline int selected_position(QListWidget* list) {
    const auto sel = list->selectedItems();
    return sel.isEmpty() ? 0 : list->row(sel.first()) + 1;
}

// The ticks of the four option buttons as an answer code ("0100").
inline QString ticks(const choice_page& p) {
    QString t;
    for (QAbstractButton* b : {p.rb_1, p.rb_2, p.rb_3, p.rb_4})
        t += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return t;
}

// The option button of letter A to D.
inline QAbstractButton* option(const choice_page& p, QChar letter) {
    switch (letter.unicode()) {
    case 'A':
        return p.rb_1;
    case 'B':
        return p.rb_2;
    case 'C':
        return p.rb_3;
    default:
        return p.rb_4;
    }
}
