#pragma once
// The hosted Winsock control ("MSWinsock.Winsock") of the score client, over a
// plain datagram socket: UDP only, to IPv4 and IPv6 addresses alike. Its
// members keep the control's names. A property set or a method call that fails
// raises the hosting layer's error event (signal error) while the call runs and
// then returns false, so the calling script can stop there as the runtime
// stops it.
//
// Received datagrams are announced one at a time by dataarrival; a datagram
// that the handler of its dataarrival does not fetch with getdata is dropped,
// so the next one is announced in its turn.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QSocketNotifier;

// An IPv4 or IPv6 address; null until one is set. An IPv4 address is kept in
// its IPv4-mapped IPv6 form, so it equals the same address received on an IPv6
// socket.
class ip_address {
public:
    ip_address() = default;
    explicit ip_address(quint32 ipv4); // host byte order
    explicit ip_address(const quint8 (&ipv6)[16]);
    // An IPv4 address in dotted form or an IPv6 address; null for any other text.
    static ip_address from_text(const QString& text);
    bool isNull() const { return !m_set; }
    bool is_ipv4() const; // IPv4 (IPv4-mapped)
    quint32 ipv4() const; // host byte order; only for an IPv4 address
    // The address that names no host ("::", "0.0.0.0" in any of their forms):
    // a datagram sent there goes to this machine itself, and its answer comes
    // from another address, so it is never a server's address.
    bool is_unspecified() const;
    // A group address (IPv4 224.0.0.0/4, IPv6 ff00::/8): a datagram sent
    // there reaches every member, and a member's answer comes from its own
    // address.
    bool is_multicast() const;
    // The limited broadcast address 255.255.255.255.
    bool is_limited_broadcast() const;
    const quint8* bytes() const { return m_bytes; } // the 16 bytes of the IPv6 form
    // Dotted for an IPv4 address, the IPv6 text otherwise.
    QString toString() const;
    void clear() { *this = ip_address(); }
    bool operator==(const ip_address&) const = default;

private:
    quint8 m_bytes[16] = {};
    bool m_set = false;
};

class winsock : public QObject {
    Q_OBJECT
public:
    enum : int { tcp = 0, udp = 1 };
    // The control's error numbers used by the stand-in.
    enum : unsigned {
        err_invalid_property_value = 380,
        err_address_in_use = 10048,
        err_host_not_found = 11001,
        err_wrong_protocol_or_state = 40006,
        err_invalid_operation = 40020,
        err_network_unreachable = 10051,
        err_address_not_available = 10049,
    };

    explicit winsock(QObject* parent = nullptr);
    ~winsock() override;

    // Properties.
    QString localhostname() const;
    // The machine's IPv4 address as the control gives it: the first address of
    // the first running interface other than the loopback one; "127.0.0.1"
    // when the machine has no other.
    QString localip() const;
    int protocol() const { return m_protocol; }
    bool set_protocol(int p); // only 1 (UDP) is offered
    int localport() const { return m_localport; }
    bool set_localport(const QString& port); // a whole number 0..65535 (0: any free port)
    QString remotehost() const { return m_remotehost; }
    bool set_remotehost(const QString& host); // an address or a host name, kept as given
    int remoteport() const { return m_remoteport; }
    bool set_remoteport(const QString& port); // a whole number 0..65535

    // Methods.
    bool close();                       // drops the socket; never fails
    bool bind();                        // binds localport on every interface, IPv4 and IPv6
    bool senddata(const QString& data); // one datagram: the GBK bytes of data
    bool getdata(QByteArray& data);     // the announced datagram's bytes
    bool getdata(QString& data);        // the same, decoded from GBK

    bool is_bound() const { return m_fd >= 0; }
    // The address the last senddata took remotehost for, sent to or refused
    // (null when it found none).
    ip_address resolved_address() const { return m_resolved; }
    // A broadcast address: the limited one, or the directed broadcast address
    // of one of this machine's interfaces.
    static bool is_broadcast(const ip_address& address);
    // Where the last datagram went (null before the first send since close).
    ip_address sent_address() const { return m_sentTo; }
    quint16 sent_port() const { return m_sentPort; }
    // Who sent the last datagram fetched with getdata.
    ip_address sender_address() const { return m_from; }
    quint16 sender_port() const { return m_fromPort; }
    // Drops every datagram waiting on the socket now.
    void discard_pending();

    // Runs right after every successful bind (tests: a datagram that lands
    // between the bind and a send); nullptr removes it.
    static void set_bound_hook(std::function<void()> hook);
    // Runs right before every datagram goes out, with where it goes; false
    // keeps it from going out (tests: an address no test may reach), and the
    // send fails as one the network refused. nullptr removes it.
    static void set_send_hook(std::function<bool(const ip_address&, quint16)> hook);

signals:
    void dataarrival(long bytestotal);
    void sendprogress(long bytessent, long bytesremaining);
    void sendcomplete();
    // The control's own error event (asynchronous socket errors).
    void ocx_error(int number, const QString& description);
    // The hosting layer's error event: a property or method call failed.
    void error(unsigned errornumber, const QString& errortext);

private:
    bool fail(unsigned number, const QString& text);
    void readPending();
    static bool portValue(const QString& text, int* port);
    // Size of the next datagram waiting on the socket; -1 when none waits.
    qint64 pendingSize() const;
    // Takes the next waiting datagram off the socket.
    bool receive(QByteArray* data, ip_address* from, quint16* fromPort);

    int m_fd = -1;
    bool m_ipv6 = false; // the socket is an IPv6 one (taking IPv4 too)
    QPointer<QSocketNotifier> m_notifier;
    quint64 m_binding = 0; // counts binds: tells a socket bound anew from the one before
    int m_protocol = tcp;
    int m_localport = 0;
    QString m_remotehost;
    int m_remoteport = 0;
    ip_address m_resolved;
    ip_address m_sentTo;
    quint16 m_sentPort = 0;
    ip_address m_from;
    quint16 m_fromPort = 0;
    bool m_announcing = false; // a dataarrival handler runs
    bool m_fetched = false;    // it fetched the announced datagram
};
