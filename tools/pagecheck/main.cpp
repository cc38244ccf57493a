// pagecheck FOLDER FILE
// Loads the page FILE of the web folder FOLDER (parsed and styled, see
// htmlcheck::page) and writes it to the standard output as page::to_bytes
// gives it. The program that runs it sets its time and memory limits; a page
// this process cannot survive takes only this process down.
#include "grading/htmlcheck.h"

#include "../toolargs.h"

#include <QFile>

#include <cstdio>

namespace {
const char kUsage[] = "usage: pagecheck [--] FOLDER FILE\n"
                      "Loads the page FILE (a path inside the web folder FOLDER) and writes what the\n"
                      "page graders read of it to the standard output.\n";
}

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QFile::decodeName(argv[i]);
    const toolargs::parsed words = toolargs::parse(args, {}, kUsage);
    if (words.exit_code >= 0) return words.exit_code;
    if (words.names.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const htmlcheck::page p = htmlcheck::page::load_here(words.names[0], words.names[1]);
    const QByteArray out = p.to_bytes();
    const bool written = std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size());
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
