#pragma once
// An examinee's choice answer as stored in exam.ini ("ans<n>"): four positions
// for options A-D, "1" chosen. The answer page and the grading read a stored
// code through answer_code(), so what the page shows is what is graded.
#include <QString>

// The four-position code of a stored value: a position holding "1" is chosen;
// any other character, and a position past the end, is not; characters after
// the fourth are ignored.
QString answer_code(const QString& stored);
