#pragma once
// The administrator login: the invigilator password (system.ini loginpw)
// opens the data-management window; Back returns to the exam-mode login. The
// window closes only through its two buttons.
#include "platform/pbwindow.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class w_login_score : public pbwindow {
    Q_OBJECT
public:
    explicit w_login_score(QWidget* parent = nullptr);

    void open_event() override;
    int closequery() override;

    void cb_1_clicked(); // login
    void cb_2_clicked(); // back

    // Esc is the Back button.
    void reject() override;

    // How Back opens the login window the administrator came from. Those
    // windows belong to the login subsystem, which sets the openers; without
    // one Back only closes this window.
    using opener = std::function<void()>;
    static opener& login_ks_opener();
    static opener& login_xk_opener();

    bool i_off = false; // closing guard: set by the two buttons just before closing

    QLabel* p_1;
    QPushButton* cb_2;
    QPushButton* cb_1;
    QLineEdit* sle_1;
    QLabel* st_1;

protected:
    // The login window Back reopens.
    virtual void open_back_window();
};

// Opens the data-management window. Returns false, after telling the user,
// when it cannot be opened.
bool open_dbmanager();
