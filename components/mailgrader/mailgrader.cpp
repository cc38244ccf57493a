/*
 * Grades the .eml messages in a student's mail folder against an answer key's expected recipient,
 * subject, body and attachment, using GMime to parse them. gogogo waits for any earlier worker,
 * resets progress and starts a thread that runs run. run reads the key, lists up to kMaxMessages
 * messages in name order, grades each with grade_message and publishes progress as it goes. rate
 * and score read under the same mutex that publish writes under, so another thread can poll them
 * while run works.
 */
#include "mailgrader.h"

#include "examfiles.h"
#include "platform/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <gmime/gmime.h>

#include <mutex>

namespace {

// Accumulator that g_mime_message_foreach hands to visit for every part of one message.
struct parts_seen {
    QString text;          // every text part, decoded
    QStringList filenames; // file names of the parts that carry one
    int count = 0;
};

// Writes the decoded content into a memory stream and keeps at most kMaxMessageBytes of it. It
// uses the declared charset only when Qt knows it and decodes without error; otherwise it falls
// back to examfiles::decode_text.
QString part_text(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    GMimeStream* mem = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, mem);
    GByteArray* arr = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    const QByteArray bytes(reinterpret_cast<const char*>(arr->data),
                           qsizetype(qMin<guint>(arr->len, guint(mailgrade::kMaxMessageBytes))));
    g_object_unref(mem);
    const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    if (charset) {
        QStringDecoder dec(charset);
        if (dec.isValid()) {
            const QString t = dec.decode(bytes);
            if (!dec.hasError()) return t;
        }
    }
    return examfiles::decode_text(bytes);
}

void visit(GMimeObject*, GMimeObject* part, gpointer data)
{
    auto* seen = static_cast<parts_seen*>(data);
    if (++seen->count > mailgrade::kMaxParts || !GMIME_IS_PART(part)) return;
    GMimePart* p = GMIME_PART(part);
    if (const char* name = g_mime_part_get_filename(p)) {
        seen->filenames << QFileInfo(QString::fromUtf8(name)).fileName();
        return;
    }
    GMimeContentType* type = g_mime_object_get_content_type(part);
    if (type && g_mime_content_type_is_type(type, "text", "*")) seen->text += part_text(p);
}

// Mailbox addresses match case-insensitively after trimming. Groups are searched recursively, but
// lists deeper than depth 4 are not examined.
bool has_address(InternetAddressList* list, const QString& want, int depth = 0)
{
    if (!list || depth > 4) return false;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
            if (addr && QString::fromUtf8(addr).trimmed().compare(want.trimmed(), Qt::CaseInsensitive) == 0) return true;
        } else if (INTERNET_ADDRESS_IS_GROUP(a)) {
            if (has_address(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), want, depth + 1)) return true;
        }
    }
    return false;
}

} // namespace

// Each matched field earns 25 points, and a field left empty in the key earns nothing. For
// example, if the recipient and subject match, no body is given and the attachment is missing, the
// message scores 50.
double mailgrade::grade_message(const QByteArray& message, const QString& to, const QString& subject,
                                const QString& body, const QString& attachment)
{
    // call_once makes GMime initialise a single time, even when several graders start together.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
    // Deeply nested multiparts are refused before the parser sees them.
    if (message.size() > kMaxMessageBytes || message.count("boundary=") > kMaxParts) return 0;

    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* msg = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!msg) return 0;

    double points = 0;
    // The recipient may appear in either To or Cc.
    if (!to.isEmpty() && (has_address(g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_TO), to) ||
                          has_address(g_mime_message_get_addresses(msg, GMIME_ADDRESS_TYPE_CC), to)))
        points += 25;
    const char* subj = g_mime_message_get_subject(msg);
    // Both subjects pass through examfiles::squeezed before they are compared for equality.
    if (!subject.isEmpty() && subj && examfiles::squeezed(QString::fromUtf8(subj)) == examfiles::squeezed(subject))
        points += 25;
    parts_seen seen;
    g_mime_message_foreach(msg, visit, &seen);
    const QString wantBody = examfiles::squeezed(body);
    // The expected body only has to occur somewhere within the concatenated text of all the text
    // parts.
    if (!wantBody.isEmpty() && examfiles::squeezed(seen.text).contains(wantBody)) points += 25;
    const QString wantFile = QFileInfo(attachment).fileName();
    // Only the file name is compared, without case, and any directory in the key's value is
    // dropped.
    if (!wantFile.isEmpty() && seen.filenames.contains(wantFile, Qt::CaseInsensitive)) points += 25;
    g_object_unref(msg);
    return points;
}

mailgrade::~mailgrade()
{
    // Joining here keeps the worker, which uses this, from outliving the object.
    if (m_worker.joinable()) m_worker.join();
}

void mailgrade::setstudentdir(const QString& folder) { m_folder = folder; }

int mailgrade::rate() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_rate;
}

double mailgrade::score() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_score;
}

void mailgrade::publish(int rate, double score)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_rate = rate;
    m_score = score;
}

void mailgrade::gogogo()
{
    // Assigning to a still-joinable std::thread would call std::terminate, so the previous run is
    // joined first.
    if (m_worker.joinable()) m_worker.join();
    publish(0, 0);
    // The key and the list of messages are read here; the parsing runs in the background.
    m_worker = std::thread([this] { run(); });
}

void mailgrade::run()
{
    // If there is no key, the message list stays empty and run publishes a score of 0 at rate 100.
    const QString key = examfiles::inside(examfiles::backup_folder_of(m_folder), QStringLiteral("oe.oed"));
    QStringList messages;
    // canonicalFilePath is empty when the mail folder does not exist, which leaves the list empty.
    const QString base = QFileInfo(QDir::cleanPath(m_folder) + QStringLiteral("/mail")).canonicalFilePath();
    if (!key.isEmpty() && !base.isEmpty()) {
        const QStringList names = QDir(base).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        for (const QString& n : names.mid(0, kMaxMessages)) messages << QStringLiteral("mail/") + n;
    }
    const QString s = QStringLiteral("mail");
    const QString to = key.isEmpty() ? QString() : profilestring(key, s, QStringLiteral("to"), QString());
    const QString subject = key.isEmpty() ? QString() : profilestring(key, s, QStringLiteral("subject"), QString());
    const QString body = key.isEmpty() ? QString() : profilestring(key, s, QStringLiteral("body"), QString());
    const QString attachment = key.isEmpty() ? QString() : profilestring(key, s, QStringLiteral("attachment"), QString());
    double best = 0;
    for (int i = 0; i < messages.size(); ++i) {
        QByteArray bytes;
        if (examfiles::read_inside(m_folder, messages[i], kMaxMessageBytes, bytes))
            best = qMax(best, grade_message(bytes, to, subject, body, attachment));
        // The score reads 0 until the run finishes. With 4 messages, the first progress step gives
        // 10+90*1/4 = 32, and the last gives 100, which is capped to 99.
        publish(qMin(99, 10 + 90 * (i + 1) / int(messages.size())), 0);
    }
    // The best single message decides the grade.
    publish(100, best);
}

QObject* mailgrader_factory::create(const QString& progid)
{
    // Only this progid creates a grader; any other progid returns nullptr.
    return progid.compare(QLatin1String("MailGrader.grade"), Qt::CaseInsensitive) == 0 ? new mailgrade : nullptr;
}
