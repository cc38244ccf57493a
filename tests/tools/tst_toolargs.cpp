// The tools answer -h/--help with their usage and refuse an option they do not
// know: neither is ever taken as a file or folder name (mkinstall once laid out
// a whole installation in a folder named "--help").
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs each listed tool with -h, --help, an unknown option and a few other argument lists in an
// empty temporary folder. It then checks the exit code, which stream the usage text appears on,
// and that the folder is still empty afterwards. words_data builds one row per case from the
// tools' program paths, and words runs each row through run and compares the result.
class tst_toolargs : public QObject {
    Q_OBJECT

    struct result {
        // -1 marks a run that timed out or did not end normally, so it never matches an expected
        // code of 0 or 2.
        int code = -1;
        QByteArray out, err;
    };

    static result run(const QString& program, const QStringList& args, const QString& dir)
    {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(program, args);
        result r;
        // A tool that hangs is killed after 60 seconds and its result keeps code -1 and empty
        // output, so the row fails instead of blocking the test.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private slots:
    void words_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("usageOnStdout");
        const struct {
            const char* name;
            const char* program;
        } tools[] = {{"mkinstall", MKINSTALL_PROGRAM}, {"regsvr32", REGSVR32_PROGRAM},
                     {"seedkit", SEEDKIT_PROGRAM},     {"picgen", PICGEN_PROGRAM},
                     {"scoreserver", SCORESERVER_PROGRAM}, {"webstart", WEBSTART_PROGRAM},
                     {"pagecheck", PAGECHECK_PROGRAM}};
        for (const auto& t : tools) {
            const QString p = QString::fromLocal8Bit(t.program);
            // Help rows expect exit code 0 and the usage on standard output, while an unknown
            // option expects 2 and the usage on standard error.
            QTest::addRow("%s --help", t.name) << p << QStringList{"--help"} << 0 << true;
            QTest::addRow("%s -h", t.name) << p << QStringList{"-h"} << 0 << true;
            QTest::addRow("%s unknown option", t.name) << p << QStringList{"--bogus"} << 2 << false;
        }
        // The help option still wins when it follows a name, and nothing is laid out for that
        // name.
        QTest::addRow("mkinstall --help after a folder")
            << QString::fromLocal8Bit(MKINSTALL_PROGRAM) << QStringList{"sample", "--help"} << 0 << true;
        QTest::addRow("mkinstall unknown option with --exam")
            << QString::fromLocal8Bit(MKINSTALL_PROGRAM) << QStringList{"--exam", "-x", "sample"} << 2 << false;
        // A single name is a usage error for pagecheck: it exits with 2 and writes the usage on
        // standard error.
        QTest::addRow("pagecheck one name")
            << QString::fromLocal8Bit(PAGECHECK_PROGRAM) << QStringList{"folder"} << 2 << false;
    }

    void words()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(bool, usageOnStdout);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const result r = run(program, args, dir.path());
        QCOMPARE(r.code, code);
        const QByteArray& usage = usageOnStdout ? r.out : r.err;
        // The usage may follow other lines, such as an error message, so it is accepted at the
        // start or at the start of any later line.
        QVERIFY2(usage.startsWith("usage: ") || usage.contains("\nusage: "), usage.constData());
        // Nothing was made: no folder named after an option, no installation.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_toolargs)
#include "tst_toolargs.moc"
