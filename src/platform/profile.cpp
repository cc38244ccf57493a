#include "platform/profile.h"
#include "platform/profilesection.h"

#include "platform/boundedread.h"
#include "platform/durable.h"
#include "platform/gbk.h"
#include "platform/lockwait.h"
#include "platform/paths.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

enum class readstate { read, missing, failed };

// The file's bytes: missing (no such file, read as empty) or failed (there,
// but unreadable, too large or no ini text: never to be taken as empty).
readstate readBytes(const QString& path, QByteArray* bytes, QString* why = nullptr)
{
    // Never waits on what is not a regular file (a FIFO, a device).
    int err = 0;
    const file_read r = read_regular_file(path, max_settings_file_size, *bytes, &err);
    if (r == file_read::missing) return readstate::missing;
    if (r == file_read::ok) {
        const QString text = ini_text_problem(*bytes);
        if (text.isEmpty()) return readstate::read;
        bytes->clear();
        if (why) *why = text;
        return readstate::failed;
    }
    if (why) *why = file_read_problem(r, err, max_settings_file_size);
    return readstate::failed;
}

// The lines of an ini file's bytes, as every reader and writer sees them.
QStringList toLines(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3); // tolerate a UTF-8 BOM from editors
    QString text = gbk::decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The bytes a write stores for lines: GBK, each line ended by CR LF.
QByteArray toBytes(const QStringList& lines)
{
    // Stateless: each line is encoded on its own, as if by gbk::encode().
    QStringEncoder enc("GBK", QStringEncoder::Flag::Stateless);
    QByteArray out;
    for (const QString& l : lines) {
        out += enc.encode(l);
        out += "\r\n";
    }
    return out;
}

QStringList readLines(const QString& file, readstate* state = nullptr)
{
    QByteArray bytes;
    const readstate st = readBytes(paths::resolve(file), &bytes);
    if (state) *state = st;
    if (st != readstate::read) return {};
    return toLines(std::move(bytes));
}

// The whole of the regular file open as fd, within the size bound, and ini
// text; otherwise why not.
QString readOpen(int fd, QByteArray* bytes)
{
    switch (read_fd_bounded(fd, max_settings_file_size, *bytes)) {
    case bounded_read::ok: return ini_text_problem(*bytes);
    case bounded_read::too_large: return file_read_problem(file_read::too_large, 0, max_settings_file_size);
    case bounded_read::failed: break;
    }
    return file_read_problem(file_read::failed, errno, max_settings_file_size);
}

// Ini values and names lose blanks and tabs at either end (only those: an
// ideographic space is part of the text).
QString trimBlanks(const QString& s)
{
    int b = 0, e = int(s.size());
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

bool sectionHeader(const QString& line, QString* name)
{
    const QString t = trimBlanks(line);
    if (!t.startsWith(QLatin1Char('['))) return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    *name = trimBlanks(t.mid(1, close - 1));
    return true;
}

bool keyLine(const QString& line, QString* key, QString* value)
{
    const QString t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    *key = trimBlanks(t.left(eq));
    if (value) *value = trimBlanks(t.mid(eq + 1));
    return true;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

namespace {

// Calls fn(key, value) for each key line of section in file, in file order,
// with a value's enclosing quotes removed, until fn returns true.
template <class Fn> void eachKey(const QString& file, const QString& section, Fn fn)
{
    bool inSection = false;
    for (const QString& line : readLines(file)) {
        QString name;
        if (sectionHeader(line, &name)) {
            inSection = same(name, section);
            continue;
        }
        if (!inSection) continue;
        QString k, v;
        if (!keyLine(line, &k, &v)) continue;
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
        if (fn(k, v)) return;
    }
}

} // namespace

QString profilestring(const QString& file, const QString& section, const QString& key, const QString& def)
{
    QString found = def;
    eachKey(file, section, [&](const QString& k, const QString& v) {
        if (!same(k, key)) return false;
        found = v;
        return true;
    });
    return found;
}

QString profilevalue(const QHash<QString, QString>& section, const QString& key, const QString& def)
{
    const auto it = section.constFind(key.toCaseFolded());
    return it == section.cend() ? def : it.value();
}

QHash<QString, QString> profilesection(const QString& file, const QString& section)
{
    QHash<QString, QString> values;
    // The first line of a key wins, as profilestring reads it.
    eachKey(file, section, [&](const QString& k, const QString& v) {
        const QString key = k.toCaseFolded();
        if (!values.contains(key)) values.insert(key, v);
        return false;
    });
    return values;
}

int profileint(const QString& file, const QString& section, const QString& key, int def)
{
    const QString v = profilestring(file, section, key, QString());
    if (v.isNull()) return def;
    int i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+'))) neg = v[i++] == QLatin1Char('-');
    long long n = 0;
    for (; i < v.size() && v[i].isDigit() && v[i].unicode() < 128; ++i) n = n * 10 + (v[i].unicode() - '0');
    return int(neg ? -n : n);
}

namespace {

// A line break ends the line; a NUL character would make the file no text.
bool uncarried(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QChar(0));
}

// A write the format can carry: no line break or NUL anywhere, a key name.
bool writable(const QString& section, const QString& key, const QString& value)
{
    return !uncarried(section) && !uncarried(key) && !uncarried(value) && !key.isEmpty();
}

// Why the last failed write of this thread failed.
thread_local QString t_writeProblem;
thread_local profile_failure t_writeFailure = profile_failure::other;

int refuse(const QString& why, profile_failure kind = profile_failure::other)
{
    t_writeProblem = why;
    t_writeFailure = kind;
    return -1;
}

// What path stands for when a write cannot lock it as a regular file (why:
// the system's answer), in words for a box.
QString notAFile(const QString& path, const QString& why)
{
    QString what;
    switch (look_at(path, &what)) {
    case path_entry::missing: return QStringLiteral("文件所在的文件夹不存在");
    case path_entry::other:
        // Something else in the file's place, or a name the system refuses to look at.
        return what.startsWith(u"是") ? QStringLiteral("这") + what + QStringLiteral("，不是普通文件")
                                                   : QStringLiteral("文件") + what;
    case path_entry::regular: break;
    }
    return QStringLiteral("文件无法打开：") + why;
}

using keyset = std::array<QString, 3>; // section, key, value

// Names compare as QString::compare(..., Qt::CaseInsensitive) compares them:
// code point by code point, each case folded.
QString fold(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(name[i], name[i + 1]), ++i;
        const char32_t f = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(f)) {
            out += QChar(QChar::highSurrogate(f));
            out += QChar(QChar::lowSurrogate(f));
        } else {
            out += QChar(char16_t(f));
        }
    }
    return out;
}

// The writes into lines in one pass: each key=value goes over the first line
// of its key in the first section of its name (keeping the key's spelling),
// else after the section's last non-blank line, else into a new section at
// the end (after an empty line). That is what the writes one after the other
// leave when there is only one, or when every written name reads back as
// itself (plain()).
void applyPass(QStringList& lines, const QList<keyset>& writes)
{
    struct section {
        int last = -1;              // last non-blank line of the file's section; -1: a new section
        QString header;             // a new section's header line
        QHash<QString, int> keys;   // folded key -> line of the file (>= 0) or -1 - index into added
        QStringList added;          // lines added after last
    };
    std::vector<section> sections;
    QHash<QString, size_t> byName;
    long cur = -1; // the section being read (the first of its name); -1 outside one
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (sectionHeader(lines[i], &name)) {
            const QString f = fold(name);
            cur = -1;
            if (byName.contains(f)) continue; // a later section of the same name is never written
            byName.insert(f, sections.size());
            cur = long(sections.size());
            sections.push_back({i, {}, {}, {}});
            continue;
        }
        if (cur < 0) continue;
        section& sec = sections[size_t(cur)];
        if (!lines[i].trimmed().isEmpty()) sec.last = i;
        QString k;
        if (!keyLine(lines[i], &k, nullptr)) continue;
        const QString f = fold(k);
        if (!sec.keys.contains(f)) sec.keys.insert(f, i); // the first line of a key is the one written
    }
    const size_t inFile = sections.size();

    for (const keyset& w : writes) {
        const QString& value = w[2];
        const QString sf = fold(w[0]);
        auto at = byName.constFind(sf);
        if (at == byName.cend()) {
            at = byName.insert(sf, sections.size());
            sections.push_back({-1, QLatin1Char('[') + w[0] + QLatin1Char(']'), {}, {}});
        }
        section& sec = sections[*at];
        const QString kf = fold(w[1]);
        const auto key = sec.keys.constFind(kf);
        if (key == sec.keys.cend()) {
            sec.keys.insert(kf, -1 - int(sec.added.size()));
            sec.added.append(w[1] + QLatin1Char('=') + value);
        } else if (*key >= 0) {
            QString k;
            keyLine(lines[*key], &k, nullptr);
            lines[*key] = k + QLatin1Char('=') + value;
        } else {
            QString& line = sec.added[-1 - *key];
            line = line.left(line.indexOf(QLatin1Char('=')) + 1) + value;
        }
    }

    QStringList out;
    out.reserve(lines.size() + writes.size() + 2);
    std::vector<const QStringList*> after(size_t(lines.size()), nullptr);
    for (size_t n = 0; n < inFile; ++n)
        if (!sections[n].added.isEmpty()) after[size_t(sections[n].last)] = &sections[n].added;
    for (int i = 0; i < lines.size(); ++i) {
        out.append(lines[i]);
        if (after[size_t(i)]) out.append(*after[size_t(i)]);
    }
    for (size_t n = inFile; n < sections.size(); ++n) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty()) out.append(QString());
        out.append(sections[n].header);
        out.append(sections[n].added);
    }
    lines = std::move(out);
}

// A write whose section and key read back as themselves when a later write
// looks for them: the names survive GBK, the key line is a key line of that
// very key (no blanks at either end, no "=", no comment or section mark at its
// start) and the header names that very section (no blanks at either end, no
// "]").
bool plain(const keyset& w)
{
    const QString& section = w[0];
    const QString& key = w[1];
    const auto survives = [](const QString& s) { return gbk::decode(gbk::encode(s)) == s; };
    return trimBlanks(key) == key && !key.contains(QLatin1Char('=')) && !key.startsWith(QLatin1Char(';')) &&
           !key.startsWith(QLatin1Char('[')) && trimBlanks(section) == section &&
           !section.contains(QLatin1Char(']')) && survives(key) && survives(section);
}

// The writes into lines with the result of making them one by one, each
// reading what the one before stored.
void applyAll(QStringList& lines, const QList<keyset>& writes)
{
    if (writes.isEmpty()) return;
    applyPass(lines, writes.mid(0, 1));
    if (writes.size() == 1) return;
    // What the second write reads: the stored bytes read back.
    QByteArray stored = toBytes(lines);
    lines = toLines(stored);
    const QList<keyset> rest = writes.mid(1);
    // A file that reads back as other lines again (it starts with what
    // looks like a byte-order mark), or names that do not read back as
    // themselves: the writes one by one.
    if (!stored.startsWith("\xEF\xBB\xBF") && std::all_of(rest.cbegin(), rest.cend(), plain)) {
        applyPass(lines, rest);
        return;
    }
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (i > 0) lines = toLines(toBytes(lines));
        applyPass(lines, rest.mid(i, 1));
    }
}

} // namespace

int setprofilestring(const QString& file, const QString& section, const QString& key, const QString& value)
{
    profilebatch one(file);
    if (one.set(section, key, value) != 1) return -1;
    return one.commit();
}

QString profile_write_problem() { return t_writeProblem; }

profile_failure profile_write_failure() { return t_writeFailure; }

QString ini_text_problem(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return QStringLiteral("文件是 UTF-16 编码，不是 GBK 文本");
    if (bytes.contains('\0')) return QStringLiteral("文件含有空字节，不是文本文件");
    return {};
}

profilebatch::profilebatch(const QString& file) : m_file(file) {}

int profilebatch::set(const QString& section, const QString& key, const QString& value)
{
    if (!writable(section, key, value))
        return refuse(QStringLiteral("要写入的名称或值含有换行符或空字符，设置文件无法保存"));
    m_sets.append({section, key, value});
    return 1;
}

int profilebatch::commit()
{
    if (m_sets.isEmpty()) return 1;
    const QString path = paths::resolve(m_file);

    // Another writer of the same file waits: no read-modify-write loses a key.
    // The kernel drops the lock of a writer that was killed.
    // The wait is what the step the person took has left (lockwait): a step
    // of many writes to a file another program holds ends within the bound.
    replace_lock lock(path);
    QString why;
    QElapsedTimer waiting;
    waiting.start();
    const replace_lock::result locked = lock.lock(lockwait::remaining_ms(), &why);
    if (locked != replace_lock::result::held) lockwait::waited(waiting.elapsed());
    switch (locked) {
    case replace_lock::result::held: break;
    case replace_lock::result::busy:
        return refuse((QStringLiteral("文件") + lockwait::in_use_words() +
                       QStringLiteral("（等待%1秒后仍被锁定），请关闭使用它的程序"))
                          .arg(lockwait::bound_ms / 1000),
                      profile_failure::in_use);
    case replace_lock::result::failed: return refuse(notAFile(path, why));
    }

    // A file that is there but cannot be read, or holds no ini text, is never
    // taken as empty nor written into.
    QByteArray bytes;
    if (lock.fd() >= 0) {
        why = readOpen(lock.fd(), &bytes);
        if (!why.isEmpty()) return refuse(why);
    }
    QStringList lines = toLines(std::move(bytes));
    applyAll(lines, m_sets);
    const QByteArray out = toBytes(lines);
    // Never a file its own reader refuses.
    if (out.size() > max_settings_file_size)
        return refuse(over_bound_problem(out.size(), max_settings_file_size), profile_failure::full);
    if (!durable_replace(path, out, &why)) return refuse(why); // the system's answer: a full disk, ...
    m_sets.clear();
    return 1;
}

QString profile_unreadable(const QString& file)
{
    QByteArray bytes;
    QString why;
    return readBytes(paths::resolve(file), &bytes, &why) == readstate::failed ? why : QString();
}

QString profile_problem(const QString& file, const QString& section)
{
    QByteArray bytes;
    QString why;
    const readstate st = readBytes(paths::resolve(file), &bytes, &why);
    if (st == readstate::missing) return QStringLiteral("文件不存在");
    if (st == readstate::failed) return why;
    bool found = false;
    for (const QString& line : toLines(std::move(bytes))) {
        QString name;
        if (sectionHeader(line, &name) && same(name, section)) {
            found = true;
            break;
        }
    }
    if (!found) return QStringLiteral("文件中没有 [") + section + QStringLiteral("] 节");
    return {};
}

QString profile_damage(const QString& file, bool* missing)
{
    if (missing) *missing = false;
    QByteArray bytes;
    QString why;
    const readstate st = readBytes(paths::resolve(file), &bytes, &why);
    if (st == readstate::missing) {
        if (missing) *missing = true;
        return {};
    }
    if (st == readstate::failed) return why; // UTF-16 and NUL bytes among them
    // The writes store GBK only: a byte sequence that is no GBK character
    // (a lead byte without its second byte) was put there by something else.
    // (A UTF-8 byte-order mark before it is tolerated, as every reader does.)
    QStringDecoder gbkText("GBK", QStringDecoder::Flag::Stateless);
    const QString decoded = gbkText.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (gbkText.hasError()) return QStringLiteral("文件不是 GBK 编码的文本");
    // Every line the writes leave is a section header, a key line in a
    // section or blank; a comment is allowed for a file mended by hand.
    bool inSection = false;
    const QStringList lines = toLines(std::move(bytes));
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = trimBlanks(lines[i]);
        QString name;
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (sectionHeader(t, &name)) {
            inSection = true;
            continue;
        }
        if (inSection && keyLine(t, &name, nullptr)) continue;
        return QStringLiteral("文件第 %1 行既不是节名也不是节中的“键=值”，不是程序写入的内容").arg(i + 1);
    }
    return {};
}
