#pragma once
// The administrator login of the question-sheet login: the twin of
// w_login_score whose Back returns to the question-sheet login.
#include "admin/w_login_score.h"

class w_login_scorexk : public w_login_score {
    Q_OBJECT
public:
    explicit w_login_scorexk(QWidget* parent = nullptr) : w_login_score(parent) {}

protected:
    void open_back_window() override;
};
