#pragma once
// A test installation for the preparation tests: the sample installation in a
// temporary folder, components registered, sqlca connected. reset() brings it
// back to a known state before each test: practice globals with every module
// count 0, an empty exam volume and trash, no examinee rows, the sample bank as
// built, no god.ini, program starts recorded instead of run and pauses skipped
// (each recorded).
#include "permissions.h"
#include "support/testenv.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>

struct recorded_start {
    QString program;
    QStringList args;
    QString workdir;
};

class prep_fixture {
public:
    prep_fixture();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    void reset();

    test_installation inst;
    messagebox_recorder boxes;
    QList<recorded_start> starts; // program starts while the run hook records
    QList<int> sleeps;            // pauses while the sleep hook records

    // Run the real seed program (and real pauses) instead of recording.
    void real_programs();

    // Paths of the current examinee (globals testdir and gs_examcode).
    QString root() const;    // exam root
    QString bakroot() const; // backup root
    QString work() const;    // examinee folder
    QString backup() const;  // examinee backup folder
    QString exam_ini() const;
    QString god_ini() const;
    QString trash() const; // the trash's files folder

    // One row of a statement through sqlca (empty when no row); asserts nothing.
    QVariantList row(const QString& sql, const QVariantList& binds = {});
    bool exec(const QString& sql, const QVariantList& binds = {});
    // A large object of the bank through sqlca.
    QByteArray blob(const QString& sql, const QVariantList& binds = {});

    // Runs SQL on the exam database file directly (bank changes).
    bool bank_sql(const QString& sql);

    static QByteArray read(const QString& path);
    static bool write(const QString& path, const QByteArray& bytes);
    // Keys of a section of an ini file, in file order ("key=value" lines).
    static QStringList section(const QString& file, const QString& name);

private:
    bool m_ok = false;
    QString m_error;
};

// Sets the module counts by name ("wincz", "word", ...); the others become 0.
void set_counts(const QMap<QString, int>& counts);
