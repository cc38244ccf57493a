// An exam-mode sitting driven through the program's real windows, for the
// kill sweep. One installation folder DIR holds the program folder (prog/),
// the exam volume, the floppy folder and the user's config and data folders.
//
//   killdriver setup DIR [KIND]      lays the installation out and registers
//                                    its components; KIND "sample" (the
//                                    default: single choice and typing) or
//                                    "full" (every module: multiple choice and
//                                    the operation tasks with their material)
//   killdriver sitting DIR SIDE      the whole sitting: start-up, first login
//                                    and preparation, answers, typed text and
//                                    two Saves, text typed after the last Save,
//                                    a 30-second step, hand-in, grading, score
//                                    storing and sending
//   killdriver resume DIR SIDE REFSIDE
//                                    the program started again after the
//                                    sitting was killed: start-up, the login
//                                    with the same number, and the checks
//                                    against the reference sitting's paper
//                                    (the "SHOWN" line of its side file
//                                    REFSIDE); prints "RESULT ok" or
//                                    "RESULT kind|detail"
//
// The sitting appends what the program confirmed to SIDE (an answer stored,
// the paper shown, the hand-in taken, the grading done) with raw system calls
// and an fsync, which the kill shim does not count: the record survives a
// kill at any point whole. It also names its phases to the shim.
#include "../e2e/examdriver.h"
#include "../scorenet/udp_peer.h"

#include "app/globals.h"
#include "app/qorvex.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "grading/w_lock.h"
#include "grading/w_pingfen.h"
#include "installation.h"
#include "login/w_login_ks.h"
#include "login/w_relogin_ks.h"
#include "pages/uo_selmul.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/transaction.h"
#include "shared/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString kLoginPassword = QStringLiteral("pemdor"); // the sample's invigilator password
const QString kGradingPassword = QStringLiteral("284620"); // the sample's grading-lock password
// The typed text as confirmed by the first Save, then by the second. Only
// Save stores it: the text typed after the last Save is never stored.
const QStringList kTypedVersions{examdriver::typed, examdriver::typed + QStringLiteral("应用")};
const QString kUnsavedTail = QStringLiteral("文字");
constexpr int kFirstAnswers = 4; // single-choice answers before the typed text
constexpr int kLastAnswer = 5;   // answered after the 30-second step
constexpr int kAfterRestart = 6; // answered when the examination came back
constexpr int kMultipleAnswers = 2; // multiple-choice answers in a full sitting

QString g_dir;
QString g_side;
bool g_full = false; // the installation's kind is "full"
QStringList g_boxes;

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Appends one line to the side file and syncs it, past the shim.
void side(const QString& line)
{
    const QByteArray path = QFile::encodeName(g_side);
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    const long fd = syscall(SYS_openat, AT_FDCWD, path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    syscall(SYS_write, fd, bytes.constData(), size_t(bytes.size()));
    syscall(SYS_fsync, fd);
    syscall(SYS_close, fd);
}

// The shim's controls, when it is loaded.
void shim_phase(const char* name)
{
    using fn = void (*)(const char*);
    if (auto f = reinterpret_cast<fn>(dlsym(RTLD_DEFAULT, "killshim_phase"))) f(name);
}
void shim_hold(int on)
{
    using fn = void (*)(int);
    if (auto f = reinterpret_cast<fn>(dlsym(RTLD_DEFAULT, "killshim_hold"))) f(on);
}

QString program() { return g_dir + QStringLiteral("/prog/"); }

void use_folders()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_dir + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_dir + QStringLiteral("/data")));
    paths::set_program_folder(program());
}

QString kind_file() { return g_dir + QStringLiteral("/kind"); }

int setup(const QString& kind)
{
    if (kind != QLatin1String("sample") && kind != QLatin1String("full")) return say("FAIL setup: kind " + kind), 2;
    for (const char* f : {"volume", "floppy", "config", "data"}) QDir().mkpath(g_dir + QLatin1Char('/') + f);
    use_folders();
    registry::prepare_odbc_environment();
    sample::options opt = sample::exam_sample();
    if (kind == QLatin1String("sample"))
        for (const char* m : {"wincz", "word", "excel", "ppt", "fp", "net", "selmul"}) opt.system[m] = "false";
    QFile k(kind_file());
    if (!k.open(QIODevice::WriteOnly) || k.write(kind.toLatin1()) != kind.size()) return say("FAIL setup: kind file"), 1;
    k.close();
    opt.exam_volume = g_dir + QStringLiteral("/volume");
    opt.floppy = g_dir + QStringLiteral("/floppy");
    opt.copy_program = false;
    QString error;
    if (!sample::make_installation(g_dir + QStringLiteral("/prog"), opt, &error)) {
        say(QStringLiteral("FAIL setup: ") + error);
        return 1;
    }
    if (kind == QLatin1String("sample") && !examdriver::add_typing_text_of_sheet_zero(program(), &error)) {
        say(QStringLiteral("FAIL setup: ") + error);
        return 1;
    }
    const QDir ocx(program() + QStringLiteral("ocx"));
    for (const QString& f : ocx.entryList({QStringLiteral("*.ocx")}, QDir::Files)) {
        QProcess p;
        p.start(program() + QStringLiteral("system/regsvr32"), {QStringLiteral("/s"), ocx.filePath(f)});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            say(QStringLiteral("FAIL setup: registering ") + f);
            return 1;
        }
    }
    return 0;
}

bool wait_for(const std::function<bool()>& pred, int ms = 30000)
{
    QDeadlineTimer dl(ms);
    while (!pred()) {
        if (dl.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}

// The score server of this run (answering every datagram) and a free port
// for the program's own sending side, written into net.ini without counting.
struct score_server {
    udp_peer peer;
    score_server()
    {
        peer.reply = "QVRX-ScoreACK";
        quint16 client = 0;
        {
            QUdpSocket probe;
            if (probe.bind(QHostAddress::AnyIPv4, 0)) client = probe.localPort();
        }
        shim_hold(1);
        const QString netini = program() + QStringLiteral("net.ini");
        setprofilestring(netini, "Server", "ServerPort", QString::number(peer.port()));
        setprofilestring(netini, "Server", "ClientPort", QString::number(client));
        shim_hold(0);
    }
};

// Answers the grading lock whenever it is up. Its first showing confirms the
// hand-in (written to the side file) and begins the grading phase.
struct lock_opener {
    QTimer poll;
    bool seen = false;
    std::function<void()> on_seen = [] {
        side(QStringLiteral("HANDIN"));
        shim_phase("grading");
    };
    lock_opener()
    {
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            w_lock* lock = window_var<w_lock>();
            if (!lock || lock->is_closed() || !lock->isVisible()) return;
            if (!seen && on_seen) on_seen();
            seen = true;
            QTest::keyClicks(lock->sle_1, kGradingPassword);
            QTest::mouseClick(lock->cb_1, Qt::LeftButton);
        });
        poll.start();
    }
};

bool start_program()
{
    set_first_window_opener(qorvex::first_window::w_login_ks, [] { open_window<w_login_ks>(); });
    application().create_event();
    return application().open_event() == qorvex::first_window::w_login_ks && g_boxes.isEmpty();
}

// The multiple-choice answer given to question n: a different set of
// options for each question.
QString multiple_code(int n)
{
    static const QStringList codes{QStringLiteral("1100"), QStringLiteral("0111"), QStringLiteral("1001")};
    return codes[(n - 1) % codes.size()];
}

void answer_multiple(choice_page* page, int n, const QString& code)
{
    QListWidgetItem* item = page->lb_1->item(n - 1);
    if (!item) return;
    page->lb_1->scrollToItem(item);
    QTest::mouseClick(page->lb_1->viewport(), Qt::LeftButton, {}, page->lb_1->visualItemRect(item).center());
    QAbstractButton* buttons[] = {page->rb_1, page->rb_2, page->rb_3, page->rb_4};
    for (int k = 0; k < 4; ++k)
        if (code[k] == QLatin1Char('1')) QTest::mouseClick(buttons[k], Qt::LeftButton, {}, QPoint(8, buttons[k]->height() / 2));
}

QString own_file() { return paths::resolve(paths::examinee_folder(testdir, examdriver::examcode)) + QStringLiteral("/我的操作.txt"); }
const QByteArray kOwnContent = QByteArrayLiteral("operation task done outside the program\n");

bool write_own_file()
{
    QFile f(own_file());
    return f.open(QIODevice::WriteOnly) && f.write(kOwnContent) == kOwnContent.size() && f.flush() &&
           ::fsync(f.handle()) == 0;
}

// What makes a paper whole, to compare with the reference sitting's: the
// questions of each choice page, whether the typing page has a text, and the
// paper's exam.ini sections, each with every key its counts promise
// ("ansnum" answer files, there on disk; "picnum" pictures; "total" drawn
// questions). A section missing a promised key is marked with "!". The drawn
// questions differ from sitting to sitting; what each section holds does not.
QString paper_shape(w_main* m)
{
    QStringList parts;
    parts << QString::number(m->tabpage_9 ? m->tabpage_9->total : -1)
          << QString::number(m->tabpage_8 && !m->tabpage_8->mle_1->toPlainText().isEmpty() ? 1 : 0)
          << QString::number(m->tabpage_10 ? m->tabpage_10->total : -1);
    QFile f(paths::resolve(paths::exam_ini_file(testdir, examdriver::examcode)));
    QMap<QString, QMap<QString, QString>> sections;
    if (f.open(QIODevice::ReadOnly)) {
        QString section;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromLocal8Bit(raw).trimmed();
            if (line.startsWith(QLatin1Char('['))) section = line;
            else if (line.contains(QLatin1Char('=')))
                sections[section][line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
        }
    }
    // The network question's material, kept in the backup folder.
    const QString bak = paths::resolve(paths::examinee_backup_folder(testdir, examdriver::examcode));
    if (QFileInfo(bak + QStringLiteral("/net.net")).isFile()) parts << QStringLiteral("net.net");
    sections.remove(QStringLiteral("[wzlr]")); // the typed text, an answer
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        const QMap<QString, QString>& keys = it.value();
        bool whole = true;
        auto series = [&](const char* count, const QStringList& names, bool files) {
            if (!keys.contains(QLatin1String(count))) return;
            const int n = keys.value(QLatin1String(count)).toInt();
            whole = whole && n > 0;
            for (int i = 1; i <= n; ++i)
                for (const QString& name : names) {
                    const QString key = name + QString::number(i);
                    whole = whole && keys.contains(key) &&
                            (!files || QFileInfo(paths::resolve(keys.value(key))).isFile());
                }
        };
        series("ansnum", {QStringLiteral("ans")}, true);
        series("picnum", {QStringLiteral("pic")}, false);
        series("total", {QStringLiteral("num"), QStringLiteral("type")}, false);
        parts << it.key() + (whole ? QString() : QStringLiteral("!"));
    }
    return parts.join(QLatin1Char(' '));
}

void type_into(uo_typing* typing, const QString& text)
{
    typing->mle_2->setFocus();
    typing->mle_2->moveCursor(QTextCursor::End);
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(typing->mle_2, &e);
}

QString hex(const QString& s) { return QString::fromLatin1(s.toUtf8().toHex()); }
QString unhex(const QString& s) { return QString::fromUtf8(QByteArray::fromHex(s.toLatin1())); }

// Hands in through the status bar and grades; true when the grading window
// came and the grading stored the scores.
bool hand_in(QString* why)
{
    w_control* bar = window_var<w_control>();
    if (!bar) {
        *why = QStringLiteral("no status bar");
        return false;
    }
    QTest::mouseClick(bar->st_4, Qt::LeftButton);
    return wait_for([&] { return window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible(); })
               ? true
               : (*why = QStringLiteral("no grading window after the hand-in"), false);
}

bool grade(QString* why)
{
    bool restarted = false;
    runtime::set_restart_computer_hook([&] { restarted = true; });
    w_pingfen* grading = window_var<w_pingfen>();
    if (!grading || !grading->isVisible()) {
        *why = QStringLiteral("no grading window");
        return false;
    }
    QTest::mouseClick(grading->cb_1, Qt::LeftButton);
    if (!wait_for([&] { return restarted; }, 20000)) {
        *why = QStringLiteral("grading did not end in the restart");
        return false;
    }
    return true;
}

// The scores of the examinee stored and the paper marked graded.
bool scores_stored(QString* why)
{
    if (!sqlca.connected() && sqlca.connect() != 0) {
        *why = QStringLiteral("database: ") + sqlca.sqlerrtext;
        return false;
    }
    QVariantList row{QVariant(), QVariant()};
    if (!sqlca.selectinto(QStringLiteral("SELECT exammemo, sc_selsin FROM ksfshk WHERE examcode = ?"),
                          {examdriver::examcode}, row) ||
        row[1].isNull()) {
        *why = QStringLiteral("no stored scores");
        return false;
    }
    QVariantList graded{QVariant()};
    if (!sqlca.selectinto(QStringLiteral("SELECT hasping FROM ksksxx WHERE examcode = ?"), {examdriver::examcode},
                          graded) ||
        !graded[0].toBool()) {
        *why = QStringLiteral("paper not marked graded");
        return false;
    }
    return true;
}

int sitting()
{
    set_messagebox_handler([](const messagebox_call& c) {
        g_boxes << c.text;
        say(QStringLiteral("BOX ") + c.title + QLatin1Char('|') + QString(c.text).replace(QLatin1String("\r\n"), "/"));
        return 1;
    });
    score_server server;
    if (!server.peer.ok()) return say("FAIL no score server"), 1;
    lock_opener lock;

    shim_phase("startup");
    if (!start_program()) return say("FAIL start-up: " + g_boxes.join(" | ")), 1;

    shim_phase("login");
    w_login_ks* login = window_var<w_login_ks>();
    login->sle_1->setText(examdriver::examcode);
    QTest::mouseClick(login->cb_1, Qt::LeftButton);
    w_main* m = window_var<w_main>();
    if (!m || !m->isVisible()) return say("FAIL no examination window: " + g_boxes.join(" | ")), 1;
    uo_selsin* page = m->tabpage_9;
    uo_typing* typing = m->tabpage_8;
    if (!page || !typing || (g_full && !m->tabpage_10)) return say("FAIL pages missing"), 1;
    side(QStringLiteral("SHOWN ") + paper_shape(m));

    shim_phase("answers");
    const QString examini = paths::exam_ini_file(testdir, examdriver::examcode);
    auto answer = [&](int n) {
        const QString code = examdriver::planned_code(examini, n);
        const int boxes = int(g_boxes.size());
        examdriver::answer(page, n, code);
        // Confirmed: stored and no box said otherwise.
        if (g_boxes.size() == boxes && profilestring(examini, "selsin", "ans" + QString::number(n), "") == code)
            side(QStringLiteral("ACK selsin %1 %2").arg(n).arg(code));
    };
    for (int n = 1; n <= kFirstAnswers; ++n) answer(n);

    if (g_full) {
        // Multiple choice: every option of the code clicked, each click stored.
        for (int n = 1; n <= kMultipleAnswers; ++n) {
            const QString code = multiple_code(n);
            const int boxes = int(g_boxes.size());
            answer_multiple(m->tabpage_10, n, code);
            if (g_boxes.size() == boxes && profilestring(examini, "selmul", "ans" + QString::number(n), "") == code)
                side(QStringLiteral("ACK selmul %1 %2").arg(n).arg(code));
        }
        // An operation task done in an outside program: a file of the
        // examinee's in the work folder, which nothing may take away.
        shim_hold(1);
        const bool saved = write_own_file();
        shim_hold(0);
        if (saved) side(QStringLiteral("ACK file"));
    }

    shim_phase("typing");
    QString typedSoFar;
    for (const QString& version : kTypedVersions) {
        type_into(typing, version.mid(typedSoFar.size()));
        typedSoFar = version;
        const int boxes = int(g_boxes.size());
        QTest::mouseClick(typing->cb_1, Qt::LeftButton);
        if (g_boxes.size() == boxes) side(QStringLiteral("ACK wzlr ") + hex(version));
    }

    shim_phase("timer");
    type_into(typing, kUnsavedTail); // not saved: nothing may store it
    w_control* bar = window_var<w_control>();
    if (!bar) return say("FAIL no status bar"), 1;
    bar->timer_event();

    shim_phase("answers");
    answer(kLastAnswer);

    shim_phase("handin");
    QString why;
    if (!hand_in(&why)) return say("FAIL " + why), 1;
    const QString stored = profilestring(examini, "wzlr", "context", "");
    if (stored != kTypedVersions.last())
        return say(QStringLiteral("FAIL typed text \"%1\" stored instead of the last saved \"%2\"")
                       .arg(stored, kTypedVersions.last())),
               1;
    if (!grade(&why)) return say("FAIL " + why), 1;
    if (!scores_stored(&why)) return say("FAIL " + why), 1;
    side(QStringLiteral("GRADED"));
    shim_phase("end");
    say(QStringLiteral("DONE"));
    return 0;
}

// What the killed sitting had confirmed.
struct confirmed {
    bool shown = false, handin = false, graded = false;
    QString shape; // of the paper shown
    QMap<int, QString> answers, multiple;
    bool ownFile = false;
    int typed = -1; // index into kTypedVersions
};

confirmed read_side(const QString& file)
{
    confirmed c;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return c;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QStringList w = QString::fromUtf8(raw).split(QLatin1Char(' '));
        if (w[0] == "SHOWN") {
            c.shown = true;
            c.shape = w.mid(1).join(QLatin1Char(' '));
        }
        else if (w[0] == "HANDIN") c.handin = true;
        else if (w[0] == "GRADED") c.graded = true;
        else if (w[0] == "ACK" && w.value(1) == "selsin") c.answers[w.value(2).toInt()] = w.value(3);
        else if (w[0] == "ACK" && w.value(1) == "selmul") c.multiple[w.value(2).toInt()] = w.value(3);
        else if (w[0] == "ACK" && w.value(1) == "file") c.ownFile = true;
        else if (w[0] == "ACK" && w.value(1) == "wzlr") c.typed = int(kTypedVersions.indexOf(unhex(w.value(2))));
    }
    return c;
}

int result(const QString& kind, const QString& detail = QString())
{
    say(QStringLiteral("RESULT ") + kind + (detail.isEmpty() ? QString() : QLatin1Char('|') + detail));
    return 0;
}

// Temporary files of durable writes ("<file>.tmp-XXXXXX") in the
// installation.
QStringList temporaries()
{
    QStringList out;
    static const QRegularExpression name(QStringLiteral("\\.tmp-[A-Za-z0-9]{6}$"));
    QDirIterator it(g_dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (name.match(it.fileName()).hasMatch()) out << it.filePath();
    }
    return out;
}

// reference: the side file of the reference sitting, whose paper the
// resumed one must have.
int resume(const QString& reference)
{
    // What the killed run left, before this one writes anything.
    const QStringList leftovers = temporaries();
    const confirmed was = read_side(g_side);
    const QString expectedShape = read_side(reference).shape;
    if (expectedShape.isEmpty()) return result("other", "the reference sitting showed no paper");
    set_messagebox_handler([](const messagebox_call& c) {
        g_boxes << QString(c.text).replace(QLatin1String("\r\n"), "/").replace(QLatin1Char('\r'), "/");
        say(QStringLiteral("BOX ") + c.title + QLatin1Char('|') + g_boxes.last());
        return 1;
    });
    score_server server;
    if (!server.peer.ok()) return result("other", "no score server");
    // Killed in its turn (the sweep of the second start), this run leaves
    // what it confirmed for the run after it, as the sitting does.
    lock_opener lock;

    shim_phase("restart");
    if (!start_program()) return result("refused start-up", g_boxes.join(" | "));
    QStringList stray; // still there once the program has started
    for (const QString& f : leftovers)
        if (QFileInfo::exists(f)) stray << f.mid(g_dir.size() + 1);
    shim_phase("relogin");

    w_login_ks* login = window_var<w_login_ks>();
    login->sle_1->setText(examdriver::examcode);
    QPointer<w_relogin_ks> relogin;
    QTest::mouseClick(login->cb_1, Qt::LeftButton);
    const bool second = !g_boxes.isEmpty() && g_boxes.last().startsWith(QStringLiteral("二次登录信息"));
    QString why;
    if (g_boxes.contains(QStringLiteral("该考号考生已经考试完毕！"))) {
        // Graded before the kill: the scores must be there.
        if (!scores_stored(&why)) return result("other", "login refused as graded, but " + why);
        if (!stray.isEmpty()) return result("other", "stray temporary files: " + stray.join(' '));
        return result("ok", "graded before the kill");
    }
    if (second) {
        relogin = window_var<w_relogin_ks>().data();
        if (!relogin || !relogin->isVisible()) return result("other", "no second-login window: " + g_boxes.join(" | "));
        QTest::keyClicks(relogin->sle_1, kLoginPassword);
        QTest::keyClick(relogin->sle_1, Qt::Key_Return);
        wait_for([&] {
            return lock.seen || (window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible()) ||
                   (window_var<w_main>() && window_var<w_main>()->isVisible());
        }, 20000);
    }

    w_main* m = window_var<w_main>();
    const bool exam_back = m && m->isVisible();
    if (was.handin && exam_back) return result("handed-in paper reopened", second ? "second login" : "first login");
    if (!exam_back) {
        if (!(window_var<w_pingfen>() && window_var<w_pingfen>()->isVisible()))
            return result("other", "neither examination nor grading after the login: " + g_boxes.join(" | "));
    } else {
        // The paper: every question of each choice page, the typed-text
        // page's text and every module's keys.
        uo_selsin* page = m->tabpage_9;
        uo_typing* typing = m->tabpage_8;
        const QString shape = paper_shape(m);
        if (!page || !typing || shape != expectedShape)
            return result("incomplete paper resumed",
                          QStringLiteral("paper \"%1\" instead of \"%2\"; %3").arg(shape, expectedShape, g_boxes.join(" | ")));
        if (!second && was.shown && (!was.answers.isEmpty() || was.typed >= 0))
            return result("confirmed answer lost", "the shown paper was prepared again at a first login");
        for (auto it = was.answers.begin(); it != was.answers.end(); ++it)
            if (page->daan_at(it.key()) != it.value())
                return result("confirmed answer lost", QStringLiteral("single choice %1: %2 instead of %3")
                                                           .arg(it.key())
                                                           .arg(page->daan_at(it.key()), it.value()));
        for (auto it = was.multiple.begin(); it != was.multiple.end(); ++it)
            if (!m->tabpage_10 || m->tabpage_10->daan_at(it.key()) != it.value())
                return result("confirmed answer lost",
                              QStringLiteral("multiple choice %1: %2 instead of %3")
                                  .arg(it.key())
                                  .arg(m->tabpage_10 ? m->tabpage_10->daan_at(it.key()) : QString(), it.value()));
        if (was.ownFile) {
            QFile own(own_file());
            if (!own.open(QIODevice::ReadOnly) || own.readAll() != kOwnContent)
                return result("confirmed answer lost", "the examinee's own file in the work folder: " + own_file());
        }
        const QString shownText = typing->mle_2->toPlainText();
        if (shownText.endsWith(kUnsavedTail))
            return result("other", QStringLiteral("typed text \"%1\" stored without Save").arg(shownText));
        if (was.typed >= 0) {
            if (kTypedVersions.indexOf(shownText) < was.typed)
                return result("confirmed answer lost",
                              QStringLiteral("typed text \"%1\" instead of \"%2\"").arg(shownText, kTypedVersions[was.typed]));
        }
        // The sitting goes on: one more answer is taken at once.
        g_boxes.clear();
        const QString examini = paths::exam_ini_file(testdir, examdriver::examcode);
        const QString code = examdriver::planned_code(examini, kAfterRestart);
        QElapsedTimer took;
        took.start();
        shim_phase("answers");
        examdriver::answer(page, kAfterRestart, code);
        if (!g_boxes.isEmpty() || profilestring(examini, "selsin", "ans" + QString::number(kAfterRestart), "") != code)
            return result("other", QStringLiteral("an answer after the restart was not stored (%1 ms): %2")
                                       .arg(took.elapsed())
                                       .arg(g_boxes.join(" | ")));
        side(QStringLiteral("ACK selsin %1 %2").arg(kAfterRestart).arg(code));
        g_boxes.clear();
        shim_phase("handin");
        if (!hand_in(&why)) return result("other", why + ": " + g_boxes.join(" | "));
    }
    g_boxes.clear();
    if (!grade(&why)) return result("other", why + ": " + g_boxes.join(" | "));
    if (!scores_stored(&why)) return result("other", why);
    side(QStringLiteral("GRADED"));
    shim_phase("end");
    if (!stray.isEmpty()) return result("other", "stray temporary files: " + stray.join(' '));
    return result("ok", exam_back ? "examination resumed" : "graded");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        say(QStringLiteral("usage: killdriver setup DIR [KIND] | sitting DIR SIDE | resume DIR SIDE REFSIDE"));
        return 2;
    }
    g_dir = QDir(args[2]).absolutePath();
    g_side = args.value(3);
    if (args[1] == QLatin1String("setup")) return setup(args.value(3, QStringLiteral("sample")));
    use_folders();
    {
        QFile k(kind_file());
        g_full = k.open(QIODevice::ReadOnly) && k.readAll() == "full";
    }
    if (args[1] == QLatin1String("sitting") && args.size() == 4) return sitting();
    if (args[1] == QLatin1String("resume") && args.size() == 5) return resume(args[4]);
    say(QStringLiteral("usage: killdriver setup DIR [KIND] | sitting DIR SIDE | resume DIR SIDE REFSIDE"));
    return 2;
}
