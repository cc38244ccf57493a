#pragma once
// The font controls above a question text box: the face list ddlb_1, the size
// list ddlb_2, "斜体" cbx_2, "粗体" cbx_1 and the "默认" button cb_1. The
// question-text panel and the two choice pages each carry one group; a group
// changes only the font of its own box mle_1, never a file.
#include <QFont>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QWidget;

namespace fontcontrols {

// Size list items of the question-text panel and of the choice pages.
QStringList sizes_panel();   // 8 ... 72 with 22, 26, 28
QStringList sizes_choice();  // 8 ... 72 without 22, 26, 28
// The five faces in their given order, and as a sorted list orders them (the
// order of their GBK codes).
QStringList faces();
QStringList faces_sorted();

// The box's font as it is created: "宋体", 9 points, weight 400, upright.
QFont default_font();

// Size chosen: the size becomes the whole number of "-" + sizeText (minus the
// points), so "12" gives 12 points.
void size_chosen(QWidget* mle_1, const QString& sizeText);
// Face chosen: the face name becomes the list's text.
void face_chosen(QWidget* mle_1, const QString& face);
// "斜体" clicked: italic follows the tick.
void italic_clicked(QWidget* mle_1, bool ticked);
// "粗体" clicked: weight 700 when ticked, 400 otherwise.
void bold_clicked(QWidget* mle_1, bool ticked);
// "默认": the face list shows "宋体", the size list "9", both boxes unticked,
// and the box gets the default font.
void default_clicked(QComboBox* ddlb_1, QComboBox* ddlb_2, QCheckBox* cbx_2, QCheckBox* cbx_1, QWidget* mle_1);

// Fills the lists and gives the controls their fonts (the size list's own text
// bold). The lists raise their selection scripts only for the examinee's
// choices (QComboBox::textActivated), never for choices made from code.
void prepare(QComboBox* ddlb_1, QComboBox* ddlb_2, QCheckBox* cbx_2, QCheckBox* cbx_1, bool panel);

} // namespace fontcontrols
