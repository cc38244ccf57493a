#pragma once
// Page grader of web-page question 7: 第 7 题：标题、标题 1 居中、图片替代文字、链接.
#include "grading/ue_pagegrade.h"

#include <QString>

class ue_pagegrade_g : public ue_pagegrade {
public:
    // path: the examinee's web folder ("fropkt") with its final "/"; the
    // points out of 10.
    float pagegrade_g(QString path);
};
