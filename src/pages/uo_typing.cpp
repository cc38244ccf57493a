#include "pages/uo_typing.h"

uo_typing::uo_typing(QWidget* parent) : QWidget(parent) {}
