// The picture viewer: a window sized to the question's picture and centred on
// the screen; a picture that is missing shows nothing.
#include "deskfixture.h"
#include "desk/w_picshow.h"

#include <QLabel>
#include <QScreen>

class tst_w_picshow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;

    // Expected top-left corner: the window measures the picture's units plus 27 wide and plus 98
    // high, is centred in screen units and is converted back; for a screen W units wide the x is
    // ux_to_px((W - w) / 2), which goes negative when w > W.
    static QPoint centredFor(w_picshow* v)
    {
        const QRect s = v->screen()->geometry();
        const int w = v->picture_width_units() + 27, h = v->picture_height_units() + 98;
        return {pbwindow::ux_to_px((pbwindow::px_to_ux(s.width()) - w) / 2),
                pbwindow::uy_to_px((pbwindow::px_to_uy(s.height()) - h) / 2)};
    }

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>(deskfix::options());
        QVERIFY2(deskfix::start(*inst), qPrintable(inst->error()));
        // Three pictures of Word question 4; the third, 1200x1000, is meant to exceed the screen.
        QVERIFY(deskfix::put_picture("word", 4, 1, "图1", deskfix::picture(320, 200, Qt::red)));
        QVERIFY(deskfix::put_picture("word", 4, 2, "图2", deskfix::picture(64, 48, Qt::blue)));
        QVERIFY(deskfix::put_picture("word", 4, 3, "大图", deskfix::picture(1200, 1000, Qt::green)));
    }
    void cleanup()
    {
        deskfix::close_all_windows();
        inst.reset();
        boxes.reset();
    }

    void opensHidden()
    {
        // Opening alone leaves the viewer hidden; init shows it.
        w_picshow* v = open_window<w_picshow>();
        QVERIFY(!v->isVisible());
        QCOMPARE(v->windowTitle(), QStringLiteral("图片显示"));
    }

    void sizedAndCentred_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("320x200") << 1 << QSize(320, 200);
        QTest::newRow("64x48") << 2 << QSize(64, 48);
        // Larger than the screen: negative position, nothing clipped.
        QTest::newRow("larger than the screen") << 3 << QSize(1200, 1000);
    }
    void sizedAndCentred()
    {
        QFETCH(int, num);
        QFETCH(QSize, picture);
        w_picshow* v = open_window<w_picshow>();
        v->init(QStringLiteral("word"), 4, short(num));
        QVERIFY(v->isVisible());
        QCOMPARE(v->p_1->pixmap().size(), picture);
        // The window is exactly the picture label's size; unit rounding can make the label up to 4
        // px wider than the picture.
        QCOMPARE(v->size(), v->p_1->size());
        QVERIFY(v->p_1->width() >= picture.width() && v->p_1->width() <= picture.width() + 4);
        QCOMPARE(v->pos(), centredFor(v));
        if (num == 3) QVERIFY(v->x() < 0 && v->y() < 0);
        QVERIFY(boxes->calls.isEmpty());
    }

    // One viewer: a second pick replaces the picture and re-centres; a pick
    // without a picture shows an empty area, not the previous picture.
    void secondPickAndMissingPicture()
    {
        w_picshow* v = open_window<w_picshow>();
        v->init(QStringLiteral("word"), 4, 1);
        // Opening again returns the viewer already open.
        QCOMPARE(open_window<w_picshow>(), v);
        v->init(QStringLiteral("word"), 4, 2);
        QCOMPARE(v->p_1->pixmap().size(), QSize(64, 48));
        QCOMPARE(v->pos(), centredFor(v));
        // No picture 9 exists: the pixmap is null, and the label falls back to 165 by 144 units,
        // with the width round-tripping through the px conversion.
        v->init(QStringLiteral("word"), 4, 9);
        QVERIFY(v->p_1->pixmap().isNull());
        QCOMPARE(v->picture_width_units(), pbwindow::px_to_ux(pbwindow::ux_to_px(165)));
        QCOMPARE(v->p_1->size(), QSize(pbwindow::ux_to_px(165), pbwindow::uy_to_px(144)));
        QVERIFY(v->isVisible());
        QCOMPARE(v->pos(), centredFor(v));
        QVERIFY(boxes->calls.isEmpty());
    }

    void firstPickWithoutPicture()
    {
        w_picshow* v = open_window<w_picshow>();
        // Excel question 4 has no pictures, so the fallback size applies even on the first pick.
        v->init(QStringLiteral("excel"), 4, 1);
        QVERIFY(v->isVisible());
        QVERIFY(v->p_1->pixmap().isNull());
        QCOMPARE(v->size(), QSize(pbwindow::ux_to_px(165), pbwindow::uy_to_px(144)));
    }
};

QTEST_MAIN(tst_w_picshow)
#include "tst_w_picshow.moc"
