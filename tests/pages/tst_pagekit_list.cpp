// The question list's item replacement: whatever the list and its selection,
// list_replaceitem() leaves the list exactly as deleting the item and adding
// the new text do (items, selection, current item). And the question list,
// which draws less again when it loses the focus, leaves on screen what a
// fresh paint of it shows.
#include "pages/pagekit.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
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

    void screenAfterFocusLossIsAFreshPaint_data() {
        QTest::addColumn<bool>("distinct"); // inactive colours differ from the active ones
        QTest::addColumn<int>("select");    // position clicked, 0: none
        QTest::addColumn<bool>("answer");   // the option's click replaces the selected item
        QTest::newRow("picked item") << false << 3 << false;
        QTest::newRow("picked item answered") << false << 3 << true;
        QTest::newRow("item scrolled to") << false << 37 << true;
        QTest::newRow("nothing picked") << false << 0 << false;
        QTest::newRow("inactive colours differ") << true << 3 << false;
        QTest::newRow("inactive colours differ, answered") << true << 5 << true;
    }
    // The window as the screen shows it after the examinee picks a question
    // in the list and clicks an option (the list loses the focus) is what a
    // fresh paint of the whole window gives.
    void screenAfterFocusLossIsAFreshPaint() {
        QFETCH(bool, distinct);
        QFETCH(int, select);
        QFETCH(bool, answer);
        QWidget window;
        window.resize(220, 220);
        if (distinct) {
            QPalette p = window.palette();
            p.setColor(QPalette::Inactive, QPalette::Text, Qt::darkGreen);
            p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::red);
            p.setColor(QPalette::Inactive, QPalette::Base, Qt::yellow);
            window.setPalette(p);
        }
        auto* list = new pagekit::question_list(&window);
        list->setGeometry(10, 10, 80, 180);
        auto* option = new QRadioButton(QStringLiteral("Ａ"), &window);
        option->setGeometry(110, 10, 60, 20);
        for (int n = 1; n <= 40; ++n)
            pagekit::list_additem(list, QStringLiteral("%1：Ｘ").arg(n, 3, 10, QLatin1Char('0')));
        connect(option, &QAbstractButton::clicked, list, [&] {
            const int row = list->currentRow();
            if (answer && row >= 0)
                pagekit::list_replaceitem(list, row + 1, QStringLiteral("%1：Ａ").arg(row + 1, 3, 10, QLatin1Char('0')));
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (select > 0) {
            QListWidgetItem* item = list->item(select - 1);
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        } else {
            list->setFocus();
        }
        QTRY_VERIFY(list->hasFocus());
        QCoreApplication::processEvents();

        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(!list->hasFocus());
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
        QTest::qWait(20); // a delayed layout of the list runs on a timer

        const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), fresh.size());
        QVERIFY2(shown == fresh, "the screen differs from a fresh paint");
    }

    // A damaged answer file is copied aside from a regular file only: a FIFO
    // in its place holds the page up for no time, no copy is made, and the
    // write it guards must not happen.
    void damagedFileAsideOnlyFromARegularFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath("exam.ini");
        fifo_watchdog watchdog;
        QVERIFY(watchdog.make(file));
        pagekit::mark_damaged(file);
        QVERIFY(!pagekit::keep_damaged_aside(file));
        QVERIFY2(!watchdog.fired(), "the copy waited on the FIFO");
        QCOMPARE(pagekit::damaged_copy(file), QString());
        QCOMPARE(QDir(dir.path()).entryList({"exam.ini.bad-*"}, QDir::AllEntries | QDir::System), QStringList());
    }
};

QTEST_MAIN(tst_pagekit_list)
#include "tst_pagekit_list.moc"
