#include "pages/uo_selmul.h"

uo_selmul::uo_selmul(QWidget* parent) : QWidget(parent) {}
