/*
 * Shows the score table: a twelve-column grid whose headings and widths come from kColumns,
 * refilled on each open from every ksfshk row. The rows are read with the same column names in the
 * same order, so value c lands under heading c. Only the first nine columns accept typing. Each Qt
 * resize lays the grid over the window again through resize_event.
 */
#include "admin/w_kanfen.h"

#include "app/globals.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>

namespace {
// One grid column: the ksfshk field it reads, its heading, and its width in window units, which
// the constructor converts to pixels.
struct column {
    const char* name;
    const char* heading;
    int x, width;
};
const column kColumns[12] = {{"examcode", "Examcode", 9, 357},    {"exammemo", "Exammemo", 375, 329},
                             {"sc_wincz", "Sc Wincz", 713, 329},  {"sc_wzlr", "Sc Wzlr", 1051, 329},
                             {"sc_word", "Sc Word", 1390, 329},   {"sc_excel", "Sc Excel", 1728, 329},
                             {"sc_net", "Sc Net", 2066, 329},     {"sc_mail", "Sc Mail", 2405, 329},
                             {"sc_ppt", "Sc Ppt", 2743, 329},     {"sc_fp", "Sc Fp", 3081, 338},
                             {"sc_selsin", "Sc Selsin", 3429, 352}, {"sc_selmul", "Sc Selmul", 3790, 320}};
constexpr int kEditable = 9; // the first nine columns take typing
} // namespace

w_kanfen::w_kanfen(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    dw_1 = new QTableView(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setFrameShadow(QFrame::Sunken);
    dw_1_rows = new QStandardItemModel(0, 12, dw_1);
    QStringList headings;
    for (const column& c : kColumns) headings << QString::fromLatin1(c.heading);
    dw_1_rows->setHorizontalHeaderLabels(headings);
    dw_1->setModel(dw_1_rows);
    dw_1->setFont(QFont(QStringLiteral("Arial"), 10));
    dw_1->verticalHeader()->setVisible(false);
    dw_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dw_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dw_1->horizontalHeader()->setFixedHeight(uy_to_px(80));
    dw_1->verticalHeader()->setDefaultSectionSize(uy_to_px(92));
    for (int c = 0; c < 12; ++c) dw_1->setColumnWidth(c, ux_to_px(kColumns[c].width));
    place_units(dw_1, 14, 8, 2491, 1192);
    resize_units(2939, 1912);
}

void w_kanfen::open_event()
{
    // Emptied first so that opening the window again does not append a second copy of the rows.
    dw_1_rows->removeRows(0, dw_1_rows->rowCount());
    QStringList names;
    for (const column& c : kColumns) names << QString::fromLatin1(c.name);
    QSqlQuery q = sqlca.cursor(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ksfshk"));
    // A nonzero sqlca.sqlcode stops the fill before the next row is read.
    while (sqlca.sqlcode == 0 && q.next()) {
        QList<QStandardItem*> row;
        for (int c = 0; c < 12; ++c) {
            // Null shows as empty, and column 0 keeps its text as read. Every other column goes
            // through a double with 15 significant digits, so 85.0 shows as 85 and 72.5 as 72.5.
            const QVariant v = q.value(c);
            // "[general]": numbers as their shortest text, whole numbers without decimals.
            auto* it = new QStandardItem(v.isNull() ? QString()
                                         : c == 0   ? v.toString()
                                                    : QString::number(v.toDouble(), 'g', 15));
            it->setTextAlignment(Qt::AlignCenter);
            // With kEditable 9, columns 9 to 11 (sc_fp, sc_selsin, sc_selmul) stay read-only.
            it->setEditable(c < kEditable);
            row << it;
        }
        dw_1_rows->appendRow(row);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void w_kanfen::resize_event(int, int, int)
{
    // As tall as the whole window, 20 units narrower than its outer width.
    const QRect outer = frameGeometry();
    // The sizes are computed in units and passed through qint16 before ux_to_px turns them back
    // into pixels.
    const int w = qint16(px_to_ux(outer.width()) - 20);
    const int h = qint16(px_to_uy(outer.height()));
    dw_1->setGeometry(0, 0, ux_to_px(w), uy_to_px(h));
}

void w_kanfen::resizeEvent(QResizeEvent* e)
{
    pbwindow::resizeEvent(e);
    // The base handler runs first; the size arguments are passed, but resize_event reads
    // frameGeometry instead.
    resize_event(0, e->size().width(), e->size().height());
}
