/*
 * Builds the examination window and its pages. The constructor creates the heading, a tab control
 * with the custom left strip, and all ten pages; each operation page takes its settings from a
 * five-field table row and loads its question text and picture list as it is built, through
 * lookupQuestionId, in exam mode from ksksxx via sqlca and otherwise from god.ini. open_event then
 * fixes the size, reads the examinee's name, hides the tabs whose module count is zero, and shows
 * the window before it opens the status bar. save_answers and page() serve the status bar's
 * hand-in, and tab_1_selectionchanged keeps the tab colours and the typing focus in step with the
 * selection.
 */
#include "desk/w_main.h"

#include "app/globals.h"
#include "desk/layout.h"
#include "desk/uo_showtiqian.h"
#include "desk/w_control.h"
#include "desk/w_picshow.h"
#include "pages/uo_selmul.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "shared/messagebox.h"
#include "shared/modules.h"

#include <QBitmap>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionTab>

namespace {

// Text colour of the selected tab; tab_1_selectionchanged sets it on the new tab and kTabBlack on
// the one left.
const QColor kTabBlue(0, 0, 255);
const QColor kTabBlack(0, 0, 0);
// Every tab gets this same width, whatever its text, since tabSizeHint and minimumTabSizeHint both
// return it.
const int kTabStripPx = 106; // the tab strip left of the pages (about 503 layout units)
const int kTabHeightPx = 36;
const int kIconPx = 24;

QFont interfaceFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    return f;
}

void whiteBackground(QWidget* w)
{
    set_background(w, Qt::white);
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QColor& colour, int x, int y, int w, int h)
{
    auto* l = new QLabel(text, parent);
    ::place_units(l, x, y, w, h);
    l->setFont(interfaceFont());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// A missing resource gives an empty icon, so the tab shows its text alone; with
// whiteIsTransparent, pure white pixels are masked out.
QIcon tabPicture(const QString& name, bool whiteIsTransparent = false)
{
    QPixmap pm(QStringLiteral(":/picsource/") + name);
    if (pm.isNull()) return {};
    if (whiteIsTransparent) pm.setMask(pm.createMaskFromColor(Qt::white, Qt::MaskInColor));
    return QIcon(pm);
}

// The question id of a module: exam mode from the examinee's ksksxx row,
// practice mode from god.ini. Answers false after a database error, which it
// reports; a missing row gives 0.
bool lookupQuestionId(const char* column, const char* godKey, int& id)
{
    // Reset first, so a missing row or an unread key leaves 0 rather than the caller's old value.
    id = 0;
    if (themode) {
        QVariantList out;
        // The column name is spliced into the SQL text; the callers here pass only constant names.
        sqlca.selectinto(QStringLiteral("SELECT %1 FROM ksksxx WHERE examcode = ?").arg(QLatin1String(column)),
                         {gs_examcode}, out);
        // Only -1 counts as an error; any other non-zero code, or an empty result, leaves id 0 and
        // still answers true.
        if (sqlca.sqlcode == -1) {
            messagebox(QStringLiteral("错误"), QStringLiteral("数据库读取错误！\n") + sqlca.sqlerrtext, mb_icon::stopsign,
                       mb_buttons::ok);
            return false;
        }
        if (sqlca.sqlcode == 0 && !out.isEmpty()) id = out.first().toInt();
        return true;
    }
    const QString godini = gs_path + QStringLiteral("god.ini");
    // A missing key gives "1"; text that is not a number gives 0 through toInt.
    id = profilestring(godini, QStringLiteral("exam"), QLatin1String(godKey), QStringLiteral("1")).trimmed().toInt();
    return true;
}

QString examIniPath()
{
    return paths::exam_ini_file(testdir, gs_examcode);
}

} // namespace

// ---- tab strip ----------------------------------------------------------------

lefttab_bar::lefttab_bar(QWidget* parent) : QTabBar(parent)
{
    setIconSize(QSize(kIconPx, kIconPx));
    setFont(interfaceFont());
    setExpanding(false);
    setUsesScrollButtons(false);
    setDrawBase(false);
    whiteBackground(this);
}

QSize lefttab_bar::tabSizeHint(int) const { return QSize(kTabStripPx, kTabHeightPx); }

void lefttab_bar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (int i = 0; i < count(); ++i) {
        // Tabs hidden by open_event are skipped, so absent modules leave no face in the strip.
        if (!isTabVisible(i)) continue;
        const QRect r = tabRect(i);
        const bool selected = i == currentIndex();
        // Tab face: white, framed; the selected tab opens onto its page.
        p.setPen(QColor(160, 160, 160));
        p.setBrush(selected ? QColor(255, 255, 255) : QColor(250, 250, 250));
        // The selected face reaches one pixel further right than the others, so that it touches
        // the page.
        p.drawRect(r.adjusted(2, 1, selected ? 1 : -1, -2));
        if (selected) {
            p.fillRect(QRect(r.left() + 2, r.top() + 2, 3, r.height() - 4), QColor(52, 104, 190));
            p.setPen(Qt::white);
            // The white line over the face's right edge erases the frame there, opening the tab
            // onto its page.
            p.drawLine(r.right(), r.top() + 2, r.right(), r.bottom() - 2);
        }
        const QIcon ic = tabIcon(i);
        // Icon centred vertically: with 36-pixel tabs and 24-pixel icons it sits (36 - 24) / 2 = 6
        // pixels below the tab top.
        const QRect iconRect(r.left() + 8, r.top() + (r.height() - kIconPx) / 2, kIconPx, kIconPx);
        if (!ic.isNull()) ic.paint(&p, iconRect);
        QColor c = tabTextColor(i);
        // A tab without a text colour falls back to the palette's window text.
        if (!c.isValid()) c = palette().color(QPalette::WindowText);
        p.setPen(c);
        p.setFont(font());
        // Text starts 4 pixels right of the icon and keeps a 2-pixel right margin: for a tab from
        // x 0 to 105, the icon ends at 31, so the text runs from 35 with width 105 - 31 - 6 = 68.
        const QRect textRect(iconRect.right() + 4, r.top(), r.right() - iconRect.right() - 6, r.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, tabText(i));
    }
}

lefttab_widget::lefttab_widget(QWidget* parent) : QTabWidget(parent), m_bar(new lefttab_bar(this))
{
    // The custom bar is installed before any tab is added, as QTabWidget needs.
    setTabBar(m_bar);
    // West puts the strip on the left; paintEvent draws each tab's text horizontally all the same.
    setTabPosition(QTabWidget::West);
    setFont(interfaceFont());
    setDocumentMode(false);
    whiteBackground(this);
}

// ---- task page of an operation module --------------------------------------

tabpage_module::tabpage_module(const module_page& m, short& count, bool noneText, QWidget* parent)
    : QWidget(parent), m_page(m), m_count(count)
{
    whiteBackground(this);
    setFont(interfaceFont());
    uo = new uo_showtiqian(this);
    uo->place_units(78, 32, 1810, 1176);
    st = makeLabel(this, QStringLiteral("选择要打开的图片文件："), palette().color(QPalette::WindowText), 82, 1272,
                   617, 48);
    ddlb = new QComboBox(this);
    ::place_units(ddlb, 709, 1260, 1184, 88);
    ddlb->setFont(interfaceFont());
    ddlb->setEditable(false);
    ddlb->setMaxVisibleItems(12);
    // Word and FrontPage show "none" until constructor clears it; a zero count or a failed lookup
    // keeps it.
    if (noneText) ddlb->setPlaceholderText(QStringLiteral("none"));
    ddlb->setCurrentIndex(-1);
    // activated gives a 0-based row; the handler gets the 1-based picture number that matches the
    // pic1..picN keys.
    connect(ddlb, &QComboBox::activated, this, [this](int i) { ddlb_selectionchanged(i + 1); });
    setTabOrder(uo, ddlb);
    constructor();
}

void tabpage_module::constructor()
{
    // A module with a zero count gets no question and no list; open_event hides its tab.
    if (m_count == 0) return;
    const QString examini = examIniPath();
    int id = 0;
    // After a database error the page keeps an empty panel and its untouched list.
    if (!lookupQuestionId(m_page.ksksxx_col, m_page.god_key, id)) return;
    uo->init(QLatin1String(m_page.ans_type), short(id));
    // The count of pictures is bounded, so that a damaged file cannot make the
    // page build an endless list.
    const QString memo = profilestring(examini, QLatin1String(m_page.section), QStringLiteral("picnum"),
                                       QStringLiteral("0"));
    // Values above max_item_count are cut to it; text that is not a number gives 0, which disables
    // the list.
    const long n = qBound(-1L, memo.trimmed().toLong(), long(max_item_count));
    ddlb->clear();
    ddlb->setPlaceholderText(QString());
    if (n == 0) {
        ddlb->setEnabled(false);
        return;
    }
    // Captions come from keys pic1..picN of the module's section; a missing key adds an empty
    // item, so the numbering holds.
    for (long i = 1; i <= n; ++i)
        ddlb->addItem(profilestring(examini, QLatin1String(m_page.section), QStringLiteral("pic") + QString::number(i),
                                    QString()));
    // No row is selected, so choosing any row, the first included, fires activated.
    ddlb->setCurrentIndex(-1);
}

void tabpage_module::ddlb_selectionchanged(int index)
{
    int id = 0;
    // The question id is read again at every choice, not kept from constructor.
    if (!lookupQuestionId(m_page.ksksxx_col, m_page.god_key, id)) return;
    w_picshow* viewer = open_window<w_picshow>();
    // index is the 1-based picture number passed from the activated handler.
    if (viewer) viewer->init(QLatin1String(m_page.ans_type), short(id), short(index));
}

// ---- network page -------------------------------------------------------------

tabpage_net::tabpage_net(QWidget* parent) : QWidget(parent)
{
    whiteBackground(this);
    setFont(interfaceFont());
    const QColor text = palette().color(QPalette::WindowText);
    const QColor red(255, 0, 0);

    cb_3 = new QPushButton(QStringLiteral("Internet Explorer[&I]"), this);
    ::place_units(cb_3, 1170, 1376, 699, 144);
    st_10 = makeLabel(this, QStringLiteral("必须从考试系统进入Internet Explorer！"), red, 82, 1452, 1029, 48);
    st_9 = makeLabel(this, QStringLiteral("单击右面的按钮启动Internet Explorer。"), text, 82, 1392, 1029, 48);
    p_2 = new QLabel(this);
    p_2->setPixmap(QPixmap(QStringLiteral(":/picsource/f_net.jpg")));
    ::place_units(p_2, 818, 8, 731, 160);
    st_8 = makeLabel(this, QStringLiteral("必须从考试系统进入Outlook Express！"), red, 82, 1288, 974, 52);
    p_1 = new QLabel(this);
    p_1->setPixmap(QPixmap(QStringLiteral(":/picsource/f_outlook.jpg")));
    ::place_units(p_1, 41, 8, 731, 160);
    st_7 = makeLabel(this, QStringLiteral("单击右面的按钮按钮启动Outlook Express。"), text, 82, 1224, 1083, 52);
    uo_6 = new uo_showtiqian(this);
    uo_6->place_units(64, 176, 1819, 996);
    cb_2 = new QPushButton(QStringLiteral("Outlook Express[&O]"), this);
    ::place_units(cb_2, 1170, 1204, 699, 148);
    for (QPushButton* b : {cb_2, cb_3}) b->setFont(interfaceFont());
    // Each picture label takes its image's own size; with no image it keeps its placed size.
    p_1->resize(p_1->pixmap().isNull() ? p_1->size() : p_1->pixmap().size());
    p_2->resize(p_2->pixmap().isNull() ? p_2->size() : p_2->pixmap().size());

    setTabOrder(cb_2, uo_6);
    setTabOrder(uo_6, cb_3);
    connect(cb_2, &QPushButton::clicked, this, &tabpage_net::cb_2_clicked);
    connect(cb_3, &QPushButton::clicked, this, &tabpage_net::cb_3_clicked);
    constructor();
}

void tabpage_net::constructor()
{
    // A zero network count leaves the question panel empty.
    if (net == 0) return;
    int id = 0;
    if (!lookupQuestionId("t_net", "net", id)) return;
    uo_6->init3(short(id));
}

bool tabpage_net::start_program(const QString& name)
{
    const QString path = paths::resolve(gs_path + name);
    const QFileInfo fi(path);
    // The file must exist and be executable before it is run; either failure is shown with the
    // full path and answers false.
    if (!fi.isFile() || !fi.isExecutable()) {
        messagebox(QStringLiteral("错误"), QStringLiteral("找不到程序：") + path, mb_icon::stopsign, mb_buttons::ok);
        return false;
    }
    if (!runtime::run(fi.absoluteFilePath(), {}, {})) {
        messagebox(QStringLiteral("错误"), QStringLiteral("无法启动程序：") + path, mb_icon::stopsign, mb_buttons::ok);
        return false;
    }
    return true;
}

void tabpage_net::cb_2_clicked() { start_program(QStringLiteral("mailstart.exe")); }
void tabpage_net::cb_3_clicked() { start_program(QStringLiteral("webstart.exe")); }

// ---- the examination window --------------------------------------------------

w_main::w_main(QWidget* parent) : pbwindow(kind::main, parent)
{
    // Title, system menu and close button only; closequery refuses the close until onoff is set.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    set_background(this, Qt::black);
    resize_units(2688, 1964);

    st_1 = new QLabel(this);
    ::place_units(st_1, 0, 0, 2473, 128);
    QFont hf(QStringLiteral("黑体"));
    hf.setPointSize(22);
    hf.setWeight(QFont::Normal);
    st_1->setFont(hf);
    st_1->setAlignment(Qt::AlignCenter);
    st_1->setAutoFillBackground(true);
    QPalette hp = st_1->palette();
    hp.setColor(QPalette::WindowText, QColor(255, 255, 0));
    hp.setColor(QPalette::Window, Qt::black);
    st_1->setPalette(hp);

    tab_1 = new lefttab_widget(this);
    ::place_units(tab_1, 0, 128, 2473, 1616);
    tab_1->tabBar()->setFocusPolicy(Qt::StrongFocus);

    // Every page is created, whatever the module counts say; each page loads
    // its own content as it is created. The open event hides the absent ones.
    tabpage_1 = new QWidget;
    whiteBackground(tabpage_1);
    uo_1 = new uo_showtiqian(tabpage_1);
    uo_1->place_units(37, 24, 1883, 1540);
    uo_1->init2();

    // Fields in struct order: for PowerPoint, exam mode reads column t_ppt, practice mode god.ini
    // key ppt, the panel gets type "ppt" and the captions come from section "ppt".
    static const tabpage_module::module_page pages[] = {
        {"wincz", "t_wincz", "wincz", "windows", "wincz"}, {"word", "t_word", "word", "word", "word"},
        {"excel", "t_excel", "excel", "excel", "excel"},   {"ppt", "t_ppt", "ppt", "ppt", "ppt"},
        {"fp", "t_fp", "fp", "FP", "FP"}};
    // The module count is passed by reference, so the page reads the global at construction.
    tabpage_2 = new tabpage_module(pages[0], wincz, false);
    tabpage_3 = new tabpage_module(pages[1], word, true);
    tabpage_4 = new tabpage_module(pages[2], excel, false);
    tabpage_5 = new tabpage_module(pages[3], ppt, false);
    tabpage_6 = new tabpage_module(pages[4], fp, true);
    tabpage_7 = new tabpage_net;
    // Typing and choice pages also start parentless and are adopted by addTab.
    tabpage_8 = new uo_typing(nullptr);
    tabpage_9 = new uo_selsin(nullptr);
    tabpage_10 = new uo_selmul(nullptr);
    for (QWidget* w : {static_cast<QWidget*>(tabpage_8), static_cast<QWidget*>(tabpage_9),
                       static_cast<QWidget*>(tabpage_10)})
        whiteBackground(w);

    tab_1->addTab(tabpage_1, tabPicture(QStringLiteral("m_shuoming.jpg")), QStringLiteral("说明"));
    tab_1->addTab(tabpage_2, tabPicture(QStringLiteral("m_wincz.jpg"), true), QStringLiteral("Windows"));
    tab_1->addTab(tabpage_3, tabPicture(QStringLiteral("m_word.jpg")), QStringLiteral("Word"));
    tab_1->addTab(tabpage_4, tabPicture(QStringLiteral("m_excel.jpg")), QStringLiteral("Excel"));
    tab_1->addTab(tabpage_5, tabPicture(QStringLiteral("m_ppt.jpg")), QStringLiteral("PowerPoint"));
    tab_1->addTab(tabpage_6, tabPicture(QStringLiteral("m_fp.jpg")), QStringLiteral("FrontPage"));
    tab_1->addTab(tabpage_7, tabPicture(QStringLiteral("m_net.jpg")), QStringLiteral("网络操作"));
    tab_1->addTab(tabpage_8, tabPicture(QStringLiteral("m_typing.jpg")), QStringLiteral("文字录入"));
    tab_1->addTab(tabpage_9, tabPicture(QStringLiteral("m_selsin.jpg")), QStringLiteral("单选题目"));
    tab_1->addTab(tabpage_10, tabPicture(QStringLiteral("m_selmul.jpg")), QStringLiteral("多选题目"));
    // Every tab gets an explicit text colour so paintEvent has a valid one before any selection
    // recolours it.
    const QColor windowText = tab_1->bar()->palette().color(QPalette::WindowText);
    for (int i = 0; i < tab_1->count(); ++i) tab_1->bar()->setTabTextColor(i, windowText);

    tab_1->setCurrentIndex(0);
    // m_current still holds the previous page number here, because tab_1_selectionchanged updates
    // it only when called; the signal's 0-based index becomes 1-based.
    connect(tab_1, &QTabWidget::currentChanged, this, [this](int index) {
        const int old = m_current;
        tab_1_selectionchanged(old, index + 1);
    });
    // The tab control's first selection, as it is created.
    tab_1_selectionchanged(0, 1);
}

// Numbers are 1-based and count hidden pages too; a number out of 1..count gives null.
QWidget* w_main::page(int number) const { return number >= 1 && number <= tab_1->count() ? tab_1->widget(number - 1) : nullptr; }

QStringList w_main::save_answers()
{
    QStringList missing;
    // Question numbers joined by "、": the list {3, 7} gives "3、7".
    const auto numbers = [](const QList<long>& list) {
        QStringList t;
        for (long n : list) t << QString::number(n);
        return t.join(QStringLiteral("、"));
    };
    // A page is asked only when its module count is non-zero; save_all answers the question
    // numbers it could not write.
    if (selsin != 0 && tabpage_9)
        if (const QList<long> left = tabpage_9->save_all(); !left.isEmpty())
            missing << QStringLiteral("单选题目第") + numbers(left) + QStringLiteral("题的答案");
    if (selmul != 0 && tabpage_10)
        if (const QList<long> left = tabpage_10->save_all(); !left.isEmpty())
            missing << QStringLiteral("多选题目第") + numbers(left) + QStringLiteral("题的答案");
    return missing;
}

QString w_main::examinee_folder_text() { return paths::examinee_folder(testdir, gs_examcode) + QStringLiteral("/"); }

void w_main::open_event()
{
    // The client area holds the heading and the tab control; the frame comes on
    // top of it (the outer size the window is centred with).
    setFixedSize(ux_to_px(2473), uy_to_px(128) + uy_to_px(1616));
    // Centred by the outer size, the client area plus 28 units across and 89 down for the frame:
    // 2501 by 1833 units.
    desk::centre_units(this, 2473 + 28, 128 + 1616 + 89);

    QString name;
    if (themode) {
        QVariantList out;
        sqlca.selectinto(QStringLiteral("SELECT stuname FROM ksxx WHERE examcode = ?"), {gs_examcode}, out);
        // Any non-zero code stops the examination: the window starts hidden and the application
        // restarts.
        if (sqlca.sqlcode != 0) {
            messagebox(QStringLiteral("错误"), QStringLiteral("读取数据出错！\n\r") + sqlca.sqlerrtext, mb_icon::stopsign,
                       mb_buttons::ok);
            set_start_hidden(true);
            restart_application();
            return;
        }
        name = out.isEmpty() ? QString() : out.first().toString();
    } else {
        name = QStringLiteral("我是谁");
    }
    const QString folder = examinee_folder_text();
    setWindowTitle(QStringLiteral("■-") + name + QStringLiteral("-") + folder);
    st_1->setText(QStringLiteral("考生目录：") + folder);
    fit_heading();

    tab_1->setTabVisible(0, true);
    // Entry i hides tab i + 1, so the instructions tab 0 always stays; a zero net count, for
    // instance, hides tab 6.
    const short* counts[] = {&wincz, &word, &excel, &ppt, &fp, &net, &wzlr, &selsin, &selmul};
    for (int i = 0; i < 9; ++i)
        if (*counts[i] == 0) tab_1->setTabVisible(i + 1, false);

    // The window is up before the status bar opens over it.
    show();
    open_window<w_control>();
}

void w_main::tab_1_selectionchanged(int oldindex, int newindex)
{
    m_current = newindex;
    // Page numbers are 1-based, tab indices 0-based; an oldindex of 0 (the first call) has no tab
    // to reset.
    tab_1->bar()->setTabTextColor(newindex - 1, kTabBlue);
    if (oldindex > 0) tab_1->bar()->setTabTextColor(oldindex - 1, kTabBlack);
    // Page 8 is text entry: its mle_2 box takes the focus, chosen at compile time as a member when
    // uo_typing has one, else found by object name; with neither, nothing happens.
    if (newindex == 8) {
        QWidget* box = nullptr;
        if constexpr (requires { tabpage_8->mle_2; }) box = tabpage_8->mle_2;
        else box = tabpage_8->findChild<QWidget*>(QStringLiteral("mle_2"));
        if (box) box->setFocus(Qt::TabFocusReason);
    }
}

// The heading uses its 22-point face; a folder path too long for the line is
// shown in a smaller size rather than cut off.
void w_main::fit_heading()
{
    QFont f = st_1->font();
    f.setPointSize(22);
    // Shrinks one point at a time while the text is wider than the label less 4 pixels, stopping
    // at 9 points even if it still overflows.
    while (f.pointSize() > 9 && QFontMetrics(f).horizontalAdvance(st_1->text()) > st_1->width() - 4)
        f.setPointSize(f.pointSize() - 1);
    st_1->setFont(f);
}

// A non-zero answer refuses the close while onoff is false; the status bar's hand-in sets onoff
// before closing this window.
int w_main::closequery() { return onoff ? 0 : 1; }

void w_main::close_event()
{
    // An open picture viewer is closed along with the examination window.
    w_picshow* viewer = window_var<w_picshow>();
    if (viewer && !viewer->is_closed()) viewer->close_window();
}
