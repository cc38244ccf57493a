// The score-collection server program: answers a score message with the
// acknowledgement from the address and port it was sent to, prints what it
// received decoded from GBK, and leaves other datagrams unanswered.
#include "platform/gbk.h"
#include "scorenet/score_datagram.h"
#include "udp_peer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// The score server writing its CSV file into a folder of its own, on a
// free port of 127.0.0.1; lines() stops it and gives the file's lines.
struct csv_server {
    // Holds only the CSV file and is removed with the object.
    QTemporaryDir dir;
    QProcess process;
    // Collects the server's standard output from the readyRead signal.
    QByteArray out;
    // Stays 0 if the server does not start or prints no port within 5 seconds; callers check it
    // first.
    quint16 port = 0;
    csv_server()
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { out += process.readAllStandardOutput(); });
        // Port "0" makes the system pick a free port; the real one is read from the "listening on"
        // line.
        process.start(QStringLiteral(SCORESERVER_PROGRAM), {QStringLiteral("--csv"), file(), QStringLiteral("0"),
                                                            QStringLiteral("127.0.0.1")});
        if (!process.waitForStarted(5000)) return;
        // qWait spins the event loop, which lets the readyRead handler fill out while waiting for
        // the first whole line.
        for (QDeadlineTimer dl(5000); !out.contains('\n') && !dl.hasExpired();) QTest::qWait(10);
        const auto m = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(QString::fromUtf8(out));
        if (m.hasMatch()) port = quint16(m.captured(1).toUInt());
    }
    QString file() const { return dir.filePath(QStringLiteral("scores.csv")); }
    // Stops the server before reading, so the file is read only once nothing more can be written;
    // returns an empty list if the file cannot be opened.
    QStringList lines()
    {
        process.kill();
        process.waitForFinished(5000);
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly)) return {};
        // SkipEmptyParts drops the empty piece after the final newline, so a header plus one row
        // gives two lines.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// One server is shared by the tests without CSV; out collects its output, and tests clear it
// before looking for their own lines.
class tst_scoreserver : public QObject {
    Q_OBJECT
    QProcess server;
    // The port the server printed, read once in initTestCase.
    quint16 port = 0;
    QByteArray out;

private slots:
    void initTestCase()
    {
        // Standard error stays separate, so burstIsNotLost can read the receive-buffer warning
        // from it alone.
        server.setProcessChannelMode(QProcess::SeparateChannels);
        connect(&server, &QProcess::readyReadStandardOutput, this,
                [this] { out += server.readAllStandardOutput(); });
        server.start(QStringLiteral(SCORESERVER_PROGRAM), {QStringLiteral("0"), QStringLiteral("127.0.0.1")});
        QVERIFY(server.waitForStarted(5000));
        // The first line the server prints must name the address and port it listens on.
        QTRY_VERIFY(out.contains('\n'));
        const auto m = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"))
                           .match(QString::fromUtf8(out));
        QVERIFY2(m.hasMatch(), out.constData());
        port = quint16(m.captured(1).toUInt());
        QVERIFY(port != 0);
    }

    void cleanupTestCase()
    {
        server.kill();
        server.waitForFinished(5000);
    }

    void acknowledgesAndPrints()
    {
        udp_peer client;
        QVERIFY(client.ok());
        const QString msg =
            score_datagram::compose(QStringLiteral("pc01"), QStringLiteral("张三"), QStringLiteral("E001"), 1,
                                    {85, 7.5, 0, 0, 0, 0, 0, 0, 16, -1379});
        QVERIFY(client.send(score_datagram::payload(msg), QHostAddress::LocalHost, port));
        // Exactly one reply per message.
        QTRY_COMPARE(client.datagrams.size(), 1);
        QCOMPARE(client.datagrams[0].data, QByteArray("QVRX-ScoreACK"));
        QVERIFY(score_datagram::is_acknowledgement(client.datagrams[0].data, address_of(client.datagrams[0].from),
                                                   client.datagrams[0].port, address_of(QHostAddress(QHostAddress::LocalHost)), port));
        // The printed line and the reply arrive independently, so the output is awaited before it
        // is checked.
        QTRY_VERIFY(out.contains("acknowledged"));
        const QString text = QString::fromUtf8(out);
        // The name is printed decoded, not as its GBK bytes.
        QVERIFY2(text.contains(QStringLiteral(
                     "host=pc01 examcode=E001 name=张三 status=1 scores=85 7.5 0 0 0 0 0 0 16 -1379")),
                 out.constData());
    }

    // Only exactly the wire format is acknowledged.
    void malformedAreNotAnswered_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        const QByteArray h = "QVRX-TheScore-pc\\A\\E1\\";
        QTest::newRow("trailing backslash") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\";
        QTest::newRow("13 fields") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9";
        QTest::newRow("15 fields") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\11";
        QTest::newRow("20 fields") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\1\\2\\3\\4\\5\\6";
        QTest::newRow("text scores") << h + "1\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j";
        QTest::newRow("status not a number") << h + "x\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10";
        QTest::newRow("CR LF") << h + "1\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\r\n";
    }
    void malformedAreNotAnswered()
    {
        QFETCH(QByteArray, datagram);
        udp_peer client;
        // Cleared so the "not a score message" line found below comes from this datagram.
        out.clear();
        QVERIFY(client.send(datagram, QHostAddress::LocalHost, port));
        QTRY_VERIFY(out.contains("not a score message"));
        // Gives a late reply time to arrive before checking that none came.
        QTest::qWait(100);
        QCOMPARE(client.datagrams.size(), 0);
        QVERIFY(!out.contains("acknowledged"));
    }

    // Control characters a sender put into a field are printed written out.
    void controlCharactersAreEscaped()
    {
        udp_peer client;
        out.clear();
        const QString msg = score_datagram::compose(QStringLiteral("pc\x1b[2J"), QStringLiteral("A\nB"),
                                                    QStringLiteral("E\r1"), 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        QVERIFY(client.send(score_datagram::payload(msg), QHostAddress::LocalHost, port));
        QTRY_VERIFY(out.contains("acknowledged"));
        // Control characters print as \x with two lowercase hex digits, in the order host, exam
        // code, name, status.
        QVERIFY2(out.contains("host=pc\\x1b[2J examcode=E\\x0d1 name=A\\x0aB status=1"), out.constData());
        // Neither a raw escape nor a carriage return may reach the output.
        QVERIFY(!out.contains('\x1b') && !out.contains('\r'));
    }

    // A burst of a room at once: 100 senders, 10 messages each, unpaced.
    void burstIsNotLost()
    {
        // Without the right to raise the buffer beyond the system's limit the
        // server says so at start; a burst may then be cut by the kernel.
        const QByteArray err = server.readAllStandardError();
        // Reads whatever the server wrote to standard error since start; nothing else reads that
        // channel.
        if (err.contains("receive buffer is"))
            QSKIP(qPrintable(QStringLiteral("SKIPPED: the system limits the receive buffer: ") +
                             QString::fromUtf8(err).trimmed()));
        out.clear();
        // Each sender has its own socket and port, so every reply can be counted per sender.
        std::vector<std::unique_ptr<udp_peer>> peers;
        for (int i = 0; i < 100; ++i) {
            peers.push_back(std::make_unique<udp_peer>());
            QVERIFY(peers.back()->ok());
        }
        // All 1000 datagrams go out without waiting for replies, each with its own exam code.
        for (int round = 0; round < 10; ++round)
            for (int i = 0; i < 100; ++i) {
                const QString msg = score_datagram::compose(QStringLiteral("pc%1").arg(i), QStringLiteral("n"),
                                                            QStringLiteral("E%1-%2").arg(i).arg(round), 1,
                                                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
                QVERIFY(peers[size_t(i)]->send(score_datagram::payload(msg), QHostAddress::LocalHost, port));
            }
        auto acks = [&] {
            int n = 0;
            for (const auto& p : peers)
                n += int(p->datagrams.size());
            return n;
        };
        // Every message must be answered within 20 seconds; the second check after 100 ms makes
        // sure no extra replies follow.
        QTRY_COMPARE_WITH_TIMEOUT(acks(), 1000, 20000);
        QTest::qWait(100);
        QCOMPARE(acks(), 1000);
    }

    // With --csv every acknowledged message is one UTF-8 row with the time
    // and the sender; refused datagrams leave no row.
    void csvKeepsAcknowledgedScores()
    {
        // A separate server process with --csv, on its own port, apart from the shared one.
        csv_server server;
        QVERIFY2(server.port, server.out.constData());
        const quint16 port2 = server.port;
        QByteArray& out2 = server.out;
        udp_peer client;
        // The comma in the name forces that CSV cell into quotes.
        const QString msg = score_datagram::compose(QStringLiteral("pc01"), QStringLiteral("张三,李"),
                                                    QStringLiteral("E001"), 1, {85, 7.5, 0, 0, 0, 0, 0, 0, 16, -1379});
        QVERIFY(client.send(score_datagram::payload(msg), QHostAddress::LocalHost, port2));
        // Only four fields, so this datagram is refused and must leave no row.
        QVERIFY(client.send("QVRX-TheScore-pc\\A\\E1\\1", QHostAddress::LocalHost, port2));
        QTRY_COMPARE(client.datagrams.size(), 1);
        // Waits until the refused datagram has been handled too, before lines() stops the server.
        QTRY_VERIFY(out2.contains("not a score message"));
        const QStringList lines = server.lines();
        // A header line and the one acknowledged row.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("time,sender,host,name,examcode,status,sc_wincz")));
        // The row holds the time, the sender as address:port, host, name in quotes, exam code,
        // status and the ten scores.
        const auto row = QRegularExpression(
                             QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,127\\.0\\.0\\.1:%1,pc01,"
                                            "\"张三,李\",E001,1,85,7.5,0,0,0,0,0,0,16,-1379$")
                                 .arg(client.port()))
                             .match(lines[1]);
        QVERIFY2(row.hasMatch(), qPrintable(lines[1]));
    }

    // On every interface, the answer comes from the address the message was
    // sent to (not the interface's primary address), so the PC accepts it.
    void answersFromTheAddressItWasSentTo_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("primary address") << "127.0.0.1";
        QTest::newRow("secondary address") << "127.0.0.2";
        QTest::newRow("another secondary address") << "127.0.0.3";
    }
    void answersFromTheAddressItWasSentTo()
    {
        QFETCH(QString, to);
        QProcess any;
        QByteArray outAny;
        connect(&any, &QProcess::readyReadStandardOutput, this, [&] { outAny += any.readAllStandardOutput(); });
        any.start(QStringLiteral(SCORESERVER_PROGRAM), {QStringLiteral("0")});
        QVERIFY(any.waitForStarted(5000));
        QTRY_VERIFY(outAny.contains('\n'));
        const auto m = QRegularExpression(QStringLiteral("listening on 0\\.0\\.0\\.0:(\\d+)")).match(QString::fromUtf8(outAny));
        QVERIFY2(m.hasMatch(), outAny.constData());
        const quint16 anyPort = quint16(m.captured(1).toUInt());
        udp_peer client;
        const QHostAddress server(to);
        const QString msg = score_datagram::compose(QStringLiteral("pc01"), QStringLiteral("n"), QStringLiteral("E1"), 1,
                                                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        QVERIFY(client.send(score_datagram::payload(msg), server, anyPort));
        QTRY_COMPARE(client.datagrams.size(), 1);
        // The reply must come from the address the client sent to, even a secondary one, and from
        // the same port.
        QCOMPARE(client.datagrams[0].from, server);
        QCOMPARE(client.datagrams[0].port, anyPort);
        QVERIFY(score_datagram::is_acknowledgement(client.datagrams[0].data, address_of(client.datagrams[0].from),
                                                   client.datagrams[0].port, address_of(server), anyPort));
        any.kill();
        any.waitForFinished(5000);
    }

    // The CSV opens in a spreadsheet as text: a cell a spreadsheet would take
    // for a formula begins with "'", numbers stay numbers.
    void csvCellsAreNeverFormulas_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cells"); // host,name as written
        QTest::newRow("plain") << "pc01" << "张三" << "pc01,张三";
        // The leading "'" goes in first, and because the cell holds quotes it is then quoted with
        // its inner quotes doubled.
        QTest::newRow("equals") << "=HYPERLINK(\"x\")" << "n" << "\"'=HYPERLINK(\"\"x\"\")\",n";
        QTest::newRow("plus") << "+1+2" << "n" << "'+1+2,n";
        // A leading minus followed by more than a number counts as a formula and gets the "'"
        // prefix.
        QTest::newRow("minus") << "pc" << "-2+3" << "pc,'-2+3";
        QTest::newRow("at") << "@SUM(A1)" << "n" << "'@SUM(A1),n";
        QTest::newRow("tab first") << "\tcmd" << "n" << "'\tcmd,n";
        // Only the first character of a cell matters; this cell is quoted for its comma alone.
        QTest::newRow("formula after a comma") << "pc" << "a,=1" << "pc,\"a,=1\"";
        // Text that is entirely a negative number keeps its minus and gets no prefix.
        QTest::newRow("negative number") << "pc" << "-12.5" << "pc,-12.5";
        // "=" or "@" later in a cell does not count.
        QTest::newRow("equals inside") << "a=b" << "x@y" << "a=b,x@y";
    }
    void csvCellsAreNeverFormulas()
    {
        QFETCH(QString, host);
        QFETCH(QString, name);
        QFETCH(QString, cells);
        csv_server server;
        QVERIFY2(server.port, server.out.constData());
        udp_peer client;
        const QString msg =
            score_datagram::compose(host, name, QStringLiteral("E001"), 1, {85, 7.5, 0, 0, 0, 0, 0, 0, 16, -1379});
        QVERIFY(client.send(score_datagram::payload(msg), QHostAddress::LocalHost, server.port));
        QTRY_COMPARE(client.datagrams.size(), 1);
        const QStringList lines = server.lines();
        QCOMPARE(lines.size(), 2);
        // Drops the time and sender cells, which change from run to run.
        const QString row = lines[1].section(QLatin1Char(','), 2);
        QCOMPARE(row, cells + QStringLiteral(",E001,1,85,7.5,0,0,0,0,0,0,16,-1379"));
    }

    void otherDatagramsAreNotAnswered()
    {
        udp_peer client;
        // Not in the score format at all, so it must stay unanswered.
        QVERIFY(client.send("hello", QHostAddress::LocalHost, port));
        QTRY_VERIFY(out.contains("not a score message"));
        // Waits 200 ms before asserting that no reply came.
        QTest::qWait(200);
        QCOMPARE(client.datagrams.size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_scoreserver)
#include "tst_scoreserver.moc"
