#pragma once
// The exam-mode login: the examinee types his admission-ticket number; the
// window looks it up in the roster (ksxx) and the examination records (ksksxx)
// and takes one of three roads: a first login prepares the paper and opens the
// examination window, a second login goes to the invigilator's second-login
// window, an examinee already graded is refused. Ctrl+F9 to Ctrl+F12 lead to
// the administrator login; the exit button ends the program.
//
// The question-sheet login (w_login_xk) is this window with a sheet list; it
// overrides the hooks below.
#include "platform/pbwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class w_login_ks : public pbwindow {
    Q_OBJECT
public:
    explicit w_login_ks(QWidget* parent = nullptr);

    void open_event() override;
    // The administrator shortcut: Ctrl alone with F9, F10, F11 or F12.
    void key(int key, Qt::KeyboardModifiers keyflags);

    void cb_1_clicked(); // one login attempt
    void cb_2_clicked(); // exit

    // Esc is the exit button.
    void reject() override;

    QLabel* p_1;
    QLabel* st_1;
    QLineEdit* sle_1;
    QLabel* p_2;
    QPushButton* cb_1;
    QPushButton* cb_2;

protected:
    // Called at the start of an attempt once both buttons are disabled.
    virtual void begin_attempt() {}
    // The windows a confirmed second login and the shortcut open.
    virtual void open_relogin();
    virtual void open_admin_login();

    void keyPressEvent(QKeyEvent* e) override;

private:
    // The attempt's roads; each returns true when the window hands over.
    bool attempt();
    bool first_login(const QString& info);
    bool second_login(const QString& info);
};
