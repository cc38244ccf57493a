#pragma once
// The question-number setter: a small modal window that writes one question
// number for every module into god.ini and makes it the question-sheet number.
#include "platform/pbwindow.h"

class QComboBox;
class QPushButton;

class w_givedornel : public pbwindow {
    Q_OBJECT
public:
    explicit w_givedornel(QWidget* parent = nullptr);

    void open_event() override;
    void cb_1_clicked();

    QComboBox* ddlb_1;
    QPushButton* cb_1;
};
