#pragma once
// The score client: sends the score message of the examinee in gs_examcode to
// the score-collection server and hands "sendok" (acknowledged) or "error" back
// to its opener through message.stringparm. Opened as a response window with
// "autosend" (hidden, sends at once when net.ini names the server) or
// "handsend" (shown with the server's address and port, sends when its button
// is pressed and saves the address and port to net.ini first).
//
// Besides the acknowledgement and the 5-second limit, the window hands back
// "noscore" at once when the message cannot be built (no ksfshk row, a null
// score, a failing lookup: sending again cannot help) and "error" when the
// socket cannot be set up, bound or sent from, or the address names no server
// ("::", "0.0.0.0", a multicast or a broadcast address: nothing is sent there,
// as the answer of whatever took it would come from another address and never
// count); an acknowledgement once recognised stops the limit. Why such a send
// went nowhere is kept for the opener (last_failure()).
//
// An opener that opens the window several times for one delivery of the
// scores (sending, then resending as long as the person asks) holds a
// win_main::delivery while it does: a problem with net.ini is then said once
// for all those openings, and a manual send that sends nothing shows no box of
// its own, since the opener's box names the cause.
#include "platform/pbwindow.h"
#include "scorenet/winsock.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class winsock;

class win_main : public pbwindow {
    Q_OBJECT
public:
    explicit win_main(QWidget* parent = nullptr);

    // What the window hands back when there are no stored scores to send.
    static constexpr char no_scores[] = "noscore";

    void open_event() override;
    void timer_event() override;
    void close_event() override;

    void cb_1_clicked();
    void t_1_timer();

    // Events of serversock.
    void serversock_dataarrival(long bytestotal);
    void serversock_sendprogress(long bytessent, long bytesremaining);
    void serversock_sendcomplete();
    void serversock_ocx_error(int number, const QString& description);
    void serversock_error(unsigned errornumber, const QString& errortext);

    // Instance variables.
    bool ib_busy = false;
    bool ib_auto = false;
    QString clientport;
    QString remotehost;
    QString remoteport;
    QString all_score;

    // Controls.
    QLineEdit* sle_port = nullptr;
    QLineEdit* sle_ip = nullptr;
    QLabel* p_2 = nullptr;
    QLabel* st_4 = nullptr;
    QLabel* st_3 = nullptr;
    winsock* serversock = nullptr;
    QPushButton* cb_1 = nullptr;
    QGroupBox* gb_3 = nullptr;
    QTimer* t_1 = nullptr;

    // Why the last opening sent nothing, in the words of the manual send's
    // box ("服务器地址“224.0.0.1”是组播地址，不是任何服务器的地址"); empty when it
    // sent (acknowledged or not) or was closed before sending.
    static QString last_failure();

    // One delivery of the scores by one opener (see above).
    class delivery {
    public:
        delivery();
        ~delivery();
        delivery(const delivery&) = delete;
        delivery& operator=(const delivery&) = delete;
        // The last opening was shown for a manual send (it was asked for, or
        // net.ini named no server): nothing went out by itself.
        bool manual() const { return m_manual; }

    private:
        friend class win_main;
        QStringList m_said; // the boxes about net.ini already shown
        bool m_manual = false;
    };

    static constexpr int limit_seconds = 5;
    static constexpr int ack_close_ms = 200;

private:
    // Sets up the socket and sends all_score to host:port; false when a call
    // on the control failed (its error event has reset the socket), with
    // m_failure saying why.
    bool send(const QString& host, const QString& port);
    // The cause of a send refused for an address that names no server.
    QString no_server(const QString& host) const;
    // A box about net.ini, said once in a delivery.
    void settings_box(const QString& text);

    bool m_message_ok = false;
    bool m_resetting = false;
    QString m_failure;   // why the last send() failed, for the person
    QString m_lastError; // the control's text of the last failed call
    unsigned m_lastErrorNumber = 0; // and its error number
    ip_address m_sentTo; // null until the message has gone out
    quint16 m_sentPort = 0;
};
