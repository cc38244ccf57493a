// seedkit: the seed program. The preparation starts it with the examinee's work
// folder as its current directory; it makes the work subfolders ("Winkt",
// "wordkt", "Excelkt", "Powpitkt", "fropkt", "netkt") and lays out the question
// material of every question of the sample bank in them. Existing files are
// replaced. Exit code 0 when everything was written, 1 otherwise.
#include "material.h"
#include "../toolargs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    static const char usage[] = "usage: seedkit\n"
                                "  lays out the question material in the current folder (the work folder)\n";
    const toolargs::parsed cmd = toolargs::parse(app.arguments().mid(1), {}, usage);
    if (cmd.exit_code >= 0) return cmd.exit_code;
    if (!cmd.names.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QDir here = QDir::current();
    int failed = 0;
    for (const QString& folder : seed_folders()) {
        if (!here.mkpath(folder)) {
            std::fprintf(stderr, "seedkit: cannot make %s\n", qPrintable(here.filePath(folder)));
            ++failed;
        }
    }
    for (const material_file& m : seed_material()) {
        const QString path = here.filePath(m.path);
        here.mkpath(QFileInfo(path).path());
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(m.content) != m.content.size() || !f.commit()) {
            std::fprintf(stderr, "seedkit: cannot write %s\n", qPrintable(path));
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
