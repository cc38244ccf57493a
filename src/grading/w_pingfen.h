#pragma once
// Placeholder: the grading window is being built.
#include "platform/pbwindow.h"

class w_pingfen : public pbwindow {
    Q_OBJECT
public:
    explicit w_pingfen(QWidget* parent = nullptr);
};
