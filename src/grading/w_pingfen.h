#pragma once
// The grading window: grades a handed-in examination with the grading engine
// and delivers the scores. Exam mode: the grading lock comes first; after
// grading the examinee is marked as graded, the work folder is hidden, the
// scores are sent through the score client and the computer restarts (an
// installation with restart=no ends the program instead, and the last box
// says so). Practice mode: the scores are shown; the exit button ends the run.
#include "platform/pbwindow.h"

class QGroupBox;
class QLabel;
class QPushButton;
class uo_ping;

class w_pingfen : public pbwindow {
    Q_OBJECT
public:
    explicit w_pingfen(QWidget* parent = nullptr);

    void open_event() override;
    int closequery() override;
    void close_event() override;

    void cb_1_clicked(); // grading
    void cb_2_clicked(); // exit

    QLabel* p_1;
    QPushButton* cb_2;
    QPushButton* cb_1;
    QGroupBox* gb_1;
    uo_ping* st_1;

    // What the hand-in could not write (the window's parameter), shown with
    // the progress text; empty when everything was written.
    QString handin_note() const { return m_note; }
    // True after an exam-mode grading whose scores (or the graded mark) could
    // not be stored: nothing may be sent then.
    bool store_failed() const { return m_storeFailed; }

private:
    QString m_note;
    bool m_storeFailed = false;
    bool m_folderNotHidden = false; // the file component could not be created
    bool store_graded();
    QString practice_unkept();
    void show_note();
    void reset_start_page();
    bool hide_examinee_folder();
    void send_scores();
    bool no_scores(const QString& result);
    void finish();
};
