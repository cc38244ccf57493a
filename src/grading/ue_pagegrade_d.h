#pragma once
// Page grader of web-page question 4: 第 4 题：标题、项目符号列表、背景颜色、文字颜色.
#include "grading/ue_pagegrade.h"

#include <QString>

class ue_pagegrade_d : public ue_pagegrade {
public:
    // path: the examinee's web folder ("fropkt") with its final "/"; the
    // points out of 10.
    float pagegrade_d(QString path);
};
