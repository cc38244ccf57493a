#pragma once
// Page grader of web-page question 5: 第 5 题：标题、外部链接、新窗口、本地链接.
#include "grading/ue_pagegrade.h"

#include <QString>

class ue_pagegrade_e : public ue_pagegrade {
public:
    // path: the examinee's web folder ("fropkt") with its final "/"; the
    // points out of 10.
    float pagegrade_e(QString path);
};
