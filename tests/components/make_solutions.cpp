// make_solutions <folder>: writes the sample bank's office documents, solved
// in code as tst_solve_samplebank solves them, into folder (flat formats); the
// fixture script lets LibreOffice save them as .odt/.docx/.ods/.xlsx/.odp/.pptx;
// the untouched documents as "<name>_seed" besides.
#include "material.h"
#include "solutions.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    for (const material_file& m : seed_material()) {
        const QString text = QString::fromUtf8(m.content);
        const QString name = m.path.section(QLatin1Char('/'), -1);
        QString solved;
        if (name == QLatin1String("word1.fodt")) solved = solutions::word1(text);
        if (name == QLatin1String("word2.fodt")) solved = solutions::word2(text);
        if (name == QLatin1String("ppt1.fodp")) solved = solutions::ppt1(text);
        if (name == QLatin1String("ppt2.fodp"))
            for (const material_file& logo : seed_material())
                if (logo.path.endsWith(QLatin1String("logo.svg"))) solved = solutions::ppt2(text, logo.content);
        if (!solved.isEmpty()) ok &= solutions::write(out + QLatin1Char('/') + name, solved);
        // The untouched document too, saved by the office suite as "<name>_seed".
        if (m.path.endsWith(QLatin1String(".fodt")) || m.path.endsWith(QLatin1String(".fods")) || m.path.endsWith(QLatin1String(".fodp")))
            ok &= solutions::write(out + QLatin1Char('/') + name.section(QLatin1Char('.'), 0, 0) + QStringLiteral("_seed.") +
                                       name.section(QLatin1Char('.'), 1), text);
    }
    ok &= solutions::write(out + QStringLiteral("/excel1.fods"), solutions::excel1());
    ok &= solutions::write(out + QStringLiteral("/excel2.fods"), solutions::excel2());
    return ok ? 0 : 1;
}
