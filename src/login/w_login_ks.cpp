#include "login/w_login_ks.h"

#include "admin/w_login_score.h"
#include "app/globals.h"
#include "desk/w_main.h"
#include "login/w_relogin_ks.h"
#include "prepare/uo_inital.h"
#include "shared/messagebox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

const QString kError = QStringLiteral("错误");
const QString kInfo = QStringLiteral("考生信息");
const QString kDbBroken = QStringLiteral("无法连接数据库！系统文件遭到破坏或ODBC损坏！");

// A failed lookup: a database another program holds is named as such, not
// called broken. The login stays open for another attempt.
void lookup_failed()
{
    messagebox(kError,
               sqlca.in_use() ? QStringLiteral("无法读取考生信息：") + sqlca.sqlerrtext +
                                    QStringLiteral("\r\n请稍后重新登录。")
                              : kDbBroken,
               mb_icon::stopsign);
}

QLabel* picture(QWidget* parent, const char* name, const QString& file, int x, int y, int w, int h)
{
    auto* p = new QLabel(parent);
    p->setObjectName(QLatin1String(name));
    QPixmap pix(file);
    if (pix.isNull()) {
        pix = QPixmap(pbwindow::ux_to_px(w), pbwindow::uy_to_px(h));
        pix.fill(Qt::white);
    }
    p->setPixmap(pix);
    p->setGeometry(pbwindow::ux_to_px(x), pbwindow::uy_to_px(y), pix.width(), pix.height());
    return p;
}

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The attempt's end: whatever road it took, both buttons come back enabled and
// the pointer returns to the arrow.
struct attempt_end {
    QPushButton* a;
    QPushButton* b;
    ~attempt_end()
    {
        a->setEnabled(true);
        b->setEnabled(true);
        setpointer(pointer::arrow);
    }
};

} // namespace

w_login_ks::w_login_ks(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowTitle(QStringLiteral("Vantrel"));
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    set_background(this, Qt::black);

    cb_2 = new QPushButton(QStringLiteral("退出[&Q]"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    place_units(cb_2, 1883, 1336, 402, 120);
    cb_1 = new QPushButton(QStringLiteral("登录[&R]"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    place_units(cb_1, 1888, 1068, 402, 120);
    p_2 = picture(this, "p_2", QStringLiteral(":/picsource/login2.jpg"), 1065, 816, 585, 512);
    sle_1 = new QLineEdit(this);
    sle_1->setObjectName(QStringLiteral("sle_1"));
    place_units(sle_1, 1010, 520, 1307, 80);
    st_1 = new QLabel(QStringLiteral("输入准考证号："), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    st_1->setAutoFillBackground(true);
    QPalette white = st_1->palette();
    white.setColor(QPalette::Window, Qt::white);
    st_1->setPalette(white);
    place_units(st_1, 919, 416, 402, 64);
    st_1->resize(qMax(st_1->width(), st_1->sizeHint().width()), qMax(st_1->height(), st_1->sizeHint().height()));
    p_1 = picture(this, "p_1", QStringLiteral(":/picsource/login.jpg"), 0, 0, 2523, 1628);
    p_1->lower();

    for (QPushButton* b : {cb_1, cb_2}) b->setAutoDefault(false);
    cb_1->setDefault(true);
    setTabOrder(sle_1, cb_1);
    setTabOrder(cb_1, cb_2);

    connect(cb_1, &QPushButton::clicked, this, &w_login_ks::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_login_ks::cb_2_clicked);
}

void w_login_ks::open_event()
{
    // The background picture at its own size fills the window; the frame and
    // the title bar come on top of it from the window system.
    setFixedSize(p_1->size());
    centre();
    QPalette pal = sle_1->palette();
    pal.setColor(QPalette::Base, QColor(240, 240, 240));
    sle_1->setPalette(pal);
    sle_1->setFocus();
}

void w_login_ks::key(int key, Qt::KeyboardModifiers keyflags)
{
    if (keyflags != Qt::ControlModifier) return;
    if (key != Qt::Key_F9 && key != Qt::Key_F10 && key != Qt::Key_F11 && key != Qt::Key_F12) return;
    open_admin_login();
    close_window();
}

void w_login_ks::keyPressEvent(QKeyEvent* e)
{
    // Keys the entry does not use (the function keys) come here as well.
    key(e->key(), e->modifiers() & ~Qt::KeypadModifier);
    if (!is_closed()) pbwindow::keyPressEvent(e);
}

void w_login_ks::open_relogin() { open_window<w_relogin_ks>(); }

void w_login_ks::open_admin_login()
{
    // The administrator login's Back comes back to a fresh exam-mode login.
    w_login_score::login_ks_opener() = [] { open_window<w_login_ks>(); };
    open_window<w_login_score>();
}

void w_login_ks::cb_2_clicked()
{
    close_window();
    QCoreApplication::quit();
}

void w_login_ks::reject() { cb_2_clicked(); }

void w_login_ks::cb_1_clicked()
{
    if (attempt()) close_window();
}

bool w_login_ks::attempt()
{
    cb_1->setEnabled(false);
    setpointer(pointer::hourglass);
    cb_2->setEnabled(false);
    const attempt_end end{cb_1, cb_2};
    begin_attempt();

    // The number exactly as typed; it reaches the database only as a bound
    // value, and a folder name only through the preparation's check.
    gs_examcode = sle_1->text();
    if (gs_examcode.isEmpty()) {
        messagebox(kError, QStringLiteral("准考证号不能为空！"), mb_icon::stopsign);
        sle_1->setFocus();
        return false;
    }

    QVariantList roster{QVariant(), QVariant(), QVariant(), QVariant()};
    sqlca.selectinto(QStringLiteral("SELECT stuname, stusex, stuline, stuno FROM ksxx WHERE examcode = ?"),
                     {gs_examcode}, roster);
    if (sqlca.sqlcode == -1) {
        // A failed lookup is not a missing number: the entry stays as typed.
        lookup_failed();
        return false;
    }
    if (sqlca.sqlcode != 0) {
        messagebox(kError, QStringLiteral("不存在这个考号，请重新输入！"), mb_icon::stopsign);
        sle_1->setText(QString());
        sle_1->setFocus();
        return false;
    }
    const QString info = QStringLiteral("考生姓名：") + textOf(roster.value(0)) + QStringLiteral("\r\n考生性别：") +
                         textOf(roster.value(1)) + QStringLiteral("\r\n考生专业：") + textOf(roster.value(2)) +
                         QStringLiteral("\r\n考生学号：") + textOf(roster.value(3)) +
                         QStringLiteral("\r\n\r\n请检查考生信息是否正确！");

    QVariantList record{QVariant()};
    sqlca.selectinto(QStringLiteral("SELECT hasping FROM ksksxx WHERE examcode = ?"), {gs_examcode}, record);
    switch (sqlca.sqlcode) {
    case 100:
        return first_login(info);
    case 0:
        if (record.value(0).toBool()) {
            messagebox(kError, QStringLiteral("该考号考生已经考试完毕！"), mb_icon::stopsign);
            return false;
        }
        return second_login(info);
    case -1:
        lookup_failed();
        return false;
    default:
        return false;
    }
}

bool w_login_ks::first_login(const QString& info)
{
    if (messagebox(kInfo, info, mb_icon::question, mb_buttons::yesno, 2) != 1) {
        sle_1->setFocus();
        return false;
    }
    // A preparation that stopped (after its own message) leaves no paper to
    // open: the login stays up for another attempt.
    uo_inital inital;
    if (!inital.init()) return false;
    open_window<w_main>();
    return true;
}

bool w_login_ks::second_login(const QString& info)
{
    if (messagebox(kInfo, QStringLiteral("二次登录信息：\r\n") + info, mb_icon::question, mb_buttons::yesno, 2) != 1) {
        sle_1->setFocus();
        return false;
    }
    open_relogin();
    return true;
}
