#include "desk/uo_showtiqian.h"

#include "app/globals.h"
#include "desk/copyguard.h"
#include "desk/fontcontrols.h"
#include "desk/layout.h"
#include "desk/readonly_mle.h"
#include "platform/gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPalette>
#include <QPushButton>

namespace {
const QColor kGrey(240, 240, 240);
const int kBoxY = 116; // layout units: the box starts below the font row

void setControlBackground(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Button, c);
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}
} // namespace

uo_showtiqian::uo_showtiqian(QWidget* parent) : QWidget(parent)
{
    set_background(this, Qt::white);
    setFont(fontcontrols::default_font());
    ::place_units(this, 0, 0, 1659, 1176);

    cb_1 = new QPushButton(QStringLiteral("默认"), this);
    ::place_units(cb_1, 1349, 24, 187, 76);
    ddlb_2 = new QComboBox(this);
    ::place_units(ddlb_2, 1088, 24, 201, 76);
    ddlb_1 = new QComboBox(this);
    ::place_units(ddlb_1, 535, 24, 521, 76);
    cbx_2 = new QCheckBox(this);
    ::place_units(cbx_2, 283, 36, 206, 60);
    cbx_1 = new QCheckBox(this);
    ::place_units(cbx_1, 59, 36, 201, 60);
    mle_1 = new readonly_mle(this);
    ::place_units(mle_1, 0, kBoxY, 1655, 580);
    mle_1->setFont(fontcontrols::default_font());
    mle_1->setText(QStringLiteral("none"));
    install_copy_guard(mle_1);

    fontcontrols::prepare(ddlb_1, ddlb_2, cbx_2, cbx_1, true);
    cb_1->setFont(fontcontrols::default_font());
    // Tab order: face list, size list, default button.
    setTabOrder(ddlb_1, ddlb_2);
    setTabOrder(ddlb_2, cb_1);

    connect(cb_1, &QPushButton::clicked, this, &uo_showtiqian::cb_1_clicked);
    connect(ddlb_2, &QComboBox::activated, this, [this](int i) { ddlb_2_selectionchanged(i + 1); });
    connect(ddlb_1, &QComboBox::activated, this, [this](int i) { ddlb_1_selectionchanged(i + 1); });
    connect(cbx_2, &QCheckBox::clicked, this, &uo_showtiqian::cbx_2_clicked);
    connect(cbx_1, &QCheckBox::clicked, this, &uo_showtiqian::cbx_1_clicked);

    constructor();
}

void uo_showtiqian::constructor()
{
    for (QWidget* w : {static_cast<QWidget*>(ddlb_1), static_cast<QWidget*>(ddlb_2), static_cast<QWidget*>(cbx_1),
                       static_cast<QWidget*>(cbx_2)})
        setControlBackground(w, kGrey);
}

void uo_showtiqian::place_units(int x, int y, int width, int height) { ::place_units(this, x, y, width, height); }

void uo_showtiqian::fit_box()
{
    mle_1->setBackground(kGrey);
    mle_1->setGeometry(0, pbwindow::uy_to_px(kBoxY), width(), height() - pbwindow::uy_to_px(kBoxY));
}

// Reads one text large object; a question that is missing (or null) shows no
// text, never the text of an earlier question.
void uo_showtiqian::show_blob_text(const QString& sql, const QVariantList& binds)
{
    QByteArray blob;
    sqlca.selectblob(sql, binds, blob);
    if (sqlca.sqlcode != 0) blob.clear();
    mle_1->setText(gbk::decode(blob));
    fit_box();
    if (!ifshow) mle_1->setText(QStringLiteral("题目说明请参见题签。"));
}

void uo_showtiqian::init(const QString& filetype, short fileid)
{
    show_blob_text(QStringLiteral("SELECT ans_txt FROM ans_k WHERE ans_type = ? AND ans_id = ?"),
                   {filetype, int(fileid)});
}

void uo_showtiqian::init3(short typeid_)
{
    show_blob_text(QStringLiteral("SELECT type_txt FROM net_k WHERE type_id = ?"), {int(typeid_)});
}

QString uo_showtiqian::instructions_text()
{
    if (!ifshow) return QStringLiteral("题目说明请参见题签。");
    const QString br = QStringLiteral("\r\n");
    const QString pair = gbk::decode(QByteArray("\xA3\xA0", 2));
    const QString tab = QStringLiteral("\t");
    QString t;
    t += tab + tab + QStringLiteral("考") + pair + QStringLiteral("试") + pair + QStringLiteral("系") + pair +
         QStringLiteral("统") + pair + QStringLiteral("说") + pair + QStringLiteral("明：") + br + br;
    t += QStringLiteral("开始进行考试前，请先阅读以下说明信息，然后再开始操作：") + br + br;
    t += pair + QStringLiteral("1、请考生认真察看“考生文件夹”路径，操作题目（客观题目除外）所需文件均存放在该目录下。") + br + br;
    t += pair + QStringLiteral("2、桌面顶端的状态栏显示考生剩余时间信息。") + br + br;
    t += pair + QStringLiteral("3、考生需要结束答题时，请单击状态栏上的“退出”按钮（退出之后不能继续本次考试）。") + br + br;
    t += pair + QStringLiteral("4、单击各个标签察看各部分考试内容。") + br + br;
    const long sum = long(wincz) + word + excel + ppt + fp + outlook + net;
    if (sum != 0) {
        t += QStringLiteral("考生文件夹具有下列样式的目录结构：") + br + br;
        const QString blanks(16, QLatin1Char(' '));
        const QStringList lines{QStringLiteral("考生文件夹━━━┳━━Winkt"), blanks + QStringLiteral("┃"),
                                blanks + QStringLiteral("┣━━Wordkt"), blanks + QStringLiteral("┃"),
                                blanks + QStringLiteral("┣━━Excelkt"), blanks + QStringLiteral("┃"),
                                blanks + QStringLiteral("┣━━Powpitkt"), blanks + QStringLiteral("┃"),
                                blanks + QStringLiteral("┣━━Netkt"), blanks + QStringLiteral("┃"),
                                blanks + QStringLiteral("┗━━Fropkt")};
        for (const QString& l : lines) t += tab + l + br;
    }
    t += br + QStringLiteral("试题中的文件及文件夹名均不区分大小写。");
    return t;
}

void uo_showtiqian::init2()
{
    mle_1->setText(instructions_text());
    fit_box();
}

void uo_showtiqian::cb_1_clicked() { fontcontrols::default_clicked(ddlb_1, ddlb_2, cbx_2, cbx_1, mle_1); }
void uo_showtiqian::ddlb_2_selectionchanged(int) { fontcontrols::size_chosen(mle_1, ddlb_2->currentText()); }
void uo_showtiqian::ddlb_1_selectionchanged(int) { fontcontrols::face_chosen(mle_1, ddlb_1->currentText()); }
void uo_showtiqian::cbx_2_clicked() { fontcontrols::italic_clicked(mle_1, cbx_2->isChecked()); }
void uo_showtiqian::cbx_1_clicked() { fontcontrols::bold_clicked(mle_1, cbx_1->isChecked()); }
