/*
 * Keeps the shared record of every recorder: each property read, property write and method call
 * adds one line to the factory's log. Property reads and the one-argument gogogo take their
 * answers from the factory's readings through take().
 */
#include "recorder.h"

namespace {
// Formats a written value for the log. Invalid and null values print as null, and booleans print
// as true or false.
QString shown(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QStringLiteral("null");
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}
} // namespace

recorder::recorder(recorder_factory* f, const QString& progid) : m_f(f) { m_f->log << QStringLiteral("create ") + progid; }

recorder::~recorder() { m_f->log << QStringLiteral("destroy"); }

QVariant recorder::read(const char* name)
{
    m_f->log << QStringLiteral("get ") + QLatin1String(name);
    return take(name);
}

// Takes the next queued value for name but never removes the last one, so it keeps answering later
// reads. Example: readings rate=[50,100] gives 50, then 100 on every read after that. A missing or
// empty list gives an invalid QVariant.
QVariant recorder::take(const char* name)
{
    QVariantList values = m_f->readings.value(QLatin1String(name)).toList();
    if (values.isEmpty()) return {};
    const QVariant v = values.first();
    if (values.size() > 1) values.removeFirst();
    m_f->readings[QLatin1String(name)] = values;
    return v;
}

void recorder::write(const char* name, const QVariant& v)
{
    m_f->log << QStringLiteral("set %1=%2").arg(QLatin1String(name), shown(v));
}

QVariant recorder::gogogo(const QString& folder)
{
    m_f->log << QStringLiteral("call gogogo(%1)").arg(folder);
    return take("gogogo");
}

void recorder::gogogo() { m_f->log << QStringLiteral("call gogogo()"); }

void recorder::setstudentdir(const QString& folder) { m_f->log << QStringLiteral("call setstudentdir(%1)").arg(folder); }
