#pragma once
// A small UDP peer for the tests: bound to an address and port on the loopback
// network, it records every datagram it receives and can answer each with a
// reply of its choice, at once or after a delay, from its own address and port.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include "scorenet/winsock.h"

#include <functional>

// The socket control's form of an address (an IPv4-mapped one as IPv4).
inline ip_address address_of(const QHostAddress& a)
{
    bool ok = false;
    const quint32 v = a.toIPv4Address(&ok);
    if (ok) return ip_address(v);
    if (a.protocol() != QAbstractSocket::IPv6Protocol) return ip_address();
    const Q_IPV6ADDR b = a.toIPv6Address();
    quint8 bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = b[i];
    return ip_address(bytes);
}

class udp_peer : public QObject {
    Q_OBJECT
public:
    struct received {
        QByteArray data;
        QHostAddress from;
        quint16 port = 0;
    };

    // Binds address:port (port 0: a free port).
    explicit udp_peer(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);

    bool ok() const { return m_ok; }
    QHostAddress address() const { return m_sock.localAddress(); }
    quint16 port() const { return m_sock.localPort(); }

    QList<received> datagrams;
    // The answer to each datagram received; empty: no answer.
    QByteArray reply;
    int reply_delay_ms = 0;
    // Runs for each datagram received, before the answer.
    std::function<void(const received&)> on_receive;

    // Sends data from this peer's address and port.
    bool send(const QByteArray& data, const QHostAddress& to, quint16 port);

private:
    void readPending();
    QUdpSocket m_sock;
    bool m_ok = false;
};

// While it lives, the socket control sends to loopback addresses only
// (127.0.0.0/8, ::1): a datagram meant for any other address is kept back and
// its send fails. Every destination the control was about to send to is kept.
class loopback_only {
public:
    loopback_only()
    {
        winsock::set_send_hook([this](const ip_address& to, quint16) {
            tried << to;
            return to.is_ipv4() ? (to.ipv4() >> 24) == 127 : to == ip_address::from_text(QStringLiteral("::1"));
        });
    }
    ~loopback_only() { winsock::set_send_hook(nullptr); }
    loopback_only(const loopback_only&) = delete;
    loopback_only& operator=(const loopback_only&) = delete;
    QList<ip_address> tried;
};
