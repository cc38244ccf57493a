#pragma once
// The text-entry answer page: the examinee copies the reference text of his
// question into the entry box. The box turns red from the first key release
// after a typed byte differs from the reference (compared as GBK bytes) and
// black while every typed byte matches; it takes no more bytes than the
// reference has. Save stores the typed text in exam.ini ([wzlr] context).
#include <QWidget>

#include "pages/pagekit.h"

class QGroupBox;
class QPushButton;

class uo_typing : public QWidget {
    Q_OBJECT
public:
    explicit uo_typing(QWidget* parent = nullptr);

    // Tab-page properties of the page.
    QString tabtext = QStringLiteral("文字录入");
    QString picturename = QStringLiteral("m_typing.jpg");
    long tabtextcolor = pagekit::window_text;
    long tabbackcolor = 16777215;

    // Controls.
    QLabel* st_7 = nullptr;
    QLabel* st_6 = nullptr;
    QLabel* st_5 = nullptr;
    QLabel* st_4 = nullptr;
    QLabel* st_3 = nullptr;
    QPushButton* cb_1 = nullptr;
    pagekit::entry_box* mle_2 = nullptr; // the entry box
    QLabel* st_2 = nullptr;
    QLabel* st_1 = nullptr;
    QPlainTextEdit* mle_1 = nullptr; // the reference text, guarded against copying
    QGroupBox* gb_1 = nullptr;

    // Events.
    void constructor();
    // Save: the only thing that stores the typed text.
    void cb_1_clicked();
    long mle_2_ue_up();

    // The stored answer's file: exam.ini in the examinee's backup folder.
    static QString examini_path();
};
