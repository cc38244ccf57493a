/*
 * Answers single-choice questions through the page and prepares the question bank for the
 * exam-mode end-to-end run. correct_code reads question n's type and number from exam.ini's selsin
 * section and looks up the answer code in sel_k. planned_code uses it to answer odd questions
 * right and even ones wrong, and answer selects the list item and then clicks the option at the
 * position of the code's "1".
 */
#include "examdriver.h"

#include "installation.h"

#include "app/globals.h"
#include "platform/profile.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QTest>

namespace examdriver {

QString correct_code(const QString& examini, int n)
{
    const QString type = profilestring(examini, "selsin", "type" + QString::number(n), "");
    const int num = profilestring(examini, "selsin", "num" + QString::number(n), "0").toInt();
    QVariantList row{QVariant()};
    sqlca.selectinto(QStringLiteral("SELECT chk_answ FROM sel_k WHERE chk_sm = 1 AND chk_no = ? AND chk_type = ?"),
                     {num, type}, row);
    return row.value(0).toString();
}

QString planned_code(const QString& examini, int n)
{
    const QString right = correct_code(examini, n);
    if (n % 2 == 1) return right;
    // For an even n the "1" moves one place on, wrapping: "0010" gives k=2 and "0001"; "0001"
    // gives "1000".
    const int k = int(right.indexOf(QLatin1Char('1')));
    QString wrong(QStringLiteral("0000"));
    wrong[(k + 1) % 4] = QLatin1Char('1');
    return wrong;
}

void answer(choice_page* page, int n, const QString& code)
{
    QListWidgetItem* item = page->lb_1->item(n - 1);
    // A question number past the list clicks nothing.
    if (!item) return;
    page->lb_1->scrollToItem(item);
    QTest::mouseClick(page->lb_1->viewport(), Qt::LeftButton, {}, page->lb_1->visualItemRect(item).center());
    const int k = int(code.indexOf(QLatin1Char('1')));
    QAbstractButton* b = k == 0 ? page->rb_1 : k == 1 ? page->rb_2 : k == 2 ? page->rb_3 : page->rb_4;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

bool add_typing_text_of_sheet_zero(const QString& program, QString* error)
{
    return sample::run_sql(program + QStringLiteral("VELBRAN/qorv.mdb"),
                           QStringLiteral("INSERT INTO type_k (type_id, type_memo) SELECT 0, type_memo FROM type_k "
                                          "WHERE type_id = 1;"),
                           error);
}

} // namespace examdriver
