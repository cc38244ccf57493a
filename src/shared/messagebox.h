#pragma once
// Every message box of the system goes through messagebox(). The windowing
// layer installs the real box; tests install a responder that records each
// call and answers it.
#include <QList>
#include <QString>
#include <functional>

enum class mb_icon { information, stopsign, exclamation, question, none };
enum class mb_buttons { ok, yesno, okcancel, yesnocancel, retrycancel };

// Lets the one who asks close his box before it is answered, when what it
// asks has been settled another way (the time ran out under the hand-in
// question). The box then gives its escape answer (No, Cancel, OK).
class messagebox_closer {
public:
    // Closes the box shown through this closer, if one is up.
    void close()
    {
        if (m_close) m_close();
    }
    // Set by the handler while its box is up.
    std::function<void()> m_close;
};

struct messagebox_call {
    QString title;
    QString text;
    mb_icon icon = mb_icon::information;
    mb_buttons buttons = mb_buttons::ok;
    int default_button = 1;
    messagebox_closer* closer = nullptr;
};

// Shows the box and returns the button pressed, 1 for the first (OK / Yes),
// 2 for the second (No / Cancel), 3 for the third. An OK box saying that a
// file is in use by another program, after one such box in the same step
// (platform/lockwait), is not shown: it answers OK. With a closer, the box can
// be closed by closer->close() while it is up.
int messagebox(const QString& title, const QString& text, mb_icon icon = mb_icon::information,
               mb_buttons buttons = mb_buttons::ok, int default_button = 1, messagebox_closer* closer = nullptr);

using messagebox_handler = std::function<int(const messagebox_call&)>;
// The handler that shows boxes; the last one installed wins; nullptr removes it.
void set_messagebox_handler(messagebox_handler handler);
