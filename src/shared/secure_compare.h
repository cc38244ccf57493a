#pragma once
// Password comparison whose running time does not depend on where the two
// texts first differ.
#include <QString>

// True when a and b are the same text, compared unit by unit over the whole
// length of both.
bool secure_equals(const QString& a, const QString& b);
