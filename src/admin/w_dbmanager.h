#pragma once
// The data-management window of the exam-room administrator: one tab control
// with seven pages (absence registration and its cancellation, violation
// registration, roster import, floppy score collection, resending, re-grading
// and the examinee table) and the four lists of examinee numbers by status that
// offer each page the examinees it may act on.
#include "platform/pbwindow.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

class QComboBox;
class oleobject;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

class w_dbmanager : public pbwindow {
    Q_OBJECT
public:
    explicit w_dbmanager(QWidget* parent = nullptr);

    void open_event() override;

    // Refills the four status lists from ksfshk and retrieves the examinee table.
    void gengxin();

    void tab_1_selectionchanged(int oldindex, int newindex); // 1-based pages

    void cb_1_clicked(); // register an absence
    void cb_2_clicked(); // cancel an absence
    void cb_3_clicked(); // register a violation
    void cb_4_clicked(); // resend
    void cb_5_clicked(); // re-grade
    void cb_6_clicked(); // roster import
    void cb_7_clicked(); // floppy score collection

    // The folder the roster import's file dialog opens in (empty: the user's
    // home folder; tests set their own).
    static QString& import_start_folder();
    // For tests: runs right after each copy of the disk's score file into the
    // floppy collection's work folder (empty: nothing).
    static std::function<void()>& collect_copied_hook();

    QTabWidget* tab_1;
    QWidget *tabpage_1, *tabpage_2, *tabpage_3, *tabpage_4, *tabpage_5, *tabpage_6, *tabpage_7;

    // Page 1.
    QGroupBox* gb_1;
    QLabel* st_1;
    QLineEdit* sle_1;
    QPushButton* cb_1;
    QGroupBox* gb_2;
    QLabel *st_2, *st_3, *st_4;
    QPushButton* cb_2;
    QComboBox* ddlb_1;
    // Page 2.
    QGroupBox* gb_3;
    QLabel *st_5, *st_6;
    QComboBox* ddlb_2;
    QPushButton* cb_3;
    // Page 3.
    QLabel* p_1;
    QGroupBox* gb_6;
    QLabel* st_9;
    QPushButton* cb_6;
    QProgressBar* hpb_1;
    // Page 4.
    QGroupBox* gb_7;
    QLabel* st_13;
    QPushButton* cb_7;
    QLabel* st_14;
    QLabel* p_2;
    // Page 5.
    QGroupBox* gb_4;
    QLabel *st_7, *st_8;
    QPushButton* cb_4;
    QComboBox* ddlb_3;
    // Page 6.
    QLabel* st_10;
    QGroupBox* gb_5;
    QLabel* st_11;
    QComboBox* ddlb_4;
    QPushButton* cb_5;
    // Page 7: the examinee table and its total.
    QGroupBox* gb_8;
    QTableView* dw_1;
    QStandardItemModel* dw_1_rows;
    QLabel* dw_1_total;

private:
    // The identity confirmation with the examinee's ksxx data; true on Yes.
    bool confirm_identity(const QVariantList& ksxx, const QString& question = QString());
    // Looks the examinee's ksxx row up: 1 found, 0 not found, -1 failed
    // (reported).
    int read_ksxx(const QString& code, QVariantList& row);
    // Sends the examinee's scores through the score client and reports the outcome.
    void send_scores(const QString& code);
    // Writes rows as one unit; reports a failure and answers false.
    bool write_all(const QList<QPair<QString, QVariantList>>& statements, const QString& failure);
    // Roster import after the file is chosen; returns with sqlca connected.
    void import_roster(const QString& file);
    // Floppy collection once the disk is there; files is the file component.
    void collect_scores(oleobject& files);
    void retrieve_table();

    int m_lastTab = 0;
    bool m_reportedBroken = false; // the import has said the exam database cannot be reached
};
