/*
 * Builds the practice score table. open_event reads each module's score from the score section of
 * god.ini under gs_path and skips modules whose module_count is zero. It appends one coloured row
 * per remaining module below a blank row and a spanned heading. Every row goes through append_row,
 * so each takes its colour from score_colour and keeps its raw score in the item's user data.
 * Modules named in the window's string parameter get a not-saved row with no score.
 */
#include "grading/w_showscore.h"

#include "app/globals.h"
#include "grading/uo_ping.h"
#include "platform/profile.h"
#include "shared/modules.h"

#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <iterator>

namespace {

// Ties a module to its god.ini key and to the name its row shows; kDisplay's order is the order of
// the rows.
struct display_entry {
    exam_module module;
    const char* key;
    const char* name;
};

// A row's caption is the module's name and "模块得分情况" ("得分情况" for the
// choice questions).
const display_entry kDisplay[] = {
    {exam_module::wincz, "wincz", "Windows操作"}, {exam_module::word, "word", "Word操作"},
    {exam_module::excel, "excel", "Excel操作"},   {exam_module::ppt, "ppt", "Powerpoint操作"},
    {exam_module::fp, "fp", "网页制作"},          {exam_module::net, "net", "网络操作"},
    {exam_module::selsin, "selsin", "单选题目"},
};

// Example: the Word entry gives "Word操作模块得分情况", the choice entry "单选题目得分情况".
QString caption(const display_entry& e)
{
    return QString::fromUtf8(e.name) +
           (e.module == exam_module::selsin ? QStringLiteral("得分情况") : QStringLiteral("模块得分情况"));
}

// Text that does not parse counts as 0: " 87.5 " gives 87.5, "abc" gives 0.
double toNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

w_showscore::w_showscore(QWidget* parent) : pbwindow(kind::response, parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    set_background(this, Qt::white);
    resize_units(1751, 1208);

    cb_1 = new QPushButton(QStringLiteral("退出成绩查看"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_1->setFont(QFont(QStringLiteral("Arial"), 10));
    cb_1->setGeometry(ux_to_px(329), uy_to_px(1040), ux_to_px(1074), uy_to_px(112));
    cb_1->setAutoDefault(false);

    dw_1 = new QTableWidget(0, 2, this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setGeometry(0, 0, ux_to_px(1733), uy_to_px(996));
    dw_1->setHorizontalHeaderLabels({QStringLiteral("考试详情"), QStringLiteral("得分情况")});
    QFont head(QStringLiteral("宋体"), 12);
    head.setWeight(QFont::Bold);
    dw_1->horizontalHeader()->setFont(head);
    dw_1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dw_1->verticalHeader()->hide();
    dw_1->setColumnWidth(0, ux_to_px(1253));
    dw_1->setColumnWidth(1, ux_to_px(453));
    dw_1->horizontalHeader()->setStretchLastSection(true);
    dw_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dw_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dw_1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dw_1->setSelectionMode(QAbstractItemView::NoSelection);
    dw_1->setFocusPolicy(Qt::StrongFocus);
    dw_1->setShowGrid(false);
    dw_1->setFont(QFont(QStringLiteral("宋体"), 9));
    // Every row of a paper with all modules (the two first rows and one per
    // display entry) fits without scrolling.
    const int most = 2 + int(std::size(kDisplay));
    // Height left for rows inside the frame and below the header, shared among the most rows a
    // paper can have, 2 + 7 = 9; rows shrink only when the default height would not fit.
    const int room = dw_1->height() - 2 * dw_1->frameWidth() - dw_1->horizontalHeader()->sizeHint().height();
    dw_1->verticalHeader()->setMinimumSectionSize(1);
    dw_1->verticalHeader()->setDefaultSectionSize(qMin(dw_1->verticalHeader()->defaultSectionSize(), room / most));
    setTabOrder(dw_1, cb_1);

    connect(cb_1, &QPushButton::clicked, this, &w_showscore::cb_1_clicked);
}

QString w_showscore::module_name(exam_module m)
{
    for (const display_entry& e : kDisplay)
        if (e.module == m) return QString::fromUtf8(e.name);
    // Modules with no entry here fall back to the grading's own title.
    return uo_ping::module_title(m);
}

QColor w_showscore::score_colour(const QVariant& score)
{
    // Blank, heading and not-saved rows carry no score and stay white; 0 gets a red tint, exactly
    // 100 green, any other positive value blue, and a negative value white.
    if (!score.isValid() || score.isNull()) return QColor(255, 255, 255);
    const double v = score.toDouble();
    if (v == 0) return QColor(255, 218, 218);
    if (v == 100) return QColor(218, 255, 218);
    if (v > 0) return QColor(218, 218, 255);
    return QColor(255, 255, 255);
}

void w_showscore::append_row(const QString& desc, const QVariant& score)
{
    const int row = dw_1->rowCount();
    dw_1->insertRow(row);
    auto* d = new QTableWidgetItem(desc);
    // Up to 15 significant digits, so a rounded 88 shows as "88" with no decimal point.
    auto* s = new QTableWidgetItem(score.isValid() ? QString::number(score.toDouble(), 'g', 15) : QString());
    // The raw score travels with the cell, so readers need not parse the text.
    s->setData(Qt::UserRole, score);
    const QColor bg = score_colour(score);
    d->setBackground(bg);
    s->setBackground(bg);
    dw_1->setItem(row, 0, d);
    dw_1->setItem(row, 1, s);
}

void w_showscore::blankline() { append_row(QString(), QVariant()); }

void w_showscore::open_event()
{
    centre();
    // Repaints are held off while the rows are added and turned back on at the end.
    dw_1->setUpdatesEnabled(false);
    blankline();
    append_row(QStringLiteral("各模块得分情况（各模块部分的总分数均为100分）"), QVariant());
    dw_1->setSpan(1, 0, 1, 2); // the heading line has no score: let it run on

    // The parameter names the modules (god.ini keys, separated by ",") whose
    // score this grading could not keep: god.ini still holds an earlier run's
    // value for them, which is not shown as their score.
    const QStringList unkept = message.stringparm.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString god = gs_path + QStringLiteral("god.ini");
    for (const display_entry& e : kDisplay) {
        // A missing key reads as "0", so a module that was never scored shows 0 with the red tint
        // rather than an empty cell.
        const QString value = profilestring(god, QStringLiteral("score"), QLatin1String(e.key), QStringLiteral("0"));
        // Modules absent from the paper get no row at all.
        if (module_count(int(e.module)) == 0) continue;
        if (unkept.contains(QLatin1String(e.key))) {
            append_row(caption(e) + QStringLiteral("（成绩没有保存）"), QVariant());
            continue;
        }
        // Shown as a whole number, a half rounded away from zero.
        append_row(caption(e), QVariant(std::round(toNumber(value))));
    }
    dw_1->setUpdatesEnabled(true);
}

// The button only closes the window; nothing is written.
void w_showscore::cb_1_clicked() { close_window(); }
