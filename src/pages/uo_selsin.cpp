#include "pages/uo_selsin.h"

uo_selsin::uo_selsin(QWidget* parent) : QWidget(parent) {}
