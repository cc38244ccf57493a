#include "desk/copyguard.h"

// Placeholder until the guard is built.
void install_copy_guard(QWidget*) {}
