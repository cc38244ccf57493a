/*
 * Lets an operator pick a number from 1 to 12, or type another, and writes it as the question for
 * eight module keys in the exam section of god.ini. It then stores the number as gs_tiqian and
 * closes.
 */
#include "login/w_givedornel.h"

#include "app/globals.h"
#include "platform/profile.h"
#include "shared/messagebox.h"

#include <QComboBox>
#include <QPushButton>

w_givedornel::w_givedornel(QWidget* parent) : pbwindow(kind::response, parent)
{
    setWindowTitle(QStringLiteral("Untitled"));
    setFixedSize(ux_to_px(2400), uy_to_px(352));

    const QFont arial(QStringLiteral("Arial"), 10);
    ddlb_1 = new QComboBox(this);
    ddlb_1->setObjectName(QStringLiteral("ddlb_1"));
    ddlb_1->setEditable(true);
    ddlb_1->setInsertPolicy(QComboBox::NoInsert);
    ddlb_1->setFont(arial);
    // The list offers 1 to 12; the box still accepts any typed text, and NoInsert keeps that text
    // out of the list.
    for (int i = 1; i <= 12; ++i) ddlb_1->addItem(QString::number(i));
    ddlb_1->setEditText(QStringLiteral("1"));
    ddlb_1->setGeometry(ux_to_px(315), uy_to_px(48), ux_to_px(1253), 24);

    cb_1 = new QPushButton(QStringLiteral("SELECT"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_1->setFont(arial);
    cb_1->setAutoDefault(false);
    place_units(cb_1, 1696, 44, 402, 112);
    setTabOrder(ddlb_1, cb_1);

    connect(cb_1, &QPushButton::clicked, this, &w_givedornel::cb_1_clicked);
}

void w_givedornel::open_event() { centre(); }

void w_givedornel::cb_1_clicked()
{
    const QString god = gs_path + QStringLiteral("god.ini");
    messagebox(god, god);
    const QString text = ddlb_1->currentText();
    for (const char* key : {"wincz", "word", "excel", "ppt", "fp", "outlook", "net", "wzlr"})
        setprofilestring(god, QStringLiteral("exam"), QLatin1String(key), text);
    bool ok = false;
    // Text that is not a whole number, such as an empty box, sets gs_tiqian to 0, while god.ini
    // still gets the text exactly as typed.
    const int n = text.trimmed().toInt(&ok);
    gs_tiqian = ok ? short(n) : 0;
    close_window();
}
