#pragma once
// The second-login window of the exam-mode login: after the invigilator's
// password the examinee goes on with the remaining time saved for him in
// ksksxx; the paper, exam.ini with his answers and his folders stay as they
// are. A paper handed in (no remaining time stored, or the hand-in mark of a
// record the database could not take) goes to the grading instead. Back returns to the login window. w_relogin_xk is the same window for
// the question-sheet login.
#include "platform/pbwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class w_relogin_ks : public pbwindow {
    Q_OBJECT
public:
    explicit w_relogin_ks(QWidget* parent = nullptr);

    void open_event() override;
    int closequery() override;

    void cb_1_clicked(); // confirm
    void cb_2_clicked(); // back

    // Esc is the Back button.
    void reject() override;

    bool i_off = false; // closing guard

    // True when the stored remaining time leaves none: the paper was handed
    // in (or its time ran out).
    static bool handed_in(const QString& lefttime);

    QLabel* st_1;
    QLabel* p_1;
    QLineEdit* sle_1;
    QPushButton* cb_1;
    QPushButton* cb_2;

protected:
    // The login window Back opens.
    virtual void open_login();
};
