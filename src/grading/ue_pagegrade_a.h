#pragma once
// Page grader of web-page question 1: 第 1 题：网页标题、标题 1 居中、背景颜色、水平线下的电子邮件链接.
#include "grading/ue_pagegrade.h"

#include <QString>

class ue_pagegrade_a : public ue_pagegrade {
public:
    // path: the examinee's web folder ("fropkt") with its final "/"; the
    // points out of 10.
    float pagegrade_a(QString path);
};
