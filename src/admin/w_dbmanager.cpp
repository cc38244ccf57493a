#include "admin/w_dbmanager.h"

#include "admin/rostercopy.h"

#include "app/globals.h"
#include "grading/w_pingfen.h"
#include "platform/component.h"
#include "platform/durable.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/qtchinese.h"
#include "platform/registry.h"
#include "platform/workfolder.h"
#include "scorenet/score_datagram.h"
#include "scorenet/win_main.h"
#include "shared/messagebox.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>


namespace {

const QString kTitle = QStringLiteral("考试系统");
const QString kSendFailed = QStringLiteral("发送分数失败，请确认收分服务器的IP地址和端口重新发送。");
const QString kBakupKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\velbran_bakup");
const QString kScoreColumns = QStringLiteral(
    "examcode, exammemo, sc_wincz, sc_wzlr, sc_word, sc_excel, sc_net, sc_mail, sc_ppt, sc_fp, sc_selsin, sc_selmul");

const QColor kRed(255, 0, 0), kNavy(0, 0, 128), kGreen(0, 128, 0), kGrey(240, 240, 240);

// Tabs down the left side with their pictures and horizontal captions.
class side_tab_style : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab) s.transpose();
        return s;
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_TabBarTabLabel)
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                QStyleOptionTab opt(*tab);
                opt.shape = QTabBar::RoundedNorth;
                QProxyStyle::drawControl(element, &opt, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

void colour(QWidget* w, const QColor& text, const QColor& back = Qt::white)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Window, back);
    w->setPalette(pal);
}

void background(QWidget* w, const QColor& back)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Button, back);
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

QLabel* label(const QString& name, const QString& text, const QColor& c, QWidget* page, QRect geo)
{
    auto* l = new QLabel(text, page);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    colour(l, c);
    l->setGeometry(geo);
    return l;
}

QGroupBox* frame(const QString& name, const QString& title, QWidget* page, QRect geo)
{
    auto* g = new QGroupBox(title, page);
    g->setObjectName(name);
    colour(g, kRed);
    g->setGeometry(geo);
    return g;
}

QPushButton* button(const QString& name, const QString& text, QWidget* page, QRect geo)
{
    auto* b = new QPushButton(text, page);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setGeometry(geo);
    return b;
}

QComboBox* list(const QString& name, QWidget* page, QRect geo)
{
    auto* c = new QComboBox(page);
    c->setObjectName(name);
    c->setEditable(false);
    c->setGeometry(geo);
    background(c, kGrey);
    return c;
}

bool datagram_safe(const QString& text)
{
    return !text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

bool has_control_character(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The bytes a file name holds on the exam volume's file systems. The ticket
// number names the examinee's work and backup folders, and an old folder kept
// aside is renamed "<number>.old-<date>-<time>-<n>": the number leaves room
// for that ending.
constexpr qsizetype kMaxExamcodeBytes = 255 - 32;

// The roster's row (from 0) as the messages name it.
QString examinee(qsizetype row) { return QStringLiteral("第%1个考生").arg(row + 1); }

// Why the roster's ticket number code (of the examinee in row) cannot
// stand; empty when it can. A ticket number names the examinee's folders and
// travels in the score message: one folder name, no control character. cut:
// the stored number held a NUL that the reading cut off.
QString examcode_problem(const QString& code, bool cut, qsizetype row)
{
    if (code.trimmed().isEmpty() && !cut) return examinee(row) + QStringLiteral("没有准考证号。");
    // Named without the number: a control character would garble the box.
    if (cut || has_control_character(code)) return examinee(row) + QStringLiteral("的准考证号含有控制字符。");
    if (!paths::is_single_component(code))
        return examinee(row) + QStringLiteral("的准考证号“") + code + QStringLiteral("”含有不允许的字符。");
    const qsizetype bytes = code.toUtf8().size();
    if (bytes > kMaxExamcodeBytes)
        return examinee(row) + QStringLiteral("的准考证号太长（%1 字节，最多 %2 字节），不能用作文件夹名称。")
                                   .arg(bytes)
                                   .arg(kMaxExamcodeBytes);
    return {};
}

// The most GBK bytes a name may take: its examinee's score message, with the
// longest ticket number, host name and scores, still fits one datagram.
constexpr int kMaxNameBytes = score_datagram::max_name_bytes(kMaxExamcodeBytes);
static_assert(kMaxNameBytes > 60000);

// Why the roster's name (of the examinee in row) cannot stand in the
// score message; empty when it can. Characters GBK lacks are kept: they travel
// as one byte each, and scores are keyed by the ticket number.
QString name_problem(const QString& name, bool cut, qsizetype row)
{
    if (!datagram_safe(name)) return examinee(row) + QStringLiteral("的姓名含有反斜杠或换行。");
    if (cut || has_control_character(name)) return examinee(row) + QStringLiteral("的姓名含有控制字符。");
    // A UTF-16 unit never takes more than two GBK bytes: only a long name is encoded.
    if (name.size() * 2 > kMaxNameBytes) {
        const int bytes = gbk::len(name);
        if (bytes > kMaxNameBytes)
            return examinee(row) + QStringLiteral("的姓名太长（%1 字节，最多 %2 字节），成绩无法发送到收分服务器。")
                                       .arg(bytes)
                                       .arg(kMaxNameBytes);
    }
    return {};
}

// The roster's columns as the import reads them (rostercopy::select_sql()), as
// the messages name them.
const char* const kRosterColumns[6] = {"准考证号", "学号", "姓名", "性别", "班级", "学院"};

QVariantList new_score_row(const QString& code, int memo)
{
    QVariantList row{code, memo};
    for (int i = 0; i < 10; ++i) row << gd_zero;
    return row;
}

const QString kInsertScoreRow = QStringLiteral("INSERT INTO ksfshk (") + kScoreColumns +
                                QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Runs body as one unit of work on sqlca: all of it is kept or none of it.
bool in_one_unit(transaction& t, const std::function<bool()>& body)
{
    if (!t.begin()) return false;
    if (body() && t.commit()) return true;
    const QString err = t.sqlerrtext;
    t.rollback();
    t.set_failure(err);
    return false;
}

// Rows in one insert statement of the roster import.
constexpr int kInsertBlock = 100;
// Least time between two redraws of the import's progress bar, in ms.
constexpr int kBarRedraw = 40;

// Collections merged, each into the disk's file as it then was, before one
// gives up because the disk's file keeps changing under it.
constexpr int kCollectAttempts = 5;
// Longest wait for another collection's write of the disk's file, in ms.
constexpr int kDiskLockWait = 10000;

// The SHA-256 of everything f holds; empty when it cannot be read.
QByteArray digest(QFile& f)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    return f.seek(0) && h.addData(&f) ? h.result() : QByteArray();
}

enum class disk_write { written, changed, busy, failed };

// Replaces the disk's file target with bytes, under the file's lock, only
// while it still holds what was copied (copied: its digest then; empty: there
// was no file). changed: left as it is; busy: another writer held the lock
// too long; failed: why says why.
disk_write replace_if_unchanged(const QString& target, const QByteArray& copied, const QByteArray& bytes, QString* why)
{
    replace_lock lock(target);
    switch (lock.lock(kDiskLockWait, why)) {
    case replace_lock::result::busy: return disk_write::busy;
    case replace_lock::result::failed: return disk_write::failed;
    case replace_lock::result::held: break;
    }
    QByteArray now;
    if (lock.fd() >= 0) {
        QFile f;
        if (!f.open(lock.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || (now = digest(f)).isEmpty()) {
            *why = f.errorString();
            return disk_write::failed;
        }
    }
    if (now != copied) return disk_write::changed;
    return durable_replace(target, bytes, why) ? disk_write::written : disk_write::failed;
}

// A write of the data-source file failed: which file.
QString data_source_failure()
{
    return QStringLiteral("无法写入数据源文件“") + registry::odbc_ini_file() + QStringLiteral("”。");
}

} // namespace

QString& w_dbmanager::import_start_folder()
{
    static QString folder;
    return folder;
}

std::function<void()>& w_dbmanager::collect_copied_hook()
{
    static std::function<void()> hook;
    return hook;
}

w_dbmanager::w_dbmanager(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    set_background(this, Qt::white);
    const QFont song(QStringLiteral("宋体"), 9);
    setFont(song);

    tab_1 = new QTabWidget(this);
    tab_1->setObjectName(QStringLiteral("tab_1"));
    tab_1->setTabPosition(QTabWidget::West);
    tab_1->setFont(song);
    auto* style = new side_tab_style;
    style->setParent(this);
    tab_1->tabBar()->setStyle(style);
    tab_1->tabBar()->setExpanding(false);
    tab_1->tabBar()->setFocusPolicy(Qt::StrongFocus);
    tab_1->setIconSize(QSize(24, 24));
    place_units(tab_1, 9, 8, 2441, 1136);

    auto page = [&](const QString& name, const QString& caption, const QString& pic) {
        auto* p = new QWidget;
        p->setObjectName(name);
        p->setAutoFillBackground(true);
        QPalette pp = p->palette();
        pp.setColor(QPalette::Window, Qt::white);
        p->setPalette(pp);
        tab_1->addTab(p, QIcon(QStringLiteral(":/picsource/") + pic), caption);
        return p;
    };
    tabpage_1 = page(QStringLiteral("tabpage_1"), QStringLiteral("缺考管理"), QStringLiteral("d_quekao.jpg"));
    tabpage_2 = page(QStringLiteral("tabpage_2"), QStringLiteral("违纪管理"), QStringLiteral("d_WEIJI.jpg"));
    tabpage_3 = page(QStringLiteral("tabpage_3"), QStringLiteral("数据导入"), QStringLiteral("d_DAORU.jpg"));
    tabpage_4 = page(QStringLiteral("tabpage_4"), QStringLiteral("软盘收分"), QStringLiteral("d_SHOUFEN.jpg"));
    tabpage_5 = page(QStringLiteral("tabpage_5"), QStringLiteral("发送分数"), QStringLiteral("d_FASONG.jpg"));
    tabpage_6 = page(QStringLiteral("tabpage_6"), QStringLiteral("重新评分"), QStringLiteral("d_PINGFEN.jpg"));
    tabpage_7 = page(QStringLiteral("tabpage_7"), QStringLiteral("考生信息"), QStringLiteral("d_TONGJI.jpg"));

    // Page 1: registration above, cancellation below.
    gb_1 = frame(QStringLiteral("gb_1"), QStringLiteral("添加缺考考生"), tabpage_1, {8, 6, 410, 118});
    st_1 = label(QStringLiteral("st_1"), QStringLiteral("请输入缺考考生的准考证号："), kNavy, tabpage_1, {20, 30, 170, 20});
    sle_1 = new QLineEdit(tabpage_1);
    sle_1->setObjectName(QStringLiteral("sle_1"));
    sle_1->setGeometry(190, 28, 140, 22);
    cb_1 = button(QStringLiteral("cb_1"), QStringLiteral("添加"), tabpage_1, {340, 27, 64, 24});
    gb_2 = frame(QStringLiteral("gb_2"), QStringLiteral("删除缺考考生"), tabpage_1, {8, 134, 410, 118});
    st_2 = label(QStringLiteral("st_2"), QStringLiteral("请选择缺考考生的准考证号："), kNavy, tabpage_1, {20, 158, 170, 20});
    st_3 = label(QStringLiteral("st_3"), QStringLiteral("功能：删除考生的缺考信息，不发送到收分服务器。"), kGreen,
                 tabpage_1, {20, 192, 390, 50});
    st_4 = label(QStringLiteral("st_4"), QStringLiteral("功能：将准考证号对应的考生设置为缺考，传送到收分服务器。"),
                 kGreen, tabpage_1, {20, 64, 390, 50});
    cb_2 = button(QStringLiteral("cb_2"), QStringLiteral("删除"), tabpage_1, {340, 155, 64, 24});
    ddlb_1 = list(QStringLiteral("ddlb_1"), tabpage_1, {190, 156, 140, 22});
    background(sle_1, kGrey);
    setTabOrder(sle_1, cb_1);
    setTabOrder(cb_1, ddlb_1);
    setTabOrder(ddlb_1, cb_2);

    // Page 2.
    gb_3 = frame(QStringLiteral("gb_3"), QStringLiteral("登录违纪考生"), tabpage_2, {8, 6, 410, 200});
    st_5 = label(QStringLiteral("st_5"), QStringLiteral("请选择要登录为违纪考生的准考证号："), kNavy, tabpage_2,
                 {20, 30, 220, 20});
    st_6 = label(QStringLiteral("st_6"),
                 QStringLiteral("　　功能：被登录违纪的考生必须是已经登录过考试系统或被登记为缺考的考生。一旦被登记为违纪，"
                                "就无法取消。登录违纪后，将数据传送到收分服务器内。"),
                 kGreen, tabpage_2, {20, 100, 390, 90});
    ddlb_2 = list(QStringLiteral("ddlb_2"), tabpage_2, {20, 58, 220, 22});
    cb_3 = button(QStringLiteral("cb_3"), QStringLiteral("登录违纪"), tabpage_2, {260, 57, 90, 24});
    setTabOrder(ddlb_2, cb_3);

    // Page 3.
    p_1 = new QLabel(tabpage_3);
    p_1->setObjectName(QStringLiteral("p_1"));
    p_1->setPixmap(QPixmap(QStringLiteral(":/picsource/d_input.jpg")));
    p_1->setGeometry(QRect(QPoint(16, 30), p_1->sizeHint()));
    gb_6 = frame(QStringLiteral("gb_6"), QStringLiteral("数据导入"), tabpage_3, {124, 6, 294, 200});
    st_9 = label(QStringLiteral("st_9"), QStringLiteral("请选择由考务系统导出的数据库然后导入："), kNavy, tabpage_3,
                 {136, 34, 270, 40});
    cb_6 = button(QStringLiteral("cb_6"), QStringLiteral("导入[&I]"), tabpage_3, {136, 84, 90, 26});
    hpb_1 = new QProgressBar(tabpage_3);
    hpb_1->setObjectName(QStringLiteral("hpb_1"));
    hpb_1->setGeometry(136, 130, 270, 20);
    hpb_1->setVisible(false);

    // Page 4.
    gb_7 = frame(QStringLiteral("gb_7"), QStringLiteral("软盘收分"), tabpage_4, {124, 6, 294, 200});
    st_13 = label(QStringLiteral("st_13"), QStringLiteral("请插入打开写保护的3.5英寸软盘到驱动器A："), kNavy, tabpage_4,
                  {136, 34, 270, 40});
    cb_7 = button(QStringLiteral("cb_7"), QStringLiteral("收分[&G]"), tabpage_4, {136, 84, 90, 26});
    st_14 = label(QStringLiteral("st_14"),
                  QStringLiteral("如果您的软盘驱动器已经损坏。可以使用Subst命令虚拟软驱然后进行收分。"), kGreen,
                  tabpage_4, {136, 126, 270, 60});
    p_2 = new QLabel(tabpage_4);
    p_2->setObjectName(QStringLiteral("p_2"));
    p_2->setPixmap(QPixmap(QStringLiteral(":/picsource/d_scoretoa.jpg")));
    p_2->setGeometry(QRect(QPoint(16, 30), p_2->sizeHint()));

    // Page 5.
    gb_4 = frame(QStringLiteral("gb_4"), QStringLiteral("重新发送分数"), tabpage_5, {8, 6, 410, 200});
    st_7 = label(QStringLiteral("st_7"), QStringLiteral("请选择要重新发送分数的准考证号："), kNavy, tabpage_5,
                 {20, 30, 220, 20});
    st_8 = label(QStringLiteral("st_8"),
                 QStringLiteral("　　功能：由于网络传输的问题或者服务器的某些误操作会导致一些已经发送的分数丢失。请使用重新"
                                "发送分数的功能。如果在评分后忘记发送分数，请使用此功能发送分数到服务器。"),
                 kGreen, tabpage_5, {20, 100, 390, 90});
    cb_4 = button(QStringLiteral("cb_4"), QStringLiteral("重新发送"), tabpage_5, {260, 57, 90, 24});
    ddlb_3 = list(QStringLiteral("ddlb_3"), tabpage_5, {20, 58, 220, 22});

    // Page 6.
    st_10 = label(QStringLiteral("st_10"), QStringLiteral("请选择要重新评分的准考证号："), kNavy, tabpage_6,
                  {20, 30, 220, 20});
    gb_5 = frame(QStringLiteral("gb_5"), QStringLiteral("重新评分"), tabpage_6, {8, 6, 410, 200});
    gb_5->lower();
    st_11 = label(QStringLiteral("st_11"),
                  QStringLiteral("　　功能：当评分时死机，或评分失败的时候，请使用重新评分功能对选择的考号进行重新评分。"),
                  kGreen, tabpage_6, {20, 100, 390, 90});
    ddlb_4 = list(QStringLiteral("ddlb_4"), tabpage_6, {20, 58, 220, 22});
    cb_5 = button(QStringLiteral("cb_5"), QStringLiteral("重新评分"), tabpage_6, {260, 57, 90, 24});

    // Page 7: the read-only examinee table with its total below.
    gb_8 = frame(QStringLiteral("gb_8"), QStringLiteral("考生信息"), tabpage_7, {4, 2, 424, 268});
    dw_1 = new QTableView(tabpage_7);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1_rows = new QStandardItemModel(0, 6, dw_1);
    dw_1_rows->setHorizontalHeaderLabels({QStringLiteral("考生考号"), QStringLiteral("考生姓名"), QStringLiteral("性别"),
                                          QStringLiteral("所在班级"), QStringLiteral("考生学号"), QStringLiteral("状态")});
    dw_1->setModel(dw_1_rows);
    dw_1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dw_1->setTabKeyNavigation(false);
    dw_1->verticalHeader()->setVisible(false);
    dw_1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(128,128,128); color: white; }"));
    dw_1->horizontalHeader()->setFixedHeight(pbwindow::uy_to_px(64));
    dw_1->verticalHeader()->setDefaultSectionSize(pbwindow::uy_to_px(64));
    dw_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dw_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int widths[6] = {334, 329, 142, 361, 315, 187};
    for (int c = 0; c < 6; ++c) dw_1->setColumnWidth(c, pbwindow::ux_to_px(widths[c]));
    dw_1->setGeometry(10, 20, 412, 200);
    dw_1_total = new QLabel(tabpage_7);
    dw_1_total->setObjectName(QStringLiteral("dw_1_total"));
    dw_1_total->setAlignment(Qt::AlignCenter);
    colour(dw_1_total, Qt::black);
    dw_1_total->setGeometry(10 + pbwindow::ux_to_px(9), 222, pbwindow::ux_to_px(334), pbwindow::uy_to_px(168));

    resize_units(2464, 1232);
    setFixedSize(size());

    connect(cb_1, &QPushButton::clicked, this, &w_dbmanager::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_dbmanager::cb_2_clicked);
    connect(cb_3, &QPushButton::clicked, this, &w_dbmanager::cb_3_clicked);
    connect(cb_4, &QPushButton::clicked, this, &w_dbmanager::cb_4_clicked);
    connect(cb_5, &QPushButton::clicked, this, &w_dbmanager::cb_5_clicked);
    connect(cb_6, &QPushButton::clicked, this, &w_dbmanager::cb_6_clicked);
    connect(cb_7, &QPushButton::clicked, this, &w_dbmanager::cb_7_clicked);
    connect(tab_1, &QTabWidget::currentChanged, this, [this](int index) {
        tab_1_selectionchanged(m_lastTab, index + 1);
        m_lastTab = index + 1;
    });
    tab_1->setCurrentIndex(0);
    tab_1_selectionchanged(0, 1);
    m_lastTab = 1;
}

void w_dbmanager::open_event()
{
    centre();
    setWindowTitle(QStringLiteral("考生数据管理"));
    gengxin();
}

void w_dbmanager::tab_1_selectionchanged(int oldindex, int newindex)
{
    tab_1->tabBar()->setTabTextColor(newindex - 1, QColor(0, 0, 255));
    if (oldindex > 0) tab_1->tabBar()->setTabTextColor(oldindex - 1, QColor(0, 0, 0));
}

void w_dbmanager::gengxin()
{
    QComboBox* lists[4] = {ddlb_1, ddlb_2, ddlb_3, ddlb_4};
    QStringList entries[4];
    for (QComboBox* l : lists) {
        l->clear();
        l->setCurrentIndex(-1);
    }
    QSqlQuery getcode = sqlca.cursor(QStringLiteral("SELECT examcode, exammemo FROM ksfshk"));
    bool failed = sqlca.sqlcode != 0;
    const QString why = sqlca.in_use() ? QStringLiteral("\r\n") + sqlca.sqlerrtext : QString();
    while (!failed && getcode.next()) {
        const QString ls_examcode = getcode.value(0).toString();
        const QVariant memo = getcode.value(1);
        const int li_memo = memo.isNull() ? -1 : memo.toInt();
        if (li_memo == 10) entries[0] << ls_examcode;
        if (li_memo == 1 || li_memo == 10) entries[1] << ls_examcode;
        entries[2] << ls_examcode;
        if (li_memo == 1) entries[3] << ls_examcode;
    }
    if (!failed && getcode.lastError().isValid() && getcode.lastError().type() != QSqlError::NoError) failed = true;
    for (int i = 0; i < 4; ++i) {
        entries[i].sort();
        lists[i]->addItems(entries[i]);
        lists[i]->setCurrentIndex(-1);
    }
    if (failed) messagebox(kTitle, QStringLiteral("读取数据失败！") + why);
    getcode.finish();
    retrieve_table();
}

void w_dbmanager::retrieve_table()
{
    dw_1_rows->removeRows(0, dw_1_rows->rowCount());
    QSqlQuery q = sqlca.cursor(QStringLiteral(
        "SELECT ksfshk.examcode, ksxx.stuname, ksxx.stusex, ksxx.stuline, ksxx.stuno, ksfshk.exammemo "
        "FROM ksxx, ksfshk WHERE ksxx.examcode = ksfshk.examcode"));
    int counted = 0;
    while (sqlca.sqlcode == 0 && q.next()) {
        const QVariant memo = q.value(5);
        const int m = memo.isNull() ? -1 : memo.toInt();
        QColor back(255, 239, 239), fore(100, 0, 0);
        QString status = QStringLiteral("违纪");
        if (m == 1) back = QColor(239, 239, 255), fore = QColor(0, 0, 100), status = QStringLiteral("正常");
        if (m == 10) back = QColor(239, 255, 239), fore = QColor(0, 100, 0), status = QStringLiteral("缺考");
        QList<QStandardItem*> row;
        for (int c = 0; c < 5; ++c) row << new QStandardItem(q.value(c).toString());
        row << new QStandardItem(status);
        for (QStandardItem* it : row) {
            it->setTextAlignment(Qt::AlignCenter);
            it->setBackground(back);
            it->setForeground(fore);
        }
        dw_1_rows->appendRow(row);
        if (!q.value(0).isNull()) ++counted;
    }
    dw_1_total->setText(QStringLiteral("总计\n%1个考生").arg(counted));
}

int w_dbmanager::read_ksxx(const QString& code, QVariantList& row)
{
    row = QVariantList{QString(), QString(), QString(), QString()};
    sqlca.selectinto(QStringLiteral("SELECT stuname, stusex, stuline, stuno FROM ksxx WHERE examcode = ?"), {code}, row);
    if (sqlca.sqlcode == 100) return 0;
    if (sqlca.sqlcode != 0) {
        messagebox(kTitle, QStringLiteral("读取数据失败！") + sqlca.sqlerrtext, mb_icon::stopsign);
        return -1;
    }
    return 1;
}

bool w_dbmanager::confirm_identity(const QVariantList& ksxx, const QString& question)
{
    const QString cr2 = QStringLiteral("\r\r");
    QString ls_msg = QStringLiteral("请确认以下身份认证信息是否正确：") + cr2 + QStringLiteral("考生姓名：") +
                     ksxx.value(0).toString() + cr2 + QStringLiteral("考生性别：") + ksxx.value(1).toString() + cr2 +
                     QStringLiteral("考生班级：") + ksxx.value(2).toString() + cr2 + QStringLiteral("考生学号：") +
                     ksxx.value(3).toString();
    if (!question.isEmpty()) ls_msg += QStringLiteral("\r\n") + question;
    return messagebox(kTitle, ls_msg, mb_icon::question, mb_buttons::yesno, 2) == 1;
}

// One box says how the send ended; a send the score client refused (nothing
// went out) names its cause there, and the client shows none of its own.
void w_dbmanager::send_scores(const QString& code)
{
    gs_examcode = code;
    win_main::delivery delivery;
    if (open_response<win_main>(QStringLiteral("handsend")) == QLatin1String("sendok")) {
        messagebox(kTitle, QStringLiteral("已经将该考号的成绩发送到收分服务器。"));
        return;
    }
    const QString cause = win_main::last_failure();
    messagebox(kTitle, cause.isEmpty() ? kSendFailed
                                       : QStringLiteral("分数没有发送：") + cause +
                                             QStringLiteral("。\r请确认收分服务器的IP地址和端口重新发送。"));
}

bool w_dbmanager::write_all(const QList<QPair<QString, QVariantList>>& statements, const QString& failure)
{
    const bool ok = in_one_unit(sqlca, [&] {
        for (const auto& s : statements)
            if (!sqlca.exec(s.first, s.second)) return false;
        return true;
    });
    if (!ok) messagebox(kTitle, failure + QStringLiteral("\r\n") + sqlca.sqlerrtext);
    return ok;
}

void w_dbmanager::cb_1_clicked()
{
    const QString ls_examcode = sle_1->text();
    QVariantList ksxx;
    const int found = read_ksxx(ls_examcode, ksxx);
    if (found == 0) {
        messagebox(kTitle, QStringLiteral("准考证号输入有误！"), mb_icon::stopsign);
        sle_1->setFocus();
        sle_1->selectAll();
    }
    if (found != 1) {
        gengxin();
        return;
    }
    const QString failed = QStringLiteral("考号") + ls_examcode + QStringLiteral("登录缺考失败。");
    QVariantList row{QString()};
    sqlca.selectinto(QStringLiteral("SELECT lefttime FROM ksksxx WHERE examcode = ?"), {ls_examcode}, row);
    if (sqlca.sqlcode == -1) {
        messagebox(kTitle, QStringLiteral("读取数据失败！") + sqlca.sqlerrtext, mb_icon::stopsign);
    } else if (sqlca.sqlcode == 100) {
        // First registration: the examination row and the score row together.
        if (confirm_identity(ksxx) &&
            write_all({{QStringLiteral("INSERT INTO ksksxx (examcode, lefttime, hasping, t_wincz, t_wzlr, t_word, "
                                       "t_excel, t_net, t_ppt, t_fp, t_outlook) VALUES (?, ?, ?, 1, 1, 1, 1, 1, 1, 1, 1)"),
                        {ls_examcode, gs_time, true}},
                       {kInsertScoreRow, new_score_row(ls_examcode, 10)}},
                      failed)) {
            messagebox(kTitle, QStringLiteral("考号") + ls_examcode + QStringLiteral("成功登录为缺考。请发送到收分服务器。"));
            send_scores(ls_examcode);
        }
    } else {
        QVariantList memo{QVariant()};
        sqlca.selectinto(QStringLiteral("SELECT exammemo FROM ksfshk WHERE examcode = ?"), {ls_examcode}, memo);
        const long code = sqlca.sqlcode;
        if (code == -1) {
            messagebox(kTitle, QStringLiteral("读取数据失败！") + sqlca.sqlerrtext, mb_icon::stopsign);
        } else if (code == 0 && !memo[0].isNull() && memo[0].toInt() == 10) {
            messagebox(kTitle, QStringLiteral("该考号已经登录为缺考！"));
        } else if (messagebox(kTitle, QStringLiteral("该考生已经参加了考试，是否继续登录缺考？"), mb_icon::stopsign,
                              mb_buttons::yesno, 2) == 1 &&
                   confirm_identity(ksxx)) {
            const auto score = code == 100 ? qMakePair(kInsertScoreRow, new_score_row(ls_examcode, 10))
                                           : qMakePair(QStringLiteral("UPDATE ksfshk SET exammemo = 10 WHERE examcode = ?"),
                                                       QVariantList{ls_examcode});
            if (write_all({{QStringLiteral("UPDATE ksksxx SET hasping = ? WHERE examcode = ?"), {true, ls_examcode}},
                           score},
                          failed)) {
                messagebox(kTitle, QStringLiteral("考号") + ls_examcode + QStringLiteral("已经登录为缺考!请发送到收分服务器。"));
                send_scores(ls_examcode);
            }
        }
    }
    gengxin();
}

void w_dbmanager::cb_2_clicked()
{
    const QString ls_examcode = ddlb_1->currentText();
    if (ls_examcode.isEmpty()) {
        messagebox(kTitle, QStringLiteral("请选择要取消缺考的考生考号！"));
        ddlb_1->setFocus();
        return;
    }
    QVariantList ksxx;
    const int found = read_ksxx(ls_examcode, ksxx);
    if (found == 0) messagebox(kTitle, QStringLiteral("准考证号输入有误！"), mb_icon::stopsign);
    if (found == 1 && confirm_identity(ksxx, QStringLiteral("单击是将删除该考生的考试信息，是否继续？"))) {
        // Only an absence is taken back: an examinee whose status has changed
        // since the list was filled keeps his rows.
        bool absent = true;
        const bool ok = in_one_unit(sqlca, [&] {
            if (!sqlca.exec(QStringLiteral("DELETE FROM ksfshk WHERE examcode = ? AND exammemo = 10"), {ls_examcode}))
                return false;
            if (sqlca.sqlnrows < 1) {
                absent = false;
                return false;
            }
            return sqlca.exec(QStringLiteral("DELETE FROM ksksxx WHERE examcode = ?"), {ls_examcode});
        });
        if (!absent)
            messagebox(kTitle, QStringLiteral("考号") + ls_examcode + QStringLiteral("现在不是缺考考生，没有删除它的考试信息。"),
                       mb_icon::stopsign);
        else if (!ok)
            messagebox(kTitle, QStringLiteral("删除缺考信息失败。\r\n") + sqlca.sqlerrtext, mb_icon::stopsign);
    }
    gengxin();
}

void w_dbmanager::cb_3_clicked()
{
    const QString ls_examcode = ddlb_2->currentText();
    if (ls_examcode.isEmpty()) {
        messagebox(kTitle, QStringLiteral("请选择要登记为违纪的考生考号！"));
        ddlb_2->setFocus();
        return;
    }
    QVariantList ksxx;
    const int found = read_ksxx(ls_examcode, ksxx);
    if (found == 0) messagebox(kTitle, QStringLiteral("准考证号有误！"), mb_icon::stopsign);
    if (found != 1) {
        gengxin();
        return;
    }
    QVariantList memo{0};
    sqlca.selectinto(QStringLiteral("SELECT exammemo FROM ksfshk WHERE examcode = ?"), {ls_examcode}, memo);
    const long code = sqlca.sqlcode;
    const int li_memo = memo[0].isNull() ? 0 : memo[0].toInt();
    if (code == -1) {
        messagebox(kTitle, QStringLiteral("读取数据失败！") + sqlca.sqlerrtext, mb_icon::stopsign);
        gengxin();
        return;
    }
    if (code == 0 && li_memo == 100) {
        messagebox(kTitle, QStringLiteral("该考生已经登录为作弊"));
        gengxin();
        return;
    }
    if (li_memo == 10 && messagebox(kTitle, QStringLiteral("该考生已经登录为缺考！是否登录为违纪？"), mb_icon::stopsign,
                                    mb_buttons::yesno, 2) != 1)
        return;
    if (confirm_identity(ksxx)) {
        const auto score = code == 0 ? qMakePair(QStringLiteral("UPDATE ksfshk SET exammemo = 100 WHERE examcode = ?"),
                                                 QVariantList{ls_examcode})
                                     : qMakePair(kInsertScoreRow, new_score_row(ls_examcode, 100));
        if (write_all({{QStringLiteral("UPDATE ksksxx SET hasping = ? WHERE examcode = ?"), {true, ls_examcode}}, score},
                      QStringLiteral("考号") + ls_examcode + QStringLiteral("登录违纪失败。"))) {
            messagebox(kTitle, QStringLiteral("考号") + ls_examcode + QStringLiteral("成功登录为违纪。请发送到收分服务器。"));
            send_scores(ls_examcode);
        }
    }
    gengxin();
}

void w_dbmanager::cb_4_clicked()
{
    const QString ls_examcode = ddlb_3->currentText();
    if (ls_examcode.isEmpty()) {
        messagebox(kTitle, QStringLiteral("请选择要发送的分数！"));
        ddlb_3->setFocus();
        return;
    }
    // The scores to send must be stored on this PC.
    QVariantList memo{QVariant()};
    sqlca.selectinto(QStringLiteral("SELECT exammemo FROM ksfshk WHERE examcode = ?"), {ls_examcode}, memo);
    if (sqlca.sqlcode == 100) {
        messagebox(kTitle, QStringLiteral("考号") + ls_examcode + QStringLiteral("的成绩不在本机上，无法发送。"),
                   mb_icon::stopsign);
        return;
    }
    if (sqlca.sqlcode != 0) {
        messagebox(kTitle, QStringLiteral("读取数据失败！") + sqlca.sqlerrtext, mb_icon::stopsign);
        return;
    }
    send_scores(ls_examcode);
}

void w_dbmanager::cb_5_clicked()
{
    const QString ls_examcode = ddlb_4->currentText();
    if (ls_examcode.isEmpty()) {
        messagebox(kTitle, QStringLiteral("请选择要重新评分的考生准考证号。"));
        ddlb_4->setFocus();
        return;
    }
    // Grading works on the examinee's paper: his work folder and answer file on this PC.
    const bool onThisPc = paths::is_single_component(ls_examcode) &&
                          QFileInfo(paths::resolve(paths::exam_ini_file(testdir, ls_examcode))).isFile() &&
                          QFileInfo(paths::resolve(paths::examinee_folder(testdir, ls_examcode))).isDir();
    if (!onThisPc) {
        messagebox(kTitle, QStringLiteral("考号") + ls_examcode + QStringLiteral("的试卷不在本机上，无法重新评分。"),
                   mb_icon::stopsign);
        return;
    }
    gs_examcode = ls_examcode;
    open_window<w_pingfen>();
    close_window();
}

void w_dbmanager::cb_6_clicked()
{
    // Opens in the user's home folder, whatever folder the program was started from.
    const QString start = import_start_folder().isEmpty() ? QDir::homePath() : import_start_folder();
    QFileDialog dlg(this, QStringLiteral("选择题库文件"), start, QStringLiteral("考生库文件文件 (*.mdb)"));
    qtchinese::localise(dlg);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("MDB"));
    const bool chosen = dlg.exec() == QDialog::Accepted && dlg.selectedFiles().size() == 1;
    const QString file = chosen ? dlg.selectedFiles().first() : QString();
    // Only an existing regular file whose path can stand in the data source.
    const QFileInfo fi(file);
    if (!chosen || !fi.isFile() || file.contains(QLatin1Char('\n')) || file.contains(QLatin1Char('\r'))) {
        messagebox(QStringLiteral("对不起"), QStringLiteral("您没能选择正确地文件"));
        return;
    }
    sqlca.disconnect();
    m_reportedBroken = false;
    import_roster(fi.absoluteFilePath());
    // Whatever happened, the exam database is connected again, the transfer
    // connection released and the page and lists show the database as it is.
    if (!sqlca.connected() && sqlca.connect() != 0 && !m_reportedBroken)
        messagebox(QStringLiteral("对不起"), QStringLiteral("您的工程文件可能已经损坏，请您重新建立工程。"), mb_icon::stopsign);
    scoretoa.disconnect();
    cb_6->setVisible(true);
    hpb_1->setVisible(false);
    gengxin();
}

void w_dbmanager::import_roster(const QString& file)
{
    const QString sorry = QStringLiteral("对不起");
    if (registry::set_string(kBakupKey, QStringLiteral("DBQ"), file) != 1) {
        messagebox(sorry, data_source_failure() + QStringLiteral("\r\n没有导入。"), mb_icon::stopsign);
        return;
    }
    if (scoretoa.connect() == -1) {
        messagebox(sorry, QStringLiteral("您所选择的数据库可能已经损坏，请您选择其他文件。"), mb_icon::stopsign);
        return;
    }
    QVariantList count{0};
    scoretoa.selectinto(QStringLiteral("SELECT COUNT(examcode) FROM xuesheng"), {}, count);
    if (scoretoa.in_use()) {
        // Held by another program: its data is there, just not to be read now.
        messagebox(sorry, scoretoa.sqlerrtext + QStringLiteral("\r\n没有导入。"), mb_icon::stopsign);
        return;
    }
    if (scoretoa.sqlcode == -1 || count.value(0).toLongLong() == 0) {
        messagebox(sorry, QStringLiteral("您所选择的数据库没有考生数据！") + scoretoa.sqlerrtext, mb_icon::stopsign);
        return;
    }

    // The whole roster is read and checked before anything is changed.
    rostercopy text;
    const bool direct = text.read(file, count.value(0).toLongLong());
    QVariantList values; // six values a row, one row after the other, when not read straight
    QList<bool> cut;     // two a row: the number, the name held a NUL (the data source cuts it off)
    QList<int> blobs;    // a row's columns stored as BLOBs, one bit each (the data source hands them as "X'...'")
    if (!direct) {
        QSqlQuery ksdata = scoretoa.cursor(QStringLiteral(
            "SELECT examcode, schno, sname, sex, zhye, xueyuan, instr(CAST(examcode AS BLOB), x'00') > 0, "
            "instr(CAST(sname AS BLOB), x'00') > 0, (typeof(examcode) = 'blob') + 2 * (typeof(schno) = 'blob') + "
            "4 * (typeof(sname) = 'blob') + 8 * (typeof(sex) = 'blob') + 16 * (typeof(zhye) = 'blob') + "
            "32 * (typeof(xueyuan) = 'blob') FROM xuesheng"));
        while (scoretoa.sqlcode == 0 && ksdata.next()) {
            for (int c = 0; c < 6; ++c) values << ksdata.value(c);
            cut << ksdata.value(6).toBool() << ksdata.value(7).toBool();
            blobs << ksdata.value(8).toInt();
        }
        if (scoretoa.sqlcode != 0 || (ksdata.lastError().isValid() && ksdata.lastError().type() != QSqlError::NoError)) {
            const QString err = scoretoa.sqlcode != 0 ? scoretoa.sqlerrtext : ksdata.lastError().text();
            messagebox(QStringLiteral("数据库连接错误!"), err);
            return;
        }
        ksdata.finish();
    }
    auto value = [&](qsizetype row, int column) {
        return direct ? text.text(row, column) : values[6 * row + column].toString();
    };
    QSet<QString> seen;
    QString problem;
    const qsizetype rows = direct ? text.rows() : values.size() / 6;
    seen.reserve(rows);
    for (qsizetype i = 0; i < rows && problem.isEmpty(); ++i) {
        const QString code = value(i, 0);
        const QString name = value(i, 2);
        const QString folded = code.toLower();
        // A BLOB is no text: its "X'...'" form would be stored as a name or number.
        for (int c = 0; c < 6 && !direct && problem.isEmpty(); ++c)
            if (blobs[i] & (1 << c))
                problem = examinee(i) + QStringLiteral("的") + QString::fromUtf8(kRosterColumns[c]) +
                          QStringLiteral("不是文本（以二进制数据存储）。");
        if (problem.isEmpty()) problem = examcode_problem(code, !direct && cut[2 * i], i);
        if (!problem.isEmpty()) break;
        const qsizetype known = seen.size();
        seen.insert(folded);
        if (seen.size() == known)
            problem = QStringLiteral("准考证号“") + code + QStringLiteral("”重复出现。");
        else
            problem = name_problem(name, !direct && cut[2 * i + 1], i);
    }
    if (!problem.isEmpty()) {
        messagebox(sorry, QStringLiteral("您所选择的数据库中的考生数据有误，没有导入：\r\n") + problem, mb_icon::stopsign);
        return;
    }

    if (sqlca.connect() == -1) {
        messagebox(sorry, QStringLiteral("您的工程文件可能已经损坏，请您重新建立工程。"), mb_icon::stopsign);
        m_reportedBroken = true;
        return;
    }
    if (messagebox(QStringLiteral("警告"), QStringLiteral("您所选择的此项功能会清除您的考生信息，是否继续？"),
                   mb_icon::stopsign, mb_buttons::yesno, 2) != 1)
        return;

    hpb_1->setRange(0, int(rows));
    hpb_1->setValue(0);
    hpb_1->setVisible(true);
    cb_6->setVisible(false);
    // The bar moves in steps of a hundredth, not once per row, and is drawn
    // again at most every kBarRedraw ms: each step is drawn at once.
    const qsizetype step = qMax<qsizetype>(1, rows / 100);
    qsizetype shown = 0;
    QElapsedTimer sinceShown;
    auto show_progress = [&](qsizetype done) {
        if (done / step != shown / step && (!sinceShown.isValid() || sinceShown.elapsed() >= kBarRedraw)) {
            hpb_1->setValue(int(done));
            shown = done;
            sinceShown.start();
        }
    };
    // The old roster goes and the new one comes in one unit: a failure on the
    // way leaves the old roster whole.
    const QString database = direct ? sqlca.sqlite_file() : QString();
    QString error;
    bool ok;
    if (!database.isEmpty()) {
        ok = text.replace_roster(database, show_progress, error);
    } else {
        if (direct) values = text.values();
        ok = in_one_unit(sqlca, [&] {
            for (const char* table : {"ksfshk", "ksksxx", "ksxx"})
                if (!sqlca.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table))) return false;
            // Many rows to a statement, each statement prepared once and its
            // values bound again for every block of rows: the data source's
            // cost is per statement run, not per value.
            static const int order[] = {0, 2, 3, 4, 1, 5};
            const QString head =
                QStringLiteral("INSERT INTO ksxx (examcode, stuname, stusex, stuline, stuno, stuschool) VALUES ");
            const QString marks = QStringLiteral("(?, ?, ?, ?, ?, ?)");
            QSqlQuery insert(QSqlDatabase::database(sqlca.connection_name(), false));
            int prepared = 0; // rows of the statement in insert
            auto failed = [&] {
                sqlca.set_failure(insert.lastError().text());
                return false;
            };
            qsizetype done = 0;
            while (done < rows) {
                const int block = int(qMin<qsizetype>(kInsertBlock, rows - done));
                if (block != prepared) {
                    QString sql = head + marks;
                    for (int i = 1; i < block; ++i) sql += QStringLiteral(", ") + marks;
                    if (!insert.prepare(sql)) return failed();
                    prepared = block;
                }
                for (int i = 0; i < block; ++i)
                    for (int c = 0; c < 6; ++c) insert.bindValue(i * 6 + c, values[6 * (done + i) + order[c]]);
                if (!insert.exec()) return failed();
                done += block;
                show_progress(done);
            }
            return true;
        });
        error = sqlca.sqlerrtext;
    }
    // A failed import is never followed by the box of a finished one.
    if (!ok) {
        messagebox(QStringLiteral("数据库连接错误!"), error + QStringLiteral("\r\n原有的考生数据没有改变。"));
        return;
    }
    hpb_1->setValue(int(rows));
    messagebox(QStringLiteral("完成"), QStringLiteral("导入操作结束！"));
}

void w_dbmanager::cb_7_clicked()
{
    cb_7->setEnabled(false);
    const QString broken = QStringLiteral("初始化操作对象错误，可能系统已经被破坏。");
    oleobject files, probe;
    if (files.connecttonewobject(QStringLiteral("PathKit.pathops")) != 0 ||
        probe.connecttonewobject(QStringLiteral("DiskProbe.floppy")) != 0) {
        messagebox(QStringLiteral("错误"), broken, mb_icon::stopsign);
    } else {
        messagebox(QStringLiteral("请插入软盘"), QStringLiteral("请将软盘插入驱动器，并确定软盘未被写保护!"),
                   mb_icon::exclamation);
        probe.set("xk_existfloppy", true);
        if (!probe.get("xk_existfloppy").toBool())
            messagebox(QStringLiteral("错误"), QStringLiteral("驱动器A里面没有软盘！请插入磁盘然后再进行软盘收分"),
                       mb_icon::stopsign);
        else
            collect_scores(files);
    }
    files.disconnectobject();
    probe.disconnectobject();
    cb_7->setEnabled(true);
}

void w_dbmanager::collect_scores(oleobject& files)
{
    const QString error = QStringLiteral("错误");
    const QString cannotWrite = QStringLiteral("无法向磁盘写入数据");
    const QString folder = paths::floppy_folder();
    const QString target = paths::resolve(folder + QStringLiteral("/qorv.mdb"));
    // What a killed collection left on the disk: its temporary, a whole copy of
    // the scores. The disk goes from PC to PC, so a young one may be another
    // PC's living write and stays for a later collection.
    remove_durable_leftovers(folder, 60, QFileInfo(target).fileName());
    // The file is put together in a work folder on this PC and reaches the disk
    // in one durable replace, so the disk holds the old file or the whole new one.
    // A killed collection's work folder goes at the next start.
    work_folder work;
    if (!work.isValid()) {
        messagebox(error, cannotWrite + QStringLiteral("：无法建立临时文件夹。") + work.errorString());
        return;
    }
    const QString part = work.filePath(QStringLiteral("qorv.mdb"));
    files.set("xk_filename", target);
    files.set("xk_fileattrib", 0);
    scoretoa.disconnect();
    auto fail = [&](const QString& text) {
        scoretoa.rollback();
        scoretoa.disconnect();
        QString shown = text;
        if (registry::set_string(kBakupKey, QStringLiteral("DBQ"), target) != 1) shown += QStringLiteral("\r\n") + data_source_failure();
        messagebox(error, shown);
    };
    if (registry::set_string(kBakupKey, QStringLiteral("DBQ"), part) != 1) {
        messagebox(error, data_source_failure() + QStringLiteral("\r\n没有收分。"));
        return;
    }
    // The disk may be shared by several PCs collecting at once: the merged file
    // replaces the disk's only while the disk still holds what was copied
    // (checked under the file's lock, which also keeps out collections of this
    // PC); otherwise the merge starts again from the file now there, so no
    // collection's rows are lost.
    for (int attempt = 0; attempt < kCollectAttempts; ++attempt) {
        const bool exists = files.get("xk_isexistfile").toBool();
        QFile::remove(part);
        files.set("xk_pfrom", exists ? target : paths::resolve(gs_path + QStringLiteral("dbase.mdb")));
        files.set("xk_pto", part);
        files.set("xk_act", 576);
        files.set("xk_op", 2);
        if (!QFileInfo(part).isFile()) {
            fail(cannotWrite);
            return;
        }
        // What the disk held when it was copied: the digest of its bytes, or
        // none when there was no file.
        QByteArray copied;
        if (exists) {
            QFile f(part);
            if (!f.open(QIODevice::ReadOnly) || (copied = digest(f)).isEmpty()) {
                fail(cannotWrite + QStringLiteral("：") + f.errorString());
                return;
            }
        }
        if (collect_copied_hook()) collect_copied_hook()();
        // The database's text follows (it may itself begin with "数据库文件").
        const QString cannotConnect = QStringLiteral("无法连接数据库：");
        if (scoretoa.connect() != 0) {
            fail(cannotConnect + scoretoa.sqlerrtext);
            return;
        }
        QSqlQuery ksdata = sqlca.cursor(QStringLiteral("SELECT ") + kScoreColumns + QStringLiteral(" FROM ksfshk"));
        if (sqlca.sqlcode != 0) {
            fail(cannotConnect + sqlca.sqlerrtext);
            return;
        }
        if (!scoretoa.begin()) {
            fail(cannotWrite + scoretoa.sqlerrtext);
            return;
        }
        // One disk goes from PC to PC: a row already on it stays as it is, and
        // only examinees it does not hold yet are added.
        int kept = 0;
        while (ksdata.next()) {
            QVariantList row;
            for (int c = 0; c < 12; ++c) row << ksdata.value(c);
            QVariantList found{0};
            if (!scoretoa.selectinto(QStringLiteral("SELECT COUNT(*) FROM ksfshk WHERE examcode = ?"), {row[0]}, found)) {
                fail(cannotWrite + scoretoa.sqlerrtext);
                return;
            }
            if (found.value(0).toLongLong() > 0) {
                ++kept;
                continue;
            }
            if (!scoretoa.exec(kInsertScoreRow, row)) {
                fail(cannotWrite + scoretoa.sqlerrtext);
                return;
            }
        }
        if (ksdata.lastError().isValid() && ksdata.lastError().type() != QSqlError::NoError) {
            fail(cannotConnect + ksdata.lastError().text());
            return;
        }
        ksdata.finish();
        if (!scoretoa.commit()) {
            fail(cannotWrite + scoretoa.sqlerrtext);
            return;
        }
        scoretoa.disconnect();
        QFile built(part);
        QString why;
        if (!built.open(QIODevice::ReadOnly)) why = built.errorString();
        const QByteArray bytes = built.readAll();
        if (!why.isEmpty() || bytes.size() != built.size()) {
            fail(cannotWrite + QStringLiteral("：") + why);
            return;
        }
        const disk_write written = replace_if_unchanged(target, copied, bytes, &why);
        if (written == disk_write::changed) continue; // merged again into the file now there
        if (written == disk_write::busy) {
            fail(cannotWrite + QStringLiteral("：“") + target + QStringLiteral("”正被另一个收分操作写入，请稍后重新收分。"));
            return;
        }
        if (written == disk_write::failed) {
            fail(cannotWrite + QStringLiteral("：") + why);
            return;
        }
        QString done = QStringLiteral("完成收分操作");
        if (kept > 0)
            done += QStringLiteral("\r\n软盘上已有%1个考生的成绩，保持原样，没有覆盖。").arg(kept);
        messagebox(QStringLiteral("完成"), done);
        if (registry::set_string(kBakupKey, QStringLiteral("DBQ"), target) != 1) messagebox(error, data_source_failure());
        return;
    }
    fail(cannotWrite + QStringLiteral("：“") + target +
         QStringLiteral("”在收分过程中一再被其他收分操作改动，本机的成绩没有写入，请重新收分。"));
}
