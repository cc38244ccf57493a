#pragma once
// Shared by the exam-mode end-to-end test and its driver program: the steps
// that answer the examination through its windows.
#include "pages/choice_page.h"

#include <QString>

namespace examdriver {

// The examinee of the run and how many single-choice questions the first
// sitting answers before the program is killed.
inline const QString examcode = QStringLiteral("2026010101");
inline constexpr int answered_before_kill = 4;
inline const QString typed = QStringLiteral("计算机基础");

// The run's exam room has no operation module, so no question number is
// drawn and the typing question is the exam-mode login's sheet number 0: the
// bank in program's folder gets a text for it (the sample's first), as a
// paper without one is not prepared.
bool add_typing_text_of_sheet_zero(const QString& program, QString* error = nullptr);

// The correct answer code of single-choice question n of the paper (from
// exam.ini and the question bank).
QString correct_code(const QString& examini, int n);
// Question n answered correctly when n is odd, wrongly when it is even.
QString planned_code(const QString& examini, int n);
// Shows question n and clicks the option of code (one "1" in four places).
void answer(choice_page* page, int n, const QString& code);

} // namespace examdriver
