#include "shared/typedtext.h"

namespace {
const QChar kMarker(0x0001);

// Blanks and tabs at either end of an ini value, and a pair of enclosing double
// quotes, do not survive the ini reader.
bool reader_would_change(const QString& text) {
    if (text.isEmpty()) return false;
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    if (blank(text.front()) || blank(text.back())) return true;
    return text.size() >= 2 && text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"');
}
} // namespace

QString encode_typed_text(const QString& text) {
    const bool needs = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text.startsWith(kMarker) || reader_would_change(text);
    if (!needs) return text;
    QString out(kMarker);
    out.reserve(text.size() + text.size() / 8 + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    out += kMarker;
    return out;
}

QString decode_typed_text(const QString& stored) {
    if (!stored.startsWith(kMarker)) return stored;
    // Body between the markers; a value cut short (no closing marker) keeps
    // what it has.
    int end = stored.size();
    if (end >= 2 && stored.at(end - 1) == kMarker) --end;
    QString out;
    out.reserve(end);
    for (int i = 1; i < end; ++i) {
        const QChar c = stored[i];
        if (c == QLatin1Char('\\') && i + 1 < end) {
            const QChar n = stored[++i];
            out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n;
        } else {
            out += c;
        }
    }
    return out;
}
