#pragma once
// The examination window: a heading with the examinee's folder above a tab
// control with one page per module (instructions, the six operation task
// pages, text entry and the two choice pages). Only the status bar closes it,
// after setting the closing guard onoff.
#include "platform/pbwindow.h"

#include <QTabBar>
#include <QTabWidget>

class QComboBox;
class QLabel;
class QPushButton;
class uo_selmul;
class uo_selsin;
class uo_showtiqian;
class uo_typing;

// The tab strip on the left: each tab shows its picture and its text
// horizontally.
class lefttab_bar : public QTabBar {
    Q_OBJECT
public:
    explicit lefttab_bar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent* e) override;
};

class lefttab_widget : public QTabWidget {
    Q_OBJECT
public:
    explicit lefttab_widget(QWidget* parent = nullptr);
    lefttab_bar* bar() const { return m_bar; }

private:
    lefttab_bar* m_bar;
};

// Task page of an operation module (Windows, Word, Excel, PowerPoint,
// FrontPage): the question text and the list of the question's pictures.
class tabpage_module : public QWidget {
    Q_OBJECT
public:
    struct module_page {
        const char* count_key;  // module key (count global)
        const char* ksksxx_col; // question id column in exam mode
        const char* god_key;    // god.ini [exam] key in practice mode
        const char* ans_type;   // question type for panel and viewer
        const char* section;    // exam.ini section of the picture captions
    };
    tabpage_module(const module_page& m, short& count, bool noneText, QWidget* parent = nullptr);

    void constructor();
    void ddlb_selectionchanged(int index);

    uo_showtiqian* uo = nullptr; // uo_2 .. uo_5, uo_7
    QLabel* st = nullptr;        // st_2 .. st_6
    QComboBox* ddlb = nullptr;   // ddlb_3 .. ddlb_7

private:
    module_page m_page;
    short& m_count;
};

// The network page: the network question text and the two launch buttons.
class tabpage_net : public QWidget {
    Q_OBJECT
public:
    explicit tabpage_net(QWidget* parent = nullptr);

    void constructor();
    void cb_2_clicked(); // mail program
    void cb_3_clicked(); // browser

    QPushButton* cb_3 = nullptr;
    QLabel* st_10 = nullptr;
    QLabel* st_9 = nullptr;
    QLabel* p_2 = nullptr;
    QLabel* st_8 = nullptr;
    QLabel* p_1 = nullptr;
    QLabel* st_7 = nullptr;
    uo_showtiqian* uo_6 = nullptr;
    QPushButton* cb_2 = nullptr;

    // Starts a program of the program folder by its absolute path (no shell).
    static bool start_program(const QString& name);
};

class w_main : public pbwindow {
    Q_OBJECT
public:
    explicit w_main(QWidget* parent = nullptr);

    void open_event() override;
    int closequery() override;
    void close_event() override;

    void tab_1_selectionchanged(int oldindex, int newindex);

    // The examinee's folder as the title and heading show it.
    static QString examinee_folder_text();

    QLabel* st_1 = nullptr;
    lefttab_widget* tab_1 = nullptr;

    QWidget* tabpage_1 = nullptr;
    tabpage_module* tabpage_2 = nullptr;
    tabpage_module* tabpage_3 = nullptr;
    tabpage_module* tabpage_4 = nullptr;
    tabpage_module* tabpage_5 = nullptr;
    tabpage_module* tabpage_6 = nullptr;
    tabpage_net* tabpage_7 = nullptr;
    uo_typing* tabpage_8 = nullptr;
    uo_selsin* tabpage_9 = nullptr;
    uo_selmul* tabpage_10 = nullptr;

    uo_showtiqian* uo_1 = nullptr;

    // The page numbered 1..10 (hidden pages keep their numbers).
    QWidget* page(int number) const;

    // Writes every choice answer the answer pages show into exam.ini, as the
    // hand-in needs them (a click whose write failed keeps its answer in
    // memory). The typed text is not written: only its Save button stores it.
    // Returns, one line each, the answers exam.ini still lacks afterwards;
    // empty when it holds every choice answer on screen.
    QStringList save_answers();

private:
    void fit_heading();
    int m_current = 0; // number of the selected page, 0 before the first
};
