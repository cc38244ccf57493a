#pragma once
// The practice score display: one row per module of the examination with the
// score grading stored in god.ini, coloured by value; its button closes it.
// Opened with the god.ini keys (separated by ",") of the modules whose score
// the grading could not keep: their rows say so and show no score.
#include "platform/pbwindow.h"
#include "shared/modules.h"

class QPushButton;
class QTableWidget;

class w_showscore : public pbwindow {
    Q_OBJECT
public:
    explicit w_showscore(QWidget* parent = nullptr);

    void open_event() override;

    // Appends an empty row.
    void blankline();

    void cb_1_clicked();

    QPushButton* cb_1;
    QTableWidget* dw_1; // columns desc and score

    // Background of a row's cells for its score (an invalid score: empty).
    static QColor score_colour(const QVariant& score);
    // The module as its row names it ("Windows操作", "网页制作"); a module
    // without a row as the grading names it.
    static QString module_name(exam_module m);

private:
    void append_row(const QString& desc, const QVariant& score);
};
