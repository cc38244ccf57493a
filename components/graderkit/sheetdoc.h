#pragma once
// A workbook as the Excel checks see it, read from flat or zipped
// OpenDocument spreadsheets or from Office Open XML: per sheet the cells that
// hold something or carry a style (values, formulas, the formatting that
// applies, the column's default style included), merged ranges and charts.
#include "officedoc.h"

#include <QMap>
#include <QRect>

struct sheet_cell {
    QString text;       // as displayed (ODF) or the value's text
    double value = 0;
    bool numeric = false;
    QString formula;    // without the namespace prefix, e.g. "=SUM([.B3:.D3])"
    int decimals = -1;  // decimals the number format shows, -1 unknown
    QString font;
    double size = 0;
    bool bold = false;
    QString align;
    bool border[4] = {false, false, false, false}; // top, right, bottom, left
};

struct sheet_chart {
    QString type;  // column, bar, line, pie, area, scatter, ...
    QString title;
    QStringList ranges; // cell ranges it draws on, "A2:A7" form
};

struct sheet_data {
    QString name;
    QMap<QPair<int, int>, sheet_cell> cells; // (row, column), 0-based
    QList<sheet_cell> column_defaults;       // per column: the formatting of its cells that have none of their own
    QList<QRect> merges;                     // x column, y row
    QList<sheet_chart> charts;
    // The cell with its formatting: its own, else its column's default; nullptr
    // when neither is there.
    const sheet_cell* cell(int row, int col) const;
    int values() const; // cells that hold text or a number
};

struct workbook {
    QList<sheet_data> sheets;
    // The sheet that holds the question's data: the one with the most cells
    // holding a value (the first of those), wherever the examinee moved it or
    // put a new sheet before it; nullptr for a workbook without sheets.
    const sheet_data* data_sheet() const;
};

bool read_workbook(const office_source& src, workbook& book, QString* why);

// "B3" -> (row 2, column 1); "A1:F1" -> a rectangle; false when unreadable.
bool cell_ref(const QString& ref, int* row, int* col);
bool range_ref(const QString& ref, QRect* r);
// A formula moved by rows and columns as a shared formula is to each of its
// cells: relative references shift, "$" parts stay ("SUM(A2:C2)" moved a row
// down is "SUM(A3:C3)").
QString shifted_formula(const QString& formula, int rows, int cols);

// The Excel checks (docs/answer-keys.md): formula, merge, sort, sheet_name,
// chart, borders, text_present, text_absent.
void add_sheet_checks(check_table& table, const workbook& book);
