/*
 * Builds, recognises and checks the UDP score messages. build() reads an examinee's status and
 * score columns from ksfshk and the name from ksxx, then compose() joins them after the head text
 * with the separator. payload() encodes the text as GBK for sending. is_acknowledgement() accepts
 * a reply only when its marker text matches and it comes back from where the message went. parse()
 * reverses compose() and rejects any message whose field count or number syntax is off.
 */
#include "scorenet/score_datagram.h"

#include "platform/gbk.h"
#include "platform/transaction.h"
#include "shared/modules.h"

#include <QRegularExpression>

#include <cmath>

namespace score_datagram {

QString number_text(double value)
{
    if (value == 0) value = 0; // -0 reads as "0"
    // QString::number never uses the user's locale: always "." and no grouping.
    return QString::number(value, 'g', 15);
}

QString compose(const QString& hostname, const QString& stuname, const QString& examcode, int status,
                const scores& values)
{
    const QChar sep = QLatin1Char(separator);
    // The order is hostname, name, examcode, status, then one field per score; parse() expects 14
    // such fields.
    QString m =
        QLatin1String(head) + hostname + sep + stuname + sep + examcode + sep + QString::number(status);
    for (double v : values)
        m += sep + number_text(v);
    return m;
}

std::optional<QString> build(transaction& db, const QString& examcode, const QString& hostname)
{
    QString cols = QStringLiteral("exammemo");
    for (const char* c : ksfshk_score_columns)
        cols += QStringLiteral(", ") + QLatin1String(c);
    QVariantList row;
    if (!db.selectinto(QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM ksfshk WHERE examcode = ?"),
                       {examcode}, row))
        return std::nullopt; // no row (100) or a failing lookup (-1)
    // exammemo plus the score columns make 11 values. A null or non-numeric one drops the whole
    // message rather than sending part of it.
    if (row.size() != 11) return std::nullopt;
    for (const QVariant& v : row)
        if (v.isNull()) return std::nullopt;
    bool ok = false;
    const int status = row[0].toInt(&ok);
    if (!ok) return std::nullopt;
    scores values{};
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = row[int(i) + 1].toDouble(&ok);
        if (!ok) return std::nullopt;
    }

    QString stuname;
    QVariantList name;
    // A missing ksxx row (sqlcode 100) only leaves the name empty. Any other lookup failure drops
    // the message.
    if (db.selectinto(QStringLiteral("SELECT stuname FROM ksxx WHERE examcode = ?"), {examcode}, name)) {
        if (!name.isEmpty() && !name[0].isNull()) stuname = name[0].toString();
    } else if (db.sqlcode != 100) {
        return std::nullopt;
    }
    return compose(hostname, stuname, examcode, status, values);
}

QByteArray payload(const QString& message) { return gbk::encode(message); }

bool is_acknowledgement_text(const QByteArray& datagram)
{
    // Bytes 0–3 must be "QVRX", byte 4 may be anything, and bytes 5–12 must be "ScoreACK", hence
    // the 13-byte minimum.
    return datagram.size() >= 13 && datagram.startsWith("QVRX") && datagram.mid(5, 8) == "ScoreACK";
}

bool is_acknowledgement(const QByteArray& datagram, const ip_address& from, quint16 fromPort,
                        const ip_address& sentTo, quint16 sentPort)
{
    // A null address on either side never matches, so no reply can count before a send.
    if (sentTo.isNull() || from.isNull()) return false;
    if (from != sentTo || fromPort != sentPort) return false;
    return is_acknowledgement_text(datagram);
}

std::optional<parsed_message> parse(const QByteArray& datagram)
{
    // Split the decoded text, not the bytes: a GBK trail byte can be 0x5C.
    const QString text = gbk::decode(datagram);
    const QString h = QLatin1String(head);
    if (!text.startsWith(h)) return std::nullopt;
    const QStringList f = text.mid(h.size()).split(QLatin1Char(separator));
    if (f.size() != 14) return std::nullopt;
    // With at most nine digits the status always fits an int.
    static const QRegularExpression status(QStringLiteral("^-?[0-9]{1,9}$"));
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][-+]?[0-9]{1,3})?$"));
    if (!status.match(f[3]).hasMatch()) return std::nullopt;
    // The pattern allows forms such as "1.", ".5" and "2e3". isfinite() still rejects values such
    // as "1e999", which overflow to infinity.
    for (qsizetype i = 4; i < 14; ++i)
        if (!number.match(f[i]).hasMatch() || !std::isfinite(f[i].toDouble())) return std::nullopt;
    parsed_message p;
    p.hostname = f[0];
    p.stuname = f[1];
    p.examcode = f[2];
    p.status = f[3];
    p.scores = f.mid(4);
    return p;
}

} // namespace score_datagram
