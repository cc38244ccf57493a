#include "answerkey.h"

#include "platform/gbk.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

constexpr qint64 kMaxKeyBytes = 256 * 1024;
constexpr int kMaxItems = 500;

QString decodeKey(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = gbk::decode(bytes);
    return text;
}

QString trimmed(const QString& s)
{
    int b = 0, e = int(s.size());
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

} // namespace

QString answer_item::value(const QString& key, const QString& def) const
{
    return values.value(key.toLower(), def);
}

QStringList answer_item::list(const QString& key) const
{
    QStringList out;
    for (const QString& p : value(key).split(QLatin1Char('|')))
        if (!trimmed(p).isEmpty()) out << trimmed(p);
    return out;
}

double answer_key::points_possible() const
{
    double sum = 0;
    for (const answer_item& i : items) sum += i.points;
    return sum;
}

answer_key parse_answer_key(const QByteArray& bytes)
{
    answer_key key;
    if (bytes.size() > kMaxKeyBytes) {
        key.error = QStringLiteral("the answer file is larger than 256 KB");
        return key;
    }
    QString text = decodeKey(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMap<QString, QMap<QString, QString>> sections;
    QString current;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = trimmed(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            current = close > 0 ? trimmed(line.mid(1, close - 1)).toLower() : QString();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || current.isEmpty()) continue;
        auto& sec = sections[current];
        const QString name = trimmed(line.left(eq)).toLower();
        if (!sec.contains(name)) sec.insert(name, trimmed(line.mid(eq + 1))); // first one wins, as ini readers do
    }
    if (!sections.contains(QStringLiteral("answer"))) {
        key.error = QStringLiteral("the answer file has no [answer] section");
        return key;
    }
    key.answer = sections.value(QStringLiteral("answer"));
    bool counted = false;
    const int count = key.answer.value(QStringLiteral("items")).toInt(&counted);
    if (!counted || count < 0 || count > kMaxItems) {
        key.error = QStringLiteral("the answer file's item count is missing or out of range");
        return key;
    }
    for (int n = 1; n <= count; ++n) {
        const auto sec = sections.find(QStringLiteral("item%1").arg(n));
        if (sec == sections.end()) continue;
        answer_item item;
        item.number = n;
        item.values = *sec;
        item.desc = item.value(QStringLiteral("desc"));
        item.check = item.value(QStringLiteral("check")).toLower();
        item.points = qMax(0.0, item.value(QStringLiteral("points")).toDouble());
        key.items << item;
    }
    key.ok = true;
    return key;
}

answer_key read_answer_key(const QString& file)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        answer_key key;
        key.error = QStringLiteral("the answer file cannot be opened");
        return key;
    }
    return parse_answer_key(f.read(kMaxKeyBytes + 1));
}
