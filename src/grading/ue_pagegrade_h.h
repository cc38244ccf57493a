#pragma once
// Page grader of web-page question 8: 第 8 题：标题、标题 2 居中、斜体、水平线.
#include "grading/ue_pagegrade.h"

#include <QString>

class ue_pagegrade_h : public ue_pagegrade {
public:
    // path: the examinee's web folder ("fropkt") with its final "/"; the
    // points out of 10.
    float pagegrade_h(QString path);
};
