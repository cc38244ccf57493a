#include "shared/messagebox.h"

#include "platform/lockwait.h"

#include <cstdio>

namespace {
messagebox_handler g_handler;
}

int messagebox(const QString& title, const QString& text, mb_icon icon, mb_buttons buttons, int default_button,
               messagebox_closer* closer)
{
    // A step that another program's lock stopped says so once: each later
    // statement of the step that the lock stops goes its own failure way,
    // without a further box saying the same (a question is always asked).
    if (buttons == mb_buttons::ok && !lockwait::first_in_use_box(text)) return default_button;
    messagebox_call c{title, text, icon, buttons, default_button, closer};
    if (g_handler) return g_handler(c);
    // No windowing layer (a tool run): report on stderr and take the default.
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return default_button;
}

void set_messagebox_handler(messagebox_handler handler) { g_handler = std::move(handler); }
