/*
 * Drains every pending datagram when readyRead fires. Each one is recorded, then passed to
 * on_receive, then answered to its sender when reply is set, either at once or by a precise
 * single-shot timer.
 */
#include "udp_peer.h"

#include <QNetworkDatagram>
#include <QTimer>

udp_peer::udp_peer(const QHostAddress& address, quint16 port)
{
    m_ok = m_sock.bind(address, port);
    connect(&m_sock, &QUdpSocket::readyRead, this, &udp_peer::readPending);
}

bool udp_peer::send(const QByteArray& data, const QHostAddress& to, quint16 port)
{
    return m_sock.writeDatagram(data, to, port) == data.size();
}

void udp_peer::readPending()
{
    while (m_sock.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_sock.receiveDatagram();
        received r{d.data(), d.senderAddress(), quint16(d.senderPort())};
        datagrams.append(r);
        if (on_receive) on_receive(r);
        if (reply.isEmpty()) continue;
        // Copied now, so a delayed answer carries the reply that was set when the datagram
        // arrived.
        const QByteArray answer = reply;
        if (reply_delay_ms <= 0)
            send(answer, r.from, r.port);
        else
            QTimer::singleShot(reply_delay_ms, Qt::PreciseTimer, this,
                               [this, answer, r] { send(answer, r.from, r.port); });
    }
}
