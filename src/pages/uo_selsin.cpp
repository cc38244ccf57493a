#include "pages/uo_selsin.h"

#include "pages/pagekit.h"

#include <QAbstractButton>
#include <QListWidget>

uo_selsin::uo_selsin(QWidget* parent) : choice_page(parent, true) {
    constructor();
}

void uo_selsin::answer(int k) {
    static const char* const codes[4] = {"1000", "0100", "0010", "0001"};
    if (option(k)->isChecked()) {
        if (cur < 1) return;
        // An answer that did not reach exam.ini keeps the examinee on its
        // question, so the next click can store it.
        if (!store_answer(QLatin1String(codes[k - 1]))) return;
    }
    if (autorun && cur < total) {
        pagekit::list_selectitem(lb_1, int(cur + 1));
        show_question(cur + 1);
    }
}
