#include "shared/typedtext.h"

namespace {
const QChar kMarker(0x0001);
}

QString encode_typed_text(const QString& text)
{
    const bool needs = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text.startsWith(kMarker);
    if (!needs) return text;
    QString out(kMarker);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else out += c;
    }
    return out;
}

QString decode_typed_text(const QString& stored)
{
    if (!stored.startsWith(kMarker)) return stored;
    QString out;
    for (int i = 1; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar n = stored[++i];
            out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n;
        } else {
            out += c;
        }
    }
    return out;
}
