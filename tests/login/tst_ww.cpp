#include "login/ww.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QHostAddress>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

// The address test window: the entries of its list and the position each
// choice reports, and the address its button shows in a real message box.
class tst_ww : public QObject {
    Q_OBJECT

    ww* openWw()
    {
        ww* w = open_window<ww>();
        return w;
    }

    // The real box: shows what is asked, answered with its OK button.
    void realBox(const std::function<void()>& act, QString* title, QString* text)
    {
        install_qt_messagebox();
        *title = QStringLiteral("unset");
        QTimer::singleShot(50, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    *title = box->windowTitle();
                    *text = box->text();
                    box->buttons().first()->click();
                }
        });
        act();
        set_messagebox_handler(nullptr);
    }

private slots:
    void cleanup()
    {
        if (auto* w = window_var<ww>().data()) w->close_window();
        QTest::qWait(20);
    }

    void opensWithItsLook()
    {
        ww* w = openWw();
        QCOMPARE(w->windowTitle(), QStringLiteral("Untitled"));
        QCOMPARE(w->cb_1->text(), QStringLiteral("none"));
        QStringList entries;
        for (int i = 0; i < w->ddlb_1->count(); ++i) entries << w->ddlb_1->itemText(i);
        QCOMPARE(entries, (QStringList{"dasfasd", "asdf", "asd", "fas", "df", "asdf", "asdfasdfasdf"}));
        QCOMPARE(w->ddlb_1->currentIndex(), -1);
        QVERIFY(!w->ddlb_1->isEditable());
    }

    // The box's title is the chosen entry's position, counted from 1; the
    // second "asdf" is the sixth entry.
    void choiceReportsItsPosition_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::newRow("first") << 0 << "1";
        QTest::newRow("second asdf") << 5 << "6";
        QTest::newRow("last") << 6 << "7";
    }
    void choiceReportsItsPosition()
    {
        QFETCH(int, row);
        QFETCH(QString, title);
        messagebox_recorder boxes;
        ww* w = openWw();
        w->ddlb_1->setFocus();
        // Choose with the keyboard as a user does: down from nothing chosen.
        for (int i = 0; i <= row; ++i) QTest::keyClick(w->ddlb_1, Qt::Key_Down);
        QCOMPARE(w->ddlb_1->currentIndex(), row);
        QCOMPARE(boxes.calls.size(), row + 1);
        QCOMPARE(boxes.calls.last().title, title);
        QCOMPARE(boxes.calls.last().text, QString());
    }

    void choiceInARealBox()
    {
        ww* w = openWw();
        QString title, text;
        realBox([&] { w->ddlb_1->setCurrentIndex(5); }, &title, &text);
        QCOMPARE(title, QStringLiteral("6"));
        QCOMPARE(text, QString());
    }

    // The button shows the machine's IPv4 address under an empty title.
    void buttonShowsTheAddress()
    {
        ww* w = openWw();
        QString title, text;
        realBox([&] { w->cb_1->click(); }, &title, &text);
        QCOMPARE(title, QString());
        QHostAddress addr;
        QVERIFY2(addr.setAddress(text), qPrintable(text));
        QCOMPARE(addr.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(QNetworkInterface::allAddresses().contains(addr));
        // The loopback address only when the machine has no other IPv4 address.
        bool other = false;
        for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces())
            if (!nif.flags().testFlag(QNetworkInterface::IsLoopBack) && nif.flags().testFlag(QNetworkInterface::IsRunning))
                for (const QNetworkAddressEntry& e : nif.addressEntries())
                    other = other || e.ip().protocol() == QAbstractSocket::IPv4Protocol;
        QCOMPARE(addr.isLoopback(), !other);
        QVERIFY(w->isVisible());
    }
};

QTEST_MAIN(tst_ww)
#include "tst_ww.moc"
