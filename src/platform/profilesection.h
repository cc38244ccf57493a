#pragma once
// A whole section of an ini file in one read (the profile unit, profile.cpp):
// for code that reads many keys of one section, such as grading, where a read
// per key would read the file again each time.
#include <QHash>
#include <QString>

// Every key of section, as profilestring() reads each of them: keys are folded
// to lower case (look up with key.toCaseFolded()); the first occurrence wins;
// quotes around a value are removed. Empty for a missing file or section.
QHash<QString, QString> profilesection(const QString& file, const QString& section);
// The value of key in a section read by profilesection(), def when it has none.
QString profilevalue(const QHash<QString, QString>& section, const QString& key, const QString& def);
