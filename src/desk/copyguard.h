#pragma once
// The copy guard of the question and reference text boxes.
#include <QString>
#include <Qt>

class QWidget;

// Guards a read-only text box (QTextEdit / QPlainTextEdit / QLineEdit): its text
// never leaves through the clipboard, the selection or drag and drop.
//  - right button: swallowed, no context menu opens;
//  - left button: any selection is removed at press and release, a double click
//    selects nothing (so nothing reaches the X11 primary selection and no drag
//    can start from a selection);
//  - keys: the box processes none; a copy key (Ctrl+C, Ctrl+Shift+C,
//    Ctrl+Insert, the Copy key) puts copy_guard_text() on the clipboard;
//  - drops into the box are refused.
// The box also gets the "a.cur" pointer.
void install_copy_guard(QWidget* textbox);

// True for the key presses that copy in a text box.
bool is_copy_key(int key, Qt::KeyboardModifiers modifiers);

// The warning put on the clipboard instead of the question text: it names the
// examinee in exam mode.
QString copy_guard_text();

// The "a.cur" pointer of the guarded boxes.
class QCursor;
QCursor guard_cursor();
