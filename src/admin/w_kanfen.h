#pragma once
// The score table browser: every row of ksfshk with the examinee number, the
// status and the ten module scores under English headings. Opens maximized;
// edits change only what is shown, nothing is saved.
#include "platform/pbwindow.h"

class QStandardItemModel;
class QTableView;

class w_kanfen : public pbwindow {
    Q_OBJECT
public:
    explicit w_kanfen(QWidget* parent = nullptr);

    void open_event() override;
    // Lays dw_1 out over the window (the arguments are not used).
    void resize_event(int sizetype, int newwidth, int newheight);

    QTableView* dw_1;
    QStandardItemModel* dw_1_rows;

protected:
    void resizeEvent(QResizeEvent* e) override;
};
