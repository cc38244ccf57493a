#include "app/gf_jiami.h"

#include "shared/scramble.h"

double gf_jiami(double x1) { return scramble::apply(x1); }

QVariant gf_jiami(const QVariant& x1)
{
    if (x1.isNull()) return QVariant();
    return QVariant(gf_jiami(x1.toDouble()));
}
