#pragma once
// The typed text of the text-entry page as it is kept in one ini value: written
// by the page's Save button and read back by the page and by grading, both
// through these two functions.
//
// Ini values are single lines and lose surrounding blanks when read. Text
// without line breaks (and not starting with the marker character U+0001) is
// stored unchanged, byte for byte, as every earlier reader expects. Text with a
// line break is stored as: U+0001, the text with "\" written "\\", CR "\r" and
// LF "\n", and U+0001 again; the closing marker keeps trailing blanks from being
// cut off. Decoding gives back exactly the text that was encoded.
#include <QString>

QString encode_typed_text(const QString& text);
QString decode_typed_text(const QString& stored);
