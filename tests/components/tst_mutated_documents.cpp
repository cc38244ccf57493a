// The three document readers on mutated copies of the sample documents (the
// seed's flat files and the forms LibreOffice saves): bytes flipped, numbers
// made huge or negative, slices repeated or cut. Whatever comes out, reading
// and checking neither crashes nor hangs, and stays within the budget. The
// run lasts QORVEX_FUZZ_SECONDS (default 3) with a fixed seed, so a failure
// repeats; the sanitizer build runs it longer.
#include "graderfixture.h"
#include "material.h"
#include "package.h"
#include "sheetdoc.h"
#include "slidedoc.h"
#include "textdoc.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct sample {
    QString ext;
    QList<QPair<QString, QByteArray>> parts; // a flat file is one part, named ""
};

QByteArray mutate(QByteArray b, QRandomGenerator& rnd)
{
    if (b.isEmpty()) return b;
    static const QByteArray numbers[] = {"2147483647", "-2147483648", "4294967296", "99999999999999", "-1", "0", "1e308", "nan"};
    const int kind = rnd.bounded(5);
    const int at = rnd.bounded(int(b.size()));
    if (kind == 0) { // flip a few bytes
        for (int i = 0; i < 1 + rnd.bounded(4); ++i) b[rnd.bounded(int(b.size()))] = char(rnd.bounded(256));
    } else if (kind == 1) { // a number made extreme
        int d = at;
        while (d < b.size() && !(b[d] >= '0' && b[d] <= '9')) ++d;
        int e = d;
        while (e < b.size() && b[e] >= '0' && b[e] <= '9') ++e;
        if (d < b.size()) b.replace(d, e - d, numbers[rnd.bounded(8)]);
    } else if (kind == 2) { // a slice repeated
        const int len = rnd.bounded(qMin<int>(4096, int(b.size()) - at) + 1);
        b.insert(at, b.mid(at, len).repeated(1 + rnd.bounded(8)));
    } else if (kind == 3) { // a slice cut out
        b.remove(at, rnd.bounded(qMin<int>(4096, int(b.size()) - at) + 1));
    } else { // truncated
        b.truncate(at);
    }
    return b;
}

} // namespace

class tst_mutated_documents : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QList<sample> samples;

private slots:
    void initTestCase()
    {
        for (const material_file& m : seed_material())
            for (const char* e : {".fodt", ".fods", ".fodp"})
                if (m.path.endsWith(QLatin1String(e))) samples.append({QString(e).mid(1), {{QString(), m.content}}});
        for (const QFileInfo& fi : QDir(QStringLiteral(FIXTURES_DIR "/lo")).entryInfoList(QDir::Files)) {
            const auto parts = read_zip(fi.absoluteFilePath());
            QVERIFY2(!parts.isEmpty(), qPrintable(fi.fileName()));
            samples.append({fi.suffix(), parts});
        }
        QVERIFY(samples.size() >= 12);
    }

    void readers_survive_mutations()
    {
        const int seconds = qEnvironmentVariableIsSet("QORVEX_FUZZ_SECONDS") ? qEnvironmentVariableIntValue("QORVEX_FUZZ_SECONDS") : 3;
        QRandomGenerator rnd(20240601);
        QElapsedTimer t;
        t.start();
        int runs = 0, read = 0;
        while (t.elapsed() < seconds * 1000 || runs < samples.size()) {
            const sample& s = samples[runs % samples.size()];
            const QString file = tmp.path() + "/doc." + s.ext;
            QFile::remove(file);
            if (s.parts.size() == 1 && s.parts[0].first.isEmpty()) {
                QVERIFY(write_file(file, mutate(s.parts[0].second, rnd)));
            } else {
                auto parts = s.parts;
                const int which = rnd.bounded(int(parts.size()));
                parts[which].second = mutate(parts[which].second, rnd);
                QVERIFY(write_zip(file, parts));
            }
            QElapsedTimer one;
            one.start();
            QString why;
            if (const auto src = open_office_file(file, &why)) {
                // The reader of the family, then every check of its table on
                // an item that names the first things such a key names.
                check_table table;
                answer_item item;
                item.values = {{"range", "A1:F7"}, {"key", "x"}, {"text", "a"}, {"target", "body"}, {"slide", "all"},
                               {"size", "12"}, {"font", "宋体"}, {"values", "a:1|2"}, {"rows", "4"}, {"file", "logo.svg"}};
                const workplace place(tmp.path());
                text_document doc;
                workbook book;
                presentation_data pres;
                bool ok = false;
                if (s.ext.endsWith('t') || s.ext == "docx") {
                    ok = read_text_document(*src, doc, &why);
                    if (ok) add_text_checks(table, doc);
                } else if (s.ext.endsWith('s') || s.ext == "xlsx") {
                    ok = read_workbook(*src, book, &why);
                    if (ok) add_sheet_checks(table, book);
                } else {
                    ok = read_presentation(*src, pres, &why);
                    if (ok) add_slide_checks(table, pres, place, QStringLiteral("doc.") + s.ext);
                }
                read += ok;
                for (auto it = table.begin(); it != table.end(); ++it) it.value()(item);
            }
            QVERIFY2(one.elapsed() < 30000, qPrintable(QStringLiteral("run %1 took %2 ms").arg(runs).arg(one.elapsed())));
            ++runs;
        }
        qInfo("%d mutated documents, %d of them read", runs, read);
    }
};

QTEST_GUILESS_MAIN(tst_mutated_documents)
#include "tst_mutated_documents.moc"
