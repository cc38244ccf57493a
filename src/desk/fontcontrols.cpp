#include "desk/fontcontrols.h"

#include "platform/gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QWidget>
#include <algorithm>

namespace fontcontrols {

QStringList sizes_panel()
{
    return {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
            QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
            QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
}

QStringList sizes_choice()
{
    return {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
            QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("36"), QStringLiteral("48"),
            QStringLiteral("72")};
}

QStringList faces()
{
    return {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("幼圆"), QStringLiteral("隶书"),
            QStringLiteral("楷体_GB2312")};
}

QStringList faces_sorted()
{
    QStringList f = faces();
    std::sort(f.begin(), f.end(), [](const QString& a, const QString& b) { return gbk::encode(a) < gbk::encode(b); });
    return f;
}

QFont default_font()
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    return f;
}

void size_chosen(QWidget* mle_1, const QString& sizeText)
{
    bool ok = false;
    const int size = (QStringLiteral("-") + sizeText).toInt(&ok);
    if (!ok || size >= 0) return; // the list holds only its numbers
    QFont f = mle_1->font();
    f.setPointSize(-size);
    mle_1->setFont(f);
}

void face_chosen(QWidget* mle_1, const QString& face)
{
    QFont f = mle_1->font();
    f.setFamilies({face});
    mle_1->setFont(f);
}

void italic_clicked(QWidget* mle_1, bool ticked)
{
    QFont f = mle_1->font();
    f.setItalic(ticked);
    mle_1->setFont(f);
}

void bold_clicked(QWidget* mle_1, bool ticked)
{
    QFont f = mle_1->font();
    f.setWeight(ticked ? QFont::Bold : QFont::Normal);
    mle_1->setFont(f);
}

void default_clicked(QComboBox* ddlb_1, QComboBox* ddlb_2, QCheckBox* cbx_2, QCheckBox* cbx_1, QWidget* mle_1)
{
    ddlb_1->setCurrentIndex(ddlb_1->findText(QStringLiteral("宋体")));
    face_chosen(mle_1, ddlb_1->currentText());
    ddlb_2->setCurrentIndex(ddlb_2->findText(QStringLiteral("9")));
    size_chosen(mle_1, ddlb_2->currentText());
    cbx_2->setChecked(false);
    italic_clicked(mle_1, cbx_2->isChecked());
    cbx_1->setChecked(false);
    bold_clicked(mle_1, false);
}

void prepare(QComboBox* ddlb_1, QComboBox* ddlb_2, QCheckBox* cbx_2, QCheckBox* cbx_1, bool panel)
{
    const QFont normal = default_font();
    QFont bold = normal;
    bold.setWeight(QFont::Bold);

    ddlb_1->setEditable(false);
    ddlb_1->setFont(normal);
    ddlb_1->addItems(panel ? faces_sorted() : faces());
    ddlb_1->setCurrentIndex(ddlb_1->findText(QStringLiteral("宋体")));

    ddlb_2->setEditable(false);
    ddlb_2->setFont(bold);
    ddlb_2->addItems(panel ? sizes_panel() : sizes_choice());
    ddlb_2->setCurrentIndex(ddlb_2->findText(QStringLiteral("9")));
    ddlb_2->setMaxVisibleItems(10);

    cbx_2->setText(QStringLiteral("斜体"));
    cbx_2->setFont(normal);
    cbx_2->setChecked(false);
    cbx_2->setFocusPolicy(Qt::ClickFocus); // no tab stop
    cbx_1->setText(QStringLiteral("粗体"));
    cbx_1->setFont(normal);
    cbx_1->setChecked(false);
    cbx_1->setFocusPolicy(Qt::ClickFocus);
}

} // namespace fontcontrols
