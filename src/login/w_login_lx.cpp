/*
 * Practice-mode login: the examinee picks one question number per module, and a login attempt
 * turns those choices into the paper. open_event fills each drop-down from its module's count and
 * disables modules that have none. cb_1_clicked zeroes the counts of modules left on "不选择" and
 * writes the chosen numbers and the time to god.ini. It then sets the practice exam code and runs
 * the preparation before opening the main window. A failure after the counts change restores every
 * count and leaves the window open.
 */
#include "login/w_login_lx.h"

#include "app/globals.h"
#include "desk/w_main.h"
#include "platform/profile.h"
#include "prepare/uo_inital.h"
#include "platform/paths.h"
#include "shared/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPushButton>

namespace {

const QString kNone = QStringLiteral("不选择");

// Sized to its text; a white background is added unless white is false.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, bool white = true)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (white) {
        set_background(l, Qt::white);
    }
    l->adjustSize();
    l->move(pbwindow::ux_to_px(x), pbwindow::uy_to_px(y));
    return l;
}

QComboBox* makeDropDown(QWidget* parent, const char* name, int x, int y)
{
    auto* d = new QComboBox(parent);
    d->setObjectName(QLatin1String(name));
    d->setEditable(false);
    d->setMaxVisibleItems(5);
    d->setView(new QListView(d));
    d->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Button, Qt::white);
    d->setPalette(pal);
    // Placed 4 pixels above the design position at a fixed height of 20 pixels; alignRow later
    // fits the label into this height.
    d->setGeometry(pbwindow::ux_to_px(x), pbwindow::uy_to_px(y) - 4, pbwindow::ux_to_px(379), 20);
    return d;
}

// A module row's label sits on the drop-down's line and ends just before it
// (reaching further left when the font needs more room than the design gave).
void alignRow(QLabel* l, QComboBox* d)
{
    const int right = d->x() - 2;
    // Example: a label at x 100 beside a box at x 300 ends at 298; if its text needs 250 pixels,
    // it starts at 48 instead of 100.
    const int w = qMax(l->sizeHint().width(), right - l->x());
    l->setGeometry(right - w, d->y() + 2, w, d->height() - 4);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Chosen: enabled and showing something other than "不选择".
bool chosen(const QComboBox* d) { return d->isEnabled() && d->currentText() != kNone; }

} // namespace

w_login_lx::w_login_lx(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowTitle(QStringLiteral("Vantrel"));
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("宋体"), 9));

    p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    QPixmap back(QStringLiteral(":/picsource/login.jpg"));
    if (back.isNull()) {
        back = QPixmap(552, 407);
        back.fill(Qt::white);
    }
    p_1->setPixmap(back);
    p_1->setGeometry(0, 0, back.width(), back.height());

    st_1 = makeLabel(this, "st_1", QStringLiteral("请选择题号（每种操作题目选择一种）："), 887, 360);
    // Resized after adjustSize, so the heading takes the design's size rather than its text's.
    st_1->resize(ux_to_px(1001), uy_to_px(64));

    st_2 = makeLabel(this, "st_2", QStringLiteral("Windows基本操作："), 805, 472);
    ddlb_1 = makeDropDown(this, "ddlb_1", 1294, 472);
    st_3 = makeLabel(this, "st_3", QStringLiteral("Word 2000操作："), 965, 592);
    ddlb_2 = makeDropDown(this, "ddlb_2", 1399, 592);
    st_4 = makeLabel(this, "st_4", QStringLiteral("Excel 2000操作："), 1056, 712);
    ddlb_3 = makeDropDown(this, "ddlb_3", 1504, 712);
    st_5 = makeLabel(this, "st_5", QStringLiteral("PowerPoint 2000操作："), 1029, 832);
    ddlb_4 = makeDropDown(this, "ddlb_4", 1618, 832);
    st_6 = makeLabel(this, "st_6", QStringLiteral("FrontPage 2000操作："), 1161, 956);
    ddlb_5 = makeDropDown(this, "ddlb_5", 1714, 956);
    st_8 = makeLabel(this, "st_8", QStringLiteral("网页浏览："), 1513, 1084);
    ddlb_7 = makeDropDown(this, "ddlb_7", 1801, 1084);
    st_10 = makeLabel(this, "st_10", QStringLiteral("单项选择："), 1618, 1212);
    ddlb_9 = makeDropDown(this, "ddlb_9", 1893, 1212);
    // E-mail and text entry are never part of a practice examination.
    st_7 = makeLabel(this, "st_7", QStringLiteral("电子邮件："), 1705, 472);
    ddlb_6 = makeDropDown(this, "ddlb_6", 1993, 472);
    st_9 = makeLabel(this, "st_9", QStringLiteral("文字录入："), 1929, 712);
    ddlb_8 = makeDropDown(this, "ddlb_8", 2217, 712);
    ddlb_8->setMaxVisibleItems(4);
    // These rows are built and aligned but hidden, they are outside the tab order, and no login
    // reads them.
    for (QWidget* w : std::initializer_list<QWidget*>{st_7, ddlb_6, st_9, ddlb_8}) w->setVisible(false);
    alignRow(st_2, ddlb_1);
    alignRow(st_3, ddlb_2);
    alignRow(st_4, ddlb_3);
    alignRow(st_5, ddlb_4);
    alignRow(st_6, ddlb_5);
    alignRow(st_8, ddlb_7);
    alignRow(st_10, ddlb_9);
    alignRow(st_7, ddlb_6);
    alignRow(st_9, ddlb_8);

    p_3 = new QLabel(this);
    p_3->setObjectName(QStringLiteral("p_3"));
    p_3->setPixmap(QPixmap(QStringLiteral(":/picsource/login1.jpg")));
    p_3->move(ux_to_px(846), uy_to_px(1056));
    p_3->adjustSize();
    // Raised above every widget created before it; the buttons created afterwards still stack
    // above it.
    p_3->raise();

    cb_1 = new QPushButton(QStringLiteral("登录[&R]"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_1->setGeometry(ux_to_px(1573), uy_to_px(1408), ux_to_px(402), uy_to_px(112));
    cb_2 = new QPushButton(QStringLiteral("退出[&Q]"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    cb_2->setGeometry(ux_to_px(2053), uy_to_px(1404), ux_to_px(402), uy_to_px(112));
    // Enter presses the login button; neither button is in the tab sequence.
    for (QPushButton* b : {cb_1, cb_2}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::ClickFocus);
    }
    cb_1->setDefault(true);

    setTabOrder(ddlb_1, ddlb_2);
    setTabOrder(ddlb_2, ddlb_3);
    setTabOrder(ddlb_3, ddlb_4);
    setTabOrder(ddlb_4, ddlb_5);
    setTabOrder(ddlb_5, ddlb_7);
    setTabOrder(ddlb_7, ddlb_9);

    connect(cb_1, &QPushButton::clicked, this, &w_login_lx::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_login_lx::cb_2_clicked);
}

void w_login_lx::open_event()
{
    // The background picture at its own size fills the window; the frame and
    // the title bar come on top of it from the window system.
    setFixedSize(p_1->size());
    centre();

    const struct {
        QComboBox* ddlb;
        short count;
    } rows[] = {{ddlb_1, wincz}, {ddlb_2, word}, {ddlb_3, excel}, {ddlb_4, ppt}, {ddlb_5, fp}, {ddlb_7, net}};
    for (const auto& r : rows) {
        // An empty, disabled box is never counted by chosen().
        if (r.count == 0) {
            r.ddlb->setEnabled(false);
            continue;
        }
        r.ddlb->clear();
        r.ddlb->addItem(kNone);
        // Example: a count of 3 gives the items "不选择", 1, 2 and 3, with "不选择" selected.
        for (int i = 1; i <= r.count; ++i) r.ddlb->addItem(QString::number(i));
        r.ddlb->setCurrentIndex(0);
    }
    if (selsin == 0) {
        ddlb_9->setEnabled(false);
    } else {
        ddlb_9->clear();
        // The choice questions offer only on or off, not a number.
        ddlb_9->addItems({kNone, QStringLiteral("选择")});
        ddlb_9->setCurrentIndex(0);
    }
    ddlb_1->setFocus();
}

void w_login_lx::cb_1_clicked()
{
    cb_1->setEnabled(false);
    cb_2->setEnabled(false);
    setpointer(pointer::hourglass);

    const QComboBox* visible[] = {ddlb_1, ddlb_2, ddlb_3, ddlb_4, ddlb_5, ddlb_7, ddlb_9};
    bool any = false;
    // At least one enabled box must show something other than "不选择"; otherwise the buttons come
    // back and nothing changes.
    for (const QComboBox* d : visible) any = any || chosen(d);
    if (!any) {
        setpointer(pointer::arrow);
        messagebox(QStringLiteral("提示"), QStringLiteral("请至少选择一个模块。"), mb_icon::exclamation);
        cb_1->setEnabled(true);
        cb_2->setEnabled(true);
        return;
    }

    // The counts as they were, for a login whose preparation fails.
    short before[10];
    // Copies counts 0 to 9 so stay() can put them back.
    for (int i = 0; i < 10; ++i) before[i] = module_count(i);

    const struct {
        QComboBox* ddlb;
        short* count;
        const char* key;
    } rows[] = {{ddlb_1, &wincz, "wincz"}, {ddlb_2, &word, "word"}, {ddlb_3, &excel, "excel"},
                {ddlb_4, &ppt, "ppt"},     {ddlb_5, &fp, "fp"},     {ddlb_7, &net, "net"}};
    // An unchosen module drops out of the paper because its count becomes 0; a chosen module keeps
    // its full count.
    for (const auto& r : rows)
        if (r.ddlb->currentText() == kNone) *r.count = 0;
    if (ddlb_9->currentText() == kNone) selsin = 0;
    // These three counts are zeroed whatever they were; only the choice-question box decides
    // selsin.
    selmul = 0;
    outlook = 0;
    wzlr = 0;

    // A preparation that stopped (after its own message) leaves no paper to
    // open: the login stays up with the choices and counts it had.
    auto stay = [&] {
        for (int i = 0; i < 10; ++i) module_count(i) = before[i];
        cb_1->setEnabled(true);
        cb_2->setEnabled(true);
        setpointer(pointer::arrow);
    };

    // The chosen questions reach the preparation only through god.ini: a
    // failed write would silently give question 1 of every module.
    const QString god = gs_path + QStringLiteral("god.ini");
    const QString exam = QStringLiteral("exam");
    // Gathers the writes and applies them in one commit; any return from commit other than 1
    // counts as failure.
    profilebatch choices(god);
    for (const auto& r : rows)
        if (*r.count != 0) choices.set(exam, QLatin1String(r.key), r.ddlb->currentText());
    choices.set(exam, QStringLiteral("lefttime"), gs_time);
    if (choices.commit() != 1) {
        // Restored before the box, so the pointer is already the arrow while the message shows.
        stay();
        // The box names the true cause: a folder or a FIFO in the file's
        // place, a file that is no GBK text, a full disk, ...
        messagebox(QStringLiteral("错误"),
                   QStringLiteral("练习设置文件“") + paths::resolve(god) + QStringLiteral("”无法写入：") +
                       profile_write_problem() + QStringLiteral("。\r\n选择的题目无法使用。"),
                   mb_icon::stopsign);
        return;
    }
    // Set only after god.ini has been written; every practice run uses this fixed code.
    gs_examcode = QLatin1String(practice_examcode);

    uo_inital prepare;
    if (!prepare.init()) {
        stay();
        return;
    }

    // Opened before close_window; the buttons and the pointer are then restored, as on the other
    // exits of this method.
    open_window<w_main>();

    cb_1->setEnabled(true);
    cb_2->setEnabled(true);
    setpointer(pointer::arrow);
    close_window();
}

// Closes the window and ends the event loop; reject() sends Esc here as well.
void w_login_lx::cb_2_clicked()
{
    close_window();
    QCoreApplication::quit();
}

void w_login_lx::reject() { cb_2_clicked(); }
