#pragma once
// The status bar: a borderless strip that stays on top of every window for the
// whole examination. It shows the examinee number and the remaining minutes,
// counts down in 30-second steps saving the remaining time at every step,
// hides and shows the examination window, and hands the paper in (on the
// examinee's confirmation or when the time is up). It can be dragged by any
// point of its surface.
#include "platform/pbwindow.h"
#include "shared/messagebox.h"

#include <QPoint>

class QLabel;

class w_control : public pbwindow {
    Q_OBJECT
public:
    explicit w_control(QWidget* parent = nullptr);

    void open_event() override;
    void timer_event() override; // one 30-second step
    int closequery() override;

    void st_1_clicked(); // hide / show the examination window
    void st_4_clicked(); // hand in

    // Remaining whole minutes and seconds within the minute.
    int si_min = 0;
    int si_sec = 0;

    QLabel* p_1 = nullptr;
    QLabel* st_1 = nullptr;
    QLabel* st_2 = nullptr;
    QLabel* st_3 = nullptr;
    QLabel* st_4 = nullptr;

    // True once the hand-in sequence has started (it runs once).
    bool handed_in() const { return m_handedIn; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void handin();
    void save_time();
    QStringList save_answers();
    bool record_handin(QString* why, bool* lost);
    void show_minutes();
    void bring_texts_to_top();

    bool m_handedIn = false;
    // The hand-in question while it is open; the hand-in closes it.
    messagebox_closer* m_question = nullptr;
    bool m_timeUnsaved = false; // a time save met a database another program holds
    bool m_dragging = false;
    QPoint m_dragOffset;
};
