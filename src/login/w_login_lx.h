#pragma once
// The practice login: the student picks a question number for each operation
// module (or leaves it out) and whether the single-choice questions are
// included; the login stores the choice in god.ini, has the paper prepared and
// opens the examination window.
#include "platform/pbwindow.h"

class QComboBox;
class QLabel;
class QPushButton;

class w_login_lx : public pbwindow {
    Q_OBJECT
public:
    explicit w_login_lx(QWidget* parent = nullptr);

    void open_event() override;

    void cb_1_clicked(); // login
    void cb_2_clicked(); // exit

    // Esc is the exit button.
    void reject() override;

    // The practice examinee number.
    static constexpr const char* practice_examcode = "11111111111";

    QLabel* p_1;
    QLabel* st_1;
    QLabel *st_2, *st_3, *st_4, *st_5, *st_6, *st_7, *st_8, *st_9, *st_10;
    QComboBox *ddlb_1, *ddlb_2, *ddlb_3, *ddlb_4, *ddlb_5, *ddlb_6, *ddlb_7, *ddlb_8, *ddlb_9;
    QLabel* p_3;
    QPushButton* cb_1;
    QPushButton* cb_2;
};
