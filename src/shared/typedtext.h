#pragma once
// The typed text of the text-entry page as it is stored in one ini value and
// read back by the page and by grading. Ini values are single lines, so text
// with line breaks is stored escaped behind a marker character; text without
// line breaks (that does not start with the marker) is stored unchanged, byte
// for byte.
#include <QString>

QString encode_typed_text(const QString& text);
QString decode_typed_text(const QString& stored);
