// The examinee folders: exam root and hidden backup root kept, work and backup
// folders made anew with the old ones in the trash, the seed program copied and
// started in the work folder, exam.ini with 0 bytes before anything writes it.
#include "prepfixture.h"

#include "app/globals.h"
#include "platform/component.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "prepare/uo_inital.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// The hidden attribute as the desktop keeps it: the name listed in the parent
// folder's ".hidden" file.
QStringList hidden_names(const QString& path)
{
    // Reads the parent folder's ".hidden" list and splits it into names, skipping empty lines.
    return QString::fromUtf8(prep_fixture::read(QFileInfo(path).path() + "/.hidden")).split('\n', Qt::SkipEmptyParts);
}
bool is_hidden(const QString& path)
{
    return hidden_names(path).contains(QFileInfo(path).fileName());
}
bool hide(const QString& path)
{
    // Appends the name to the parent's list and rewrites the whole list with a final newline; a
    // name already in the list is added again.
    return prep_fixture::write(QFileInfo(path).path() + "/.hidden",
                               (hidden_names(path) << QFileInfo(path).fileName()).join('\n').toUtf8() + "\n");
}

// Notes the size of exam.ini when the first writers of a preparation start.
class size_probe : public uo_inital {
public:
    // Maps the name of each overridden step to the size of the file when that step began; a step
    // that never ran has no entry.
    QMap<QString, qint64> sizes;
    QString file;
    void initwincz() override
    {
        // The size is taken before the base method runs, so it shows what earlier steps left in
        // exam.ini.
        sizes[QStringLiteral("initwincz")] = QFileInfo(file).size();
        uo_inital::initwincz();
    }
    void selsin() override
    {
        sizes[QStringLiteral("selsin")] = QFileInfo(file).size();
        uo_inital::selsin();
    }
};

} // namespace

class tst_prepare_folders : public QObject {
    Q_OBJECT
    prep_fixture* fx = nullptr;

    // Files anywhere in the trash, by name.
    QStringList trashed()
    {
        // Collects the file names anywhere under the trash, hidden ones included, and sorts them
        // so a list can be compared whole.
        QStringList out;
        QDirIterator it(fx->trash(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QFileInfo(it.next()).fileName();
        out.sort();
        return out;
    }
    static QStringList entries(const QString& dir)
    {
        // Lists every entry, hidden ones included, sorted by name, so comparisons also catch stray
        // dot files.
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        fx = new prep_fixture;
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
    }
    void cleanupTestCase() { delete fx; }
    void init()
    {
        fx->reset();
        set_counts({{"word", 2}});
    }

    void nothing_exists_yet()
    {
        uo_inital u;
        // copyfile returns true when every folder was made and the seed program started; no box
        // may appear on that path.
        QVERIFY(u.copyfile());
        QVERIFY(fx->boxes.calls.isEmpty());
        QVERIFY(QFileInfo(fx->root()).isDir());
        QVERIFY(!is_hidden(fx->root()));
        QVERIFY(QFileInfo(fx->bakroot()).isDir());
        QVERIFY(is_hidden(fx->bakroot()));
        // The volume's hidden list holds exactly the backup root's name, testdirbak.
        QCOMPARE(fx->read(fx->inst.volume() + "/.hidden"), QByteArray("testdirbak\n"));
        QVERIFY(QFileInfo(fx->work()).isDir());
        QVERIFY(!is_hidden(fx->work()));
        QVERIFY(QFileInfo(fx->backup()).isDir());

        // The seed copy, executable, started with the work folder as its
        // working directory, by absolute path and without arguments.
        const QString seed = fx->backup() + "/seedkit.exe";
        // The seed is a byte-for-byte copy of VELBRAN/seedkit.dat, placed in the backup folder as
        // seedkit.exe.
        QCOMPARE(fx->read(seed), fx->read(fx->inst.program() + "VELBRAN/seedkit.dat"));
        QVERIFY(QFileInfo(seed).isExecutable());
        // fx->starts records each program start that was requested, with its program, arguments
        // and working directory.
        QCOMPARE(fx->starts.size(), 1);
        QCOMPARE(fx->starts[0].program, seed);
        QVERIFY(QFileInfo(fx->starts[0].program).isAbsolute());
        QVERIFY(fx->starts[0].args.isEmpty());
        QCOMPARE(fx->starts[0].workdir, fx->work());

        QVERIFY(QFileInfo(fx->exam_ini()).isFile());
        // exam.ini exists with 0 bytes, and the backup folder holds only it and the seed, while
        // the work folder stays empty.
        QCOMPARE(QFileInfo(fx->exam_ini()).size(), 0);
        QCOMPARE(entries(fx->backup()), (QStringList{"exam.ini", "seedkit.exe"}));
        QVERIFY(entries(fx->work()).isEmpty());
    }

    void hidden_exam_root_becomes_visible_and_stays()
    {
        QVERIFY(fx->write(fx->root() + "/keep.txt", "kept"));
        // The root is hidden through the list and holds a file; copyfile must take it off the list
        // without emptying it.
        QVERIFY(hide(fx->root()));
        uo_inital u;
        QVERIFY(u.copyfile());
        QVERIFY(!is_hidden(fx->root()));
        QCOMPARE(fx->read(fx->root() + "/keep.txt"), QByteArray("kept"));
    }

    void visible_backup_root_becomes_hidden_and_stays()
    {
        // The backup root starts visible with a file in it; copyfile hides it and keeps the file.
        QVERIFY(fx->write(fx->bakroot() + "/keep.txt", "kept"));
        QVERIFY(!is_hidden(fx->bakroot()));
        uo_inital u;
        QVERIFY(u.copyfile());
        QVERIFY(is_hidden(fx->bakroot()));
        QCOMPARE(fx->read(fx->bakroot() + "/keep.txt"), QByteArray("kept"));
    }

    void exam_root_found_in_another_letter_case()
    {
        // A root spelled TESTDIR already exists; the volume must gain no second, lowercase root,
        // and the examinee folder is made inside TESTDIR.
        QVERIFY(fx->write(fx->inst.volume() + "/TESTDIR/keep.txt", "kept"));
        uo_inital u;
        QVERIFY(u.copyfile());
        QCOMPARE(entries(fx->inst.volume()), (QStringList{".hidden", "TESTDIR", "testdirbak"}));
        QVERIFY(QFileInfo(fx->inst.volume() + "/TESTDIR/11111111111").isDir());
    }

    void old_folders_go_to_the_trash()
    {
        // An earlier paper: work hidden by exam-mode grading, answers given.
        QVERIFY(fx->write(fx->work() + "/wordkt/old-work.fodt", "old work"));
        // The old exam.ini holds choice answers of the earlier paper, which must end in the trash
        // and not in the new file.
        QVERIFY(fx->write(fx->exam_ini(), "[selsin]\r\ntotal=1\r\ntype1=1\r\nnum1=3\r\nans1=0100\r\n"));
        QVERIFY(fx->write(fx->backup() + "/old-answer.wrd", "old answer"));
        QVERIFY(hide(fx->work()));
        uo_inital u;
        QVERIFY(u.copyfile());
        QVERIFY(fx->boxes.calls.isEmpty());

        QVERIFY(entries(fx->work()).isEmpty());
        QVERIFY(!is_hidden(fx->work()));
        QCOMPARE(entries(fx->backup()), (QStringList{"exam.ini", "seedkit.exe"}));
        QCOMPARE(QFileInfo(fx->exam_ini()).size(), 0);
        // All three old files end up in the trash, found by name at any depth.
        QCOMPARE(trashed(), (QStringList{"exam.ini", "old-answer.wrd", "old-work.fodt"}));
    }

    // A fresh account has no data folder yet: the trash is made, not skipped.
    void trash_is_made_on_a_fresh_account()
    {
        // XDG_DATA_HOME is saved and restored before any check, since a failing QVERIFY returns at
        // once and would leave the environment changed for later tests.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const QString fresh = fx->inst.root() + "/fresh-home/.local/share";
        qputenv("XDG_DATA_HOME", fresh.toLocal8Bit());
        QVERIFY(fx->write(fx->work() + "/old-work.fodt", "old work"));
        uo_inital u;
        const bool ok = u.copyfile();
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY(ok);
        QVERIFY(fx->boxes.calls.isEmpty());
        QVERIFY(entries(fx->work()).isEmpty());
        // The old folder goes to Trash/files under the fresh data folder, keeping its name
        // 11111111111.
        QVERIFY(QFileInfo::exists(fresh + "/Trash/files/11111111111/old-work.fodt"));
    }

    // No trash can take the old folders: they are kept beside the new ones
    // under their exam roots, never deleted.
    void old_folders_kept_aside_when_the_trash_fails()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // A regular file at blocker means that no folder can be made under blocker/share, so no
        // trash can be made.
        QVERIFY(fx->write(fx->inst.root() + "/blocker", "a file where the data folder would be"));
        qputenv("XDG_DATA_HOME", (fx->inst.root() + "/blocker/share").toLocal8Bit());
        QVERIFY(fx->write(fx->work() + "/old-work.fodt", "old work"));
        QVERIFY(fx->write(fx->backup() + "/old-answer.wrd", "old answer"));
        uo_inital u;
        const bool ok = u.copyfile();
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY(ok);
        QVERIFY2(fx->boxes.calls.isEmpty(), qPrintable(fx->boxes.texts().join(" | ")));
        QVERIFY(entries(fx->work()).isEmpty());
        // Exactly one folder named 11111111111.old-* is expected under each root, holding the old
        // files.
        const QStringList asideWork = QDir(fx->root()).entryList({"11111111111.old-*"}, QDir::Dirs);
        QCOMPARE(asideWork.size(), 1);
        QCOMPARE(fx->read(fx->root() + "/" + asideWork[0] + "/old-work.fodt"), QByteArray("old work"));
        const QStringList asideBak = QDir(fx->bakroot()).entryList({"11111111111.old-*"}, QDir::Dirs);
        QCOMPARE(asideBak.size(), 1);
        QCOMPARE(fx->read(fx->bakroot() + "/" + asideBak[0] + "/old-answer.wrd"), QByteArray("old answer"));
        QCOMPARE(entries(fx->backup()), (QStringList{"exam.ini", "seedkit.exe"}));
    }

    void exam_ini_is_empty_before_the_writers_run_data()
    {
        QTest::addColumn<bool>("operation");
        QTest::newRow("with operation modules") << true;
        QTest::newRow("text entry and choice only") << false;
    }
    void exam_ini_is_empty_before_the_writers_run()
    {
        QFETCH(bool, operation);
        // The earlier paper's choice answers are in exam.ini before the preparation starts.
        QVERIFY(fx->write(fx->exam_ini(), "[selsin]\r\ntotal=2\r\ntype1=1\r\nnum1=3\r\nans1=0100\r\nans2=0010\r\n"));
        if (operation)
            set_counts({{"wincz", 2}, {"selsin", 2}});
        else
            set_counts({{"wzlr", 2}, {"selsin", 2}});
        size_probe u;
        u.file = fx->exam_ini();
        // init runs the whole preparation; the size_probe overrides record the size of exam.ini
        // when the first writer of each case starts.
        QVERIFY(u.init());
        // The default of -1 makes the check fail if the probed step never ran.
        QCOMPARE(u.sizes.value(operation ? "initwincz" : "selsin", -1), 0);
        // No answer of the earlier paper comes back.
        QCOMPARE(profilestring(fx->exam_ini(), "selsin", "ans1", "none"), QStringLiteral("none"));
        // The total read back is the one this preparation wrote, not the earlier paper's 1 or 2.
        QCOMPARE(profilestring(fx->exam_ini(), "selsin", "total", "?"), QStringLiteral("10"));
        // The seed program runs only for an operation module or e-mail.
        QCOMPARE(fx->starts.size(), operation ? 1 : 0);
        // Without an operation module the seed is neither started nor copied into the backup
        // folder.
        QCOMPARE(QFileInfo::exists(fx->backup() + "/seedkit.exe"), operation);
    }

    void work_folder_that_leads_outside_is_not_deleted()
    {
        // The examinee's folder is a link to a folder outside the exam root.
        const QString victim = fx->inst.volume() + "/victim";
        QVERIFY(fx->write(victim + "/keep.txt", "keep"));
        QVERIFY(QDir().mkpath(fx->root()));
        // The work folder's path is a link to the folder outside the exam root.
        QVERIFY(QFile::link(victim, fx->work()));
        // The work folder is renewed first: when it cannot be, the backup
        // folder and its answers stay as they are.
        const QByteArray answers = "[selsin]\r\ntotal=1\r\nans1=0100\r\n";
        QVERIFY(fx->write(fx->exam_ini(), answers));
        QVERIFY(fx->write(fx->backup() + "/old-answer.wrd", "old answer"));
        uo_inital u;
        // copyfile fails with one box saying the folder was not deleted; the linked folder's file
        // and the link itself remain.
        QVERIFY(!u.copyfile());
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.contains(QStringLiteral("没有删除")));
        QCOMPARE(fx->read(victim + "/keep.txt"), QByteArray("keep"));
        QVERIFY(QFileInfo(fx->work()).isSymLink());
        QVERIFY(fx->starts.isEmpty());
        // The old exam.ini and the backup folder keep their contents, and nothing is moved to the
        // trash.
        QCOMPARE(fx->read(fx->exam_ini()), answers);
        QCOMPARE(entries(fx->backup()), (QStringList{"exam.ini", "old-answer.wrd"}));
        QVERIFY(trashed().isEmpty());
    }

    void missing_seed_program_stops()
    {
        const QString seed = fx->inst.program() + "VELBRAN/seedkit.dat";
        // The seed is moved away and put back before any check, so a failure leaves the install
        // whole.
        QVERIFY(QFile::rename(seed, seed + ".away"));
        uo_inital u;
        const bool ok = u.copyfile();
        QVERIFY(QFile::rename(seed + ".away", seed));
        QVERIFY(!ok);
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.contains(QStringLiteral("种子程序")));
        QVERIFY(fx->starts.isEmpty());
        // No exam.ini is created, so a missing seed stops the preparation before exam.ini is
        // written.
        QVERIFY(!QFileInfo::exists(fx->exam_ini()));
    }

    void seed_program_that_does_not_start_stops()
    {
        // The run hook returns false for every start, which stands for a seed program that does
        // not start.
        runtime::set_run_hook([](const QString&, const QStringList&, const QString&) { return false; });
        uo_inital u;
        QVERIFY(!u.copyfile());
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.contains(QStringLiteral("无法启动")));
    }

    void something_in_the_way_of_a_folder_stops_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("exam root") << QStringLiteral("root");
        QTest::newRow("backup root") << QStringLiteral("bakroot");
        QTest::newRow("work folder") << QStringLiteral("work");
        QTest::newRow("backup folder") << QStringLiteral("backup");
    }
    void something_in_the_way_of_a_folder_stops()
    {
        QFETCH(QString, which);
        const QString path = which == "root"      ? fx->root()
                             : which == "bakroot" ? fx->bakroot()
                             : which == "work"    ? fx->work()
                                                  : fx->backup();
        // A regular file is put where the chosen folder should be; it must stop copyfile, be named
        // in the box and be left with its contents.
        QVERIFY(fx->write(path, "a file, not a folder"));
        uo_inital u;
        QVERIFY(!u.copyfile());
        QCOMPARE(fx->boxes.calls.size(), 1);
        QVERIFY(fx->boxes.calls[0].text.startsWith(QStringLiteral("考生文件夹准备失败")));
        QVERIFY(fx->boxes.calls[0].text.contains(path));
        QVERIFY(fx->starts.isEmpty());
        QCOMPARE(fx->read(path), QByteArray("a file, not a folder"));
    }

    // A folder on the way that belongs to another user: the box names the
    // folder that could not be made and the system's reason.
    void folder_of_another_user_data()
    {
        QTest::addColumn<QString>("owned");
        QTest::addColumn<QString>("named");
        QTest::newRow("exam volume") << "volume" << QStringLiteral("考试文件夹“%1”").arg(fx->root());
        QTest::newRow("exam root") << "root" << QStringLiteral("文件夹“%1”").arg(fx->work());
        QTest::newRow("backup root") << "bakroot" << QStringLiteral("文件夹“%1”").arg(fx->backup());
    }
    void folder_of_another_user()
    {
        QFETCH(QString, owned);
        QFETCH(QString, named);
        // Changing a folder's owner needs root, so without it the test is skipped.
        if (::geteuid() != 0) QSKIP("giving a folder to another user needs root");
        const QString folder = owned == "volume" ? fx->inst.volume() : owned == "root" ? fx->root() : fx->bakroot();
        QVERIFY(QDir().mkpath(folder));
        if (owned == "bakroot") QVERIFY(hide(folder));
        const QByteArray name = QFile::encodeName(folder);
        // The folder is given to another user id; the scope guard gives it back to root on every
        // exit, failures included.
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        const auto back = qScopeGuard([&] { QCOMPARE(::chown(name.constData(), 0, 0), 0); });
        bool ok = true;
        {
            // copyfile runs inside the permissions_apply scope, which must report ok first; the
            // scope ends before the checks.
            permissions_apply as_user;
            QVERIFY(as_user.ok());
            uo_inital u;
            ok = u.copyfile();
        }
        QVERIFY(!ok);
        QCOMPARE(fx->boxes.calls.size(), 1);
        const QString text = fx->boxes.calls[0].text;
        // The box ends with the folder that could not be made, "cannot be made:", the system text
        // for EACCES and a full stop. For the exam root and backup root rows, the folder named is
        // the one to be made inside them.
        QVERIFY2(text.startsWith(QStringLiteral("考生文件夹准备失败")) &&
                     text.endsWith(named + QStringLiteral("无法建立：") + QString::fromLocal8Bit(std::strerror(EACCES)) +
                                   QStringLiteral("。")),
                 qPrintable(text));
        QVERIFY(fx->starts.isEmpty());
    }

    // A backup root that stays visible because its list of hidden names
    // cannot take it: the box names the list and why (its bound, not a
    // regular file), the list stays as it was, nothing is started.
    void backup_root_that_cannot_be_hidden_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("list at its 1 MiB bound") << "bound" << QStringLiteral("1 MiB");
        QTest::newRow("list a FIFO") << "fifo" << QStringLiteral("不是普通文件");
        QTest::newRow("list a folder") << "folder" << QStringLiteral("不是普通文件");
    }
    void backup_root_that_cannot_be_hidden()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        const QString list = fx->inst.volume() + "/.hidden";
        fifo_watchdog watchdog;
        QByteArray before;
        if (kind == "bound") {
            // Eleven-byte lines fill the list until it is within 16 bytes of 1 MiB; then z padding
            // and a newline make it exactly 1 MiB, since size + (1 MiB - size - 1) + 1 = 1 MiB.
            for (int i = 0; before.size() < 1024 * 1024 - 16; ++i) before += QByteArray::number(1000000000 + i) + '\n';
            before += QByteArray(1024 * 1024 - before.size() - 1, 'z') + '\n';
            QVERIFY(fx->write(list, before));
        } else if (kind == "fifo") {
            QVERIFY(watchdog.make(list));
        } else {
            QVERIFY(QDir().mkpath(list));
        }
        uo_inital u;
        QVERIFY(!u.copyfile());
        QVERIFY2(!watchdog.fired(), "the preparation waited on the list");
        QCOMPARE(fx->boxes.calls.size(), 1);
        const QString text = fx->boxes.calls[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("考生文件夹准备失败")) && text.contains(fx->bakroot()) &&
                     text.contains(QStringLiteral("“") + list + QStringLiteral("”")) && text.contains(cause),
                 qPrintable(text));
        QVERIFY(fx->starts.isEmpty());
        // The list must be left as it was: the same bytes at the bound, or still an entry that is
        // not a regular file.
        if (kind == "bound") QVERIFY(fx->read(list) == before);
        else QVERIFY(QFileInfo(list).exists() && !QFileInfo(list).isFile());
    }

    void component_missing_stops()
    {
        // Removing the class key of PathKit.pathops must remove exactly one key.
        QCOMPARE(registry::remove_key(oleobject::classes_key("PathKit.pathops")), 1);
        uo_inital u;
        const bool ok = u.copyfile();
        // The components are registered again before any check, so later tests find them whatever
        // happens here.
        QVERIFY(fx->inst.register_components());
        QVERIFY(!ok);
        QCOMPARE(fx->boxes.calls.size(), 1);
        QCOMPARE(fx->boxes.calls[0].title, QStringLiteral("错误"));
        QCOMPARE(fx->boxes.calls[0].text, QStringLiteral("物件实例化出错，请重新安装应用程序！"));
        // The volume stays empty, so the component check runs before any folder is made.
        QVERIFY(entries(fx->inst.volume()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_prepare_folders)
#include "tst_prepare_folders.moc"
