#pragma once
// The ways an examinee's exam.ini is found damaged or lost at a second login
// or at grading, one table row each: what is put in the file's place and a
// word the stop box names for it. The paper is one of single-choice questions.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace answerfile_damage {

struct kind {
    const char* name;
    const char* reason; // part of the box's text
};

inline const QList<kind>& kinds()
{
    static const QList<kind> all{
        {"NUL bytes ([\\0]\\n)", "空字节"},
        {"UTF-16 with byte-order mark", "UTF-16"},
        {"UTF-16 without byte-order mark", "空字节"},
        {"0 bytes", "文件是空的"},
        {"random text", "第 1 行"},
        {"random bytes, not GBK", "GBK"},
        {"another module's section only", "没有单选题的题目数"},
        {"missing", "文件不存在"},
    };
    return all;
}

// Puts the damage named name in place of file (which may hold a paper).
inline bool apply(const QString& file, const QString& name)
{
    QFile::remove(file);
    if (name == QLatin1String("missing")) return !QFile::exists(file);
    const QByteArray paper("[selsin]\r\ntotal=1\r\ntype1=1\r\nnum1=1\r\nans1=0100\r\n");
    QByteArray utf16;
    for (char c : paper) utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QByteArray bytes;
    if (name.startsWith(QLatin1String("NUL"))) bytes = QByteArray("[\0]\n", 4);
    else if (name.contains(QLatin1String("with byte-order"))) bytes = "\xFF\xFE" + utf16;
    else if (name.contains(QLatin1String("without byte-order"))) bytes = utf16;
    else if (name == QLatin1String("random text")) bytes = "It was a bright cold day in April\r\n\xCB\xE6\xB1\xE3\r\n";
    else if (name.startsWith(QLatin1String("random bytes"))) bytes = "\x8E\x17\xD5\x20\xB3\x7F\xC9\x0A\xF1\x01\xAA";
    else if (name.startsWith(QLatin1String("another"))) bytes = "[wzlr]\r\ncontext=abc\r\n";
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace answerfile_damage
