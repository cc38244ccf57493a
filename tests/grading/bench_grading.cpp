// Prints how long grading takes on a test installation: 100 single-choice
// questions, 100 multiple-choice questions, and a 2,000-character typing text;
// then single-choice grading of 100 and 999 questions against the floor of
// what that grading must do (exam.ini read once with a plain line split, one
// prepared single-row lookup per question through the same data source
// driver, the same durable score write), the two in turns, medians; and the
// 100-question paper graded in a bank of 20,000 other questions against the
// same paper in a bank of its own questions only, in turns, each measured
// after the bank was compacted and one grading run unmeasured (the grading
// looks each question up by the bank's key, so its time does not grow with
// the bank), as the last lines "ratio choice100 <v>", "ratio choice999 <v>"
// and "ratio choice_bank <v>".
#include "app/globals.h"
#include "grading/uo_ping.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/typedtext.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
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

// The floor of single-choice grading: exam.ini read once (its single-choice
// section picked out with a plain line split), one single-row lookup per
// question by the bank's key with a statement prepared once, through the
// exam database's own connection (the same data source driver), the points
// counted, and the score written to god.ini as the grading writes it
// (durably). Returns the points.
int floor_points(const QString& examini)
{
    QFile f(examini);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    QHash<QByteArray, QByteArray> keys;
    bool inSection = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inSection = line == "[selsin]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (inSection && eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
    }
    QSqlQuery lookup(QSqlDatabase::database(sqlca.connection_name(), false));
    lookup.prepare(QStringLiteral("SELECT chk_answ || '' FROM sel_k WHERE chk_sm = ? AND chk_no = ? AND chk_type = ?"));
    const int total = keys.value("total").toInt();
    int good = 0;
    for (int i = 1; i <= total; ++i) {
        const QByteArray n = QByteArray::number(i);
        lookup.bindValue(0, 1);
        lookup.bindValue(1, keys.value("num" + n).toInt());
        lookup.bindValue(2, QString::fromLatin1(keys.value("type" + n)));
        if (lookup.exec() && lookup.next() && lookup.value(0).toString().toLatin1() == keys.value("ans" + n)) ++good;
        lookup.finish();
    }
    setprofilestring(uo_ping::godini_path(), QStringLiteral("score"), QStringLiteral("selsin"),
                     QString::number(std::round(double(good) / total * 20)));
    return good;
}

// The median of each of two measurements taken in turns (a, b, a, b, ...),
// so that both see the same machine.
QPair<double, double> in_turns(int runs, const std::function<void()>& a, const std::function<void()>& b)
{
    QList<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        ta << median_ms(1, a);
        tb << median_ms(1, b);
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[runs / 2], tb[runs / 2]};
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

    // Single-choice grading against its floor, 100 and 999 questions, in turns.
    selsin = 1;
    selmul = wzlr = 0;
    QList<double> ratios;
    const int turns = 15;
    for (int count : {100, 999}) {
        put_single_choice(examini, count);
        int points = 0;
        const auto [graded, base] = in_turns(turns, [&] { st.pingsin(); }, [&] { points = floor_points(examini); });
        std::printf("  %3d single-choice questions:    %8.2f ms, floor %8.2f ms (%d points; score %s)\n", count,
                    graded, base, points,
                    qPrintable(profilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("score"),
                                             QStringLiteral("selsin"), QString())));
        ratios << graded / base;
    }
    // The 100-question paper alone in the bank and among 20,000 other
    // questions, in turns: the other questions put in or taken out, the bank
    // compacted (VACUUM: no free pages left by the removal), one grading run
    // unmeasured, then the measured one.
    constexpr int others = 20000;
    put_single_choice(examini, 100);
    const auto settled = [&](bool among) {
        if (among) put_other_questions(others);
        else sqlca.exec(QStringLiteral("DELETE FROM sel_k WHERE chk_sm = 1 AND chk_no > 100"));
        if (!sqlca.exec(QStringLiteral("VACUUM")))
            std::printf("  the bank could not be compacted: %s\n", qPrintable(sqlca.sqlerrtext));
        st.pingsin();
    };
    QList<double> alone, among;
    int bank = 0;
    for (int i = 0; i < runs; ++i) {
        settled(false);
        alone << median_ms(1, [&] { st.pingsin(); });
        settled(true);
        among << median_ms(1, [&] { st.pingsin(); });
        bank = single_choice_rows();
    }
    std::sort(alone.begin(), alone.end());
    std::sort(among.begin(), among.end());
    const double aloneMs = alone[runs / 2], amongMs = among[runs / 2];
    std::printf("  100 single-choice questions in a bank of %d: %8.2f ms, in a bank of their own %8.2f ms (score %s)\n",
                bank, amongMs, aloneMs,
                qPrintable(profilestring(gs_path + QStringLiteral("god.ini"), QStringLiteral("score"),
                                         QStringLiteral("selsin"), QString())));
    if (bank < 100 + others) std::printf("  the bank holds too few questions (%d)\n", bank);

    // The one durable score write (file and folder synced) every grading ends
    // with, and the floor does too.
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
