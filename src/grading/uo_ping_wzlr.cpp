// Text-entry grading: the typed text against the reference text, byte by byte
// in GBK, position by position.
#include "app/globals.h"
#include "grading/uo_ping.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "shared/typedtext.h"

namespace {

int wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

qint64 uo_ping::matching_bytes(const QByteArray& correct, const QByteArray& answer)
{
    const qsizetype n = qMin(correct.size(), answer.size());
    const char* c = correct.constData();
    const char* a = answer.constData();
    qint64 same = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (c[i] == a[i]) ++same;
    return same;
}

void uo_ping::pingwzlr()
{
    // The question id: the examinee's drawn question (exam mode) or the
    // practice choice in god.ini. Without an id there is nothing to grade.
    QVariant id;
    if (themode) {
        QVariantList row;
        if (!sqlca.selectinto(QStringLiteral("SELECT t_wzlr FROM ksksxx WHERE examcode = ?"), {gs_examcode}, row)) {
            database_in_use(exam_module::wzlr);
            return;
        }
        id = row.value(0);
        if (id.isNull() || !id.isValid()) return;
    } else {
        id = wholeNumber(profilestring(godini_path(), QStringLiteral("exam"), QStringLiteral("wzlr"), QStringLiteral("1")));
    }

    // The reference text; a question without one is not graded.
    QVariantList row;
    if (!sqlca.selectinto(QStringLiteral("SELECT type_memo FROM type_k WHERE type_id = ?"), {id.toInt()}, row)) {
        database_in_use(exam_module::wzlr);
        return;
    }
    const QString correct = row.value(0).toString();

    const QString answer = decode_typed_text(
        profilestring(examini_path(), QStringLiteral("wzlr"), QStringLiteral("context"), QString()));

    const QByteArray correctBytes = gbk::encode(correct);
    const qint64 charnum = correctBytes.size();
    if (charnum < 1) return;
    const qint64 dfenshu = matching_bytes(correctBytes, gbk::encode(answer));

    const double weight = weight_of(exam_module::wzlr);
    const double fenshu = double(dfenshu) / double(charnum) * weight;
    store_score(exam_module::wzlr, fenshu);
}
