#include "grading/w_pingfen.h"

#include "app/globals.h"
#include "grading/uo_ping.h"
#include "grading/w_lock.h"
#include "grading/w_showscore.h"
#include "platform/component.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "scorenet/win_main.h"
#include "shared/handin.h"
#include "shared/messagebox.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("考试系统");

// What the OK of the run's last box does: the computer restarts, or (an
// installation with restart=no) the program ends.
QString ending()
{
    return runtime::restart_allowed() ? QStringLiteral("单击确定按钮重新启动计算机。")
                                      : QStringLiteral("单击确定按钮结束程序。");
}

QString sent() { return QStringLiteral("已经将该考号的成绩发送到收分服务器。") + ending(); }
} // namespace

w_pingfen::w_pingfen(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowTitle(QStringLiteral("Vantrel——评分窗口"));
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    set_background(this, Qt::white);

    // Creation order: picture, exit button, grading button, frame, engine.
    p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    const QPixmap pic(QStringLiteral(":/picsource/p_pingfen.jpg"));
    p_1->setPixmap(pic);
    cb_2 = new QPushButton(QStringLiteral("退出【&Q】"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    cb_2->setEnabled(false);
    cb_1 = new QPushButton(QStringLiteral("评分【&P】"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    gb_1 = new QGroupBox(QStringLiteral("评分"), this);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    st_1 = new uo_ping(this);
    st_1->setObjectName(QStringLiteral("st_1"));
    st_1->setWordWrap(true);
    st_1->setAlignment(Qt::AlignCenter);
    st_1->raise();
    for (QPushButton* b : {cb_1, cb_2}) b->setAutoDefault(false);
    setTabOrder(cb_1, cb_2);

    // The picture (shown unscaled) stands at the left; the frame with the
    // progress text at its right, the two buttons below.
    const QSize ps = pic.isNull() ? QSize(96, 96) : pic.size();
    p_1->setGeometry(16, 16, ps.width(), ps.height());
    const int fx = 16 + ps.width() + 16, fw = 300;
    gb_1->setGeometry(fx, 10, fw, ps.height() + 6);
    st_1->setGeometry(fx + 12, 32, fw - 24, ps.height() - 24);
    const int by = 16 + ps.height() + 18;
    const int w = fx + fw + 16;
    cb_1->setGeometry(w / 2 - 12 - 100, by, 100, 28);
    cb_2->setGeometry(w / 2 + 12, by, 100, 28);
    setFixedSize(w, by + 28 + 16);

    connect(cb_1, &QPushButton::clicked, this, &w_pingfen::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_pingfen::cb_2_clicked);
}

void w_pingfen::open_event()
{
    m_note = message.stringparm;
    show_note();
    if (themode) open_response<w_lock>();
    ifquit = false;
    ifsend = false;
    centre();
}

int w_pingfen::closequery() { return ifquit ? 0 : 1; }

void w_pingfen::close_event() { sqlca.disconnect(); }

// The note of the hand-in stays under the progress text, in red.
void w_pingfen::show_note()
{
    if (m_note.isEmpty()) return;
    QPalette pal = st_1->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    st_1->setPalette(pal);
    st_1->setText(st_1->text() + QLatin1Char('\n') + m_note);
}

// Exam mode: the examinee is marked as graded only when every score is
// stored, and the mark itself is checked; otherwise the box names what was not
// stored. Only then may the scores be sent.
bool w_pingfen::store_graded()
{
    QString failed = st_1->failed_stores().join(QStringLiteral("、"));
    if (failed.isEmpty()) {
        sqlca.exec(QStringLiteral("UPDATE ksksxx SET hasping = ? WHERE examcode = ?"), {true, gs_examcode});
        if (sqlca.sqlcode == 0 && sqlca.sqlnrows >= 1) return true;
        failed = QStringLiteral("评分完成标记（") +
                 (sqlca.sqlcode != 0 ? sqlca.sqlerrtext : QStringLiteral("没有考号为") + gs_examcode +
                                                              QStringLiteral("的考试记录")) +
                 QStringLiteral("）");
    }
    messagebox(QStringLiteral("错误"),
               QStringLiteral("下列成绩没有保存成功：") + failed +
                   QStringLiteral("\r分数没有发送。请立即报告监考老师；排除故障后可以重新评分。"),
               mb_icon::stopsign);
    return false;
}

// Practice mode: one box names every score the grading could not keep and
// why; the score display then shows no score for those modules. Returns the
// display's parameter: their god.ini keys, separated by ",".
QString w_pingfen::practice_unkept()
{
    if (st_1->failed_modules().isEmpty()) return QString();
    // The modules as the score display names them.
    QStringList names;
    for (exam_module m : st_1->failed_modules()) names << w_showscore::module_name(m);
    QString text = QStringLiteral("下列成绩没有保存成功：") + names.join(QStringLiteral("、"));
    for (const QString& cause : st_1->store_problems()) text += QLatin1Char('\r') + cause;
    messagebox(QStringLiteral("错误"), text + QStringLiteral("\r成绩查看中这些模块不显示分数。"), mb_icon::stopsign);
    QStringList keys;
    for (exam_module m : st_1->failed_modules()) keys << QLatin1String(names_of(m).key);
    return keys.join(QLatin1Char(','));
}

void w_pingfen::reset_start_page()
{
    registry::set_string(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main"),
                         QStringLiteral("Start Page"), QStringLiteral("about:blank"));
}

void w_pingfen::cb_1_clicked()
{
    cb_1->setEnabled(false);
    // A hand-in whose record the database could not take before is written
    // now, when it can be.
    if (themode && handin::pending()) {
        if (QString why; handin::retry(&why) && !m_note.isEmpty()) m_note += QStringLiteral("\n交卷记录已经补存。");
    }
    st_1->pingfen();
    show_note();
    if (st_1->paper_unreadable()) {
        // Nothing was graded: nothing is marked, shown or sent. Grading may
        // run again once the file is mended; the exit button leaves without
        // sending.
        m_storeFailed = themode;
        cb_1->setEnabled(true);
        cb_2->setEnabled(true);
        return;
    }
    if (themode) {
        m_storeFailed = !store_graded();
        if (m_storeFailed) {
            // Grading may run again once the cause is removed; the exit button
            // leaves without sending, and the paper stays recorded as handed in.
            reset_start_page();
            cb_1->setEnabled(true);
            cb_2->setEnabled(true);
            return;
        }
        if (!hide_examinee_folder()) {
            // The click ends here: the folder stays visible, the start page
            // stays and nothing is sent. Only the exit button is given back,
            // so that the window can be left.
            m_folderNotHidden = true;
            cb_2->setEnabled(true);
            return;
        }
    } else {
        open_response<w_showscore>(practice_unkept());
    }
    cb_2->setEnabled(true);
    reset_start_page();
    if (!themode) return;
    send_scores();
}

// Hides the examinee's work folder; false (after saying so) when the file
// component cannot be created.
bool w_pingfen::hide_examinee_folder()
{
    oleobject ole_object;
    const int li_ret = ole_object.connecttonewobject(QStringLiteral("PathKit.pathops"));
    if (li_ret != 0) {
        messagebox(QStringLiteral("错误"), QStringLiteral("物件实例化出错，请重新安装应用程序！"), mb_icon::stopsign);
        return false;
    }
    const QString ls_mulu = paths::examinee_folder(testdir, gs_examcode);
    ole_object.set("xk_filename", ls_mulu);
    ole_object.set("xk_setattrib", 34);
    ole_object.disconnectobject();
    return true;
}

// The score client found no stored scores for the examinee: sending again
// cannot help, so say so instead of asking for the server's address. The
// window stays; its exit button still ends the run.
bool w_pingfen::no_scores(const QString& result)
{
    if (result != QLatin1String(win_main::no_scores)) return false;
    // The scores are stored; another program holding the database kept the
    // score client from reading them.
    messagebox(kTitle,
               sqlca.in_use() ? QStringLiteral("成绩已经保存，但分数无法发送：") + sqlca.sqlerrtext +
                                    QStringLiteral("\r请立即报告监考老师。")
                              : QStringLiteral("没有找到考号为 %1 的成绩记录，分数无法发送。\r请立即报告监考老师。")
                                    .arg(gs_examcode),
               mb_icon::stopsign);
    return true;
}

// The automatic send, then manual ones for as long as the person asks. Each
// failure is said in one box that names its cause when the score client
// knows it (nothing was sent).
void w_pingfen::send_scores()
{
    win_main::delivery delivery;
    QString result = open_response<win_main>(QStringLiteral("autosend"));
    if (no_scores(result)) return;
    if (result != QLatin1String("sendok") && !delivery.manual()) {
        // Sent by itself (or refused): the manual window follows at once.
        const QString cause = win_main::last_failure();
        messagebox(kTitle, cause.isEmpty() ? QStringLiteral("自动发送分数失败，请确认收分服务器的IP地址和端口重新发送。")
                                           : QStringLiteral("自动发送分数失败：") + cause +
                                                 QStringLiteral("。\r请确认收分服务器的IP地址和端口重新发送。"));
        result = open_response<win_main>(QStringLiteral("handsend"));
    }
    while (result != QLatin1String("sendok")) {
        const QString cause = win_main::last_failure();
        const int li_msg = messagebox(kTitle,
                                      cause.isEmpty() ? QStringLiteral("发送分数失败，是否重新发送？")
                                                      : QStringLiteral("分数没有发送：") + cause +
                                                            QStringLiteral("。\r是否重新发送？"),
                                      mb_icon::question, mb_buttons::yesno, 2);
        if (li_msg != 1) {
            messagebox(kTitle, ending());
            finish();
            return;
        }
        result = open_response<win_main>(QStringLiteral("handsend"));
        if (no_scores(result)) return;
    }
    messagebox(kTitle, sent());
    finish();
}

void w_pingfen::finish()
{
    ifquit = true;
    close_window();
    runtime::restart_computer();
}

void w_pingfen::cb_2_clicked()
{
    if (!themode) {
        ifquit = true;
        close_window();
        return;
    }
    if (m_storeFailed) {
        // Nothing stored may be sent: the scores would be placeholders.
        messagebox(kTitle, QStringLiteral("成绩没有保存，分数没有发送。") + ending());
        finish();
        return;
    }
    if (m_folderNotHidden) {
        // The grading stopped before sending: the window is left without it.
        messagebox(kTitle, QStringLiteral("分数没有发送。") + ending());
        finish();
        return;
    }
    for (;;) {
        if (ifsend) {
            messagebox(kTitle, runtime::restart_allowed() ? QStringLiteral("评分结束，单击确定按钮重新启动机器。")
                                                        : QStringLiteral("评分结束，单击确定按钮结束程序。"));
            finish();
            return;
        }
        const int answer =
            messagebox(kTitle, QStringLiteral("没有发送分数请发送。是否发送？单击是将发送分数，单击否则退出。"),
                       mb_icon::stopsign, mb_buttons::yesno, 1);
        if (answer == 1) {
            // The score client chooses by the text it was last given. Once the
            // scores are acknowledged there is nothing left to send.
            win_main::delivery delivery;
            const QString result = open_response<win_main>(message.stringparm);
            if (result == QLatin1String("sendok")) {
                messagebox(kTitle, sent());
                finish();
            } else if (!no_scores(result) && !win_main::last_failure().isEmpty()) {
                // Nothing went out, also from an automatic opening: the one box says why.
                messagebox(kTitle, QStringLiteral("分数没有发送：") + win_main::last_failure() + QStringLiteral("。"),
                           mb_icon::stopsign);
            }
            return;
        }
        ifsend = true;
    }
}
