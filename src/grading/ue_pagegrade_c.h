#pragma once
// Page grader of web-page question 3: 第 3 题：标题、标题 2、图片宽度、加粗.
#include "grading/ue_pagegrade.h"

#include <QString>

class ue_pagegrade_c : public ue_pagegrade {
public:
    // path: the examinee's web folder ("fropkt") with its final "/"; the
    // points out of 10.
    float pagegrade_c(QString path);
};
