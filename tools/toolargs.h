#pragma once
// The command-line words of the small tools. "-h" and "--help" print the tool's
// usage and end it; a word that begins with "-" and is none of the tool's options
// is refused with the usage, never taken as a file or folder name. After "--"
// every word is a name, so a folder whose name begins with "-" can still be given.
#include <QStringList>

#include <cstdio>

namespace toolargs {

struct parsed {
    QStringList options; // the tool's options that were given, in order
    QStringList names;    // every other word
    int exit_code = -1;   // -1: go on; otherwise end the tool with this code
};

// `known` lists the tool's options (compared exactly). `usage` is printed to
// standard output after a request for help (exit 0), to standard error after an
// unknown option (exit 2).
inline parsed parse(const QStringList& args, const QStringList& known, const char* usage)
{
    parsed p;
    bool names_only = false;
    for (const QString& a : args) {
        if (names_only || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            p.names << a;
        } else if (a == QLatin1String("--")) {
            names_only = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(usage, stdout);
            p.exit_code = 0;
            return p;
        } else if (known.contains(a)) {
            p.options << a;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.toLocal8Bit().constData());
            std::fputs(usage, stderr);
            p.exit_code = 2;
            return p;
        }
    }
    return p;
}

} // namespace toolargs
