#pragma once
// Shared by the exam-mode login tests: an installation of the exam-mode sample
// (roster in ksxx, the last examinee already graded), started in exam mode
// with a paper of single-choice questions only (quick to prepare), and the
// real message box answered from a timer.
#include "app/globals.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "platform/runtime.h"
#include "support/testenv.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace loginfixture {

inline const QString first = QStringLiteral("2026010101");  // 张伟, no record yet
inline const QString graded = QStringLiteral("2026010132"); // 曹露, already graded

inline std::unique_ptr<test_installation> start_exam_room()
{
    auto inst = std::make_unique<test_installation>(sample::exam_sample());
    if (!inst->ok() || !inst->start()) {
        qWarning("%s", qPrintable(inst->error()));
        return nullptr;
    }
    themode = true;
    ifshow = true;
    ifxk = false;
    for (int i = 0; i < 10; ++i) module_count(i) = 0;
    selsin = 1;
    return inst;
}

// Closes every window of the program, the examination the way hand-in does.
inline void close_all()
{
    onoff = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<pbwindow*>(w)) {
            pbwindow::set_force_close(true);
            p->close_window();
            pbwindow::set_force_close(false);
        }
    QTest::qWait(20);
}

inline int row_count(const QString& table, const QString& code)
{
    QVariantList out{0};
    sqlca.selectinto(QStringLiteral("SELECT count(*) FROM %1 WHERE examcode = ?").arg(table), {code}, out);
    return out.value(0).toInt();
}

// Base of the exam-room window tests: each case gets a box recorder, no real
// pauses and a freshly started exam-room installation; every window is closed
// after it.
class exam_room_test : public QObject {
protected:
    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;

    void begin_case()
    {
        boxes = std::make_unique<messagebox_recorder>();
        runtime::set_sleep_hook([](int) {});
        inst = start_exam_room();
        QVERIFY(inst);
    }

    void end_case()
    {
        close_all();
        runtime::set_sleep_hook(nullptr);
        inst.reset();
        boxes.reset();
    }
};

} // namespace loginfixture
