#pragma once
// PathKit.pathops: file operations driven only through properties. Set
// xk_filename first; reading xk_isexistfile tests for an object with the
// attributes of xk_fileattrib (16 a visible folder, 18 a hidden folder, 0 a
// file); setting xk_mkdir to true creates the folder; setting xk_setattrib gives
// it attributes (34 hidden, 32 visible); setting xk_op runs a file operation on
// xk_pfrom / xk_pto with the flags of xk_act (2 copy, 3 delete; flag 64 sends
// deletions to the trash). Hidden is the freedesktop convention: the name is
// listed in the parent folder's ".hidden" file.
#include "platform/component.h"

#include <QObject>

class pathops : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString xk_filename MEMBER m_filename)
    Q_PROPERTY(int xk_fileattrib MEMBER m_fileattrib)
    Q_PROPERTY(bool xk_isexistfile READ isexistfile)
    Q_PROPERTY(bool xk_mkdir READ mkdirDone WRITE setMkdir)
    Q_PROPERTY(int xk_setattrib READ setattrib WRITE setSetattrib)
    Q_PROPERTY(QString xk_pfrom MEMBER m_pfrom)
    Q_PROPERTY(QString xk_pto MEMBER m_pto)
    Q_PROPERTY(int xk_act MEMBER m_act)
    Q_PROPERTY(int xk_op READ op WRITE setOp)
public:
    using QObject::QObject;

    bool isexistfile() const;
    bool mkdirDone() const { return m_mkdir; }
    void setMkdir(bool on);
    int setattrib() const { return m_setattrib; }
    void setSetattrib(int attrib);
    int op() const { return m_op; }
    void setOp(int op);

    // Helpers shared with tests.
    static bool is_hidden(const QString& path);
    static bool set_hidden(const QString& path, bool hidden);

private:
    QString m_filename, m_pfrom, m_pto;
    int m_fileattrib = 0, m_setattrib = 0, m_act = 0, m_op = 0;
    bool m_mkdir = false;
};

class pathkit_factory : public QObject, public component_factory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID component_factory_iid FILE "pathkit.json")
    Q_INTERFACES(component_factory)
public:
    QObject* create(const QString& progid) override;
};
