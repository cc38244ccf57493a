// The examination desk filled with sample data, looked over as a person would:
// every page of the examination window, the status bar and the picture viewer
// fit on the screen, show something, keep each visible part inside its window
// and show their captions whole. The pictures are written into the build
// folder (desk_png/) to look at.
#include "deskfixture.h"
#include "desk/w_control.h"
#include "desk/w_main.h"
#include "desk/w_picshow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSet>

// Each test gets a fresh installation from init and loses it in cleanup. The members are released
// in the reverse order of their creation.
class tst_desk_snapshots : public QObject {
    Q_OBJECT
private:
    // Created first in init and released last in cleanup, so it outlives the installation and
    // every window the test opens.
    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;
    // Created only after deskfix::start has succeeded, and released first in cleanup, before the
    // windows are closed.
    std::unique_ptr<deskfix::modal_releaser> releaser;
    // Set once in initTestCase. Every save call writes its picture into this folder.
    QString outDir;

    // The picture is written before any check runs, so a failing picture can still be looked at. A
    // QVERIFY failure here returns only from save, and the calling test goes on.
    void save(QWidget* w, const QString& name)
    {
        const QPixmap pm = w->grab();
        QVERIFY(!pm.isNull());
        QVERIFY(pm.save(outDir + "/" + name + ".png"));
        QVERIFY2(colours(pm.toImage()) >= 2, qPrintable(name + ": a blank picture"));
        const QStringList faults = layout_faults(w);
        QVERIFY2(faults.isEmpty(), qPrintable(name + ": " + faults.join("; ")));
    }

    // How many colours a picture shows (counted up to 16).
    static int colours(const QImage& img)
    {
        // Only every third pixel in each direction is sampled, and sampling stops at 16 distinct
        // values. A 1920x1080 grab therefore needs at most 640x360 reads. A single-colour grab
        // returns 1 and fails the ">= 2" check in save.
        QSet<QRgb> seen;
        for (int y = 0; y < img.height() && seen.size() < 16; y += 3)
            for (int x = 0; x < img.width() && seen.size() < 16; x += 3) seen.insert(img.pixel(x, y));
        return int(seen.size());
    }

    // What a person would notice: the window larger than the screen, a visible
    // part lying (partly) outside the part that holds it, a caption cut off.
    // Inside a scrolled area parts may lie outside: they are scrolled to.
    static QStringList layout_faults(QWidget* top)
    {
        QStringList faults;
        // availableGeometry leaves out the areas the platform reserves, such as a taskbar.
        const QRect screen = top->screen()->availableGeometry();
        // The frame size includes the title bar and borders, so a window whose client area fits
        // but whose frame does not is still reported.
        if (top->frameGeometry().width() > screen.width() || top->frameGeometry().height() > screen.height())
            faults << QStringLiteral("window %1x%2 larger than the screen %3x%4")
                          .arg(top->frameGeometry().width())
                          .arg(top->frameGeometry().height())
                          .arg(screen.width())
                          .arg(screen.height());
        const auto name = [](const QWidget* w) {
            return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        };
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // Hidden parts are skipped, and so are separate windows such as popups, which are not
            // part of this window's layout.
            if (!w->isVisibleTo(top) || w->isWindow()) continue;
            bool scrolled = false;
            // The walk stops before top, so a scroll area is only counted between the widget and
            // top, never top itself.
            for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
                if (qobject_cast<QAbstractScrollArea*>(p)) scrolled = true;
            if (scrolled) continue;
            // A pixel of rounding from design units to pixels is not seen.
            const QWidget* parent = w->parentWidget();
            // The parent's rect is widened by 1 pixel on every side. For a 100x30 parent, a child
            // at (-1,0) sized 101x30 passes, while a child at (0,0) sized 102x30 is reported.
            if (!parent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
                faults << QStringLiteral("%1 at (%2,%3 %4x%5) outside %6 (%7x%8)")
                              .arg(name(w))
                              .arg(w->x())
                              .arg(w->y())
                              .arg(w->width())
                              .arg(w->height())
                              .arg(name(parent))
                              .arg(parent->width())
                              .arg(parent->height());
            QString text;
            int room = 0;
            // A word-wrapped label can break its caption, and a label showing a pixmap has no
            // caption to measure, so only the remaining labels are checked.
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
                text = l->text();
                // Example: a contents width of 120 with margin 4 and indent 0 gives 120 - 8 - 0 =
                // 112 pixels of room.
                room = l->contentsRect().width() - 2 * l->margin() - l->indent();
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                text = b->text();
                // Buttons are given their whole width, with nothing set aside for a frame or an
                // icon.
                room = b->width();
            }
            text.remove(QLatin1Char('&'));
            // Rich text is skipped because its raw markup is wider than what is drawn.
            if (text.isEmpty() || Qt::mightBeRichText(text)) continue;
            int need = 0;
            // For a caption with several lines, the widest line decides.
            for (const QString& line : text.split(QLatin1Char('\n'))) need = qMax(need, w->fontMetrics().horizontalAdvance(line));
            if (need > room) faults << QStringLiteral("%1 \"%2\" needs %3 pixels, has %4").arg(name(w), text).arg(need).arg(room);
        }
        return faults;
    }

    // The same four-item question goes into five question types, and a picture is drawn and
    // stored. The tail of this function fills choice questions and a typing text into the database
    // and the exam ini.
    void sampleData()
    {
        for (short* c : {&wincz, &word, &excel, &ppt, &fp, &net, &wzlr, &selsin, &selmul}) *c = 1;
        outlook = 1;
        const QString q = QStringLiteral(
            "1. 在考生文件夹下新建一个名为“资料”的文件夹。\r\n\r\n"
            "2. 将考生文件夹下“素材.txt”复制到“资料”文件夹中，并改名为“备份.txt”。\r\n\r\n"
            "3. 删除考生文件夹下的“临时”文件夹。\r\n\r\n"
            "4. 为考生文件夹下的“报告.doc”建立名为“我的报告”的快捷方式，存放在考生文件夹下。");
        for (const char* t : {"windows", "word", "excel", "ppt", "FP"}) QVERIFY(deskfix::put_question(t, 1, q));
        QVERIFY(deskfix::put_net_question(1, QStringLiteral("打开网页 http://localhost/index.htm ，将页面以“网页.htm”为名保存到考生文件夹下。\r\n\r\n"
                                                             "用 Outlook Express 给 teacher@example.com 发一封邮件，主题为“作业”。")));
        // A frame and a line are drawn on the background, so the stored picture has more than one
        // colour.
        QImage img = deskfix::picture(360, 240, QColor(235, 240, 248));
        QPainter p(&img);
        p.setPen(QPen(QColor(52, 104, 190), 3));
        p.drawRect(20, 20, 320, 200);
        p.drawLine(20, 60, 340, 60);
        p.end();
        QVERIFY(deskfix::put_picture("word", 1, 1, QStringLiteral("样文一"), img));
        const QString exam = deskfix::exam_ini();
        for (const char* sec : {"wincz", "word", "excel", "ppt", "FP"}) {
            setprofilestring(exam, sec, "picnum", "2");
            setprofilestring(exam, sec, "pic1", QStringLiteral("样文一"));
            setprofilestring(exam, sec, "pic2", QStringLiteral("样文二"));
        }
        // Choice questions and a typing text for the answer pages.
        for (int sm : {1, 2}) {
            const QString sec = sm == 1 ? "selsin" : "selmul";
            setprofilestring(exam, sec, "total", "3");
            for (int n = 1; n <= 3; ++n) {
                setprofilestring(exam, sec, "type" + QString::number(n), "1");
                setprofilestring(exam, sec, "num" + QString::number(n), QString::number(n));
                // Three questions are inserted for each choice kind, each with four options.
                sqlca.exec("INSERT INTO sel_k (chk_sm, chk_type, chk_no, chk_tm, chk_1, chk_2, chk_3, chk_4) "
                           "VALUES (?, '1', ?, ?, ?, ?, ?, ?)",
                           {sm, n, QStringLiteral("第%1题：计算机中存储数据的最小单位是什么？").arg(n), QStringLiteral("位"),
                            QStringLiteral("字节"), QStringLiteral("字"), QStringLiteral("双字")});
            }
            setprofilestring(exam, sec, "ans1", sm == 1 ? "0100" : "1010");
        }
        sqlca.exec("INSERT INTO type_k (type_id, type_memo) VALUES (1, ?)",
                   {QStringLiteral("计算机是一种能够按照程序自动、高速地进行大量数值计算和各种信息处理的现代化智能电子设备。")});
    }

private slots:
    void initTestCase()
    {
        // mkpath also creates missing parent folders and does not fail when the folder already
        // exists.
        outDir = QCoreApplication::applicationDirPath() + "/desk_png";
        QDir().mkpath(outDir);
    }
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>(deskfix::options());
        QVERIFY2(deskfix::start(*inst), qPrintable(inst->error()));
        releaser = std::make_unique<deskfix::modal_releaser>();
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of init: the releaser first, the message-box recorder
        // last.
        releaser.reset();
        deskfix::close_all_windows();
        inst.reset();
        boxes.reset();
    }

    // Fills the sample data, then saves each of the ten pages of the examination window and the
    // status bar. It then opens the picture viewer through the picture list on page three and
    // saves it too.
    void desk()
    {
        sampleData();
        gs_tiqian = 1;
        w_main* m = open_window<w_main>();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        w_control* bar = window_var<w_control>();
        // The bar is ticked once by hand after timer(0), so its display is filled before the grab.
        bar->timer(0);
        bar->timer_event();
        // Pages 1..10 map to tab indices 0..9. The names are padded to two digits, for example i=3
        // gives w_main_page03, so the files sort in page order.
        for (int i = 1; i <= 10; ++i) {
            m->tab_1->setCurrentIndex(i - 1);
            // Lets the newly chosen page lay itself out before it is grabbed.
            QApplication::processEvents();
            save(m, QStringLiteral("w_main_page%1").arg(i, 2, 10, QLatin1Char('0')));
        }
        save(bar, "w_control");
        QComboBox* list = m->tabpage_3->ddlb;
        list->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as an
        // examinee's choice would emit it.
        emit list->activated(0);
        w_picshow* viewer = window_var<w_picshow>();
        // The viewer must exist after the choice, or the save below would grab nothing.
        QVERIFY(viewer);
        save(viewer, "w_picshow");
        qInfo("pictures in %s", qPrintable(outDir));
    }
};

QTEST_MAIN(tst_desk_snapshots)
#include "tst_desk_snapshots.moc"
