#include "grading/w_pingfen.h"

w_pingfen::w_pingfen(QWidget* parent) : pbwindow(kind::main, parent) {}
