#pragma once
// The second-login window of the question-sheet login: w_relogin_ks whose
// Back returns to w_login_xk.
#include "login/w_relogin_ks.h"

class w_relogin_xk : public w_relogin_ks {
    Q_OBJECT
public:
    explicit w_relogin_xk(QWidget* parent = nullptr);

protected:
    void open_login() override;
};
