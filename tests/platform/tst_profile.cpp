/*
 * Tests the ini settings reader and writer: reads through profilestring and profileint, writes
 * through setprofilestring and profilebatch, and the reporters profile_problem,
 * profile_unreadable, ini_text_problem and profile_write_problem. Every slot works in the one
 * QTemporaryDir the object owns. Each slot builds its file with the write helper, calls the API
 * and compares what comes back, often byte for byte, with the read helper. Some slots steer the
 * writer through the durable hooks (replace, step, fsync), and each of those resets its hook to
 * empty right after the call so later slots write normally. Others change process-wide state
 * (file-size limit, capabilities, lock-wait steps) and put it back before their checks.
 */
#include "platform/durable.h"
#include "platform/gbk.h"
#include "platform/lockwait.h"
#include "platform/profile.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Runs f with this thread's power to pass over file permissions given up
// (root's CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER; nobody else
// has them), then takes it back: a read-only folder refuses root as it
// refuses everyone. Giving up a capability needs no privilege.
template <class F>
void without_permission_override(F f)
{
    // A pid of 0 in the header names the calling thread. Version 3 takes _LINUX_CAPABILITY_U32S_3
    // data words, so both arrays are sized by it.
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    // saved keeps all three sets, effective, permitted and inheritable, so the later capset puts
    // back exactly what the thread had. dropped is filled as a copy of saved just below.
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3] = {}, dropped[_LINUX_CAPABILITY_U32S_3] = {};
    QVERIFY(::syscall(SYS_capget, &head, saved) == 0);
    std::copy(std::begin(saved), std::end(saved), std::begin(dropped));
    // CAP_TO_INDEX picks the 32-bit word and CAP_TO_MASK the bit within it. Only the effective bit
    // is cleared and the permitted set is untouched, so raising it again at the end is allowed
    // without any extra privilege.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        dropped[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    QVERIFY(::syscall(SYS_capset, &head, dropped) == 0);
    // A failing QVERIFY inside the lambda returns only from the lambda, so the restoring capset
    // below still runs.
    f();
    QVERIFY(::syscall(SYS_capset, &head, saved) == 0);
}

// One test object holds a single temporary folder for all slots, removed with everything in it
// when the object goes. Each slot therefore uses its own file names or removes its file before
// starting.
class tst_profile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Truncates any file already there and returns the full path. name may include a subfolder, as
    // in "ro/r.ini", which must already exist.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }
    // Gives the file's bytes, or an empty array when it cannot be opened.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    // Each row names a section, a key and the value expected back. "DEF" is the default passed in,
    // so a want of "DEF" means the lookup found nothing.
    void reads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("want");
        QTest::newRow("exact") << "system" << "themode" << "lx";
        QTest::newRow("section case") << "SYSTEM" << "themode" << "lx";
        QTest::newRow("key case") << "system" << "THEMODE" << "lx";
        QTest::newRow("present empty is not the default") << "system" << "totaltime" << "";
        QTest::newRow("missing key") << "system" << "ifxk" << "DEF";
        QTest::newRow("missing section") << "nope" << "themode" << "DEF";
        QTest::newRow("other section's key") << "number" << "themode" << "DEF";
        QTest::newRow("spaces trimmed") << "number" << "windows" << "2";
        QTest::newRow("gbk value") << "number" << "name" << "考试";
        QTest::newRow("comment line ignored") << "number" << ";x" << "DEF";
        QTest::newRow("ideographic blanks are text") << "number" << "ideo" << "　考　";
        QTest::newRow("quotes stripped") << "number" << "quoted" << " a ";
    }
    void reads()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, want);
        // One fixed file holds CR LF lines and a mixed-case [System] header. It also has an empty
        // value, an indented key with blanks around '=', a comment line ";x=1", GBK-encoded values
        // and a double-quoted value.
        const QString f = write("r.ini", "[System]\r\nthemode=lx\r\ntotaltime=\r\n\r\n[number]\r\n  windows = 2 \r\n;x=1\r\nname=" +
                                             gbk::encode(QStringLiteral("考试")) + "\r\nideo=" +
                                             gbk::encode(QStringLiteral("　考　")) + "\r\nquoted=\" a \"\r\n");
        // From the rows: section and key match regardless of case, blanks around the value are
        // trimmed but ideographic spaces stay, and a present empty value is returned rather than
        // the default. Surrounding quotes are removed with the blanks inside them kept.
        QCOMPARE(profilestring(f, section, key, "DEF"), want);
    }

    void missingFileGivesDefault()
    {
        // A file that is not there gives the caller's default, for strings and for integers alike.
        QCOMPARE(profilestring(dir.filePath("none.ini"), "a", "b", "x"), QStringLiteral("x"));
        QCOMPARE(::profileint(dir.filePath("none.ini"), "a", "b", 7), 7);
    }

    // Rows follow a leading-digits parse: "12abc" gives 12, while "abc" and "" give 0 rather than
    // the default.
    void integers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("want");
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("leading digits") << "12abc" << 12;
        QTest::newRow("text") << "abc" << 0;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("empty") << "" << 0;
    }
    void integers()
    {
        QFETCH(QString, value);
        QFETCH(int, want);
        const QString f = dir.filePath("i.ini");
        // Removed first so each row starts from no file and setprofilestring creates it.
        QFile::remove(f);
        QCOMPARE(setprofilestring(f, "s", "k", value), 1);
        // The default 99 never appears in the wants: a key that is present but not numeric reads
        // as 0.
        QCOMPARE(::profileint(f, "s", "k", 99), want);
    }

    void writeKeepsTheRest()
    {
        const QString f = write("w.ini", "; top comment\r\n[a]\r\nx=1\r\nY=2\r\n\r\n[b]\r\nz=3\r\n");
        QCOMPARE(setprofilestring(f, "A", "y", "20"), 1);   // replace, keeping the key's spelling
        QCOMPARE(setprofilestring(f, "a", "n", "new"), 1);  // append to the section
        QCOMPARE(setprofilestring(f, "c", "k", "v"), 1);    // new section at the end
        // Y=2 becomes Y=20 in place, keeping "Y". n=new follows the last line of [a], before its
        // blank line. [c] is appended after a blank line that separates it from [b].
        QCOMPARE(read(f), QByteArray("; top comment\r\n[a]\r\nx=1\r\nY=20\r\nn=new\r\n\r\n[b]\r\nz=3\r\n\r\n[c]\r\nk=v\r\n"));
    }

    void writeCreatesFileAndNumberedKeys()
    {
        const QString f = dir.filePath("exam.ini");
        QFile::remove(f);
        // Twelve keys into a new file, each write returning 1.
        for (int i = 1; i <= 12; ++i) QCOMPARE(setprofilestring(f, "selsin", "ans" + QString::number(i), "0100"), 1);
        QCOMPARE(profilestring(f, "selsin", "ans12", ""), QStringLiteral("0100"));
        QCOMPARE(profilestring(f, "selsin", "ans1", ""), QStringLiteral("0100"));
        // Key names match as text, not as numbers: "ans01" does not find "ans1", and "ans1" does
        // not pick up "ans12".
        QCOMPARE(profilestring(f, "selsin", "ans01", "none"), QStringLiteral("none"));
    }

    void writeIsGbk()
    {
        const QString f = dir.filePath("g.ini");
        QFile::remove(f);
        QCOMPARE(setprofilestring(f, "wzlr", "context", QStringLiteral("中文")), 1);
        // A new file starts with the section header, no blank line before it, and stores the value
        // as GBK with CR LF endings.
        QCOMPARE(read(f), QByteArray("[wzlr]\r\ncontext=") + gbk::encode(QStringLiteral("中文")) + "\r\n");
        QCOMPARE(profilestring(f, "wzlr", "context", ""), QStringLiteral("中文"));
    }

    // One missing-folder row and two rows whose value holds a line break, which would split the
    // key's line.
    void failedWrites_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("value");
        QTest::newRow("missing folder") << "nofolder/x.ini" << "v";
        QTest::newRow("line feed in value") << "ok.ini" << "a\nb";
        QTest::newRow("carriage return in value") << "ok.ini" << "a\rb";
    }
    void failedWrites()
    {
        QFETCH(QString, file);
        QFETCH(QString, value);
        QCOMPARE(setprofilestring(dir.filePath(file), "s", "k", value), -1);
        // The refused write does not create the missing folder.
        QVERIFY(!QFile::exists(dir.filePath("nofolder")));
        // The problem text names the cause: one text for the row whose file path has a '/',
        // another for the line-break rows. QVERIFY2 prints the actual text when it does not match.
        QVERIFY2(profile_write_problem().contains(file.contains('/') ? QStringLiteral("文件夹不存在")
                                                                      : QStringLiteral("换行符")),
                 qPrintable(profile_write_problem()));
    }

    void caseInsensitiveFileName()
    {
        write("God.INI", "[exam]\r\nword=2\r\n");
        // The lower-case name finds the existing "God.INI" for reading.
        QCOMPARE(profilestring(dir.filePath("god.ini"), "exam", "word", "1"), QStringLiteral("2"));
        QCOMPARE(setprofilestring(dir.filePath("god.ini"), "exam", "word", "3"), 1);
        QCOMPARE(profilestring(dir.filePath("God.INI"), "exam", "word", "1"), QStringLiteral("3"));
        // The write went into "God.INI" itself; no second file with the asked-for spelling was
        // made.
        QVERIFY(!QFile::exists(dir.filePath("god.ini")));
    }

    void utf8BomBeforeFirstSection()
    {
        const QString f = write("bom.ini", "\xEF\xBB\xBF[system]\r\nthemode=lx\r\n");
        QCOMPARE(profilestring(f, "system", "themode", "ks"), QStringLiteral("lx"));
        // An empty profile_problem means the file reads fine and has the section, so the UTF-8
        // byte-order mark is skipped.
        QCOMPARE(profile_problem(f, "system"), QString());
    }

    // A write the disk refuses part-way (here a file-size limit, as on a full
    // disk) fails and leaves the old file byte for byte.
    void refusedWriteKeepsOldFile_data()
    {
        // limit is the soft RLIMIT_FSIZE in bytes during the write. valueSize is the length of a
        // run of 'v' large enough that the new file passes each limit.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("valueSize");
        QTest::newRow("limit below the old file") << 40 << 5000;
        QTest::newRow("limit inside the first block") << 4000 << 5000;
        QTest::newRow("limit past the first block") << 4200 << 9000;
    }
    void refusedWriteKeepsOldFile()
    {
        QFETCH(int, limit);
        QFETCH(int, valueSize);
        const QByteArray old = "[a]\r\nx=1\r\n";
        const QString f = write("limit.ini", old);
        // Without this the kernel's SIGXFSZ would end the whole test process when a write passes
        // the limit. Ignored, the write call fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit saved;
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        struct rlimit lim = saved;
        // Only the soft limit changes, so lowering and raising it back needs no privilege.
        lim.rlim_cur = rlim_t(limit);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &lim) == 0);
        const int rc = setprofilestring(f, "a", "y", QString(valueSize, QLatin1Char('v')));
        // Restored before any check, so a failing QCOMPARE cannot leave the limit on for later
        // slots.
        setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(rc, -1);
        QCOMPARE(read(f), old);
        // The pattern also matches names that begin with the file's name, such as a temporary or a
        // ".lock" file. Only the ini file may remain.
        QCOMPARE(QDir(dir.path()).entryList({"limit.ini*"}, QDir::Files | QDir::Hidden), QStringList{"limit.ini"});
    }

    // The last step, the rename onto the old file, fails: reported, old file kept.
    void failedRenameKeepsOldFile()
    {
        const QByteArray old = "[a]\r\nx=1\r\n";
        const QString f = write("rename.ini", old);
        // The hook gets the temporary's path just before the rename. Removing the temporary makes
        // the rename fail.
        set_durable_replace_hook([](const QString& temporary) { QFile::remove(temporary); });
        const int rc = setprofilestring(f, "a", "x", "2");
        set_durable_replace_hook({});
        QCOMPARE(rc, -1);
        QCOMPARE(read(f), old);
    }

    // A folder nobody may write into refuses the write, root's too: root's
    // power to pass over permissions is given up for the write.
    void readOnlyFolderFails()
    {
        const QByteArray old = "[a]\r\nx=1\r\n";
        QVERIFY(QDir(dir.path()).mkpath("ro"));
        const QString f = write("ro/r.ini", old);
        // The folder is left readable and searchable but not writable by its owner.
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
        bool refused = false;
        int rc = 0;
        without_permission_override([&] {
            // This probe shows the folder really refuses new files with the capabilities dropped.
            // Without it, a run as root could pass the checks below for the wrong reason.
            refused = !QFile(dir.filePath("ro/probe")).open(QIODevice::WriteOnly);
            rc = setprofilestring(f, "a", "x", "2");
        });
        // Write permission comes back before any check, so the temporary folder can still be
        // removed if a check fails.
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(refused, "the folder took a new file");
        QCOMPARE(rc, -1);
        QCOMPARE(read(f), old);
        // Nothing but the original file is in the folder: no temporary, probe or lock file.
        QCOMPARE(QDir(dir.filePath("ro")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"r.ini"});
    }

    // A file that is there but cannot be read (a link that leads nowhere it
    // can open, a file over the size bound, no GBK text) is never taken as
    // empty: a write fails, leaves it as it was and says the true cause; a
    // read gives the default.
    void unreadableFileIsNeverOverwritten_data()
    {
        // kind picks how the unreadable file is made; cause is text the write problem must
        // contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("link loop") << "loop" << QStringLiteral("循环的符号链接");
        QTest::newRow("link that leads nowhere") << "dangling" << QStringLiteral("指向不存在的文件");
        QTest::newRow("over the size bound") << "oversized" << QStringLiteral("文件过大");
        QTest::newRow("a folder") << "folder" << QStringLiteral("这是一个文件夹");
        QTest::newRow("a FIFO") << "fifo" << QStringLiteral("管道（FIFO）");
        QTest::newRow("a link to a device") << "device" << QStringLiteral("设备");
        QTest::newRow("a socket") << "socket" << QStringLiteral("不是普通文件");
        QTest::newRow("UTF-16 with its byte-order mark") << "utf16" << QStringLiteral("UTF-16");
        QTest::newRow("UTF-16, big end first") << "utf16be" << QStringLiteral("UTF-16");
        QTest::newRow("NUL bytes") << "nul" << QStringLiteral("空字节");
    }
    void unreadableFileIsNeverOverwritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        // Each row gets its own file name, so leftovers of one row cannot meet another.
        const QString f = dir.filePath("unreadable-" + kind + ".ini");
        QByteArray before;
        // No read waits on a FIFO or a device.
        fifo_watchdog watchdog;
        // The watchdog makes the FIFO, and fired is checked near the end against a read that
        // waited on it.
        if (kind == "fifo") QVERIFY(watchdog.make(f));
        if (kind == "device") QVERIFY(QFile::link("/dev/zero", f));
        // A link to its own name, which the kernel reports as a loop when followed.
        if (kind == "loop") QVERIFY(QFile::link(f, f));
        // The target "nowhere" is never made; a later check shows the write did not create it
        // through the link.
        if (kind == "dangling") QVERIFY(QFile::link(dir.filePath("nowhere"), f));
        if (kind == "folder") QVERIFY(QDir().mkpath(f));
        const int sock = kind == "socket" ? ::socket(AF_UNIX, SOCK_STREAM, 0) : -1;
        // The guard closes the socket on every way out of the slot, a failed QVERIFY included.
        const auto closeSocket = qScopeGuard([sock] {
            if (sock >= 0) ::close(sock);
        });
        if (kind == "socket") {
            sockaddr_un at {};
            at.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(f);
            // sun_path must hold the name and its terminating NUL, hence the strict '<'. at is
            // zero-filled, so the copied name is terminated.
            QVERIFY(sock >= 0 && size_t(name.size()) < sizeof at.sun_path);
            std::memcpy(at.sun_path, name.constData(), size_t(name.size()));
            // bind puts a socket file at f.
            QCOMPARE(::bind(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
        }
        // Sixteen bytes of header and key, then max_settings_file_size filler bytes, so the file
        // is 16 bytes over the bound.
        if (kind == "oversized") before = "[exam]\r\nsel1=A\r\n" + QByteArray(max_settings_file_size, ';');
        // The sizes are given because the literals hold NUL bytes, where a plain char* constructor
        // would stop. Here: 2 mark bytes plus 14 characters of 2 bytes each makes 30.
        if (kind == "utf16") before = QByteArray("\xFF\xFE[\0e\0x\0a\0m\0]\0\r\0\n\0s\0e\0l\0\x31\0=\0A\0", 30);
        if (kind == "utf16be") before = QByteArray("\xFE\xFF\0[\0e\0x\0a\0m\0]", 14);
        if (kind == "nul") before = QByteArray("[exam]\r\nsel1=A\r\n\0\0\0\0", 20);
        // Only the kinds with content are written here; the other kinds already exist as links,
        // folder, FIFO or socket.
        if (!before.isEmpty()) write(QFileInfo(f).fileName(), before);
        QCOMPARE(profilestring(f, "exam", "sel1", "none"), QStringLiteral("none"));
        QCOMPARE(setprofilestring(f, "exam", "sel2", "B"), -1);
        QVERIFY2(profile_write_problem().contains(cause), qPrintable(profile_write_problem()));
        profilebatch batch(f);
        // Setting a key in the batch succeeds; only the commit touches the file, and it is refused
        // with the same cause.
        QCOMPARE(batch.set("exam", "sel3", "C"), 1);
        QCOMPARE(batch.commit(), -1);
        QVERIFY2(profile_write_problem().contains(cause), qPrintable(profile_write_problem()));
        // After the refusals the links are still links, the folder still a folder, and written
        // content unchanged.
        if (kind == "loop" || kind == "dangling") QVERIFY(QFileInfo(f).isSymLink());
        QVERIFY(!QFile::exists(dir.filePath("nowhere")));
        if (kind == "folder") QVERIFY(QFileInfo(f).isDir());
        if (!before.isEmpty()) QVERIFY(read(f) == before);
        QVERIFY(!profile_problem(f, "exam").isEmpty());
        const QString why = profile_unreadable(f);
        QVERIFY(!why.isEmpty());
        // The non-regular kinds all report the text the socket row gives as its cause.
        if (kind == "fifo" || kind == "device" || kind == "folder" || kind == "socket")
            QVERIFY2(why.contains(QStringLiteral("不是普通文件")), qPrintable(why));
        // Content-based kinds report their own cause in profile_unreadable as well.
        if (kind == "oversized" || kind.startsWith("utf16") || kind == "nul")
            QVERIFY2(why.contains(cause), qPrintable(why));
        QVERIFY2(!watchdog.fired(), "a read waited on the file");
        // The FIFO was not replaced by a regular file.
        if (kind == "fifo") QCOMPARE(QFileInfo(f).isFile(), false);
        // Nothing of the refused writes is left beside it.
        QCOMPARE(QDir(dir.path()).entryList({"unreadable-" + kind + ".ini*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList{"unreadable-" + kind + ".ini"});
    }

    // No write makes a file its own reader refuses: a write that would take
    // the file past the bound fails, says the bound, and leaves the file as
    // it was; one that ends exactly on the bound is made and read back.
    void writesNeverPassTheBound_data()
    {
        // sizeAfter is the size the write would leave; -1 stands for a file already exactly at the
        // bound.
        QTest::addColumn<qint64>("sizeAfter");
        QTest::addColumn<bool>("oneKey"); // one write, or a batch of two
        for (const bool one : {true, false}) {
            const char* how = one ? "one key" : "a batch";
            QTest::addRow("%s: a file already at the bound", how) << qint64(-1) << one;
            QTest::addRow("%s: ends one byte past the bound", how) << max_settings_file_size + 1 << one;
            QTest::addRow("%s: ends exactly on the bound", how) << max_settings_file_size << one;
        }
    }
    void writesNeverPassTheBound()
    {
        QFETCH(qint64, sizeAfter);
        QFETCH(bool, oneKey);
        // What the write adds: "k=v" and, for the batch, "w=x", each with CR LF.
        const qint64 grows = oneKey ? 5 : 10;
        // The start size is the write's growth below sizeAfter. For one key with sizeAfter at
        // bound+1, the file starts at bound-4 and would end at bound+1.
        const qint64 size = sizeAfter < 0 ? max_settings_file_size : sizeAfter - grows;
        QByteArray before = "[exam]\r\nsel1=A\r\n;";
        // Filler is a comment line of '#' ending in CR LF. The new keys go right after it inside
        // [exam], so the file grows by exactly grows bytes.
        before += QByteArray(size - before.size() - 2, '#') + "\r\n";
        QCOMPARE(qint64(before.size()), size);
        const QString f = write("bound.ini", before);
        int rc;
        if (oneKey) {
            rc = setprofilestring(f, "exam", "k", "v");
        } else {
            profilebatch batch(f);
            QCOMPARE(batch.set("exam", "k", "v"), 1);
            QCOMPARE(batch.set("exam", "w", "x"), 1);
            rc = batch.commit();
        }
        // Ending exactly on the bound is allowed and reads back, old keys included.
        if (sizeAfter == max_settings_file_size) {
            QCOMPARE(rc, 1);
            QCOMPARE(QFileInfo(f).size(), max_settings_file_size);
            QCOMPARE(profilestring(f, "exam", "k", ""), QStringLiteral("v"));
            QCOMPARE(profilestring(f, "exam", "sel1", ""), QStringLiteral("A"));
            return;
        }
        QCOMPARE(rc, -1);
        // The refusal's text names the bound.
        QVERIFY2(profile_write_problem().contains(QStringLiteral("4 MiB")), qPrintable(profile_write_problem()));
        QVERIFY(read(f) == before);
        QCOMPARE(profilestring(f, "exam", "sel1", ""), QStringLiteral("A"));
        QCOMPARE(QDir(dir.path()).entryList({"bound.ini*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList{"bound.ini"});
    }

    // A NUL character, like a line break, is refused before the file is
    // touched: the file would be no text afterwards.
    void nulCharacterIsRefused_data()
    {
        // A NUL is placed in the value, the key or the section, one per row.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("in the value") << "exam" << "k" << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("in the key") << "exam" << QStringLiteral("k") + QChar(0) << "v";
        QTest::newRow("in the section") << QStringLiteral("ex") + QChar(0) + QStringLiteral("am") << "k" << "v";
    }
    void nulCharacterIsRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before = "[exam]\r\nsel1=A\r\n";
        const QString f = write("nul.ini", before);
        QCOMPARE(setprofilestring(f, section, key, value), -1);
        QVERIFY(!profile_write_problem().isEmpty());
        QVERIFY(read(f) == before);
        // The file is still text afterwards, so profile_unreadable stays empty.
        QCOMPARE(profile_unreadable(f), QString());
    }

    // A file just under the bound is still read and written.
    void largeFileUnderTheBound()
    {
        // About half the bound in characters gives a value about 200 bytes under the bound. Header
        // and key line then keep the file just below it.
        const QString text(int(max_settings_file_size / 2 - 100), QChar(0x4E2D)); // two GBK bytes each
        const QString f = dir.filePath("large.ini");
        QFile::remove(f);
        QCOMPARE(setprofilestring(f, "exam", "typed", text), 1);
        QVERIFY(QFileInfo(f).size() <= max_settings_file_size);
        QCOMPARE(profilestring(f, "exam", "typed", ""), text);
        // A second write on the large file still succeeds.
        QCOMPARE(setprofilestring(f, "exam", "sel1", "A"), 1);
    }

    // A writer killed while it holds the file's lock does not hold up the
    // next write (the kernel drops the lock), nor does a lock file an earlier
    // version left beside the ini file; a living writer's lock does.
    void killedWriterHoldsNothingUp_data()
    {
        // true: a child process takes the lock and is killed holding it. false: an empty
        // "locked.ini.lock" file sits beside the ini file.
        QTest::addColumn<bool>("killed");
        QTest::newRow("writer killed holding the lock") << true;
        QTest::newRow("lock file left beside") << false;
    }
    void killedWriterHoldsNothingUp()
    {
        QFETCH(bool, killed);
        const QString f = write("locked.ini", "[a]\r\nx=1\r\n");
        if (killed) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            // In the child only the lock is taken. If lock(0) does not report held, the child
            // exits with 1 instead of SIGKILL, and the parent's WTERMSIG check fails.
            if (child == 0) {
                replace_lock held(f);
                if (held.lock(0) == replace_lock::result::held) ::raise(SIGKILL);
                ::_exit(1);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            write("locked.ini.lock", "");
        }
        QCOMPARE(setprofilestring(f, "a", "x", "2"), 1);
        QCOMPARE(profilestring(f, "a", "x", ""), QStringLiteral("2"));
        // The stray lock file is left in place, and after the killed writer no lock file remains
        // at all.
        QVERIFY(killed || QFile::exists(f + ".lock")); // not ours: left as it is
        QVERIFY(!killed || !QFile::exists(f + ".lock"));
    }

    // A write waits for the writer that holds the file (also while the file
    // is missing and its folder is locked), then makes its change on top of
    // what that writer stored.
    void writeWaitsForHolder_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("file there") << true;
        QTest::newRow("file missing") << false;
    }
    void writeWaitsForHolder()
    {
        QFETCH(bool, exists);
        const QString f = dir.filePath("held.ini");
        QFile::remove(f);
        if (exists) write("held.ini", "[a]\r\nx=1\r\n");
        // The test itself holds the file's lock, both when the file exists and when it is missing.
        replace_lock held(f);
        QCOMPARE(held.lock(0), replace_lock::result::held);
        // fd() is valid exactly when the file existed.
        QCOMPARE(held.fd() >= 0, exists);
        // Atomic because the waiter thread writes rc while this thread reads it.
        std::atomic<int> rc{0};
        QThread* waiter = QThread::create([&] { rc = setprofilestring(f, "a", "y", "2"); });
        waiter->start();
        // wait(300) returning false means the waiter was still blocked after 300 ms.
        QVERIFY(!waiter->wait(300)); // still waiting for the lock
        QCOMPARE(rc.load(), 0);
        // While still holding the lock, the test stores new content. The waiter must build on
        // x=held, not on the x=1 it could have seen first.
        QVERIFY(durable_replace(f, "[a]\r\nx=held\r\n"));
        held.release();
        // A long timeout so a slow machine does not fail the check.
        QVERIFY(waiter->wait(20000));
        delete waiter;
        QCOMPARE(rc.load(), 1);
        QCOMPARE(read(f), QByteArray("[a]\r\nx=held\r\ny=2\r\n"));
    }

    // Another program holding the file's lock past the bound: the write is
    // refused after the bound (never made without the lock: the file stays
    // byte for byte) and says the file is in use. A step of several writes
    // waits the bound once; a new step waits again. A lock that ends within
    // the bound only delays the write.
    void writeRefusedPastTheBound_data()
    {
        QTest::addColumn<int>("holdMs"); // below 0: held past every wait
        QTest::addColumn<int>("writes"); // made in one step
        QTest::newRow("held, one write") << -1 << 1;
        QTest::newRow("held, five writes") << -1 << 5;
        QTest::newRow("released within the bound") << 1000 << 1;
    }
    void writeRefusedPastTheBound()
    {
        QFETCH(int, holdMs);
        QFETCH(int, writes);
        const QByteArray before = "[a]\r\nx=1\r\n";
        const QString f = write("busy.ini", before);
        // The holder keeps the file's lock for holdMs, or for good when holdMs is below 0.
        file_holder holder;
        QVERIFY(holder.take(f, holdMs));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < writes; ++i) {
            const int rc = setprofilestring(f, "a", "y", QString::number(i));
            if (holdMs >= 0) {
                QCOMPARE(rc, 1);
                continue;
            }
            QCOMPARE(rc, -1);
            // The refusal is reported both as a failure kind and in the problem text.
            QCOMPARE(profile_write_failure(), profile_failure::in_use);
            QVERIFY2(profile_write_problem().contains("正被其他程序使用"), qPrintable(profile_write_problem()));
        }
        const qint64 step = t.elapsed();
        qInfo("%d write(s) in one step: %lld ms", writes, step);
        // A held lock costs about lockwait::bound_ms for the whole step, whether one write or
        // five; a lock released in time costs about holdMs. For five held writes the step must
        // still end below bound_ms plus 1000 ms.
        const qint64 low = holdMs >= 0 ? holdMs - 300 : lockwait::bound_ms - 100;
        const qint64 high = holdMs >= 0 ? holdMs + 1000 : lockwait::bound_ms + 1000;
        QVERIFY2(step >= low && step < high, qPrintable(QString::number(step)));
        if (holdMs >= 0) {
            // The only write, with i = 0, stored "0".
            QCOMPARE(profilestring(f, "a", "y", ""), QStringLiteral("0"));
            return;
        }
        QCOMPARE(read(f), before);
        // A new step waits the full bound again before refusing.
        lockwait::new_step();
        t.restart();
        QCOMPARE(setprofilestring(f, "a", "y", "2"), -1);
        QVERIFY2(t.elapsed() >= lockwait::bound_ms - 100, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(read(f), before);
        // Once the holder lets go, a write in a new step succeeds on top of the old content.
        QVERIFY(holder.release());
        lockwait::new_step();
        QCOMPARE(setprofilestring(f, "a", "y", "2"), 1);
        QCOMPARE(read(f), QByteArray("[a]\r\nx=1\r\ny=2\r\n"));
    }

    // The lock is taken on what the name stands for when it is got: a file
    // its holder replaced, or made (while the folder was locked), between the
    // writer's open and its lock is let go and the new file locked; the write
    // goes on top of what is there then.
    void lockFollowsTheName_data()
    {
        QTest::addColumn<bool>("exists"); // the file is there at first
        QTest::newRow("file replaced meanwhile") << true;
        QTest::newRow("file made meanwhile") << false;
    }
    void lockFollowsTheName()
    {
        QFETCH(bool, exists);
        const QString f = dir.filePath("moving.ini");
        QFile::remove(f);
        if (exists) write("moving.ini", "[a]\r\nx=1\r\n");
        int opens = 0;
        // The hook is called with the name of each step the writer takes.
        set_durable_step_hook([&](const char* s) {
            // Right after the first open: another writer puts its file in place.
            if (QByteArray(s) == "open" && ++opens == 1) QVERIFY(durable_replace(f, "[a]\r\nx=other\r\n"));
        });
        const int rc = setprofilestring(f, "a", "y", "2");
        set_durable_step_hook({});
        QCOMPARE(rc, 1);
        // Two opens: the writer noticed the file changed under the name, let its lock go and
        // opened again.
        QCOMPARE(opens, 2);
        // The new key was added to the other writer's content, not to x=1.
        QCOMPARE(read(f), QByteArray("[a]\r\nx=other\r\ny=2\r\n"));
    }

    // The replacement is synced, then renamed into place, then its folder is
    // synced (the rename is on disk only then).
    void folderSyncedAfterRename()
    {
        const QString f = write("synced.ini", "[a]\r\nx=1\r\n");
        QStringList done;
        // Each fsync is recorded as the synced descriptor's file name, read through its
        // /proc/self/fd link. The tag says whether f already held x=2 then, and the real fsync
        // still runs.
        set_durable_fsync([&](int fd) {
            done << QFileInfo(QFile::symLinkTarget(QString("/proc/self/fd/%1").arg(fd))).fileName() +
                        (QFileInfo::exists(f) && read(f).contains("x=2") ? " after" : " before");
            return ::fsync(fd);
        });
        const int rc = setprofilestring(f, "a", "x", "2");
        set_durable_fsync({});
        QCOMPARE(rc, 1);
        // Exactly two syncs: the temporary before the rename, then the folder after it.
        QCOMPARE(done.size(), 2);
        QVERIFY2(done[0].startsWith("synced.ini.tmp-") && done[0].endsWith(" before"), qPrintable(done.join(',')));
        // The folder's descriptor link names the temporary folder itself.
        QCOMPARE(done[1], QFileInfo(dir.path()).fileName() + " after");
    }

    // Two writers of one file at once: every key of both ends up in it.
    void concurrentWritersLoseNoKey()
    {
        const QString f = dir.filePath("both.ini");
        QFile::remove(f);
        // Each thread writes 30 keys of its own prefix into the same file at the same time as the
        // other; f is captured by value.
        auto writer = [f](const char* prefix) {
            return QThread::create([f, prefix] {
                for (int i = 1; i <= 30; ++i) setprofilestring(f, "s", QLatin1String(prefix) + QString::number(i), "v");
            });
        };
        QThread* a = writer("a");
        QThread* b = writer("b");
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        delete a;
        delete b;
        int found = 0;
        for (const char* prefix : {"a", "b"})
            for (int i = 1; i <= 30; ++i)
                found += profilestring(f, "s", QLatin1String(prefix) + QString::number(i), "") == QLatin1String("v");
        // All 30 keys of each writer are found, so neither overwrote the other's changes.
        QCOMPARE(found, 60);
        // No lock file is left after the writers finish.
        QVERIFY(!QFile::exists(f + ".lock"));
    }

    void batchWritesAsSingleWrites()
    {
        const QByteArray start = "; c\r\n[a]\r\nx=1\r\n\r\n[b]\r\nz=3\r\n";
        const QString one = write("one.ini", start);
        const QString many = write("many.ini", start);
        // The last entry holds a line break, so its single write gives -1, and the batch must
        // return the same.
        const QList<QStringList> sets{{"A", "x", "10"}, {"c", "k", QStringLiteral("中")}, {"b", "n", "v"},
                                      {"a", "y", ""},   {"c", "k", "again"},            {"d", "bad", "a\nb"}};
        profilebatch batch(many);
        for (const QStringList& s : sets) {
            const int single = setprofilestring(one, s[0], s[1], s[2]);
            // batch.set must give the same result as the single write for every entry, refusals
            // included.
            QCOMPARE(batch.set(s[0], s[1], s[2]), single);
        }
        QCOMPARE(read(many), start); // nothing written before the commit
        QCOMPARE(batch.commit(), 1);
        QCOMPARE(read(many), read(one));
    }

    // Where one write puts its line, byte for byte.
    void writePlacement_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("want");
        // The key matches case-insensitively; the first of two matches is replaced with its own
        // spelling, and its blanks are dropped.
        QTest::newRow("first of duplicate keys, its spelling, blanks dropped")
            << QByteArray("[a]\r\n  Xy = 1\r\nxy=2\r\n") << "a" << "XY" << QByteArray("[a]\r\nXy=v\r\nxy=2\r\n");
        QTest::newRow("first of duplicate sections")
            << QByteArray("[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2\r\n") << "a" << "y" << QByteArray("[a]\r\nx=1\r\ny=v\r\n[b]\r\n[A]\r\ny=2\r\n");
        // A new key follows the section's last non-blank line, here the comment ";c", before the
        // trailing blank lines.
        QTest::newRow("new key after the last non-blank line")
            << QByteArray("[a]\r\nx=1\r\n\r\n;c\r\n\r\n[b]\r\n") << "a" << "y" << QByteArray("[a]\r\nx=1\r\n\r\n;c\r\ny=v\r\n\r\n[b]\r\n");
        QTest::newRow("new key into an empty section")
            << QByteArray("[a]\r\n\r\n[b]\r\n") << "a" << "y" << QByteArray("[a]\r\ny=v\r\n\r\n[b]\r\n");
        // A last line without its end gets CR LF, then a blank line, then the new section.
        QTest::newRow("new section after an empty line")
            << QByteArray("[a]\r\nx=1") << "b" << "y" << QByteArray("[a]\r\nx=1\r\n\r\n[b]\r\ny=v\r\n");
        QTest::newRow("new section after the file's blank line")
            << QByteArray("[a]\r\nx=1\r\n\r\n") << "b" << "y" << QByteArray("[a]\r\nx=1\r\n\r\n[b]\r\ny=v\r\n");
        // A key above every header belongs to no section, so "y" is appended under [a].
        QTest::newRow("keys before any section are not the section's")
            << QByteArray("y=0\r\n[a]\r\n") << "a" << "y" << QByteArray("y=0\r\n[a]\r\ny=v\r\n");
        // Lines ending in LF, CR or CR LF are all rewritten with CR LF.
        QTest::newRow("LF and CR lines come out CR LF")
            << QByteArray("[a]\nx=1\r[b]\n") << "b" << "x" << QByteArray("[a]\r\nx=1\r\n[b]\r\nx=v\r\n");
        QTest::newRow("byte-order mark dropped")
            << QByteArray("\xEF\xBB\xBF[a]\r\n") << "a" << "x" << QByteArray("[a]\r\nx=v\r\n");
        QTest::newRow("empty file") << QByteArray("") << "a" << "x" << QByteArray("[a]\r\nx=v\r\n");
    }
    void writePlacement()
    {
        QFETCH(QByteArray, start);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, want);
        const QString f = write("place.ini", start);
        QCOMPARE(setprofilestring(f, section, key, "v"), 1);
        QCOMPARE(read(f), want);
    }

    // A batch leaves the file byte for byte as the same writes one by one,
    // whatever the file and the names: start content (null: no file) and
    // writes as section|key|value.
    void batchAsOneByOne_data()
    {
        // A null start means no file at all, while an empty start means an empty file, told apart
        // by isNull below.
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QStringList>("writes");
        const QByteArray exam = "[selsin]\r\ntotal=3\r\ntype1=1\r\nnum1=4\r\nans1=1000\r\n\r\n[selmul]\r\ntotal=1\r\n";
        QTest::newRow("existing keys, other case") << exam << QStringList{"SELSIN|ANS1|0100", "selmul|Total|2"};
        QTest::newRow("new keys in order") << exam << QStringList{"selsin|ans3|0010", "selsin|ans2|0001", "selmul|ans1|1100"};
        QTest::newRow("new key twice") << exam << QStringList{"selsin|ans2|0001", "selsin|ANS2|0010", "selsin|ans2|1000"};
        QTest::newRow("new sections") << exam << QStringList{"wzlr|context|a", "Wzlr|time|30", "grade|s|1", "WZLR|context|b"};
        QTest::newRow("no file") << QByteArray() << QStringList{"a|x|1", "b|y|2", "a|z|3"};
        QTest::newRow("empty file") << QByteArray("") << QStringList{"a|x|1", "a|x|2"};
        QTest::newRow("no line end at the end") << QByteArray("[a]\r\nx=1") << QStringList{"a|y|2", "b|z|3"};
        QTest::newRow("blank lines end the file") << QByteArray("[a]\r\nx=1\r\n\r\n\r\n") << QStringList{"a|y|2", "b|z|3", "a|w|4"};
        QTest::newRow("blank lines inside a section") << QByteArray("[a]\r\n\r\nx=1\r\n\r\n[b]\r\n") << QStringList{"a|y|2", "b|z|3"};
        QTest::newRow("empty section last") << QByteArray("[a]\r\nx=1\r\n[b]") << QStringList{"b|k|1", "b|l|2", "c|m|3"};
        QTest::newRow("duplicate keys") << QByteArray("[a]\r\nx=1\r\nX=2\r\n x = 3\r\n") << QStringList{"a|x|9", "a|X|8"};
        QTest::newRow("duplicate sections") << QByteArray("[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2\r\n") << QStringList{"a|y|5", "a|x|6", "A|z|7"};
        QTest::newRow("keys before any section") << QByteArray("x=0\r\n;c\r\n[a]\r\n") << QStringList{"a|x|1", "a|y|2"};
        QTest::newRow("comments and odd lines") << QByteArray("[a]\r\n;x=1\r\nnoequals\r\n=v\r\n  [b] tail\r\nx=2\r\n") << QStringList{"a|x|1", "b|x|3", "a|noequals|4"};
        QTest::newRow("LF file") << QByteArray("[a]\nx=1\n\n[b]\ny=2\n") << QStringList{"a|x|3", "b|z|4", "c|w|5"};
        QTest::newRow("CR file") << QByteArray("[a]\rx=1\r[b]\ry=2\r") << QStringList{"b|y|3", "a|n|4"};
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[a]\r\nx=1\r\n") << QStringList{"a|x|2", "a|y|3"};
        QTest::newRow("GBK names and values") << gbk::encode(QStringLiteral("[考试]\r\n姓名=张三\r\n"))
                                             << QStringList{QStringLiteral("考试|姓名|李四"), QStringLiteral("考试|科目|一"), QStringLiteral("成绩|总分|90")};
        QTest::newRow("keys differing in case beyond ASCII")
            << gbk::encode(QStringLiteral("[Σ]\r\nДа=1\r\n"))
            << QStringList{QStringLiteral("σ|дА|2"), QStringLiteral("Σ|ДА|3"), QStringLiteral("σ|Нет|4")};
        QTest::newRow("bytes that are not GBK") << QByteArray("[a]\r\n\x80\xFF=1\r\nx=\xFE\r\n") << QStringList{"a|x|2", "a|?|3", "a|x|4"};
        QTest::newRow("value not in GBK") << QByteArray("[a]\r\n") << QStringList{QStringLiteral("a|x|😀"), "a|y|2", QStringLiteral("a|😀|3"), "a|?|4"};
        QTest::newRow("names with blanks") << QByteArray("[a]\r\nx=1\r\n") << QStringList{"a| x |2", "a| x |3", "a|x|4", " a |k|1", " a |k|2"};
        QTest::newRow("key that reads as a section") << QByteArray("[a]\r\nx=1\r\n") << QStringList{"a|[b|c]", "a|y|2", "b|z|3", "a|x|5"};
        QTest::newRow("key with = and comment mark") << QByteArray("[a]\r\nk=0\r\n") << QStringList{"a|k=v|1", "a|k|2", "a|;c|3", "a|;c|4"};
        QTest::newRow("section names with ] and empty") << QByteArray("[a]\r\n") << QStringList{"a]b|x|1", "a|y|2", "a]b|z|3", "|e|1", "|e|2"};
        QStringList many;
        // n % 40 + 1 runs over ans2..ans40, then ans1, then ans2..ans21 again. n and n + 40 share
        // parity, so each repeat stores the value the key already has.
        for (int n = 1; n <= 60; ++n)
            many << QStringLiteral("selsin|ans%1|%2").arg(n % 40 + 1).arg(n % 2 ? "0100" : "1000");
        QTest::newRow("a page's answers") << exam << many;
    }
    void batchAsOneByOne()
    {
        QFETCH(QByteArray, start);
        QFETCH(QStringList, writes);
        const QString one = dir.filePath("one.ini"), many = dir.filePath("many.ini");
        QFile::remove(one);
        QFile::remove(many);
        // isNull, not isEmpty, so the "empty file" row still creates an empty file.
        if (!start.isNull()) {
            write("one.ini", start);
            write("many.ini", start);
        }
        profilebatch batch(many);
        for (const QString& w : writes) {
            const QStringList p = w.split(QLatin1Char('|'));
            // Every write must succeed both alone and in the batch, and the two files must end up
            // alike.
            QCOMPARE(setprofilestring(one, p[0], p[1], p[2]), 1);
            QCOMPARE(batch.set(p[0], p[1], p[2]), 1);
        }
        QCOMPARE(batch.commit(), 1);
        QCOMPARE(read(many), read(one));
    }

    void problems_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("readable");
        // readable: profile_problem finds no problem for the "system" section. text: the file is
        // missing or reads whole as ini text.
        QTest::addColumn<bool>("text"); // ini text, read whole
        QTest::newRow("good") << QByteArray("[System]\r\nthemode=lx\r\n") << true << true << true;
        QTest::newRow("missing") << QByteArray() << false << false << true;
        QTest::newRow("empty") << QByteArray() << true << false << true;
        QTest::newRow("garbage") << QByteArray("kjh 8734 &&& ]]\r\nzz\r\n") << true << false << true;
        QTest::newRow("other section only") << QByteArray("[number]\r\nword=1\r\n") << true << false << true;
        QTest::newRow("binary") << QByteArray("[system]\r\n\0\x01\x02", 13) << true << false << false;
        QTest::newRow("utf-16") << QByteArray("\xFF\xFE[\0s\0y\0s\0t\0e\0m\0]\0", 18) << true << false << false;
    }
    void problems()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(bool, readable);
        QFETCH(bool, text);
        const QString f = dir.filePath("sys.ini");
        QFile::remove(f);
        if (exists) write("sys.ini", content);
        // Only the good row reports no problem; missing, empty, garbage and other-section files
        // all get one.
        QCOMPARE(profile_problem(f, "system").isEmpty(), readable);
        // Read whole as ini text, or missing (read as empty): nothing unreadable.
        QCOMPARE(profile_unreadable(f).isEmpty(), text);
        // ini_text_problem on the bytes alone agrees with profile_unreadable on the file; the
        // missing row's null content counts as text.
        QCOMPARE(ini_text_problem(content).isEmpty(), text);
    }
};

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(tst_profile)
#include "tst_profile.moc"
