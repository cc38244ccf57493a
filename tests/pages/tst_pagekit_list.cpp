// The question list's item replacement: whatever the list and its selection,
// list_replaceitem() leaves the list exactly as deleting the item and adding
// the new text do (items, selection, current item).
#include "pages/pagekit.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

namespace {

struct list_state {
    QStringList items;
    int selected = -1; // row, -1: none
    int current = -1;
    bool operator==(const list_state&) const = default;
};

list_state state_of(const QListWidget& list) {
    list_state s;
    for (int i = 0; i < list.count(); ++i)
        s.items << list.item(i)->text();
    const auto sel = list.selectedItems();
    s.selected = sel.isEmpty() ? -1 : list.row(sel.first());
    s.current = list.currentRow();
    return s;
}

QString describe(const list_state& s) {
    return QStringLiteral("items %1 selected %2 current %3")
        .arg(s.items.join(QLatin1Char('|')))
        .arg(s.selected)
        .arg(s.current);
}

} // namespace

class tst_pagekit_list : public QObject {
    Q_OBJECT

    static void fill(QListWidget& list, const QStringList& items, int select) {
        for (const QString& t : items)
            pagekit::list_additem(&list, t);
        if (select >= 1) pagekit::list_selectitem(&list, select);
    }

private slots:
    void replaceAsDeleteThenAdd_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("select"); // position, 0: none
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        const QStringList five{"001：Ｘ", "002：Ｘ", "003：Ｘ", "004：Ｘ", "005：Ｘ"};
        QTest::newRow("selected item answered") << five << 3 << 3 << "003：Ｂ";
        QTest::newRow("other item selected") << five << 1 << 4 << "004：Ａ";
        QTest::newRow("nothing selected") << five << 0 << 2 << "002：Ｃ";
        QTest::newRow("first item") << five << 1 << 1 << "001：Ｄ";
        QTest::newRow("last item") << five << 5 << 5 << "005：ＡＢ";
        QTest::newRow("same text") << five << 2 << 2 << "002：Ｘ";
        QTest::newRow("only item") << QStringList{"001：Ｘ"} << 1 << 1 << "001：Ａ";
        QTest::newRow("text moves down the order") << five << 2 << 2 << "004：Ｙ";
        QTest::newRow("text moves up the order") << five << 4 << 4 << "000：Ａ";
        QTest::newRow("equal neighbour text") << five << 0 << 2 << "003：Ｘ";
        QTest::newRow("position past the end adds") << five << 2 << 6 << "006：Ａ";
        QTest::newRow("empty list adds") << QStringList{} << 0 << 1 << "001：Ａ";
    }
    void replaceAsDeleteThenAdd() {
        QFETCH(QStringList, items);
        QFETCH(int, select);
        QFETCH(int, position);
        QFETCH(QString, text);
        QListWidget expected, replaced;
        fill(expected, items, select);
        fill(replaced, items, select);
        int selections = 0;
        connect(&replaced, &QListWidget::itemSelectionChanged, this, [&] { ++selections; });

        pagekit::list_deleteitem(&expected, position);
        pagekit::list_additem(&expected, text);
        pagekit::list_replaceitem(&replaced, position, text);

        const list_state want = state_of(expected), got = state_of(replaced);
        QVERIFY2(got == want, qPrintable(QStringLiteral("got %1, want %2").arg(describe(got), describe(want))));
        QCOMPARE(selections, 0); // a change from code raises no selection event
    }
};

QTEST_MAIN(tst_pagekit_list)
#include "tst_pagekit_list.moc"
