#pragma once
// The address test window: its button shows the PC's IP address as the socket
// control reads it; its drop-down list reports the position of the entry
// chosen. Nothing in the system opens it.
#include "platform/pbwindow.h"

class QComboBox;
class QPushButton;

class ww : public pbwindow {
    Q_OBJECT
public:
    explicit ww(QWidget* parent = nullptr);

    void ddlb_1_selectionchanged(int index); // index: 1 for the first entry
    void cb_1_clicked();                     // the address query

    QComboBox* ddlb_1;
    QPushButton* cb_1;
};
