#pragma once
// Placing controls and windows in layout units (x 7/32 pixel, y 1/4 pixel per
// unit), shared by the windows and panels of the examination desk.
#include "platform/pbwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace desk {

inline void place_at(QWidget* w, int x, int y) { w->move(pbwindow::ux_to_px(x), pbwindow::uy_to_px(y)); }

// Centres a window whose outer size (frame included) is outerWidth x
// outerHeight layout units: x := (screen width - outerWidth) / 2 and, when
// vertical, y := (screen height - outerHeight) / 2, both in layout units and
// truncated toward zero; otherwise y := 0 when topEdge. Returns false, leaving
// the window where it is, when there is no screen to measure.
inline bool centre_units(QWidget* w, int outerWidth, int outerHeight, bool vertical = true, bool topEdge = false)
{
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return false;
    const QRect g = s->geometry();
    const int sw = pbwindow::px_to_ux(g.width());
    const int sh = pbwindow::px_to_uy(g.height());
    const int x = (sw - outerWidth) / 2;
    int y = pbwindow::px_to_uy(w->y() - g.y());
    if (vertical) y = (sh - outerHeight) / 2;
    else if (topEdge) y = 0;
    w->move(g.x() + pbwindow::ux_to_px(x), g.y() + pbwindow::uy_to_px(y));
    return true;
}

} // namespace desk
