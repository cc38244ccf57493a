#include "scorenet/winsock.h"

#include "platform/gbk.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkDatagram>
#include <QUdpSocket>

winsock::winsock(QObject* parent) : QObject(parent) {}

winsock::~winsock() { close(); }

bool winsock::fail(unsigned number, const QString& text)
{
    emit error(number, text);
    return false;
}

bool winsock::portValue(const QString& text, int* port)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok);
    if (!ok || v > 65535) return false;
    *port = int(v);
    return true;
}

QString winsock::localhostname() const { return QHostInfo::localHostName(); }

QString winsock::localip() const
{
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        const auto flags = nif.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& e : nif.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback()) return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

bool winsock::set_protocol(int p)
{
    if (p != udp) return fail(err_invalid_property_value, QStringLiteral("Invalid property value: protocol"));
    m_protocol = p;
    return true;
}

bool winsock::set_localport(const QString& port)
{
    if (!portValue(port, &m_localport))
        return fail(err_invalid_property_value, QStringLiteral("Invalid property value: localport"));
    return true;
}

bool winsock::set_remotehost(const QString& host)
{
    m_remotehost = host;
    return true;
}

bool winsock::set_remoteport(const QString& port)
{
    if (!portValue(port, &m_remoteport))
        return fail(err_invalid_property_value, QStringLiteral("Invalid property value: remoteport"));
    return true;
}

bool winsock::close()
{
    if (m_sock) {
        QUdpSocket* s = m_sock;
        m_sock = nullptr;
        s->disconnect(this);
        s->close(); // the port is free from here on
        s->deleteLater();
    }
    m_sentTo.clear();
    m_sentPort = 0;
    return true;
}

namespace {
std::function<void()> g_boundHook;
}

bool winsock::bind()
{
    if (m_protocol != udp)
        return fail(err_wrong_protocol_or_state, QStringLiteral("Wrong protocol or connection state"));
    if (m_sock) return fail(err_invalid_operation, QStringLiteral("Invalid operation at current state"));
    auto* s = new QUdpSocket(this);
    if (!s->bind(QHostAddress::AnyIPv4, quint16(m_localport), QAbstractSocket::DontShareAddress)) {
        const QString text = s->errorString();
        const bool inUse = s->error() == QAbstractSocket::AddressInUseError;
        delete s;
        return fail(inUse ? err_address_in_use : err_invalid_operation, text);
    }
    m_sock = s;
    connect(s, &QUdpSocket::readyRead, this, &winsock::readPending);
    connect(s, &QAbstractSocket::errorOccurred, this,
            [this, s](QAbstractSocket::SocketError e) { emit ocx_error(int(e), s->errorString()); });
    if (g_boundHook) g_boundHook();
    return true;
}

void winsock::set_bound_hook(std::function<void()> hook) { g_boundHook = std::move(hook); }

bool winsock::senddata(const QString& data)
{
    if (m_protocol != udp)
        return fail(err_wrong_protocol_or_state, QStringLiteral("Wrong protocol or connection state"));
    if (!m_sock && !bind()) return false;
    QHostAddress to;
    if (!to.setAddress(m_remotehost.trimmed())) {
        const QHostInfo info =
            m_remotehost.trimmed().isEmpty() ? QHostInfo() : QHostInfo::fromName(m_remotehost.trimmed());
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                to = a;
                break;
            }
        if (to.isNull()) return fail(err_host_not_found, QStringLiteral("Host not found: ") + m_remotehost);
    }
    if (to.protocol() != QAbstractSocket::IPv4Protocol) {
        bool v4 = false;
        const quint32 ip = to.toIPv4Address(&v4);
        if (!v4) return fail(err_host_not_found, QStringLiteral("No IPv4 address: ") + m_remotehost);
        to = QHostAddress(ip);
    }
    if (m_remoteport == 0) return fail(err_invalid_operation, QStringLiteral("No remote port"));
    const QByteArray bytes = gbk::encode(data);
    if (m_sock->writeDatagram(bytes, to, quint16(m_remoteport)) != bytes.size())
        return fail(err_network_unreachable, m_sock->errorString());
    m_sentTo = to;
    m_sentPort = quint16(m_remoteport);
    emit sendprogress(long(bytes.size()), 0);
    emit sendcomplete();
    return true;
}

bool winsock::getdata(QByteArray& data)
{
    if (!m_sock || !m_sock->hasPendingDatagrams())
        return fail(err_invalid_operation, QStringLiteral("No data to fetch"));
    const QNetworkDatagram d = m_sock->receiveDatagram();
    data = d.data();
    m_from = d.senderAddress();
    m_fromPort = quint16(d.senderPort());
    if (m_announcing) m_fetched = true;
    return true;
}

bool winsock::getdata(QString& data)
{
    QByteArray bytes;
    if (!getdata(bytes)) return false;
    data = gbk::decode(bytes);
    return true;
}

void winsock::discard_pending()
{
    while (m_sock && m_sock->hasPendingDatagrams())
        m_sock->receiveDatagram();
}

void winsock::readPending()
{
    if (m_announcing) return; // announced from the running loop below
    QPointer<winsock> self(this);
    m_announcing = true;
    while (self && m_sock && m_sock->hasPendingDatagrams()) {
        QPointer<QUdpSocket> s = m_sock;
        m_fetched = false;
        emit dataarrival(long(s->pendingDatagramSize()));
        if (!self) return;
        if (!s || s != m_sock) break;         // the handler closed the socket
        if (!m_fetched) s->receiveDatagram(); // not fetched: dropped
    }
    m_announcing = false;
    // A socket bound anew by a handler may hold datagrams announced meanwhile.
    if (m_sock && m_sock->hasPendingDatagrams())
        QMetaObject::invokeMethod(this, &winsock::readPending, Qt::QueuedConnection);
}
