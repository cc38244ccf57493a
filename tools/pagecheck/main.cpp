// pagecheck FOLDER FILE
// Loads the page FILE of the web folder FOLDER (parsed and styled, see
// htmlcheck::page) and writes it to the standard output as page::to_bytes
// gives it. The program that runs it sets its time and memory limits; a page
// this process cannot survive takes only this process down.
#include "grading/htmlcheck.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pagecheck FOLDER FILE\n");
        return 2;
    }
    const htmlcheck::page p = htmlcheck::page::load_here(QFile::decodeName(argv[1]), QFile::decodeName(argv[2]));
    const QByteArray out = p.to_bytes();
    const bool written = std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size());
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
