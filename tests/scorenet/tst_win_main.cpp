// The score client window against real UDP peers on 127.0.0.1. It binds the
// client port 6666 (resource lock udp6666).
#include "app/globals.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "scorenet/score_datagram.h"
#include "scorenet/win_main.h"
#include "scorenet/winsock.h"
#include "support/testenv.h"
#include "udp_peer.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QHostInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

const QByteArray k_ack("QVRX-ScoreACK");
const QHostAddress k_loop(QStringLiteral("127.0.0.1"));
constexpr quint16 k_client_port = 6666;

// Notes every time a score client window is shown.
class show_watch : public QObject {
public:
    bool shown = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<win_main*>(o)) shown = true;
        return false;
    }
};

QString netIni() { return gs_path + QStringLiteral("net.ini"); }

void writeNet(const QString& content)
{
    QFile f(netIni());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.toLatin1());
}

void writeBytes(const QByteArray& content)
{
    QFile f(netIni());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Text as UTF-16, low byte first (what an editor's "Unicode" gives).
QByteArray utf16le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray readNet()
{
    QFile f(netIni());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void netFor(quint16 port)
{
    writeNet(QStringLiteral("[Server]\r\nServerIP=127.0.0.1\r\nServerPort=%1\r\n").arg(port));
}

// Runs f on the open window once it exists (from inside the opener's wait).
void onWindow(std::function<void(win_main*)> f)
{
    QTimer::singleShot(100, [f] {
        win_main* w = window_var<win_main>();
        if (w) f(w);
    });
}

} // namespace

class tst_win_main : public QObject {
    Q_OBJECT
    test_installation* inst = nullptr;
    show_watch watch;
    udp_peer* server = nullptr;
    QElapsedTimer clock;

    QString open(const QString& parm)
    {
        watch.shown = false;
        clock.start();
        return open_response<win_main>(parm);
    }
    qint64 elapsed() const { return clock.elapsed(); }
    // A manual send of what the person typed (an empty text keeps the value
    // the window shows), its real box answered with Enter; the window's result.
    QString manualSend(const QString& ip, const QString& port, real_box& box)
    {
        install_qt_messagebox();
        onWindow([&](win_main* w) {
            if (!ip.isEmpty()) w->sle_ip->setText(ip);
            if (!port.isEmpty()) w->sle_port->setText(port);
            box.answer_with(Qt::Key_Return);
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
        });
        const QString result = open(QStringLiteral("handsend"));
        set_messagebox_handler(nullptr);
        return result;
    }
    // "At once": well before the 5-second limit of waiting for the server,
    // however loaded the machine; and what a loaded machine may add to a wait.
    static constexpr qint64 at_once_ms = win_main::limit_seconds * 1000 - 1000;
    static constexpr qint64 slack_ms = 10000;

private slots:
    void initTestCase()
    {
        inst = new test_installation;
        QVERIFY2(inst->start(), qPrintable(inst->error()));
        qApp->installEventFilter(&watch);
    }
    void cleanupTestCase()
    {
        qApp->removeEventFilter(&watch);
        delete inst;
    }

    void init()
    {
        QVERIFY(sqlca.exec(QStringLiteral("DELETE FROM ksfshk")));
        QVERIFY(sqlca.exec(QStringLiteral("DELETE FROM ksxx")));
        QVERIFY(sqlca.exec(QStringLiteral("INSERT INTO ksxx (examcode, stuname) VALUES (?, ?)"),
                           {QStringLiteral("E001"), QStringLiteral("张三")}));
        QVERIFY(sqlca.exec(
            QStringLiteral("INSERT INTO ksfshk (examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, "
                           "sc_net, sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("E001"), 1, 85.0, 7.5, 0.0, 12.25, 10.0, gd_zero, 3.0, 8.5, 16.0, 2.0}));
        gs_examcode = QStringLiteral("E001");
        server = new udp_peer(k_loop);
        QVERIFY(server->ok());
        server->reply = k_ack;
        netFor(server->port());
    }

    void cleanup()
    {
        delete server;
        server = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window_var<win_main>().isNull());
    }

    void autosendSendsTheExactDatagram()
    {
        const QByteArray netBefore = readNet();
        bool visibleAtSend = true;
        server->on_receive = [&](const udp_peer::received&) {
            visibleAtSend = window_var<win_main>() && window_var<win_main>()->isVisible();
        };
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
        QVERIFY(elapsed() >= win_main::ack_close_ms - 20);
        QVERIFY(elapsed() < at_once_ms);
        QVERIFY(!visibleAtSend);
        QVERIFY(!watch.shown);
        QCOMPARE(server->datagrams.size(), 1);
        const QByteArray want = "QVRX-TheScore-" + QHostInfo::localHostName().toLatin1() +
                                "\\\xD5\xC5\xC8\xFD\\E001\\1\\85\\7.5\\0\\12.25\\10\\-1379\\3\\8.5\\16\\2";
        QCOMPARE(server->datagrams[0].data, want);
        QCOMPARE(server->datagrams[0].port, k_client_port);
        QCOMPARE(message.stringparm, QStringLiteral("sendok"));
        QCOMPARE(readNet(), netBefore);
    }

    void acceptedReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("exactly 13 bytes") << k_ack;
        QTest::newRow("any byte 5") << QByteArray("QVRX\x01ScoreACK");
        QTest::newRow("longer") << QByteArray("QVRX ScoreACK E001 stored");
    }
    void acceptedReplies()
    {
        QFETCH(QByteArray, reply);
        server->reply = reply;
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
    }

    void ignoredReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("fromAddress"); // "" = the server itself
        QTest::newRow("12 bytes") << QByteArray("QVRX-ScoreAC") << QString();
        QTest::newRow("word in lower case") << QByteArray("QVRX-Scoreack") << QString();
        QTest::newRow("head in lower case") << QByteArray("qvrx-ScoreACK") << QString();
        QTest::newRow("from another port") << k_ack << QStringLiteral("127.0.0.1");
        QTest::newRow("from another address") << k_ack << QStringLiteral("127.0.0.2");
    }
    void ignoredReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, fromAddress);
        udp_peer other(fromAddress.isEmpty() ? QHostAddress(QHostAddress::LocalHost)
                                             : QHostAddress(fromAddress));
        if (!other.ok()) QSKIP("cannot bind the other sender's address");
        udp_peer& sender = fromAddress.isEmpty() ? *server : other;
        server->reply.clear();
        server->on_receive = [&](const udp_peer::received& r) { sender.send(reply, r.from, r.port); };
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("error"));
        QVERIFY(elapsed() >= win_main::limit_seconds * 1000 - 100);
        QCOMPARE(server->datagrams.size(), 1);
        QVERIFY(!watch.shown);
    }

    void foreignRepliesDoNotHideTheAcknowledgement()
    {
        udp_peer other(k_loop);
        server->reply = k_ack;
        server->reply_delay_ms = 300;
        server->on_receive = [&](const udp_peer::received& r) {
            other.send(k_ack, r.from, r.port);
            server->send("QVRX-nothing", r.from, r.port);
        };
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
        QVERIFY(elapsed() >= 300 + win_main::ack_close_ms - 20);
    }

    void noReplyGivesErrorAfterTheLimit()
    {
        server->reply.clear();
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("error"));
        // The limit is 5 seconds.
        QVERIFY(elapsed() >= 4900);
        QVERIFY(elapsed() < win_main::limit_seconds * 1000 + slack_ms);
        QVERIFY(!watch.shown);
    }

    void lateAcknowledgementStopsTheLimit()
    {
        // The reply lands less than the 0.2-second close before the limit.
        server->reply_delay_ms = win_main::limit_seconds * 1000 - 150;
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
        QVERIFY(elapsed() >= win_main::limit_seconds * 1000 - 50);
    }

    void noScoreRowGivesErrorAtOnce_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::newRow("autosend") << "autosend";
        QTest::newRow("handsend") << "handsend";
    }
    void noScoreRowGivesErrorAtOnce()
    {
        QFETCH(QString, parm);
        QVERIFY(sqlca.exec(QStringLiteral("DELETE FROM ksfshk")));
        QCOMPARE(open(parm), QStringLiteral("noscore"));
        QVERIFY(elapsed() < at_once_ms);
        QVERIFY(!watch.shown);
        QTest::qWait(100);
        QCOMPARE(server->datagrams.size(), 0);
    }

    void busyClientPortGivesErrorAtOnce()
    {
        {
            udp_peer holder(QHostAddress::AnyIPv4, k_client_port);
            QVERIFY(holder.ok());
            QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("error"));
            QVERIFY(elapsed() < at_once_ms);
            QVERIFY(!watch.shown);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(server->datagrams.size(), 0);
        // With the port free again the next opening sends.
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
    }

    void badServerPortGivesErrorAtOnce_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("one past the highest") << "65536";
        QTest::newRow("too large") << "70000";
        QTest::newRow("not a number") << "abc";
        QTest::newRow("zero") << "0";
    }
    void badServerPortGivesErrorAtOnce()
    {
        QFETCH(QString, port);
        writeNet(QStringLiteral("[Server]\r\nServerIP=127.0.0.1\r\nServerPort=") + port +
                 QStringLiteral("\r\n"));
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("error"));
        QVERIFY(elapsed() < at_once_ms);
        QVERIFY(!watch.shown);
    }

    // An address that names no server, in each of its forms, or a name that
    // stands for it: sent there, the score reached whatever listens on this
    // machine, whose acknowledgement came from another address and was
    // reported as a failure (and a second send made a duplicate). Nothing is
    // sent: a peer listening on every address of this machine sees nothing.
    void addressOfNoServerIsRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("::") << "::";
        QTest::newRow("0.0.0.0") << "0.0.0.0";
        QTest::newRow("::0") << "::0";
        QTest::newRow("0:0::0") << "0:0::0";
        QTest::newRow("::ffff:0.0.0.0") << "::ffff:0.0.0.0";
        QTest::newRow("0:0:0:0:0:0:0:0 with spaces") << " 0:0:0:0:0:0:0:0 ";
        QTest::newRow("name 0 (resolves to 0.0.0.0)") << "0";
        // A multicast or broadcast address: the server there stored the
        // score and answered from its own address, and a second send stored
        // it twice.
        QTest::newRow("multicast 224.0.0.1") << "224.0.0.1";
        QTest::newRow("multicast, IPv4-mapped") << "::ffff:239.255.255.250";
        QTest::newRow("IPv6 multicast") << "ff02::1";
        QTest::newRow("limited broadcast") << "255.255.255.255";
        QTest::newRow("name 0xe0000001 (224.0.0.1)") << "0xe0000001";
    }
    void addressOfNoServerIsRefused()
    {
        QFETCH(QString, address);
        loopback_only guard;
        udp_peer any{QHostAddress(QHostAddress::Any)};
        QVERIFY(any.ok());
        any.reply = k_ack;
        writeNet(QStringLiteral("[Server]\r\nServerIP=%1\r\nServerPort=%2\r\n").arg(address).arg(any.port()));
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("error"));
        QVERIFY(elapsed() < at_once_ms);
        QVERIFY(!watch.shown);
        QTest::qWait(200);
        QVERIFY(guard.tried.isEmpty());
        QCOMPARE(any.datagrams.size(), 0);
        QCOMPARE(server->datagrams.size(), 0);
        QVERIFY2(win_main::last_failure().contains(QStringLiteral("不是任何服务器的地址")),
                 qPrintable(win_main::last_failure()));
    }

    // Typed by the person: a real box names the address, what kind it is
    // and says why nothing went out.
    void manualSendToAddressOfNoServer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("::") << "::" << QStringLiteral("分数没有发送：服务器地址“::”不是任何服务器的地址。");
        QTest::newRow("multicast")
            << "224.0.0.1" << QStringLiteral("分数没有发送：服务器地址“224.0.0.1”是组播地址，不是任何服务器的地址。");
        QTest::newRow("broadcast") << "255.255.255.255"
                                   << QStringLiteral("分数没有发送：服务器地址“255.255.255.255”是广播地址，"
                                                     "不是任何服务器的地址。");
        QTest::newRow("a name for a multicast address")
            << "224.1" << QStringLiteral("分数没有发送：服务器地址“224.1”（224.0.0.1）是组播地址，不是任何服务器的地址。");
    }
    void manualSendToAddressOfNoServer()
    {
        QFETCH(QString, address);
        QFETCH(QString, text);
        loopback_only guard;
        udp_peer any{QHostAddress(QHostAddress::Any)};
        QVERIFY(any.ok());
        any.reply = k_ack;
        real_box box;
        QCOMPARE(manualSend(address, QString::number(any.port()), box), QStringLiteral("error"));
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QCOMPARE(box.text, text);
        QTest::qWait(200);
        QVERIFY(guard.tried.isEmpty());
        QCOMPARE(any.datagrams.size(), 0);
    }

    // The score server on another address than 127.0.0.1, IPv4 or IPv6: the
    // message goes there from the client port and its acknowledgement counts.
    void serverOnAnotherAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("127.0.0.2") << "127.0.0.2";
        QTest::newRow("IPv6 ::1") << "::1";
    }
    void serverOnAnotherAddress()
    {
        QFETCH(QString, address);
        udp_peer other{QHostAddress(address)};
        if (!other.ok()) QSKIP("cannot bind the server's address");
        other.reply = k_ack;
        writeNet(QStringLiteral("[Server]\r\nServerIP=%1\r\nServerPort=%2\r\n").arg(address).arg(other.port()));
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
        QVERIFY(elapsed() < at_once_ms);
        QCOMPARE(other.datagrams.size(), 1);
        QCOMPARE(other.datagrams[0].port, k_client_port);
        QVERIFY(other.datagrams[0].data.startsWith("QVRX-TheScore-"));
        QCOMPARE(server->datagrams.size(), 0);
    }

    // Replies that land on the client port together: every one is read, so
    // the acknowledgement is found whether it comes first or second.
    void repliesArrivingTogether_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("result");
        QTest::newRow("foreign, then the acknowledgement") << QByteArray("QVRX-nothing") << k_ack << "sendok";
        QTest::newRow("the acknowledgement, then foreign") << k_ack << QByteArray("QVRX-nothing") << "sendok";
        QTest::newRow("two acknowledgements") << k_ack << k_ack << "sendok";
        QTest::newRow("two foreign") << QByteArray("QVRX-nothing") << QByteArray("QVRX-Scoreack") << "error";
    }
    void repliesArrivingTogether()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, result);
        server->reply.clear();
        // Sent back to back: both wait on the client port when the window looks.
        server->on_receive = [&](const udp_peer::received& r) {
            server->send(first, r.from, r.port);
            server->send(second, r.from, r.port);
        };
        QCOMPARE(open(QStringLiteral("autosend")), result);
        if (result == QLatin1String("sendok")) QVERIFY(elapsed() < at_once_ms);
        QCOMPARE(server->datagrams.size(), 1);
    }

    // A port typed by the person that no port can be: nothing is sent, and a
    // box (a real one) says which port and why; the opener gets "error".
    void manualSendWithAnImpossiblePort_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("65536") << "65536";
        QTest::newRow("0") << "0";
        QTest::newRow("not a number") << "88a";
    }
    void manualSendWithAnImpossiblePort()
    {
        QFETCH(QString, port);
        real_box box;
        QCOMPARE(manualSend(QString(), port, box), QStringLiteral("error"));
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.contains(QStringLiteral("“") + port + QStringLiteral("”")) &&
                     box.text.contains(QStringLiteral("1 到 65535")),
                 qPrintable(box.text));
        QCOMPARE(server->datagrams.size(), 0);
    }

    void hostNameAsServerAddress()
    {
        if (QHostInfo::fromName(QStringLiteral("localhost")).addresses().isEmpty())
            QSKIP("no localhost entry");
        writeNet(QStringLiteral("[Server]\r\nServerIP=localhost\r\nServerPort=%1\r\n").arg(server->port()));
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
    }

    void missingServerPortOpensTheManualWindow()
    {
        writeNet(QStringLiteral("[Server]\r\nServerIP=127.0.0.1\r\n"));
        const QByteArray netBefore = readNet();
        bool visible = false, enabled = false;
        QString ip = QStringLiteral("?"), port = QStringLiteral("?"), title;
        onWindow([&](win_main* w) {
            visible = w->isVisible();
            enabled = w->cb_1->isEnabled();
            ip = w->sle_ip->text();
            port = w->sle_port->text();
            title = w->windowTitle();
            w->close(); // from the title bar
        });
        const QString result = open(QStringLiteral("autosend"));
        QVERIFY(result != QStringLiteral("sendok"));
        QVERIFY(visible);
        QVERIFY(enabled);
        QCOMPARE(title, QStringLiteral("分数回收"));
        QCOMPARE(ip, QStringLiteral("127.0.0.1"));
        QCOMPARE(port, QString());
        QCOMPARE(server->datagrams.size(), 0);
        QCOMPARE(readNet(), netBefore);
    }

    // A net.ini that is there but cannot be read, or is no GBK text, gives no
    // address: a box (a real one) names it and why, then the address is
    // asked for; a FIFO in its place holds nothing up; the file stays as it is.
    void unreadableSettingsFileIsSaid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a FIFO") << "fifo" << QStringLiteral("不是普通文件");
        QTest::newRow("UTF-16 text") << "utf16" << QStringLiteral("UTF-16");
        QTest::newRow("NUL bytes") << "nul" << QStringLiteral("空字节");
    }
    void unreadableSettingsFileIsSaid()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        fifo_watchdog watchdog;
        const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + utf16le("[Server]\r\nServerIP=127.0.0.1\r\nServerPort=") +
                                 utf16le(QString::number(server->port()) + "\r\n");
        const QByteArray nul = "[Server]\r\nServerIP=127.0.0.1\r\nServerPort=" +
                               QByteArray::number(server->port()) + "\r\n" + QByteArray(1, '\0');
        QByteArray before;
        if (kind == "fifo") QVERIFY(watchdog.make(netIni()));
        else writeBytes(before = kind == "utf16" ? utf16 : nul);
        const auto restore = qScopeGuard([] { QFile::remove(netIni()); });
        install_qt_messagebox();
        real_box box;
        box.answer_with(Qt::Key_Return);
        bool visible = false;
        QString ip = QStringLiteral("?");
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            win_main* w = window_var<win_main>();
            if (!w || !w->isVisible() || qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
            poll.stop();
            visible = true;
            ip = w->sle_ip->text();
            w->close(); // from the title bar
        });
        poll.start(20);
        const QString result = open(QStringLiteral("autosend"));
        poll.stop();
        set_messagebox_handler(nullptr);
        QVERIFY2(!watchdog.fired(), "the score client waited on net.ini");
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("错误"));
        QVERIFY2(box.text.contains(QStringLiteral("“") + netIni() + QStringLiteral("”")) && box.text.contains(cause),
                 qPrintable(box.text));
        QVERIFY(result != QStringLiteral("sendok"));
        QVERIFY(visible);
        QCOMPARE(ip, QString());
        QCOMPARE(server->datagrams.size(), 0);
        if (kind == "fifo") QVERIFY(QFileInfo(netIni()).exists() && !QFileInfo(netIni()).isFile());
        else QVERIFY(readNet() == before);
    }

    // The manual send into a net.ini that is no GBK text: the address and
    // port cannot be saved, a box (a real one) says so naming the file, the
    // file stays byte for byte (nothing appended behind its bytes), and the
    // scores still go to the address typed.
    void manualSendIntoAnUndecodableFile()
    {
        const QByteArray before = QByteArray("\xFF\xFE", 2) + utf16le("[Server]\r\nClientPort=6666\r\n");
        writeBytes(before);
        const auto restore = qScopeGuard([] { QFile::remove(netIni()); });
        install_qt_messagebox();
        real_box opening, saving;
        opening.answer_with(Qt::Key_Return);
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            win_main* w = window_var<win_main>();
            if (!w || !w->isVisible() || qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
            poll.stop();
            w->sle_ip->setText(QStringLiteral("127.0.0.1"));
            w->sle_port->setText(QString::number(server->port()));
            saving.answer_with(Qt::Key_Return);
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
        });
        poll.start(20);
        const QString result = open(QStringLiteral("handsend"));
        poll.stop();
        set_messagebox_handler(nullptr);
        QVERIFY(opening.seen && saving.seen);
        QCOMPARE(saving.title, QStringLiteral("错误"));
        QVERIFY2(saving.text.contains(QStringLiteral("“") + netIni() + QStringLiteral("”")) &&
                     saving.text.contains(QStringLiteral("UTF-16")),
                 qPrintable(saving.text));
        QCOMPARE(result, QStringLiteral("sendok"));
        QCOMPARE(server->datagrams.size(), 1);
        QVERIFY(readNet() == before);
    }

    void handsendSavesTheAddressBeforeSending()
    {
        udp_peer second(k_loop);
        second.reply = k_ack;
        QString savedAtArrival;
        second.on_receive = [&](const udp_peer::received&) {
            savedAtArrival = profilestring(netIni(), QStringLiteral("Server"), QStringLiteral("ServerPort"),
                                           QStringLiteral("?"));
        };
        bool visible = false, enabledAfter = true;
        QString ip, port;
        onWindow([&](win_main* w) {
            visible = w->isVisible();
            ip = w->sle_ip->text();
            port = w->sle_port->text();
            w->sle_port->setText(QString::number(second.port()));
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
            enabledAfter = w->cb_1->isEnabled();
            w->cb_1->click(); // pressing again sends nothing more
        });
        QCOMPARE(open(QStringLiteral("handsend")), QStringLiteral("sendok"));
        QVERIFY(visible);
        QCOMPARE(ip, QStringLiteral("127.0.0.1"));
        QCOMPARE(port, QString::number(server->port()));
        QVERIFY(!enabledAfter);
        QCOMPARE(savedAtArrival, QString::number(second.port()));
        QCOMPARE(second.datagrams.size(), 1);
        QCOMPARE(server->datagrams.size(), 0);
        // The next automatic opening uses the saved values.
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
        QVERIFY(!watch.shown);
        QCOMPARE(second.datagrams.size(), 2);
    }

    void manualSendWithEmptyAddress()
    {
        onWindow([&](win_main* w) {
            w->sle_ip->clear();
            w->cb_1->click();
        });
        QCOMPARE(open(QStringLiteral("handsend")), QStringLiteral("error"));
        QVERIFY(elapsed() < at_once_ms);
        QCOMPARE(profilestring(netIni(), QStringLiteral("Server"), QStringLiteral("ServerIP"),
                               QStringLiteral("?")),
                 QString());
        QCOMPARE(server->datagrams.size(), 0);
        // Now an automatic opening falls back to the manual window.
        bool visible = false;
        onWindow([&](win_main* w) {
            visible = w->isVisible();
            w->close();
        });
        QVERIFY(open(QStringLiteral("autosend")) != QStringLiteral("sendok"));
        QVERIFY(visible);
    }

    void otherOpeningTextsSendAutomatically_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::newRow("none") << QString();
        QTest::newRow("other word") << "xyz";
        QTest::newRow("handsend in other case") << "Handsend";
    }
    void otherOpeningTextsSendAutomatically()
    {
        QFETCH(QString, parm);
        QCOMPARE(open(parm), QStringLiteral("sendok"));
        QVERIFY(!watch.shown);
        QCOMPARE(server->datagrams.size(), 1);
    }

    void datagramBeforeTheSendIsNotTheAcknowledgement()
    {
        server->reply.clear();
        bool stillOpen = false;
        onWindow([&](win_main* w) {
            // The socket is bound (its reset after a failed call) before anything is sent,
            // and an acknowledgement from the server's own address and port arrives.
            w->serversock_error(0, QString());
            server->send(k_ack, k_loop, k_client_port);
            QTest::qWait(300);
            stillOpen = !w->is_closed() && !w->t_1->isActive();
            w->cb_1->click();
        });
        QCOMPARE(open(QStringLiteral("handsend")), QStringLiteral("error"));
        QVERIFY(stillOpen);
        QCOMPARE(server->datagrams.size(), 1);
    }

    // A datagram that lands on the client port after the bind and before the
    // send is dropped: it cannot be the reply to a message not yet sent.
    void datagramBetweenBindAndSendIsDropped()
    {
        server->reply.clear();
        winsock::set_bound_hook([this] {
            server->send(k_ack, k_loop, k_client_port);
            QThread::msleep(100); // it is waiting on the socket now
        });
        const QString result = open(QStringLiteral("autosend"));
        winsock::set_bound_hook(nullptr);
        QCOMPARE(result, QStringLiteral("error"));
        QCOMPARE(server->datagrams.size(), 1);
    }

    void retryRightAfterwardsBindsAgain()
    {
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
        QCOMPARE(server->datagrams.size(), 2);
    }

    void againstTheScoreServerProgram()
    {
        QProcess prog;
        QByteArray out;
        connect(&prog, &QProcess::readyReadStandardOutput, this,
                [&] { out += prog.readAllStandardOutput(); });
        prog.start(QStringLiteral(SCORESERVER_PROGRAM), {QStringLiteral("0"), QStringLiteral("127.0.0.1")});
        QVERIFY(prog.waitForStarted(5000));
        QTRY_VERIFY(out.contains('\n'));
        const auto m = QRegularExpression(QStringLiteral(":(\\d+)")).match(QString::fromUtf8(out));
        QVERIFY(m.hasMatch());
        netFor(quint16(m.captured(1).toUInt()));
        QCOMPARE(open(QStringLiteral("autosend")), QStringLiteral("sendok"));
        QTRY_VERIFY(out.contains("acknowledged"));
        QVERIFY(QString::fromUtf8(out).contains(QStringLiteral("examcode=E001 name=张三 status=1")));
        prog.kill();
        prog.waitForFinished(5000);
    }
};

QTEST_MAIN(tst_win_main)
#include "tst_win_main.moc"
