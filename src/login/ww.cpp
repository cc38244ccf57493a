#include "login/ww.h"

#include "scorenet/winsock.h"
#include "shared/messagebox.h"

#include <QComboBox>
#include <QPalette>
#include <QPushButton>

ww::ww(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    set_background(this, palette().color(QPalette::Button));

    ddlb_1 = new QComboBox(this);
    ddlb_1->setObjectName(QStringLiteral("ddlb_1"));
    ddlb_1->setEditable(false);
    ddlb_1->setFont(QFont(QStringLiteral("Arial"), 10));
    ddlb_1->addItems({QStringLiteral("dasfasd"), QStringLiteral("asdf"), QStringLiteral("asd"), QStringLiteral("fas"),
                      QStringLiteral("df"), QStringLiteral("asdf"), QStringLiteral("asdfasdfasdf")});
    ddlb_1->setCurrentIndex(-1); // nothing chosen until the user picks an entry
    // The list drops down below the field; the field keeps one line's height.
    place_units(ddlb_1, 567, 400, 1550, 400);
    ddlb_1->resize(ddlb_1->width(), ddlb_1->sizeHint().height());

    cb_1 = new QPushButton(QStringLiteral("none"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_1->setFont(QFont(QStringLiteral("Arial"), 10));
    cb_1->setAutoDefault(false);
    place_units(cb_1, 219, 16, 402, 112);

    setTabOrder(cb_1, ddlb_1);
    connect(ddlb_1, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) ddlb_1_selectionchanged(i + 1);
    });
    connect(cb_1, &QPushButton::clicked, this, &ww::cb_1_clicked);

    resize_units(2533, 1408);
}

void ww::ddlb_1_selectionchanged(int index) { messagebox(QString::number(index), QString()); }

void ww::cb_1_clicked()
{
    // The socket control is part of the program, so creating it cannot fail.
    winsock sock;
    messagebox(QString(), sock.localip());
}
