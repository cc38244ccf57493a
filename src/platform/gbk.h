#pragma once
// GBK (code page 936) text helpers. Inside the program text is QString; on disk
// (ini files, text large objects) and on the wire it is GBK, and lengths and
// positions that the examination rules count are counted in GBK bytes.
#include <QByteArray>
#include <QString>

namespace gbk {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

// Length of the text in GBK bytes (a Chinese character counts 2).
int len(const QString& text);

// Bytes [start, start + count) of the GBK form, start counted from 1 as the
// examination rules do; out-of-range parts are cut off.
QByteArray midb(const QString& text, int start, int count);

// The longest prefix of text whose GBK form has at most maxBytes bytes,
// never splitting a character.
QString leftBytes(const QString& text, int maxBytes);

} // namespace gbk
