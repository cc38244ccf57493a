#include "platform/component.h"

#include "platform/paths.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMetaMethod>
#include <QPluginLoader>

oleobject::~oleobject() { disconnectobject(); }

QString oleobject::classes_key(const QString& progid) { return QStringLiteral("HKEY_CLASSES_ROOT\\") + progid; }

namespace {

// The plugins this process has loaded, by ProgID: the program folder and the
// file the registry named when the file was checked and loaded. The same
// record again gives the plugin already in memory without checking and
// resolving the file again; another program folder or record is checked
// anew. A loaded plugin stays loaded for the life of the process anyway.
struct loaded_plugin {
    QString program, file;
    QPointer<QObject> instance;
};
QMutex g_loadedLock;
QHash<QString, loaded_plugin> g_loaded;

} // namespace

int oleobject::connecttonewobject(const QString& progid)
{
    disconnectobject();
    QVariant record;
    if (progid.isEmpty() || registry::get(classes_key(progid), QString(), record) != 1 || record.toString().isEmpty())
        return -2;
    const QString file = record.toString(), program = paths::program_folder();
    QObject* inst = nullptr;
    {
        const QMutexLocker hold(&g_loadedLock);
        const auto known = g_loaded.constFind(progid);
        if (known != g_loaded.cend() && known->program == program && known->file == file) inst = known->instance;
    }
    if (!inst) {
        // The store is the user's own file: a component is loaded only from
        // the program's ocx/ folder, whatever the record names.
        const QString ocx = QFileInfo(QDir(program).filePath(QStringLiteral("ocx"))).canonicalFilePath();
        const QFileInfo fi(file);
        const QString real = fi.canonicalFilePath();
        if (ocx.isEmpty() || real.isEmpty() || !QFileInfo(real).isFile() || QFileInfo(real).absolutePath() != ocx ||
            !fi.isAbsolute())
            return -3;
        QPluginLoader loader(real);
        inst = loader.instance();
        if (!qobject_cast<component_factory*>(inst)) return -3;
        const QMutexLocker hold(&g_loadedLock);
        g_loaded.insert(progid, {program, file, inst});
    }
    auto* factory = qobject_cast<component_factory*>(inst);
    if (!factory) return -3;
    QObject* obj = factory->create(progid);
    if (!obj) return -4;
    m_obj = obj;
    return 0;
}

int oleobject::disconnectobject()
{
    if (m_obj) delete m_obj.data();
    m_obj = nullptr;
    return 0;
}

QVariant oleobject::get(const char* name) const
{
    if (!m_obj) return {};
    return m_obj->property(name);
}

bool oleobject::set(const char* name, const QVariant& value)
{
    if (!m_obj) return false;
    const QMetaObject* mo = m_obj->metaObject();
    const int idx = mo->indexOfProperty(name);
    if (idx < 0) return false;
    return mo->property(idx).write(m_obj, value);
}

QVariant oleobject::call(const char* method, const QVariantList& args, bool* ok)
{
    if (ok) *ok = false;
    if (!m_obj) return {};
    const QMetaObject* mo = m_obj->metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        QMetaMethod m = mo->method(i);
        if (m.name() != method || m.parameterCount() != args.size()) continue;
        // Up to four arguments, converted to the method's parameter types.
        QVariantList conv = args;
        for (int a = 0; a < conv.size(); ++a) conv[a].convert(QMetaType(m.parameterType(a)));
        QGenericArgument ga[4];
        for (int a = 0; a < conv.size() && a < 4; ++a) ga[a] = QGenericArgument(conv[a].typeName(), conv[a].constData());
        const QMetaType rt(m.returnType());
        QVariant ret(rt.id() == QMetaType::Void ? QMetaType() : rt);
        bool called;
        if (rt.id() == QMetaType::Void)
            called = m.invoke(m_obj, Qt::DirectConnection, ga[0], ga[1], ga[2], ga[3]);
        else
            called = m.invoke(m_obj, Qt::DirectConnection, QGenericReturnArgument(rt.name(), ret.data()), ga[0],
                              ga[1], ga[2], ga[3]);
        if (ok) *ok = called;
        return ret;
    }
    return {};
}
