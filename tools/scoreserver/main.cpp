// scoreserver [port] [address]
// A small score-collection server: binds a UDP port (default 8888, on every
// IPv4 interface unless an address is given), prints each score message it
// receives, decoded from GBK, and answers it with the acknowledgement
// "QVRX-ScoreACK", sent from the address the message was sent to back to the
// address and port it came from. Datagrams that are not score messages are
// reported and not answered. Port 0 picks a free port; the first line printed
// names the bound address and port. Runs until it is interrupted.
#include "scorenet/score_datagram.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cstdio>

namespace {

void print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int usage()
{
    std::fputs("usage: scoreserver [port] [address]\n"
               "  port     UDP port to receive score messages on (default 8888, 0 = any free port)\n"
               "  address  local IPv4 address to bind (default: every interface)\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() > 2 || args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help")))
        return usage();
    quint16 port = 8888;
    if (!args.isEmpty()) {
        bool ok = false;
        const uint p = args[0].toUInt(&ok);
        if (!ok || p > 65535) return usage();
        port = quint16(p);
    }
    QHostAddress address = QHostAddress::AnyIPv4;
    if (args.size() == 2 && !address.setAddress(args[1])) return usage();

    QUdpSocket sock;
    if (!sock.bind(address, port)) {
        std::fprintf(stderr, "scoreserver: cannot bind %s:%u: %s\n", address.toString().toUtf8().constData(),
                     unsigned(port), sock.errorString().toUtf8().constData());
        return 1;
    }
    print(QStringLiteral("scoreserver listening on %1:%2")
              .arg(sock.localAddress().toString())
              .arg(sock.localPort()));

    QObject::connect(&sock, &QUdpSocket::readyRead, [&sock] {
        while (sock.hasPendingDatagrams()) {
            const QNetworkDatagram d = sock.receiveDatagram();
            const QString from =
                QStringLiteral("%1:%2").arg(d.senderAddress().toString()).arg(d.senderPort());
            const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            const auto m = score_datagram::parse(d.data());
            if (!m) {
                print(QStringLiteral("%1 from %2: not a score message (%3 bytes), not answered")
                          .arg(when, from)
                          .arg(d.data().size()));
                continue;
            }
            print(QStringLiteral("%1 from %2: host=%3 examcode=%4 name=%5 status=%6 scores=%7")
                      .arg(when, from, m->hostname, m->examcode, m->stuname, m->status,
                           m->scores.join(QLatin1Char(' '))));
            const QByteArray ack(score_datagram::acknowledgement);
            if (sock.writeDatagram(d.makeReply(ack)) == ack.size())
                print(QStringLiteral("  acknowledged"));
            else
                print(QStringLiteral("  acknowledgement failed: ") + sock.errorString());
        }
    });
    return app.exec();
}
