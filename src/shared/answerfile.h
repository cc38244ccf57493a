#pragma once
// The examinee's answer file exam.ini as the second login and the grading take
// it up again: a file that is damaged or lost holds no answers anyone can go on
// from, and must never be taken for a paper left blank.
#include <QString>

// Empty when file can be used for the paper of the enabled modules; otherwise
// why not, in words for a box: unreadable, not the ini text the program writes
// (UTF-16, NUL bytes, not GBK, lines of another kind), missing when prepared is
// true (the examinee's rows say a paper was prepared, and every preparation
// makes the file), or without the question count of an enabled choice module
// (every preparation that draws a question writes it). A paper without
// choice modules may have an empty file.
QString answer_file_problem(const QString& file, bool prepared);
