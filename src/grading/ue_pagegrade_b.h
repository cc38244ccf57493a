#pragma once
// Page grader of web-page question 2: 第 2 题：表格、表格内容、图片、链接.
#include "grading/ue_pagegrade.h"

#include <QString>

class ue_pagegrade_b : public ue_pagegrade {
public:
    // path: the examinee's web folder ("fropkt") with its final "/"; the
    // points out of 10.
    float pagegrade_b(QString path);
};
