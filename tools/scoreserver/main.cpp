// scoreserver [--csv file] [port] [address]
// A small score-collection server: binds a UDP port (default 8888, on every
// IPv4 interface unless an address is given), prints each score message it
// receives, decoded from GBK, and answers it with the acknowledgement
// "QVRX-ScoreACK", sent from the address the message was sent to back to the
// address and port it came from. Only a message of exactly the wire format is
// answered; other datagrams are reported and not answered. With --csv each
// acknowledged message is first appended to the file as one UTF-8 row (time,
// sender, host, name, number, status, ten scores; a text cell a spreadsheet
// would take for a formula begins with "'"); a message that cannot be stored is
// not acknowledged, so its sender tries again. Port 0 picks a free
// port; the first line printed names the bound address and port. Runs until it
// is interrupted.
#include "scorenet/score_datagram.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QUdpSocket>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// A room of PCs may send at once: room for thousands of datagrams waiting.
constexpr int kReceiveBuffer = 8 * 1024 * 1024;

void print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// What a sender put into a field is printed with its control characters
// written out (\xNN, \uNNNN), so it cannot move the cursor or fake lines.
QString escaped(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const auto cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph || c == QLatin1Char('\\'))
            out += c.unicode() < 0x100 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                       : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// A CSV cell a spreadsheet opens as text: a number stays a number; text that
// begins with "=", "+", "-", "@" or a control character (which a spreadsheet
// would take for a formula) gets a leading "'".
QString csvField(const QString& s)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QString q = s;
    if (!q.isEmpty() && !number.match(q).hasMatch() &&
        (QStringLiteral("=+-@").contains(q.front()) || q.front().category() == QChar::Other_Control))
        q.prepend(QLatin1Char('\''));
    if (!q.contains(QLatin1Char('"')) && !q.contains(QLatin1Char(',')) && !q.contains(QLatin1Char('\n')) &&
        !q.contains(QLatin1Char('\r')))
        return q;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Sends an acknowledgement back to the sender of d from the local address d
// was sent to. A socket on every interface would otherwise answer from the
// interface's primary address, which the sender does not accept. (Qt's own
// reply names the receiving interface, and the kernel then takes that
// interface's primary address.)
bool reply(QUdpSocket& sock, const QNetworkDatagram& d, const QByteArray& payload, QString* why)
{
    bool v4 = false, local = false;
    const quint32 to = d.senderAddress().toIPv4Address(&v4);
    const quint32 from = d.destinationAddress().toIPv4Address(&local);
    if (v4 && local && from != 0 && !d.destinationAddress().isMulticast() && !d.destinationAddress().isBroadcast()) {
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(quint16(d.senderPort()));
        dst.sin_addr.s_addr = htonl(to);
        iovec iov{const_cast<char*>(payload.constData()), size_t(payload.size())};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr msg{};
        msg.msg_name = &dst;
        msg.msg_namelen = sizeof dst;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = 0; // the source is ipi_spec_dst, not the interface's primary address
        info.ipi_spec_dst.s_addr = htonl(from);
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
        if (::sendmsg(int(sock.socketDescriptor()), &msg, 0) == payload.size()) return true;
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Not IPv4, or sent to a broadcast or multicast address (which cannot be a
    // source): the system's choice.
    if (sock.writeDatagram(payload, d.senderAddress(), quint16(d.senderPort())) == payload.size()) return true;
    *why = sock.errorString();
    return false;
}

// After a request for help the usage goes to standard output and the exit is
// 0; after words it cannot take, to standard error with exit code 2.
int usage(bool asked = false)
{
    std::fputs("usage: scoreserver [--csv file] [port] [address]\n"
               "  --csv file  append each acknowledged score message to file (UTF-8 CSV, one row each)\n"
               "  port        UDP port to receive score messages on (default 8888, 0 = any free port)\n"
               "  address     local IPv4 address to bind (default: every interface)\n",
               asked ? stdout : stderr);
    return asked ? 0 : 2;
}

void raiseReceiveBuffer(QUdpSocket& sock)
{
    const int fd = int(sock.socketDescriptor());
    int size = kReceiveBuffer;
    // Beyond the system's limit only with the right to do so; else up to it.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    int got = 0;
    socklen_t len = sizeof got;
    getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &got, &len);
    if (got < kReceiveBuffer)
        std::fprintf(stderr,
                     "scoreserver: receive buffer is %d bytes (the system allows no more; raise "
                     "net.core.rmem_max to receive a whole room at once)\n",
                     got);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) return usage(true);
    QString csvPath;
    if (const qsizetype i = args.indexOf(QStringLiteral("--csv")); i >= 0) {
        if (i + 1 >= args.size() || args[i + 1].isEmpty()) return usage();
        csvPath = args[i + 1];
        args.remove(i, 2);
    }
    if (args.size() > 2) return usage();
    quint16 port = 8888;
    if (!args.isEmpty()) {
        bool ok = false;
        const uint p = args[0].toUInt(&ok);
        if (!ok || p > 65535) return usage();
        port = quint16(p);
    }
    QHostAddress address = QHostAddress::AnyIPv4;
    if (args.size() == 2 && !address.setAddress(args[1])) return usage();

    QFile csv(csvPath);
    if (!csvPath.isEmpty()) {
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "scoreserver: cannot open %s: %s\n", csvPath.toUtf8().constData(),
                         csv.errorString().toUtf8().constData());
            return 1;
        }
        if (csv.size() == 0) {
            csv.write("time,sender,host,name,examcode,status,sc_wincz,sc_wzlr,sc_word,sc_excel,sc_net,sc_mail,"
                      "sc_ppt,sc_fp,sc_selsin,sc_selmul\n");
            csv.flush();
        }
    }

    QUdpSocket sock;
    if (!sock.bind(address, port)) {
        std::fprintf(stderr, "scoreserver: cannot bind %s:%u: %s\n", address.toString().toUtf8().constData(),
                     unsigned(port), sock.errorString().toUtf8().constData());
        return 1;
    }
    raiseReceiveBuffer(sock);
    print(QStringLiteral("scoreserver listening on %1:%2")
              .arg(sock.localAddress().toString())
              .arg(sock.localPort()));

    QObject::connect(&sock, &QUdpSocket::readyRead, [&sock, &csv] {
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
                      .arg(when, from, escaped(m->hostname), escaped(m->examcode), escaped(m->stuname), m->status,
                           m->scores.join(QLatin1Char(' '))));
            if (csv.isOpen()) {
                QStringList row{when, from, m->hostname, m->stuname, m->examcode, m->status};
                row += m->scores;
                for (QString& f : row)
                    f = csvField(f);
                const QByteArray line = row.join(QLatin1Char(',')).toUtf8() + '\n';
                if (csv.write(line) != line.size() || !csv.flush()) {
                    print(QStringLiteral("  not stored (%1), not acknowledged").arg(csv.errorString()));
                    continue;
                }
            }
            QString why;
            if (reply(sock, d, QByteArray(score_datagram::acknowledgement), &why))
                print(QStringLiteral("  acknowledged"));
            else
                print(QStringLiteral("  acknowledgement failed: ") + why);
        }
    });
    return app.exec();
}
