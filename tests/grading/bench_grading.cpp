// Prints how long grading takes on a test installation: 100 single-choice
// questions, 100 multiple-choice questions, and a 2,000-character typing text;
// then single-choice grading of 100 and 999 questions against a baseline
// measured in the same run (the same exam.ini read with a plain ini parser and
// the same keys read with one SQL query), and the 100-question paper graded
// in a bank of 20,000 other questions against the same paper in a bank of its
// own questions only (the grading looks each question up by the bank's key,
// so its time does not grow with the bank), as the last lines
// "ratio choice100 <v>", "ratio choice999 <v>" and "ratio choice_bank <v>".
#include "app/globals.h"
#include "grading/uo_ping.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/typedtext.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSettings>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

double median_ms(int runs, const std::function<void()>& f)
{
    QList<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t << e.nsecsElapsed() / 1e6;
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The baseline: exam.ini's single-choice section read with a plain ini parser
// and the module's keys with one SQL query; the points counted.
int baseline_points(const QString& examini)
{
    QSettings ini(examini, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("selsin"));
    const int total = ini.value(QStringLiteral("total")).toInt();
    QHash<QString, QString> keys;
    QSqlQuery q = sqlca.cursor(QStringLiteral("SELECT chk_type, chk_no, chk_answ FROM sel_k WHERE chk_sm = 1"));
    while (q.next()) keys.insert(q.value(0).toString() + QLatin1Char('\n') + q.value(1).toString(), q.value(2).toString());
    int good = 0;
    for (int i = 1; i <= total; ++i) {
        const QString n = QString::number(i);
        const QString key = ini.value(QStringLiteral("type") + n).toString() + QLatin1Char('\n') +
                            ini.value(QStringLiteral("num") + n).toString();
        if (keys.value(key) == ini.value(QStringLiteral("ans") + n).toString()) ++good;
    }
    return good;
}

// A single-choice paper of n questions in exam.ini and the bank.
void put_single_choice(const QString& examini, int n)
{
    const char* codes[] = {"1000", "0100", "0010", "0001"};
    sqlca.exec(QStringLiteral("DELETE FROM sel_k WHERE chk_sm = 1"));
    sqlca.begin();
    profilebatch batch(examini);
    batch.set(QStringLiteral("selsin"), QStringLiteral("total"), QString::number(n));
    for (int q = 1; q <= n; ++q) {
        sqlca.exec(QStringLiteral("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) VALUES (1, ?, ?, ?)"),
                   {QString::number(1 + q % 3), q, QLatin1String(codes[q % 4])});
        batch.set(QStringLiteral("selsin"), QStringLiteral("type%1").arg(q), QString::number(1 + q % 3));
        batch.set(QStringLiteral("selsin"), QStringLiteral("num%1").arg(q), QString::number(q));
        batch.set(QStringLiteral("selsin"), QStringLiteral("ans%1").arg(q), QLatin1String(codes[(q + q / 3) % 4]));
    }
    sqlca.commit();
    batch.commit();
}

// Questions of no paper: single choice numbered past the paper's (101 on) in
// groups the paper does not use.
void put_other_questions(int n)
{
    sqlca.exec(QStringLiteral("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) WITH RECURSIVE q(x) AS "
                              "(SELECT 101 UNION ALL SELECT x + 1 FROM q WHERE x < ?) "
                              "SELECT 1, CAST(10 + x % 20 AS TEXT), x, '0100' FROM q"),
               {100 + n});
}

int single_choice_rows()
{
    QVariantList out{0};
    sqlca.selectinto(QStringLiteral("SELECT count(*) FROM sel_k WHERE chk_sm = 1"), {}, out);
    return out.value(0).toInt();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    messagebox_recorder boxes;
    test_installation inst;
    if (!inst.ok() || !inst.start()) {
        std::fprintf(stderr, "no test installation: %s\n", qPrintable(inst.error()));
        return 1;
    }
    gs_examcode = QStringLiteral("11111111111");
    for (int i = 0; i < 10; ++i) module_count(i) = 0;
    const QString examini = paths::examinee_backup_folder(testdir, gs_examcode) + QStringLiteral("/exam.ini");
    QDir().mkpath(QFileInfo(examini).path());
    sqlca.exec(QStringLiteral("DELETE FROM sel_k"));
    sqlca.exec(QStringLiteral("DELETE FROM type_k"));

    const int n = 100;
    const char* codes[] = {"1000", "0100", "0010", "0001"};
    const char* mulCodes[] = {"1100", "1010", "0111", "1001"};
    for (int kind = 1; kind <= 2; ++kind) {
        const QString section = kind == 1 ? QStringLiteral("selsin") : QStringLiteral("selmul");
        setprofilestring(examini, section, QStringLiteral("total"), QString::number(n));
        for (int q = 1; q <= n; ++q) {
            const QString code = QLatin1String(kind == 1 ? codes[q % 4] : mulCodes[q % 4]);
            sqlca.exec(QStringLiteral("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_answ) VALUES (?, ?, ?, ?)"),
                       {kind, QString::number(1 + q % 3), q, code});
            setprofilestring(examini, section, QStringLiteral("type%1").arg(q), QString::number(1 + q % 3));
            setprofilestring(examini, section, QStringLiteral("num%1").arg(q), QString::number(q));
            setprofilestring(examini, section, QStringLiteral("ans%1").arg(q),
                             QLatin1String(kind == 1 ? codes[(q + q / 3) % 4] : mulCodes[(q + q % 2) % 4]));
        }
    }

    QString reference;
    for (int i = 0; i < 2000; ++i) reference += QChar(0x4E00 + (i * 37) % 5000);
    sqlca.exec(QStringLiteral("INSERT INTO type_k (type_id, type_memo) VALUES (1, ?)"), {reference});
    QString typed = reference;
    for (int i = 0; i < typed.size(); i += 50) typed[i] = QChar(0x3000);
    typed.insert(1000, QStringLiteral("\r\n"));
    setprofilestring(examini, QStringLiteral("wzlr"), QStringLiteral("context"), encode_typed_text(typed));

    uo_ping st;
    const int runs = 9;
    const double sin = median_ms(runs, [&] { st.pingsin(); });
    const double mul = median_ms(runs, [&] { st.pingmul(); });
    const double typing = median_ms(runs, [&] { st.pingwzlr(); });
    selsin = selmul = wzlr = 1;
    const double all = median_ms(runs, [&] { st.pingfen(); });

    std::printf("grading, median of %d runs on a test installation:\n", runs);
    std::printf("  100 single-choice questions:    %8.2f ms (score %s)\n", sin,
                qPrintable(profilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("score"),
                                         QStringLiteral("selsin"), QString())));
    std::printf("  100 multiple-choice questions:  %8.2f ms (score %s)\n", mul,
                qPrintable(profilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("score"),
                                         QStringLiteral("selmul"), QString())));
    std::printf("  2,000-character typing text:    %8.2f ms (score %s)\n", typing,
                qPrintable(profilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("score"),
                                         QStringLiteral("wzlr"), QString())));
    std::printf("  all three through the driver:   %8.2f ms\n", all);

    // Single-choice grading against the baseline, 100 and 999 questions.
    selsin = 1;
    selmul = wzlr = 0;
    QList<double> ratios;
    for (int count : {100, 999}) {
        put_single_choice(examini, count);
        const double graded = median_ms(runs, [&] { st.pingsin(); });
        int points = 0;
        const double base = median_ms(runs, [&] { points = baseline_points(examini); });
        std::printf("  %3d single-choice questions:    %8.2f ms, baseline %8.2f ms (%d points; score %s)\n", count,
                    graded, base, points,
                    qPrintable(profilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("score"),
                                             QStringLiteral("selsin"), QString())));
        ratios << graded / base;
    }
    // The 100-question paper alone in the bank and among 20,000 other
    // questions, in turns (the other questions put in and taken out between
    // the runs), medians.
    constexpr int others = 20000;
    put_single_choice(examini, 100);
    QList<double> alone, among;
    int bank = 0;
    for (int i = 0; i < runs; ++i) {
        sqlca.exec(QStringLiteral("DELETE FROM sel_k WHERE chk_sm = 1 AND chk_no > 100"));
        alone << median_ms(1, [&] { st.pingsin(); });
        put_other_questions(others);
        bank = single_choice_rows();
        among << median_ms(1, [&] { st.pingsin(); });
    }
    std::sort(alone.begin(), alone.end());
    std::sort(among.begin(), among.end());
    const double aloneMs = alone[runs / 2], amongMs = among[runs / 2];
    std::printf("  100 single-choice questions in a bank of %d: %8.2f ms, in a bank of their own %8.2f ms (score %s)\n",
                bank, amongMs, aloneMs,
                qPrintable(profilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("score"),
                                         QStringLiteral("selsin"), QString())));
    if (bank < 100 + others) std::printf("  the bank holds too few questions (%d)\n", bank);

    // The one durable score write (file and folder synced) every grading ends with.
    const double store = median_ms(runs, [&] {
        setprofilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("score"), QStringLiteral("selsin"),
                         QStringLiteral("5"));
    });
    std::printf("  of which the durable score write: %6.2f ms\n", store);
    std::printf("ratio choice100 %.2f\n", ratios[0]);
    std::printf("ratio choice999 %.2f\n", ratios[1]);
    std::printf("ratio choice_bank %.2f\n", amongMs / aloneMs);
    return boxes.calls.isEmpty() ? 0 : 2;
}
