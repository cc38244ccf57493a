#pragma once
// Comparing a typed password with the expected one.
#include <QString>

// True when a and b hold the same characters. The time taken depends only on
// the lengths, never on where the two texts first differ, so the comparison
// tells nothing about how much of a guessed password was right.
bool secure_equals(const QString& a, const QString& b);
