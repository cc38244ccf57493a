/*
 * Tests path helpers against a temporary program folder that initTestCase builds and registers,
 * and cleanupTestCase clears again. Resolution matches each component that exists on disk
 * case-insensitively and takes its on-disk spelling. The install settings fall back to built-in
 * defaults unless install.ini sets them, and the exam and backup folders are built from the
 * volume. Name checks and containment checks are pure string tests. The slots run in declaration
 * order, so installSettings removes its install.ini before later slots run, and systemFolder, the
 * last slot, creates the system folder itself.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_paths : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QDir().mkpath(dir.filePath("prog/VELBRAN/Sub"));
        QFile f(dir.filePath("prog/VELBRAN/System.INI"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        paths::set_program_folder(dir.filePath("prog"));
    }
    void cleanupTestCase() { paths::set_program_folder(QString()); }

    void resolve_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("want");
        QTest::newRow("exact") << "prog/VELBRAN/System.INI" << "prog/VELBRAN/System.INI";
        QTest::newRow("other case") << "prog/velbran/system.ini" << "prog/VELBRAN/System.INI";
        // Once a component is missing, it and everything after it keep the given spelling, while
        // the existing components before it are corrected.
        QTest::newRow("missing tail keeps spelling") << "prog/velbran/new/god.ini" << "prog/VELBRAN/new/god.ini";
        QTest::newRow("folder") << "PROG/velbran/sub" << "prog/VELBRAN/Sub";
        QTest::newRow("trailing slash") << "prog/velbran/" << "prog/VELBRAN/";
        // Resolution stops at the first missing component ("none"), so the "velbran" after it is
        // not corrected even though a folder of that name exists elsewhere.
        QTest::newRow("missing in the middle") << "prog/none/velbran" << "prog/none/velbran";
    }
    void resolve()
    {
        QFETCH(QString, given);
        QFETCH(QString, want);
        QCOMPARE(paths::resolve(dir.path() + "/" + given), dir.path() + "/" + want);
        // The same below a folder known to exist.
        QCOMPARE(paths::resolve_below(dir.path(), given), dir.path() + "/" + want);
    }

    void programFolderEndsWithSlash() { QCOMPARE(paths::program_folder(), dir.filePath("prog") + "/"); }

    void installSettings()
    {
        // Without install.ini the shipped defaults apply.
        QCOMPARE(paths::odbc_password(), QStringLiteral("kilnabred"));
        QCOMPARE(paths::loginpw_fallback(), QStringLiteral("pemdor"));
        QCOMPARE(paths::pingpw_fallback(), QStringLiteral("284620"));
        QCOMPARE(paths::exam_volume(), QDir::homePath());
        QFile f(dir.filePath("prog/install.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[install]\r\nexamvolume=/srv/exam/\r\nloginpw=other\r\n");
        f.close();
        // The trailing slash of the configured volume is dropped.
        QCOMPARE(paths::exam_volume(), QStringLiteral("/srv/exam"));
        QCOMPARE(paths::loginpw_fallback(), QStringLiteral("other"));
        QCOMPARE(paths::exam_root_folder("testdir"), QStringLiteral("/srv/exam/testdir"));
        // The backup root is the exam root's name with "bak" appended, on the same volume.
        QCOMPARE(paths::backup_root_folder("testdir"), QStringLiteral("/srv/exam/testdirbak"));
        QCOMPARE(paths::examinee_folder("testdir", "11111111111"), QStringLiteral("/srv/exam/testdir/11111111111"));
        QCOMPARE(paths::examinee_backup_folder("testdir", "11111111111"),
                 QStringLiteral("/srv/exam/testdirbak/11111111111"));
        QFile::remove(dir.filePath("prog/install.ini"));
    }

    void singleComponent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "testdir" << true;
        QTest::newRow("chinese") << "考试" << true;
        QTest::newRow("blank inside") << "exam dir" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dotdot") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        // Only a bare name is accepted: no separator of either kind, no dot names and nothing
        // empty.
        QTest::newRow("absolute") << "/etc" << false;
    }
    void singleComponent()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(paths::is_single_component(name), ok);
    }

    void inside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("want");
        QTest::newRow("child") << "/v/testdir/123" << "/v/testdir" << true;
        // Only paths strictly inside count: the folder itself, a sibling that merely shares the
        // prefix and a path that leaves through ".." are all outside.
        QTest::newRow("same") << "/v/testdir" << "/v/testdir" << false;
        QTest::newRow("sibling prefix") << "/v/testdirbak/1" << "/v/testdir" << false;
        QTest::newRow("escape") << "/v/testdir/../etc" << "/v/testdir" << false;
    }
    void inside()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, want);
        QCOMPARE(paths::is_inside(path, folder), want);
    }

    void systemFolder()
    {
        // The result is empty while the folder is absent, and the folder's path without a trailing
        // slash once it exists, unlike program_folder.
        QCOMPARE(paths::system_folder(), QString());
        QDir().mkpath(dir.filePath("prog/system"));
        QCOMPARE(paths::system_folder(), dir.filePath("prog/system"));
    }
};

QTEST_GUILESS_MAIN(tst_paths)
#include "tst_paths.moc"
