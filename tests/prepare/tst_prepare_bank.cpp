// A first exam-mode login whose paper the bank cannot give, through the real
// login window and real message boxes: the preparation's box, no row left, the
// login open for the next attempt, and that attempt prepares the paper once
// the bank is whole again.
#include "../login/loginfixture.h"
#include "login/w_login_ks.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

using namespace loginfixture;

class tst_prepare_bank : public exam_room_test {
    Q_OBJECT

private slots:
    void init() { begin_case(); }
    void cleanup()
    {
        set_messagebox_handler(nullptr);
        end_case();
    }

    void missingQuestionsKeepTheLoginOpen()
    {
        // The choice questions the paper draws are not in the bank.
        QVERIFY(sqlca.exec(QStringLiteral("CREATE TABLE kept AS SELECT * FROM sel_k")));
        QVERIFY(sqlca.exec(QStringLiteral("DELETE FROM sel_k")));
        boxes.reset();
        install_qt_messagebox();
        QPointer<w_login_ks> w = open_window<w_login_ks>();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sle_1->setText(first);
        {
            every_real_box a;
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
            QCOMPARE(a.seen.size(), 2);
            QVERIFY2(a.seen[0].startsWith(QStringLiteral("考生信息|")), qPrintable(a.seen[0]));
            // The folders the preparation made are gone again, and the box says so.
            const QString work = paths::examinee_folder(testdir, first);
            const QString backup = paths::examinee_backup_folder(testdir, first);
            QVERIFY2(a.seen[1].startsWith(QStringLiteral("错误|题库中没有抽到的单选题第 1 组")) &&
                         a.seen[1].endsWith(QStringLiteral("考试准备没有完成！\n本次考试准备建立的文件夹“%1”、“%2”"
                                                           "已连同复制到其中的文件一起删除。")
                                                .arg(work, backup)),
                     qPrintable(a.seen[1]));
            QVERIFY(!QFileInfo::exists(work) && !QFileInfo::exists(backup));
        }
        QVERIFY(w && w->isVisible());
        QVERIFY(w->cb_1->isEnabled() && w->cb_2->isEnabled());
        QCOMPARE(w->sle_1->text(), first);
        QVERIFY(!window_var<w_main>());
        QCOMPARE(row_count(QStringLiteral("ksksxx"), first), 0);
        QCOMPARE(row_count(QStringLiteral("ksfshk"), first), 0);

        // The bank mended, the same login prepares the paper.
        QVERIFY(sqlca.exec(QStringLiteral("INSERT INTO sel_k SELECT * FROM kept")));
        {
            every_real_box a;
            QTest::mouseClick(w->cb_1, Qt::LeftButton);
            QCOMPARE(a.seen.size(), 1);
        }
        QTRY_VERIFY(window_var<w_main>() && window_var<w_main>()->isVisible());
        QCOMPARE(row_count(QStringLiteral("ksksxx"), first), 1);
    }
};

QTEST_MAIN(tst_prepare_bank)
#include "tst_prepare_bank.moc"
