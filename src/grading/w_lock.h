#pragma once
// The grading lock: a full-screen, topmost window that holds the keyboard and
// the mouse from the hand-in until an invigilator types the grading password.
// Nothing but the right password closes it.
#include "platform/pbwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class w_lock : public pbwindow {
    Q_OBJECT
public:
    explicit w_lock(QWidget* parent = nullptr);

    void open_event() override;
    int closequery() override;
    void close_event() override;

    void cb_1_clicked();

    // The closing guard.
    bool ifclose = false;

    QLabel* p_1;      // "lock1024.jpg", screens wider than 800 pixels
    QLabel* p_2;      // "lock800.jpg", screens up to 800 pixels wide
    QLineEdit* sle_1; // password entry
    QPushButton* cb_1;

    // True while the lock holds the keyboard and the mouse.
    bool holding() const { return m_holding; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void hold(bool on);
    bool m_holding = false;
};
