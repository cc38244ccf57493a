#pragma once
// The score message and its acknowledgement: one examinee's status and ten
// module scores go to the score-collection server as one UDP datagram, GBK
// text with no terminator:
//
//   QVRX-TheScore-<host>\<name>\<examcode>\<status>\<score 1>\...\<score 10>
//
// The scores follow the ksfshk column order (sc_wincz ... sc_selmul) and go out
// exactly as stored (scrambled in the xk edition). The server answers with a
// datagram whose bytes 1-4 are "QVRX" and bytes 6-13 are "ScoreACK".
#include "scorenet/winsock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class transaction;

namespace score_datagram {

inline constexpr char head[] = "QVRX-TheScore-";
inline constexpr char separator = '\\';
// What the score-collection server sends back ("QVRX" + any byte + "ScoreACK").
inline constexpr char acknowledgement[] = "QVRX-ScoreACK";

using scores = std::array<double, 10>;

// The longest message one IPv4 UDP datagram carries: 65,535 bytes less the IP
// header (20) and the UDP header (8).
inline constexpr int max_payload = 65507;
// The longest GBK form of each other part of a message: the host name (the
// buffer winsock reads it into), the status (an int: "-2147483648") and a score
// (15 significant digits with sign, point and exponent:
// "-1.23456789012345e+308").
inline constexpr int max_host_bytes = 255;
inline constexpr int max_status_bytes = 11;
inline constexpr int max_score_bytes = 22;

// The most GBK bytes a name may take so that a message with a ticket number of
// examcodeBytes bytes and the longest other parts still fits one datagram.
constexpr int max_name_bytes(int examcodeBytes)
{
    return max_payload - int(sizeof head - 1) - max_host_bytes - examcodeBytes - max_status_bytes -
           10 * max_score_bytes - 13 /* separators */;
}

// The text of a number in the message: the runtime's default conversion of a
// double to text (up to 15 significant digits, no trailing zeros, no exponent
// for ordinary scores), always in the C locale: 85 -> "85", 7.5 -> "7.5",
// -1379 -> "-1379", 1.0 / 3 -> "0.333333333333333". A negative zero is "0".
QString number_text(double value);

// Joins the message from its parts. Nothing inside a field is escaped.
QString compose(const QString& hostname, const QString& stuname, const QString& examcode, int status,
                const scores& values);

// Reads the examinee's ksfshk row (status and scores) and ksxx name through db
// and composes the message. An examinee without a ksxx row (or with a null
// name) goes out with an empty name. There is no message (nullopt) when the
// ksfshk row is missing, holds a null status or score, or a lookup fails: the
// scores are never made up.
std::optional<QString> build(transaction& db, const QString& examcode, const QString& hostname);

// The message's bytes on the wire (GBK).
QByteArray payload(const QString& message);

// The text test of a reply, on its raw bytes: at least 13 bytes, bytes 1-4
// exactly "QVRX", bytes 6-13 exactly "ScoreACK" (case-sensitive); byte 5 and
// anything after byte 13 are not examined.
bool is_acknowledgement_text(const QByteArray& datagram);

// The full test: the text test, and the reply comes from the address and port
// the message was sent to. A null sentTo (nothing sent yet) never matches.
bool is_acknowledgement(const QByteArray& datagram, const ip_address& from, quint16 fromPort,
                        const ip_address& sentTo, quint16 sentPort);

// A received score message split into its parts (for the collection server).
// Only a message of exactly the wire format is one: the head, fourteen fields
// (so a name that holds a backslash cannot be told apart and is refused), the
// status an integer, the ten scores decimal numbers (an exponent allowed), no
// terminator.
struct parsed_message {
    QString hostname, stuname, examcode, status;
    QStringList scores; // the ten score texts
};
std::optional<parsed_message> parse(const QByteArray& datagram);

} // namespace score_datagram
