// The score-collection server program: answers a score message with the
// acknowledgement from the address and port it was sent to, prints what it
// received decoded from GBK, and leaves other datagrams unanswered.
#include "platform/gbk.h"
#include "scorenet/score_datagram.h"
#include "udp_peer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class tst_scoreserver : public QObject {
    Q_OBJECT
    QProcess server;
    quint16 port = 0;
    QByteArray out;

private slots:
    void initTestCase()
    {
        server.setProcessChannelMode(QProcess::SeparateChannels);
        connect(&server, &QProcess::readyReadStandardOutput, this,
                [this] { out += server.readAllStandardOutput(); });
        server.start(QStringLiteral(SCORESERVER_PROGRAM), {QStringLiteral("0"), QStringLiteral("127.0.0.1")});
        QVERIFY(server.waitForStarted(5000));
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
        QTRY_COMPARE(client.datagrams.size(), 1);
        QCOMPARE(client.datagrams[0].data, QByteArray("QVRX-ScoreACK"));
        QVERIFY(score_datagram::is_acknowledgement(client.datagrams[0].data, client.datagrams[0].from,
                                                   client.datagrams[0].port, QHostAddress::LocalHost, port));
        QTRY_VERIFY(out.contains("acknowledged"));
        const QString text = QString::fromUtf8(out);
        QVERIFY2(text.contains(QStringLiteral(
                     "host=pc01 examcode=E001 name=张三 status=1 scores=85 7.5 0 0 0 0 0 0 16 -1379")),
                 out.constData());
    }

    void otherDatagramsAreNotAnswered()
    {
        udp_peer client;
        QVERIFY(client.send("hello", QHostAddress::LocalHost, port));
        QTRY_VERIFY(out.contains("not a score message"));
        QTest::qWait(200);
        QCOMPARE(client.datagrams.size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_scoreserver)
#include "tst_scoreserver.moc"
