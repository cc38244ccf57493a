#pragma once
// The single-choice answer page: the drawn single-choice questions, one on
// screen at a time, answered with four radio buttons; every answer is written
// to exam.ini at the click that gives it; with "自动跳题" ticked an answer moves
// on to the next question.
#include "pages/choice_page.h"

class uo_selsin : public choice_page {
    Q_OBJECT
public:
    explicit uo_selsin(QWidget* parent = nullptr);

    void rb_1_clicked() override { answer(1); }
    void rb_2_clicked() override { answer(2); }
    void rb_3_clicked() override { answer(3); }
    void rb_4_clicked() override { answer(4); }

private:
    void answer(int k);
};
