#include "scorenet/win_main.h"

#include "app/globals.h"
#include "platform/profile.h"
#include "scorenet/score_datagram.h"
#include "scorenet/winsock.h"
#include "shared/messagebox.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

const QString k_server = QStringLiteral("Server");

QString netini() { return gs_path + QStringLiteral("net.ini"); }

QString g_lastFailure;
win_main::delivery* g_delivery = nullptr;

} // namespace

win_main::delivery::delivery() { g_delivery = this; }

win_main::delivery::~delivery()
{
    if (g_delivery == this) g_delivery = nullptr;
}

QString win_main::last_failure() { return g_lastFailure; }

void win_main::settings_box(const QString& text)
{
    if (g_delivery) {
        if (g_delivery->m_said.contains(text)) return;
        g_delivery->m_said << text;
    }
    messagebox(QStringLiteral("错误"), text, mb_icon::stopsign);
}

win_main::win_main(QWidget* parent) : pbwindow(kind::response, parent)
{
    setWindowTitle(QStringLiteral("分数回收"));
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    resize(400, 190);
    set_background(this, Qt::white);
    const QString blue = QStringLiteral("color: rgb(0,0,128); background: white;");

    // Creation order of the controls; the tab order is sle_ip, sle_port, cb_1.
    sle_port = new QLineEdit(this);
    sle_port->setGeometry(262, 72, 118, 22);

    sle_ip = new QLineEdit(this);
    sle_ip->setGeometry(262, 38, 118, 22);

    p_2 = new QLabel(this);
    p_2->setPixmap(QPixmap(QStringLiteral(":/picsource/n_send1.jpg")));
    p_2->move(8, 12);
    p_2->adjustSize(); // the picture at its own size

    st_4 = new QLabel(QStringLiteral("选择服务器端口："), this);
    st_4->setGeometry(150, 74, 110, 18);
    st_4->setStyleSheet(blue);

    st_3 = new QLabel(QStringLiteral("选择服务器地址："), this);
    st_3->setGeometry(150, 40, 110, 18);
    st_3->setStyleSheet(blue);

    serversock = new winsock(this);
    connect(serversock, &winsock::dataarrival, this, &win_main::serversock_dataarrival);
    connect(serversock, &winsock::sendprogress, this, &win_main::serversock_sendprogress);
    connect(serversock, &winsock::sendcomplete, this, &win_main::serversock_sendcomplete);
    connect(serversock, &winsock::ocx_error, this, &win_main::serversock_ocx_error);
    connect(serversock, &winsock::error, this, &win_main::serversock_error);

    cb_1 = new QPushButton(QStringLiteral("回收分数[&G]"), this);
    cb_1->setGeometry(262, 138, 118, 28);
    connect(cb_1, &QPushButton::clicked, this, &win_main::cb_1_clicked);

    gb_3 = new QGroupBox(QStringLiteral("配置收分服务"), this);
    gb_3->setGeometry(140, 10, 250, 115);
    QFont bold = gb_3->font();
    bold.setWeight(QFont::Bold);
    gb_3->setFont(bold);
    gb_3->setStyleSheet(QStringLiteral("QGroupBox { color: rgb(0,0,128); background: white; }"));
    gb_3->lower();

    t_1 = new QTimer(this);
    t_1->setTimerType(Qt::PreciseTimer);
    connect(t_1, &QTimer::timeout, this, &win_main::t_1_timer);

    setTabOrder(sle_ip, sle_port);
    setTabOrder(sle_port, cb_1);
}

void win_main::open_event()
{
    centre();
    g_lastFailure.clear();
    clientport = profilestring(netini(), k_server, QStringLiteral("ClientPort"), QStringLiteral("6666"));
    remotehost = profilestring(netini(), k_server, QStringLiteral("ServerIP"), QString());
    remoteport = profilestring(netini(), k_server, QStringLiteral("ServerPort"), QString());
    ib_auto =
        !(remotehost.isEmpty() || remoteport.isEmpty() || message.stringparm == QLatin1String("handsend"));
    if (g_delivery) g_delivery->m_manual = !ib_auto;

    const auto built = score_datagram::build(sqlca, gs_examcode, serversock->localhostname());
    if (!built) {
        // No stored scores to send: nothing goes out, the opener learns it at once.
        set_start_hidden(true);
        closewithreturn(QLatin1String(no_scores));
        return;
    }
    all_score = *built;

    // A net.ini that is there but cannot be read gives no address: said, and
    // the address is asked for.
    const QString unreadable = profile_unreadable(netini());
    if (!unreadable.isEmpty())
        settings_box(QStringLiteral("收分设置文件“") + netini() + QStringLiteral("”无法使用：") + unreadable +
                     QStringLiteral("。\r\n请输入收分服务器的地址和端口。"));

    if (ib_auto) {
        ib_busy = false;
        set_start_hidden(true);
        if (!send(remotehost, remoteport)) {
            closewithreturn(QStringLiteral("error"));
            return;
        }
        timer(limit_seconds);
    } else {
        sle_ip->setText(remotehost);
        sle_port->setText(remoteport);
    }
}

void win_main::cb_1_clicked()
{
    cb_1->setEnabled(false);
    const QString ip = sle_ip->text(), port = sle_port->text();
    // Saved before the send, whatever becomes of the send. A file that cannot
    // take them (no GBK text, not a regular file, ...) is left as it is, and
    // said: the next automatic opening would not find them.
    profilebatch saved(netini());
    bool ok = saved.set(k_server, QStringLiteral("ServerIP"), ip) == 1;
    ok = saved.set(k_server, QStringLiteral("ServerPort"), port) == 1 && ok;
    ok = saved.commit() == 1 && ok;
    if (!ok)
        settings_box(QStringLiteral("收分设置文件“") + netini() + QStringLiteral("”无法保存服务器的地址和端口：") +
                     profile_write_problem() + QStringLiteral("。\r\n分数仍发往输入的地址。"));
    ib_busy = false;
    if (!send(ip, port)) {
        // The person pressed the button: a box says why nothing went out
        // (the opener's, in a delivery).
        if (!g_delivery)
            messagebox(QStringLiteral("错误"), QStringLiteral("分数没有发送：") + m_failure + QStringLiteral("。"),
                       mb_icon::stopsign);
        closewithreturn(QStringLiteral("error"));
        return;
    }
    timer(limit_seconds);
}

bool win_main::send(const QString& host, const QString& port)
{
    m_sentTo.clear();
    m_sentPort = 0;
    m_failure.clear();
    m_lastError.clear();
    m_lastErrorNumber = 0;
    const auto refused = [this](const QString& why) {
        m_failure = why;
        g_lastFailure = why;
        return false;
    };
    const QString serverPort = QStringLiteral("服务器端口“") + port + QStringLiteral("”不是 1 到 65535 之间的整数");
    serversock->close();
    if (!serversock->set_protocol(winsock::udp)) return refused(m_lastError);
    if (!serversock->set_localport(clientport))
        return refused(QStringLiteral("收分设置文件“") + netini() + QStringLiteral("”中的本机端口 ClientPort“") +
                       clientport + QStringLiteral("”不是 0 到 65535 之间的整数"));
    if (!serversock->set_remotehost(host)) return refused(m_lastError);
    if (!serversock->set_remoteport(port)) return refused(serverPort);
    if (!serversock->bind())
        return refused(QStringLiteral("本机端口 ") + clientport.trimmed() + QStringLiteral(" 无法使用：") + m_lastError);
    // Only a reply to this send counts: whatever waits on the port now is dropped.
    serversock->discard_pending();
    if (!serversock->senddata(all_score)) {
        if (serversock->remoteport() == 0) return refused(serverPort);
        if (host.trimmed().isEmpty()) return refused(QStringLiteral("没有输入服务器地址"));
        if (m_lastErrorNumber == winsock::err_address_not_available) return refused(no_server(host));
        return refused(QStringLiteral("无法发往服务器“") + host + QStringLiteral("”：") + m_lastError);
    }
    m_sentTo = serversock->sent_address();
    m_sentPort = serversock->sent_port();
    return true;
}

QString win_main::no_server(const QString& host) const
{
    const ip_address to = serversock->resolved_address();
    QString text = QStringLiteral("服务器地址“") + host + QStringLiteral("”");
    // A host name: the address it stands for.
    if (!to.isNull() && ip_address::from_text(host.trimmed()).isNull())
        text += QStringLiteral("（") + to.toString() + QStringLiteral("）");
    if (to.is_multicast()) text += QStringLiteral("是组播地址，");
    else if (winsock::is_broadcast(to)) text += QStringLiteral("是广播地址，");
    return text + QStringLiteral("不是任何服务器的地址");
}

void win_main::serversock_dataarrival(long)
{
    if (is_closed() || ib_busy) return;
    ib_busy = true;
    QByteArray receivedata;
    if (!serversock->getdata(receivedata)) return;
    if (score_datagram::is_acknowledgement(receivedata, serversock->sender_address(),
                                           serversock->sender_port(), m_sentTo, m_sentPort)) {
        timer(0); // acknowledged: the limit no longer applies
        serversock->close();
        t_1->start(ack_close_ms);
        return; // ib_busy stays true: nothing later is fetched
    }
    ib_busy = false;
}

void win_main::serversock_sendprogress(long, long) { ib_busy = true; }

void win_main::serversock_sendcomplete() { ib_busy = false; }

void win_main::serversock_ocx_error(int, const QString&) {}

void win_main::serversock_error(unsigned errornumber, const QString& errortext)
{
    // A call that fails inside the reset ends the reset; it is not reset again.
    if (m_resetting) return;
    m_lastError = errortext;
    m_lastErrorNumber = errornumber;
    m_resetting = true;
    ib_busy = true;
    serversock->close();
    if (serversock->set_protocol(winsock::udp) && serversock->set_localport(clientport) && serversock->bind())
        ib_busy = false;
    m_resetting = false;
}

void win_main::timer_event() { closewithreturn(QStringLiteral("error")); }

void win_main::t_1_timer() { closewithreturn(QStringLiteral("sendok")); }

void win_main::close_event()
{
    // Release the port at once, so that a retry opened right away can bind it.
    t_1->stop();
    serversock->close();
}
