// The socket control: property checks raising the hosting layer's error event,
// binding, sending GBK bytes, fetching with the sender's address, dropping
// what is not fetched or waits on the socket. Uses free ports only.
#include "platform/gbk.h"
#include "scorenet/winsock.h"
#include "udp_peer.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// A control bound to a free port on every interface.
bool bindFree(winsock& s)
{
    // The && chain stops at the first refused step, so a false result can come from set_protocol,
    // set_localport or bind; local port "0" leaves the choice of port to the system, which is why
    // boundPort is needed to learn it.
    return s.set_protocol(winsock::udp) && s.set_localport(QStringLiteral("0")) && s.bind();
}

// Returns 0 on any failure, and 0 is never a bound port, so callers check for it; as a side effect
// the control is left aimed at the peer's address and port.
quint16 boundPort(winsock& s, udp_peer& peer)
{
    // Learn the control's port from a datagram it sends to the peer.
    const qsizetype before = peer.datagrams.size();
    s.set_remotehost(QStringLiteral("127.0.0.1"));
    s.set_remoteport(QString::number(peer.port()));
    if (!s.senddata(QStringLiteral("hello"))) return 0;
    // Waits up to 2000 ms; the port read is the source port the peer saw, which is the port the
    // control is bound to.
    if (!QTest::qWaitFor([&] { return peer.datagrams.size() > before; }, 2000)) return 0;
    return peer.datagrams.last().port;
}

} // namespace

class tst_winsock : public QObject {
    Q_OBJECT
private slots:
    // Each refused call must raise exactly one error event, so the counts after each group show
    // that no refusal went silent and none raised two.
    void failedCallsRaiseTheErrorEvent()
    {
        winsock s;
        QSignalSpy err(&s, &winsock::error);
        QVERIFY(!s.set_protocol(winsock::tcp));
        QVERIFY(!s.set_localport(QStringLiteral("abc")));
        QVERIFY(!s.set_localport(QStringLiteral("70000")));
        QVERIFY(!s.set_remoteport(QString()));
        QVERIFY(!s.bind()); // protocol still TCP
        // Five refusals so far: TCP protocol, "abc", "70000", an empty remote port, and bind while
        // the protocol is still TCP; only the first one's code is checked.
        QCOMPARE(err.size(), 5);
        QCOMPARE(err.at(0).at(0).toUInt(), unsigned(winsock::err_invalid_property_value));
        QVERIFY(s.set_protocol(winsock::udp));
        // Blanks around the number are accepted, so the port text is trimmed before it is checked.
        QVERIFY(s.set_localport(QStringLiteral(" 0 ")));
        QVERIFY(s.bind());
        QVERIFY(!s.bind()); // bound already
        // The second bind on a bound control is the sixth error.
        QCOMPARE(err.size(), 6);
        // After close the control can bind again without its protocol or local port being set
        // anew.
        QVERIFY(s.close());
        QVERIFY(s.bind());
    }

    // The holder takes a free port on every IPv4 address; the control asking for that same port
    // must be refused with the address-in-use code, one error only, and must not count as bound.
    void busyPortFailsToBind()
    {
        udp_peer holder(QHostAddress::AnyIPv4);
        QVERIFY(holder.ok());
        winsock s;
        QSignalSpy err(&s, &winsock::error);
        QVERIFY(s.set_protocol(winsock::udp));
        QVERIFY(s.set_localport(QString::number(holder.port())));
        QVERIFY(!s.bind());
        QCOMPARE(err.size(), 1);
        QCOMPARE(err.at(0).at(0).toUInt(), unsigned(winsock::err_address_in_use));
        QVERIFY(!s.is_bound());
    }

    // One datagram gives exactly one progress event and one completion event, and afterwards the
    // control reports the address and port it actually sent to.
    void sendsGbkBytesAndReportsProgress()
    {
        udp_peer peer;
        QVERIFY(peer.ok());
        winsock s;
        QVERIFY(bindFree(s));
        QSignalSpy progress(&s, &winsock::sendprogress);
        QSignalSpy complete(&s, &winsock::sendcomplete);
        QVERIFY(s.set_remotehost(QStringLiteral("127.0.0.1")));
        QVERIFY(s.set_remoteport(QString::number(peer.port())));
        QVERIFY(s.senddata(QStringLiteral("张三\\1")));
        QTRY_COMPARE(peer.datagrams.size(), 1);
        // The peer must receive exactly these bytes for the text sent.
        QCOMPARE(peer.datagrams[0].data, QByteArray("\xD5\xC5\xC8\xFD\\1"));
        QCOMPARE(progress.size(), 1);
        QCOMPARE(complete.size(), 1);
        QCOMPARE(s.sent_address().toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(s.sent_port(), peer.port());
    }

    void hostNameIsResolved()
    {
        // Skipped where the name resolves to nothing, so the test needs a localhost entry.
        if (QHostInfo::fromName(QStringLiteral("localhost")).addresses().isEmpty())
            QSKIP("no localhost entry");
        udp_peer peer;
        winsock s;
        QVERIFY(bindFree(s));
        QVERIFY(s.set_remotehost(QStringLiteral("localhost")));
        QVERIFY(s.set_remoteport(QString::number(peer.port())));
        QVERIFY(s.senddata(QStringLiteral("x")));
        // Checked right after senddata returns, so resolving the name has finished within that
        // call; the test expects the IPv4 loopback address to be chosen.
        QCOMPARE(s.sent_address().toString(), QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(peer.datagrams.size(), 1);
    }

    // An empty host and port "0" are both accepted as properties but refused by senddata, each
    // with one error, and a refused send leaves sent_address null.
    void sendFailures()
    {
        winsock s;
        QSignalSpy err(&s, &winsock::error);
        QVERIFY(bindFree(s));
        QVERIFY(s.set_remotehost(QString()));
        QVERIFY(s.set_remoteport(QStringLiteral("9")));
        QVERIFY(!s.senddata(QStringLiteral("x")));
        QCOMPARE(err.size(), 1);
        QVERIFY(s.set_remotehost(QStringLiteral("127.0.0.1")));
        QVERIFY(s.set_remoteport(QStringLiteral("0")));
        QVERIFY(!s.senddata(QStringLiteral("x")));
        QCOMPARE(err.size(), 2);
        QVERIFY(s.sent_address().isNull());
    }

    // An address no single server answers from, in any of its forms or as a
    // name that stands for it, is refused before anything goes out: the
    // control never comes to send, and a peer listening on every address of
    // this machine sees nothing.
    void addressOfNoSingleServerIsRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("unspecified ::") << "::";
        QTest::newRow("multicast 224.0.0.1") << "224.0.0.1";
        QTest::newRow("multicast 239.255.255.250") << "239.255.255.250";
        QTest::newRow("multicast, IPv4-mapped") << "::ffff:224.0.0.1";
        QTest::newRow("IPv6 multicast ff02::1") << "ff02::1";
        QTest::newRow("IPv6 multicast ff05::1:3") << "FF05::1:3";
        QTest::newRow("limited broadcast") << "255.255.255.255";
        QTest::newRow("limited broadcast, IPv4-mapped") << "::ffff:255.255.255.255";
        QTest::newRow("name 0xe0000001 (224.0.0.1)") << "0xe0000001";
        // Written as plain numbers, these names stand for the addresses in their row names and
        // must be refused just like the dotted forms.
        QTest::newRow("name 4294967295 (255.255.255.255)") << "4294967295";
        // The directed broadcast address of each interface that has one.
        for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry& e : nif.addressEntries())
                if (nif.flags().testFlag(QNetworkInterface::CanBroadcast))
                    if (!e.broadcast().isNull() && e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                        QTest::addRow("broadcast of %s", qPrintable(nif.name())) << e.broadcast().toString();
    }
    void addressOfNoSingleServerIsRefused()
    {
        QFETCH(QString, host);
        // A peer on every address is the widest listener, so any datagram that got out to a local
        // address would reach it.
        udp_peer any{QHostAddress(QHostAddress::Any)};
        QVERIFY(any.ok());
        loopback_only guard;
        winsock s;
        QSignalSpy err(&s, &winsock::error);
        QVERIFY(bindFree(s));
        QVERIFY(s.set_remotehost(host));
        QVERIFY(s.set_remoteport(QString::number(any.port())));
        QVERIFY(!s.senddata(QStringLiteral("score")));
        QCOMPARE(err.size(), 1);
        QCOMPARE(err.at(0).at(0).toUInt(), unsigned(winsock::err_address_not_available));
        QVERIFY(guard.tried.isEmpty());
        QVERIFY(s.sent_address().isNull());
        // The address was resolved while nothing was sent, so the refusal comes between resolving
        // and sending.
        QVERIFY(!s.resolved_address().isNull());
        // The pause gives a datagram that had gone out time to reach the listener before its count
        // is checked.
        QTest::qWait(100);
        QCOMPARE(any.datagrams.size(), 0);
    }

    // Addresses next to those refused stay a server's.
    void addressKinds_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("multicast");
        QTest::addColumn<bool>("broadcast");
        QTest::newRow("223.255.255.255") << "223.255.255.255" << false << false;
        QTest::newRow("224.0.0.0") << "224.0.0.0" << true << false;
        QTest::newRow("239.255.255.255") << "239.255.255.255" << true << false;
        QTest::newRow("240.0.0.1") << "240.0.0.1" << false << false;
        QTest::newRow("255.255.255.254") << "255.255.255.254" << false << false;
        QTest::newRow("255.255.255.255") << "255.255.255.255" << false << true;
        QTest::newRow("fe80::1") << "fe80::1" << false << false;
        // ff00:: is the first IPv6 multicast address, and the IPv4-mapped row shows the mapped
        // form is judged by its IPv4 part.
        QTest::newRow("ff00::") << "ff00::" << true << false;
        QTest::newRow("::ffff:239.1.2.3") << "::ffff:239.1.2.3" << true << false;
        QTest::newRow("::1") << "::1" << false << false;
        QTest::newRow("127.0.0.1") << "127.0.0.1" << false << false;
    }
    void addressKinds()
    {
        QFETCH(QString, address);
        QFETCH(bool, multicast);
        QFETCH(bool, broadcast);
        const ip_address a = ip_address::from_text(address);
        QVERIFY(!a.isNull());
        QCOMPARE(a.is_multicast(), multicast);
        // Multicast is a property of the address, while broadcast is asked of the control's static
        // test.
        QCOMPARE(winsock::is_broadcast(a), broadcast);
    }

    void fetchGivesBytesAndSender()
    {
        udp_peer peer;
        winsock s;
        QVERIFY(bindFree(s));
        const quint16 port = boundPort(s, peer);
        QVERIFY(port != 0);
        QByteArray got;
        ip_address from;
        quint16 fromPort = 0;
        // The announced length comes before the fetch, and the sender's address and port are read
        // inside the handler, right after getdata.
        connect(&s, &winsock::dataarrival, this, [&](long n) {
            QCOMPARE(n, 4L);
            QVERIFY(s.getdata(got));
            from = s.sender_address();
            fromPort = s.sender_port();
        });
        QVERIFY(peer.send("\xBF\xBC\xCA\xD4", QHostAddress::LocalHost, port));
        QTRY_VERIFY(!got.isEmpty());
        // The bytes come back unchanged, so getdata applies no text conversion.
        QCOMPARE(got, QByteArray("\xBF\xBC\xCA\xD4"));
        QCOMPARE(from.toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(fromPort, peer.port());
    }

    // The first announcement is left unfetched; only "two" is then fetched and there are exactly
    // two announcements, so the unfetched datagram is dropped, neither announced again nor handed
    // out with the next.
    void unfetchedDatagramIsDroppedAndTheNextAnnounced()
    {
        udp_peer peer;
        winsock s;
        QVERIFY(bindFree(s));
        const quint16 port = boundPort(s, peer);
        QList<QByteArray> fetched;
        int announced = 0;
        connect(&s, &winsock::dataarrival, this, [&](long) {
            if (++announced == 1) return; // the first one is not fetched
            QByteArray d;
            QVERIFY(s.getdata(d));
            fetched << d;
        });
        QVERIFY(peer.send("one", QHostAddress::LocalHost, port));
        QTRY_COMPARE(announced, 1);
        QVERIFY(peer.send("two", QHostAddress::LocalHost, port));
        QTRY_COMPARE(fetched.size(), 1);
        QCOMPARE(fetched[0], QByteArray("two"));
        QCOMPARE(announced, 2);
    }

    void waitingDatagramsAreDiscarded()
    {
        udp_peer peer;
        winsock s;
        QVERIFY(bindFree(s));
        const quint16 port = boundPort(s, peer);
        int announced = 0;
        connect(&s, &winsock::dataarrival, this, [&](long) {
            ++announced;
            QByteArray d;
            s.getdata(d);
        });
        // Two datagrams reach the socket while no event is processed.
        QVERIFY(peer.send("early1", QHostAddress::LocalHost, port));
        QVERIFY(peer.send("early2", QHostAddress::LocalHost, port));
        // Sleeping blocks the event loop, so both datagrams sit on the socket before
        // discard_pending runs.
        QThread::msleep(100);
        s.discard_pending();
        QTest::qWait(200);
        // Events were processed for 200 ms and nothing was announced, so the discarded datagrams
        // are gone, not just delayed; the later one is still announced once.
        QCOMPARE(announced, 0);
        QVERIFY(peer.send("late", QHostAddress::LocalHost, port));
        QTRY_COMPARE(announced, 1);
    }

    // getdata fails both before any bind and when bound with nothing waiting, and each failure
    // raises an error.
    void getdataWithoutDataFails()
    {
        winsock s;
        QSignalSpy err(&s, &winsock::error);
        QByteArray d;
        QVERIFY(!s.getdata(d));
        QVERIFY(bindFree(s));
        QVERIFY(!s.getdata(d));
        QCOMPARE(err.size(), 2);
    }

    void closeFreesThePortAtOnce()
    {
        winsock a;
        udp_peer peer;
        QVERIFY(bindFree(a));
        // The port is learned from a datagram, since the one chosen by bindFree is not otherwise
        // known; the second control must be able to take it right after close.
        const quint16 port = boundPort(a, peer);
        QVERIFY(a.close());
        winsock b;
        QVERIFY(b.set_protocol(winsock::udp));
        QVERIFY(b.set_localport(QString::number(port)));
        QVERIFY(b.bind());
    }

    // Port properties take a whole number 0..65535 and refuse anything else
    // with the property-value error naming the property.
    void portValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("highest") << "65535" << true;
        QTest::newRow("one past the highest") << "65536" << false;
        // 4294967302 is 2^32 plus 6, so it is refused even though a 32-bit wrap would bring it
        // down to 6.
        QTest::newRow("far past") << "4294967302" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("blanks around") << " 6666 " << true;
        // Only a whole number is taken; "6666.0" is refused even though its value is a valid port.
        QTest::newRow("fraction") << "6666.0" << false;
        QTest::newRow("empty") << "" << false;
    }
    void portValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        winsock s;
        QSignalSpy err(&s, &winsock::error);
        // Both setters get the same text, so a refused value yields two errors and an accepted one
        // none.
        QCOMPARE(s.set_remoteport(text), taken);
        QCOMPARE(s.set_localport(text), taken);
        QCOMPARE(err.size(), taken ? 0 : 2);
        if (taken) {
            // An accepted value is stored as the number from the trimmed text, so " 6666 " reads
            // back as 6666.
            QCOMPARE(s.remoteport(), text.trimmed().toInt());
            QCOMPARE(s.localport(), text.trimmed().toInt());
            return;
        }
        // A refused value leaves the remote port at 0, which is what a new control holds.
        QCOMPARE(s.remoteport(), 0);
        QCOMPARE(err.at(0).at(0).toUInt(), unsigned(winsock::err_invalid_property_value));
        // The second argument of the error event names the property that refused the value.
        QVERIFY(err.at(0).at(1).toString().contains(QStringLiteral("remoteport")));
        QVERIFY(err.at(1).at(1).toString().contains(QStringLiteral("localport")));
    }

    // A server on any address the PC reaches it by, IPv4 or IPv6, gets the
    // datagram and its reply is fetched with the address the datagram went to.
    void serverOnEveryAddressAnswers_data()
    {
        QTest::addColumn<QString>("server");     // the address the server listens on
        QTest::addColumn<QString>("remotehost"); // as the control is given it
        QTest::addColumn<QString>("sentTo");
        QTest::newRow("IPv4 loopback") << "127.0.0.1" << "127.0.0.1" << "127.0.0.1";
        QTest::newRow("another loopback address") << "127.0.0.2" << "127.0.0.2" << "127.0.0.2";
        QTest::newRow("IPv6 loopback") << "::1" << "::1" << "::1";
        QTest::newRow("IPv6 loopback, long form") << "::1" << "0:0:0:0:0:0:0:1" << "::1";
        QTest::newRow("IPv4-mapped") << "127.0.0.1" << "::ffff:127.0.0.1" << "127.0.0.1";
    }
    void serverOnEveryAddressAnswers()
    {
        QFETCH(QString, server);
        QFETCH(QString, remotehost);
        QFETCH(QString, sentTo);
        udp_peer peer{QHostAddress(server)};
        if (!peer.ok()) QSKIP("cannot bind the server's address");
        peer.reply = "QVRX-ScoreACK";
        winsock s;
        QSignalSpy err(&s, &winsock::error);
        QVERIFY(bindFree(s));
        QByteArray got;
        ip_address from;
        quint16 fromPort = 0;
        connect(&s, &winsock::dataarrival, this, [&](long) {
            QVERIFY(s.getdata(got));
            from = s.sender_address();
            fromPort = s.sender_port();
        });
        QVERIFY(s.set_remotehost(remotehost));
        QVERIFY(s.set_remoteport(QString::number(peer.port())));
        QVERIFY(s.senddata(QStringLiteral("score")));
        QCOMPARE(err.size(), 0);
        QCOMPARE(s.sent_address().toString(), sentTo);
        QTRY_COMPARE(peer.datagrams.size(), 1);
        QCOMPARE(peer.datagrams[0].data, QByteArray("score"));
        QTRY_COMPARE(got, QByteArray("QVRX-ScoreACK"));
        // The reply's sender must equal the address the datagram went to, in the same form, so a
        // comparison of the two holds for every row.
        QCOMPARE(from, s.sent_address());
        QCOMPARE(fromPort, peer.port());
    }

    // The control listens on every address of the PC: a server answering at
    // another of its addresses (as one on the network answers at the PC's
    // network address) reaches it, over IPv4 and IPv6.
    void answersAtEveryAddressOfThePcArrive_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("127.0.0.1") << "127.0.0.1";
        QTest::newRow("127.0.0.3") << "127.0.0.3";
        QTest::newRow("::1") << "::1";
    }
    void answersAtEveryAddressOfThePcArrive()
    {
        QFETCH(QString, to);
        udp_peer peer;
        // The sender binds the loopback address of the same family as the target, so an IPv6
        // target gets an IPv6 sender.
        udp_peer sender{QHostAddress(to).protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(QHostAddress::LocalHostIPv6)
                                                                                    : QHostAddress(QHostAddress::LocalHost)};
        QVERIFY(peer.ok() && sender.ok());
        winsock s;
        QVERIFY(bindFree(s));
        const quint16 port = boundPort(s, peer);
        QVERIFY(port != 0);
        QByteArray got;
        connect(&s, &winsock::dataarrival, this, [&](long) { QVERIFY(s.getdata(got)); });
        // The reply goes to an address other than the one the port was learned through, which
        // reaches the control only because it is bound on every address.
        QVERIFY(sender.send("QVRX-ScoreACK", QHostAddress(to), port));
        QTRY_COMPARE(got, QByteArray("QVRX-ScoreACK"));
        // The sender port shows the datagram came from the second peer, not from the one used to
        // learn the port.
        QCOMPARE(s.sender_port(), sender.port());
    }

    // Two datagrams that are waiting together are both announced and fetched,
    // in the order they came.
    void twoDatagramsArrivingTogetherAreBothRead()
    {
        udp_peer peer;
        winsock s;
        QVERIFY(bindFree(s));
        const quint16 port = boundPort(s, peer);
        QList<QByteArray> fetched;
        connect(&s, &winsock::dataarrival, this, [&](long) {
            QByteArray d;
            QVERIFY(s.getdata(d));
            fetched << d;
        });
        QVERIFY(peer.send("first", QHostAddress::LocalHost, port));
        QVERIFY(peer.send("second", QHostAddress::LocalHost, port));
        // The event loop is blocked, so one event may find both datagrams waiting; both must still
        // be fetched, in the order they were sent.
        QThread::msleep(100); // both wait on the socket before any event runs
        QTRY_COMPARE(fetched.size(), 2);
        QCOMPARE(fetched, QList<QByteArray>({"first", "second"}));
    }

    // The control reports the same host name as Qt does.
    void hostName() { QCOMPARE(winsock().localhostname(), QHostInfo::localHostName()); }

    // The machine's address as Qt's own interface list gives it: the first
    // IPv4 address of the first running interface other than the loopback.
    void localAddress()
    {
        QString want = QStringLiteral("127.0.0.1");
        bool found = false;
        for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
            const auto flags = nif.flags();
            if (found || flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp) ||
                !flags.testFlag(QNetworkInterface::IsRunning))
                continue;
            for (const QNetworkAddressEntry& e : nif.addressEntries())
                if (!found && e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback()) {
                    want = e.ip().toString();
                    found = true;
                }
        }
        QCOMPARE(winsock().localip(), want);
    }
};

// The control is tested without widgets, so a core application is enough.
QTEST_GUILESS_MAIN(tst_winsock)
#include "tst_winsock.moc"
