#pragma once
// The multiple-choice answer page: the drawn multiple-choice questions, one on
// screen at a time, answered with four check boxes ticked independently; every
// tick and untick stores the whole answer code in exam.ini at once; "下一题"
// moves on to the next question.
#include "pages/choice_page.h"

class uo_selmul : public choice_page {
    Q_OBJECT
public:
    explicit uo_selmul(QWidget* parent = nullptr);

    pagekit::clickable_text* st_2 = nullptr; // "下一题"

    void rb_1_clicked() override { toggle(1); }
    void rb_2_clicked() override { toggle(2); }
    void rb_3_clicked() override { toggle(3); }
    void rb_4_clicked() override { toggle(4); }
    void st_2_clicked();

private:
    void toggle(int k);
};
