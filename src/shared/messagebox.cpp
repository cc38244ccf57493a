#include "shared/messagebox.h"

#include <cstdio>

namespace {
messagebox_handler g_handler;
}

int messagebox(const QString& title, const QString& text, mb_icon icon, mb_buttons buttons, int default_button,
               messagebox_closer* closer)
{
    messagebox_call c{title, text, icon, buttons, default_button, closer};
    if (g_handler) return g_handler(c);
    // No windowing layer (a tool run): report on stderr and take the default.
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return default_button;
}

void set_messagebox_handler(messagebox_handler handler) { g_handler = std::move(handler); }
