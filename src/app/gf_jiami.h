#pragma once
#include <QVariant>

// The score scrambler: x1 * multiplier - subtrahend (shared/scramble.h).
// A null argument gives a null result.
double gf_jiami(double x1);
QVariant gf_jiami(const QVariant& x1);
