// Pictures of the answer pages filled with sample data, written into the
// build folder for a look at the layout (clipped texts, missing glyphs,
// overlapping controls).
#include "pagefixture.h"

#include "pages/uo_selmul.h"
#include "pages/uo_selsin.h"
#include "pages/uo_typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPixmap>

namespace {

// One question-bank row to store: the stem and the four option texts, as UTF-8 literals that
// fill_bank converts to QString.
struct sample_question {
    const char* tm;
    const char* o[4];
};

const sample_question kSingle[] = {
    {"在计算机中，存储容量的基本单位是（　）。", {"字节", "位", "字", "千字节"}},
    {"下列设备中，属于输出设备的是（　）。", {"键盘", "鼠标", "扫描仪", "打印机"}},
    {"操作系统的主要功能是（　）。",
     {"管理和控制计算机的软硬件资源", "进行文字处理", "编译高级语言程序", "进行数据计算"}},
    {"在资源管理器中，要选定多个不连续的文件，应按住（　）键再单击各个文件。",
     {"Shift", "Ctrl", "Alt", "Tab"}},
    {"二进制数 1010 转换成十进制数是（　）。", {"8", "9", "10", "11"}},
};

const sample_question kMultiple[] = {
    {"下列属于计算机输入设备的有（　）。", {"键盘", "鼠标", "显示器", "扫描仪"}},
    {"在文字处理软件中，可以设置的字符格式有（　）。", {"字体", "字号", "行距", "颜色"}},
    {"下列关于电子邮件的说法，正确的有（　）。",
     {"可以同时发给多个收件人", "可以带附件", "收件人必须在线才能发送", "可以抄送"}},
};

// Stores kSingle three times as group "1" of chk_sm 1 (numbers 1..15) and kMultiple four times as
// chk_sm 2 (numbers 1..12), so every question the tests draw (15 and 12) has a bank row. For
// example, the second round of kSingle gets numbers 6..10. The first failed insert ends it with
// false.
bool fill_bank() {
    int n = 0;
    for (int round = 0; round < 3; ++round)
        for (const auto& q : kSingle)
            if (!page_fixture::sel_k(1, "1", ++n, QString::fromUtf8(q.tm), QString::fromUtf8(q.o[0]),
                                     QString::fromUtf8(q.o[1]), QString::fromUtf8(q.o[2]),
                                     QString::fromUtf8(q.o[3])))
                return false;
    // Numbering restarts, so the multiple-choice rows also run from 1.
    n = 0;
    for (int round = 0; round < 4; ++round)
        for (const auto& q : kMultiple)
            if (!page_fixture::sel_k(2, "1", ++n, QString::fromUtf8(q.tm), QString::fromUtf8(q.o[0]),
                                     QString::fromUtf8(q.o[1]), QString::fromUtf8(q.o[2]),
                                     QString::fromUtf8(q.o[3])))
                return false;
    // The result is that of the type_k insert of row 1.
    return page_fixture::type_k(
        1, QStringLiteral(
               "计算机基础知识是每个大学生都应该掌握的基本技能。熟练地使用文字处理软件、电子表格软件和演示文"
               "稿软件，"
               "能够帮助我们更好地学习和工作。在日常生活中，我们还经常通过网络查找资料、收发电子邮件，"
               "这些都离不开对计算机的基本操作。"));
}

// The page is resized before it is shown, so the picture has the final layout.
void save(QWidget* page, const QString& name) {
    // The size the examination window gives its answer pages.
    page->resize(pbwindow::ux_to_px(1952), pbwindow::uy_to_px(1584));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    // Gives posted paint and layout events time to run before the grab.
    QTest::qWait(50);
    const QString file = QStringLiteral(PAGES_PICTURE_DIR "/") + name;
    QVERIFY2(page->grab().save(file), qPrintable(file));
    qInfo("%s", qPrintable(file));
}

} // namespace

class tst_pages_pictures : public QObject {
    Q_OBJECT
    page_fixture fx;

private slots:
    // Runs before each test function, so each page gets a fresh installation and bank; cleanup()
    // tears it down.
    void init() {
        QVERIFY(fx.start());
        QVERIFY(fill_bank());
    }
    void cleanup() { fx.stop(); }

    void singleChoice() {
        // Questions 1, 2, 3 and 6 get keys; 4 and 5 and, by the default of draw(), 7..15 get none.
        fx.draw("selsin", 15, {"0100", "0001", "1000", "-", "-", "0010"});
        uo_selsin page;
        QTest::mouseClick(page.cbx_3, Qt::LeftButton);
        save(&page, "page_uo_selsin.png");
        // Question 3, whose stored key is "1000", is picked for the second picture.
        click_item(page.lb_1, 3);
        save(&page, "page_uo_selsin_q3.png");
    }

    void multipleChoice() {
        fx.draw("selmul", 12, {"1101", "0110", "-", "1111"});
        uo_selmul page;
        save(&page, "page_uo_selmul.png");
    }

    void textEntry() {
        fx.ini("wzlr", "context", "计算机基础知识是每个大学生都应该掌握的基本技能。熟练地使用文字处理软件");
        uo_typing page;
        page.mle_2->setFocus();
        save(&page, "page_uo_typing.png");
        // Key_unknown with a text delivers the character as typed text, not as a key code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "电");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, "电");
        page.mle_2->moveCursor(QTextCursor::End);
        QApplication::sendEvent(page.mle_2, &press);
        QApplication::sendEvent(page.mle_2, &release);
        save(&page, "page_uo_typing_mismatch.png");
    }
};

QTEST_MAIN(tst_pages_pictures)
#include "tst_pages_pictures.moc"
