// Time from an answer click to the answer being on disk in exam.ini (the ini
// write replaces the file and syncs it before the click handler returns), over
// 1,000 clicks on the single-choice and on the multiple-choice page. Prints
// the median and the 99th percentile; a second round adds a sync of the
// folder after each click (what makes the file's replacement itself durable).
// The baseline, measured in turns with the first round's clicks: the same
// bytes written to a new file beside it, fsync, rename over the target, fsync
// of the folder, in plain C calls. Last lines: "ratio click_p50 <v>" and "ratio click_p99 <v>"
// (single-choice clicks against the baseline).
// Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_answer_click [clicks]
#include "pagefixture.h"

#include "pages/uo_selmul.h"
#include "pages/uo_selsin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// An exam.ini of a full practice paper: the task sections the preparation
// writes and both choice sections.
void write_paper(const page_fixture& fx) {
    for (const char* s : {"wincz", "word", "excel", "ppt", "FP"}) {
        fx.ini(s, "ansnum", "3");
        for (int i = 1; i <= 3; ++i)
            fx.ini(s, QString("ans%1").arg(i), fx.backup_folder() + QString("/%1%2.bin").arg(s).arg(i));
        fx.ini(s, "picnum", "2");
        for (int i = 1; i <= 2; ++i)
            fx.ini(s, QString("pic%1").arg(i), QStringLiteral("操作步骤示意图%1").arg(i));
    }
    fx.draw("selsin", 40);
    fx.draw("selmul", 20);
}

struct quantiles {
    double p50 = 0, p99 = 0;
};

quantiles report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))];
    };
    std::printf("%-18s clicks %5zu  median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", what, ms.size(), at(0.5),
                at(0.99), ms.back());
    return {at(0.5), at(0.99)};
}

// One write + fsync + rename + folder fsync of bytes in C, beside the file:
// its time in ms.
double baseline_write(const QString& beside, const QByteArray& bytes) {
    const QByteArray dir = QFile::encodeName(QFileInfo(beside).absolutePath());
    const QByteArray target = dir + "/baseline.ini";
    const QByteArray temporary = dir + "/baseline.ini.new";
    QElapsedTimer t;
    t.start();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0)
        std::printf("baseline write failed\n");
    ::close(fd);
    if (::rename(temporary.constData(), target.constData()) != 0) std::printf("baseline rename failed\n");
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    ::fsync(dfd);
    ::close(dfd);
    return double(t.nsecsElapsed()) / 1e6;
}

// Syncs the folder that holds the file (its new directory entry).
void sync_folder(const QString& file) {
    const int fd =
        ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

template <class Page>
std::vector<double> run(int clicks, const page_fixture& fx, bool single, bool syncdir = false,
                        std::vector<double>* base = nullptr) {
    Page page;
    page.show();
    if (!QTest::qWaitForWindowExposed(&page)) std::printf("page not shown\n");
    std::vector<double> ms;
    ms.reserve(clicks);
    QElapsedTimer t;
    for (int i = 0; i < clicks; ++i) {
        if (i % 4 == 0) click_item(page.lb_1, 1 + (i / 4) % int(page.total));
        QAbstractButton* b =
            std::array<QAbstractButton*, 4>{page.rb_1, page.rb_2, page.rb_3, page.rb_4}[i % 4];
        // What the last click changed on screen is painted before the next
        // one, as the event loop does between an examinee's clicks (a list's
        // delayed layout posts its repaint only when its timer has fired).
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
        t.start();
        QTest::mouseClick(b, Qt::LeftButton);
        if (syncdir) sync_folder(fx.examini());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // The baseline in turns with the clicks: both see the same machine.
        if (base) {
            QFile ini(fx.examini());
            const QByteArray bytes = ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
            base->push_back(baseline_write(fx.examini(), bytes));
        }
    }
    if (!fx.boxes->calls.isEmpty())
        std::printf("unexpected message box: %s\n", qPrintable(fx.boxes->calls[0].text));
    const QString code = page.daan_at(page.cur);
    if (profilestring(fx.examini(), single ? "selsin" : "selmul", QString("ans%1").arg(page.cur), "") != code)
        std::printf("exam.ini does not hold the last answer\n");
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int clicks = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    page_fixture fx;
    if (!fx.start()) return 1;
    if (!page_fixture::sel_k_series(1, 40) || !page_fixture::sel_k_series(2, 20)) return 1;
    write_paper(fx);
    std::printf("exam.ini: %lld bytes in %s\n", (long long)QFileInfo(fx.examini()).size(),
                qPrintable(fx.examini()));
    std::vector<double> base_ms;
    base_ms.reserve(clicks);
    const quantiles sin = report("uo_selsin", run<uo_selsin>(clicks, fx, true, false, &base_ms));
    report("uo_selmul", run<uo_selmul>(clicks, fx, false));
    report("uo_selsin + dir", run<uo_selsin>(clicks, fx, true, true));
    report("uo_selmul + dir", run<uo_selmul>(clicks, fx, false, true));
    const quantiles base = report("C baseline", base_ms);
    fx.stop();
    std::printf("ratio click_p50 %.2f\n", base.p50 > 0 ? sin.p50 / base.p50 : 0.0);
    std::printf("ratio click_p99 %.2f\n", base.p99 > 0 ? sin.p99 / base.p99 : 0.0);
    return 0;
}
