#include "prepare/uo_inital.h"

int uo_inital::init() { return 0; }
