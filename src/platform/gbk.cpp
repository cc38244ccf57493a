/*
 * Converts between QString and GBK bytes with Qt's string encoder and decoder, and counts or cuts
 * text by GBK bytes. len, midb and leftBytes each work on a fresh encoding of the text.
 */
#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

QByteArray encode(const QString& text)
{
    QStringEncoder enc("GBK");
    QByteArray out = enc.encode(text);
    return out;
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    QString out = dec.decode(bytes);
    return out;
}

int len(const QString& text) { return int(encode(text).size()); }

QByteArray midb(const QString& text, int start, int count)
{
    const QByteArray b = encode(text);
    // start counts from 1, so start 1, count 2 gives b[0..1]; a start past the end gives nothing.
    if (start < 1 || count <= 0 || start > b.size()) return {};
    return b.mid(start - 1, count);
}

QString leftBytes(const QString& text, int maxBytes)
{
    int used = 0;
    QString out;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is encoded as one character. Example: "a中" with maxBytes 2 yields "a",
        // since 1 + 2 > 2.
        const int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, n);
        const int b = int(encode(ch).size());
        if (used + b > maxBytes) break;
        used += b;
        out += ch;
        i += n;
    }
    return out;
}

} // namespace gbk
