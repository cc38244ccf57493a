#pragma once
// Page grader of web-page question 6: 第 6 题：标题、表格、表头、表格居中.
#include "grading/ue_pagegrade.h"

#include <QString>

class ue_pagegrade_f : public ue_pagegrade {
public:
    // path: the examinee's web folder ("fropkt") with its final "/"; the
    // points out of 10.
    float pagegrade_f(QString path);
};
