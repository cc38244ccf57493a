// bench_graders: the time to grade every document module's answer files
// (Word, Excel, PowerPoint, each question, the seed's flat file and each
// format LibreOffice saves), next to the time to unzip and parse the same
// documents without grading. The last line is the ratio of the two sums,
// "ratio graders <value>". An optional argument sets the rounds per document
// (5 by default; more for profiling).
#include "paperfixture.h"
#include "package.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    paper_fixture p;
    p.fx = new prep_fixture;
    if (!p.fx->ok()) return 1;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("%-14s %12s %12s %12s\n", "document", "grade ms", "read ms", "create ms");
    double gradeAll = 0, readAll = 0, createAll = 0;
    for (int m = 1; m <= 3; ++m)
        for (int id = 1; id <= 2; ++id)
            for (const char* ext : {"fodt", "odt", "docx"}) {
                QString e = QString::fromLatin1(ext);
                if (m == 2) e = e == "fodt" ? "fods" : e == "odt" ? "ods" : "xlsx";
                if (m == 3) e = e == "fodt" ? "fodp" : e == "odt" ? "odp" : "pptx";
                const module_info& mi = modules[m];
                if (!p.prepare(mi.module, id)) return 1;
                const QString dir = p.fx->work() + QString::fromLatin1(mi.sub);
                const QString base = (m == 1 ? QStringLiteral("word") : m == 2 ? QStringLiteral("excel") : QStringLiteral("ppt")) +
                                     QString::number(id);
                const bool flat = e.startsWith('f');
                if (!flat) {
                    for (const QString& f : QDir(dir).entryList({base + ".f*"})) QFile::remove(dir + f);
                    QFile::copy(QStringLiteral(FIXTURES_DIR "/lo/") + base + "." + e, dir + base + "." + e);
                }
                const QString doc = dir + base + "." + e;
                QElapsedTimer t;
                t.start();
                for (int i = 0; i < rounds; ++i) p.grade(mi);
                const double g = t.nsecsElapsed() / 1e6 / rounds;
                t.restart();
                for (int i = 0; i < rounds; ++i) {
                    QString why;
                    if (flat) {
                        QFile f(doc);
                        if (!f.open(QIODevice::ReadOnly) || !parse_xml(f.readAll(), read_limits(), &why)) return 1;
                        continue;
                    }
                    zip_package z;
                    if (!z.open(doc, &why)) return 1;
                    for (const QString& n : z.names())
                        if (n.endsWith(QLatin1String(".xml")) || n.endsWith(QLatin1String(".rels"))) z.xml(n, &why);
                }
                const double r = t.nsecsElapsed() / 1e6 / rounds;
                // Of the grade time, creating the component by its ProgID.
                t.restart();
                for (int i = 0; i < rounds; ++i) {
                    oleobject ole;
                    ole.connecttonewobject(QLatin1String(mi.progid));
                }
                const double c = t.nsecsElapsed() / 1e6 / rounds;
                gradeAll += g;
                createAll += c;
                readAll += r;
                std::printf("%-14s %12.2f %12.2f %12.2f\n", qPrintable(base + "." + e), g, r, c);
            }
    std::printf("%-14s %12.2f %12.2f\n", "all", gradeAll, readAll);
    std::printf("ratio without creating the components %.2f\n", readAll > 0 ? (gradeAll - createAll) / readAll : 0.0);
    std::printf("ratio graders %.2f\n", readAll > 0 ? gradeAll / readAll : 0.0);
    delete p.fx;
    return 0;
}
