/*
 * Wraps a non-blocking UDP socket behind property-style setters and calls; any call that fails
 * emits error and returns false. Addresses are ip_address values of 16 bytes, and an IPv4 address
 * is held in the IPv4-mapped IPv6 form. A caller sets the protocol, the local port, the remote
 * host and the remote port, then binds. senddata resolves the host, refuses addresses no single
 * server answers from, and sends GBK bytes. readPending announces each waiting datagram through
 * dataarrival; the handler takes it with getdata, or it is dropped. close frees the port and
 * forgets the last destination.
 */
#include "scorenet/winsock.h"

#include "platform/gbk.h"

#include <QSocketNotifier>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The C library's message for an errno value, decoded from the local 8-bit encoding.
QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isLoopback(quint32 address) { return (address >> 24) == 127; }

} // namespace

ip_address::ip_address(quint32 ipv4) : m_set(true)
{
    // Bytes 10 and 11 are 0xff and bytes 12 to 15 hold the address, giving the ::ffff:a.b.c.d form
    // that is_ipv4 looks for.
    m_bytes[10] = m_bytes[11] = 0xff;
    const quint32 n = htonl(ipv4);
    std::memcpy(m_bytes + 12, &n, 4);
}

ip_address::ip_address(const quint8 (&ipv6)[16]) : m_set(true) { std::memcpy(m_bytes, ipv6, 16); }

bool ip_address::is_ipv4() const
{
    // The 12-byte IPv4-mapped prefix. An IPv4 sender seen by the dual-stack socket arrives in this
    // form and so counts as IPv4.
    static const quint8 mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return m_set && std::memcmp(m_bytes, mapped, 12) == 0;
}

quint32 ip_address::ipv4() const
{
    quint32 n = 0;
    std::memcpy(&n, m_bytes + 12, 4);
    return ntohl(n);
}

ip_address ip_address::from_text(const QString& text)
{
    if (text.contains(QChar(0))) return {};
    // Characters outside Latin-1 become '?', which neither parse below accepts.
    const QByteArray latin = text.toLatin1();
    in_addr a{};
    if (inet_pton(AF_INET, latin.constData(), &a) == 1) return ip_address(quint32(ntohl(a.s_addr)));
    in6_addr a6{};
    if (inet_pton(AF_INET6, latin.constData(), &a6) == 1) return ip_address(a6.s6_addr);
    return {};
}

bool ip_address::is_unspecified() const
{
    static const quint8 zero[16] = {};
    return m_set && (std::memcmp(m_bytes, zero, 16) == 0 || (is_ipv4() && ipv4() == 0));
}

bool ip_address::is_multicast() const
{
    if (!m_set) return false;
    return is_ipv4() ? (ipv4() >> 28) == 0xe : m_bytes[0] == 0xff;
}

bool ip_address::is_limited_broadcast() const { return is_ipv4() && ipv4() == 0xffffffffu; }

QString ip_address::toString() const
{
    if (!m_set) return {};
    if (is_ipv4()) {
        const quint32 v = ipv4();
        return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xff).arg((v >> 8) & 0xff).arg(v & 0xff);
    }
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, m_bytes, text, sizeof text);
    return QString::fromLatin1(text);
}

winsock::winsock(QObject* parent) : QObject(parent) {}

winsock::~winsock() { close(); }

// With the usual same-thread connection, the error handler runs inside the failing call, before
// false comes back.
bool winsock::fail(unsigned number, const QString& text)
{
    emit error(number, text);
    return false;
}

// Accepts 0 to 65535 after trimming: " 6666 " gives 6666, while "70000", "-1" and "" are refused.
// On refusal *port is left unchanged.
bool winsock::portValue(const QString& text, int* port)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok);
    if (!ok || v > 65535) return false;
    *port = int(v);
    return true;
}

QString winsock::localhostname() const
{
    char name[256] = {};
    // Passing the size less one keeps the buffer's final zero byte, so a truncated name still
    // ends. The result is empty when the call fails.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return QString::fromLocal8Bit(name);
}

QString winsock::localip() const
{
    // The interfaces in the order of their index, as the system numbers them.
    ifaddrs* all = nullptr;
    // Falls back to the loopback text when the interfaces cannot be listed, or when no interface
    // qualifies.
    if (getifaddrs(&all) != 0) return QStringLiteral("127.0.0.1");
    struct candidate {
        unsigned index;
        quint32 address;
    };
    std::vector<candidate> found;
    for (const ifaddrs* i = all; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        const unsigned flags = i->ifa_flags;
        if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        const quint32 a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        // Also skips a 127.x address on an interface that lacks the loopback flag.
        if (isLoopback(a)) continue;
        found.push_back({if_nametoindex(i->ifa_name), a});
    }
    freeifaddrs(all);
    // The sort is stable, so the addresses of one interface keep the order in which the system
    // listed them.
    std::stable_sort(found.begin(), found.end(),
                     [](const candidate& x, const candidate& y) { return x.index < y.index; });
    return found.empty() ? QStringLiteral("127.0.0.1") : ip_address(found.front().address).toString();
}

bool winsock::is_broadcast(const ip_address& address)
{
    if (address.is_limited_broadcast()) return true;
    if (!address.is_ipv4()) return false;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return false;
    bool found = false;
    for (const ifaddrs* i = all; i && !found; i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr || i->ifa_broadaddr->sa_family != AF_INET) continue;
        found = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr) == address.ipv4();
    }
    freeifaddrs(all);
    return found;
}

bool winsock::set_protocol(int p)
{
    // Only UDP is accepted; any other value leaves m_protocol unchanged.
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
    // The host is stored as given; it is resolved only at senddata.
    m_remotehost = host;
    return true;
}

bool winsock::set_remoteport(const QString& port)
{
    if (!portValue(port, &m_remoteport))
        return fail(err_invalid_property_value, QStringLiteral("Invalid property value: remoteport"));
    return true;
}

// Can be called again harmlessly and always returns true. Forgetting the destination stops a reply
// from being matched to a send made before the close.
bool winsock::close()
{
    if (m_fd >= 0) {
        // Called from a dataarrival handler too: the notifier goes when the
        // event loop is back.
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier->disconnect(this);
            // Deleted later rather than now, because close can run inside readPending, which the
            // notifier's activation is still executing.
            m_notifier->deleteLater();
        }
        m_notifier = nullptr;
        ::close(m_fd); // the port is free from here on
        m_fd = -1;
    }
    m_sentTo.clear();
    m_sentPort = 0;
    return true;
}

namespace {
// Process-wide hooks: the first runs after each successful bind, and the second can veto a send.
std::function<void()> g_boundHook;
std::function<bool(const ip_address&, quint16)> g_sendHook;
} // namespace

bool winsock::bind()
{
    if (m_protocol != udp)
        return fail(err_wrong_protocol_or_state, QStringLiteral("Wrong protocol or connection state"));
    // A bound socket has to be closed before it can be bound again.
    if (m_fd >= 0) return fail(err_invalid_operation, QStringLiteral("Invalid operation at current state"));
    // One IPv6 socket that takes IPv4 as well, on every interface, so that a
    // server answers whichever of the PC's addresses it was reached on; an
    // IPv4 socket where the system has no IPv6. The port is not shared with
    // another socket.
    bool ipv6 = true;
    // Non-blocking, so that peeking and draining never wait.
    int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        const int off = 0;
        // With V6ONLY off, IPv4 peers reach the same socket as mapped addresses. If the option
        // cannot be set, a plain IPv4 socket is used instead.
        if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        ipv6 = false;
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0) return fail(err_invalid_operation, systemError(errno));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system choose a free port.
    at.sin_port = htons(quint16(m_localport));
    sockaddr_in6 at6{};
    at6.sin6_family = AF_INET6;
    at6.sin6_addr = in6addr_any;
    at6.sin6_port = htons(quint16(m_localport));
    const int bound = ipv6 ? ::bind(fd, reinterpret_cast<const sockaddr*>(&at6), sizeof at6)
                           : ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    if (bound != 0) {
        const int e = errno;
        ::close(fd);
        // A port already taken is reported with its own number, so a caller can tell it apart from
        // other failures.
        return fail(e == EADDRINUSE ? err_address_in_use : err_invalid_operation, systemError(e));
    }
    m_ipv6 = ipv6;
    m_fd = fd;
    // Counts successful binds, so that readPending can notice a handler that closed and rebound
    // the socket.
    ++m_binding;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &winsock::readPending);
    if (g_boundHook) g_boundHook();
    return true;
}

void winsock::set_bound_hook(std::function<void()> hook) { g_boundHook = std::move(hook); }

void winsock::set_send_hook(std::function<bool(const ip_address&, quint16)> hook) { g_sendHook = std::move(hook); }

bool winsock::senddata(const QString& data)
{
    if (m_protocol != udp)
        return fail(err_wrong_protocol_or_state, QStringLiteral("Wrong protocol or connection state"));
    // An unbound socket is bound implicitly, on m_localport.
    if (m_fd < 0 && !bind()) return false;
    m_resolved.clear();
    const QString host = m_remotehost.trimmed();
    // A literal address is used first. A host name is then looked up, and its first IPv4 result
    // wins over any IPv6 result.
    ip_address to = ip_address::from_text(host);
    if (to.isNull() && !host.isEmpty()) {
        // A host name: its IPv4 address, else its IPv6 one.
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) == 0) {
            ip_address v6;
            for (const addrinfo* i = found; i && to.isNull(); i = i->ai_next) {
                if (i->ai_family == AF_INET)
                    to = ip_address(quint32(ntohl(reinterpret_cast<const sockaddr_in*>(i->ai_addr)->sin_addr.s_addr)));
                else if (i->ai_family == AF_INET6 && v6.isNull())
                    v6 = ip_address(reinterpret_cast<const sockaddr_in6*>(i->ai_addr)->sin6_addr.s6_addr);
            }
            freeaddrinfo(found);
            if (to.isNull()) to = v6;
        }
    }
    if (to.isNull()) return fail(err_host_not_found, QStringLiteral("Host not found: ") + m_remotehost);
    // Recorded before the refusals below, so that a caller can name the address that was refused.
    m_resolved = to;
    // No single server answers from such an address: nothing is sent there.
    if (to.is_unspecified())
        return fail(err_address_not_available, QStringLiteral("Address names no host: ") + m_remotehost);
    if (to.is_multicast())
        return fail(err_address_not_available, QStringLiteral("Multicast address: ") + m_remotehost);
    if (is_broadcast(to))
        return fail(err_address_not_available, QStringLiteral("Broadcast address: ") + m_remotehost);
    // A real IPv6 destination needs the IPv6 socket; a mapped IPv4 destination works on either
    // socket.
    if (!to.is_ipv4() && !m_ipv6)
        return fail(err_network_unreachable, QStringLiteral("No IPv6 on this computer: ") + m_remotehost);
    // set_remoteport accepts 0, so a port of 0 is refused only here.
    if (m_remoteport == 0) return fail(err_invalid_operation, QStringLiteral("No remote port"));
    // A vetoed send is reported exactly like an unreachable network.
    if (g_sendHook && !g_sendHook(to, quint16(m_remoteport)))
        return fail(err_network_unreachable, systemError(ENETUNREACH));
    const QByteArray bytes = gbk::encode(data);
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    // Both destination forms are filled in, and the one that matches the socket's family is used.
    // On the IPv6 socket an IPv4 peer is reached through its mapped bytes.
    dest.sin_addr.s_addr = htonl(to.ipv4());
    dest.sin_port = htons(quint16(m_remoteport));
    sockaddr_in6 dest6{};
    dest6.sin6_family = AF_INET6;
    std::memcpy(dest6.sin6_addr.s6_addr, to.bytes(), 16);
    dest6.sin6_port = htons(quint16(m_remoteport));
    const ssize_t sent =
        m_ipv6 ? ::sendto(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&dest6), sizeof dest6)
               : ::sendto(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
    // A short send counts as a failure too, reported with the too-long-message text.
    if (sent != bytes.size()) return fail(err_network_unreachable, systemError(sent < 0 ? errno : EMSGSIZE));
    // Kept only after the full datagram has gone out. sendprogress reports all bytes sent and none
    // remaining.
    m_sentTo = to;
    m_sentPort = quint16(m_remoteport);
    emit sendprogress(long(bytes.size()), 0);
    emit sendcomplete();
    return true;
}

qint64 winsock::pendingSize() const
{
    if (m_fd < 0) return -1;
    // The whole datagram's length, also of an empty one (0).
    const ssize_t n = ::recv(m_fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    return n < 0 ? -1 : qint64(n);
}

bool winsock::receive(QByteArray* data, ip_address* from, quint16* fromPort)
{
    const qint64 size = pendingSize();
    if (size < 0) return false;
    // Sized to the peeked length, so the datagram is never cut short.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    sockaddr_storage sender{};
    socklen_t length = sizeof sender;
    const ssize_t n = ::recvfrom(m_fd, bytes.data(), size_t(bytes.size()), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
    if (n < 0) return false;
    bytes.truncate(qsizetype(n));
    if (data) *data = bytes;
    ip_address address;
    quint16 port = 0;
    // A sender of any other family leaves a null address and port 0.
    if (sender.ss_family == AF_INET) {
        const auto* s4 = reinterpret_cast<const sockaddr_in*>(&sender);
        address = ip_address(quint32(ntohl(s4->sin_addr.s_addr)));
        port = ntohs(s4->sin_port);
    } else if (sender.ss_family == AF_INET6) {
        const auto* s6 = reinterpret_cast<const sockaddr_in6*>(&sender);
        address = ip_address(s6->sin6_addr.s6_addr);
        port = ntohs(s6->sin6_port);
    }
    if (from) *from = address;
    if (fromPort) *fromPort = port;
    return true;
}

bool winsock::getdata(QByteArray& data)
{
    if (m_fd < 0 || pendingSize() < 0 || !receive(&data, &m_from, &m_fromPort))
        return fail(err_invalid_operation, QStringLiteral("No data to fetch"));
    // Marks the announced datagram as taken, so that readPending does not drop the next one.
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
    // Takes one datagram per turn until none is waiting.
    while (m_fd >= 0 && receive(nullptr, nullptr, nullptr)) {
    }
}

void winsock::readPending()
{
    // A re-entrant activation, for example from a nested event loop in a handler, adds nothing:
    // the running loop keeps announcing.
    if (m_announcing) return; // announced from the running loop below
    if (m_fd >= 0 && pendingSize() < 0) {
        // Readable without a datagram: an error the socket holds (taking it
        // clears it).
        int e = 0;
        socklen_t length = sizeof e;
        // Reading SO_ERROR hands the error over as ocx_error and clears it, so the socket stops
        // reporting readable for it.
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &e, &length) == 0 && e != 0) emit ocx_error(e, systemError(e));
        return;
    }
    // Guards against a handler deleting this object.
    QPointer<winsock> self(this);
    m_announcing = true;
    qint64 size;
    while (self && (size = pendingSize()) >= 0) {
        // A snapshot of the bind count: a close followed by a bind inside the handler leaves m_fd
        // valid again, yet still ends this loop.
        const quint64 binding = m_binding;
        m_fetched = false;
        emit dataarrival(long(size));
        if (!self) return;
        if (m_fd < 0 || binding != m_binding) break;         // the handler closed the socket
        // Without this, an unfetched datagram would be announced again forever.
        if (!m_fetched) receive(nullptr, nullptr, nullptr); // not fetched: dropped
    }
    // Cleared before the check below, so that the queued call is not turned away by the guard.
    m_announcing = false;
    // A socket bound anew by a handler may hold datagrams announced meanwhile.
    if (pendingSize() >= 0) QMetaObject::invokeMethod(this, &winsock::readPending, Qt::QueuedConnection);
}
