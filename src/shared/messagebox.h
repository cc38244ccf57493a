#pragma once
// Every message box of the system goes through messagebox(). The windowing
// layer installs the real box; tests install a responder that records each
// call and answers it.
#include <QList>
#include <QString>
#include <functional>

enum class mb_icon { information, stopsign, exclamation, question, none };
enum class mb_buttons { ok, yesno, okcancel, yesnocancel, retrycancel };

struct messagebox_call {
    QString title;
    QString text;
    mb_icon icon = mb_icon::information;
    mb_buttons buttons = mb_buttons::ok;
    int default_button = 1;
};

// Shows the box and returns the button pressed, 1 for the first (OK / Yes),
// 2 for the second (No / Cancel), 3 for the third.
int messagebox(const QString& title, const QString& text, mb_icon icon = mb_icon::information,
               mb_buttons buttons = mb_buttons::ok, int default_button = 1);

using messagebox_handler = std::function<int(const messagebox_call&)>;
// The handler that shows boxes; the last one installed wins; nullptr removes it.
void set_messagebox_handler(messagebox_handler handler);
