#pragma once
// The copy guard of the question and reference text boxes.
class QWidget;

// Guards a read-only text box (QTextEdit / QPlainTextEdit / QLineEdit): its text
// never leaves through the clipboard, the selection or drag and drop.
void install_copy_guard(QWidget* textbox);
