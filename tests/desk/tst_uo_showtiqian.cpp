// The question-text panel: the instructions text byte for byte, question texts
// from the question bank (and nothing when a question is missing), the box
// fitted below the font row, and the font controls.
#include "deskfixture.h"
#include "desk/fontcontrols.h"
#include "desk/readonly_mle.h"
#include "desk/uo_showtiqian.h"

#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QPushButton>

namespace {

// The panel's text is encoded with the same function at the comparison, so the expected and actual
// bytes are in one encoding.
QByteArray g(const char* utf8) { return gbk::encode(QString::fromUtf8(utf8)); }

// The instructions as the examinee must see them, assembled from GBK bytes.
QByteArray expectedInstructions(bool tree)
{
    // pair is a two-byte sequence. It goes between the five title gaps (考 试 系 统 说 明) and before
    // each of the four numbered items, which gives the 9 occurrences checked in instructions.
    const QByteArray br("\r\n"), pair("\xA3\xA0", 2), tab("\t");
    QByteArray t = tab + tab + g("考") + pair + g("试") + pair + g("系") + pair + g("统") + pair + g("说") + pair +
                   g("明：") + br + br;
    t += g("开始进行考试前，请先阅读以下说明信息，然后再开始操作：") + br + br;
    t += pair + g("1、请考生认真察看“考生文件夹”路径，操作题目（客观题目除外）所需文件均存放在该目录下。") + br + br;
    t += pair + g("2、桌面顶端的状态栏显示考生剩余时间信息。") + br + br;
    t += pair + g("3、考生需要结束答题时，请单击状态栏上的“退出”按钮（退出之后不能继续本次考试）。") + br + br;
    t += pair + g("4、单击各个标签察看各部分考试内容。") + br + br;
    // Only the tree rows add the folder diagram.
    if (tree) {
        t += g("考生文件夹具有下列样式的目录结构：") + br + br;
        // The branches are indented by a tab plus 16 spaces. Each branch has a line with a
        // vertical bar before it, and the last branch closes the tree.
        const QByteArray b16(16, ' ');
        t += tab + g("考生文件夹━━━┳━━Winkt") + br;
        for (const char* branch : {"┣━━Wordkt", "┣━━Excelkt", "┣━━Powpitkt", "┣━━Netkt"})
            t += tab + b16 + g("┃") + br + tab + b16 + g(branch) + br;
        t += tab + b16 + g("┃") + br + tab + b16 + g("┗━━Fropkt") + br;
    }
    // The text ends without a line break, which instructions checks separately.
    t += br + g("试题中的文件及文件夹名均不区分大小写。");
    return t;
}

} // namespace

// Each test gets a fresh installation and a 600x500 host holding one panel placed in design units.
class tst_uo_showtiqian : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<messagebox_recorder> boxes;
    std::unique_ptr<test_installation> inst;
    // host is the parent of panel and of any extra panel a test creates, so deleting host in
    // cleanup deletes them all.
    QWidget* host = nullptr;
    uo_showtiqian* panel = nullptr;

private slots:
    void init()
    {
        boxes = std::make_unique<messagebox_recorder>();
        inst = std::make_unique<test_installation>(deskfix::options());
        QVERIFY2(deskfix::start(*inst), qPrintable(inst->error()));
        host = new QWidget;
        host->resize(600, 500);
        panel = new uo_showtiqian(host);
        // The position and size are in design units, not pixels; pbwindow::ux_to_px and uy_to_px
        // convert them.
        panel->place_units(78, 32, 1810, 1176);
        host->show();
    }
    void cleanup()
    {
        delete host;
        host = nullptr;
        inst.reset();
        boxes.reset();
    }

    void instructions_data()
    {
        // The column order matches the pointer array in instructions.
        QTest::addColumn<QList<int>>("counts"); // wincz word excel ppt fp net outlook wzlr selsin selmul
        QTest::addColumn<bool>("exam");
        QTest::addColumn<bool>("tree");
        QTest::newRow("word only") << QList<int>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0} << false << true;
        QTest::newRow("text entry and single choice") << QList<int>{0, 0, 0, 0, 0, 0, 0, 1, 2, 0} << false << false;
        QTest::newRow("outlook alone") << QList<int>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0} << false << true;
        QTest::newRow("all, exam mode") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << true << true;
        QTest::newRow("nothing") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << false << false;
        // Counts that would overflow a 16-bit sum still give the tree.
        QTest::newRow("large counts") << QList<int>{32767, 32767, 0, 0, 0, 0, 2, 0, 0, 0} << false << true;
        // Here 1 + -1 gives a zero sum, and the row expects no tree. Together with the other rows,
        // the tree is expected only when the operation counts add up to a non-zero amount.
        // Text-entry and choice counts alone do not give it.
        QTest::newRow("sum zero by signs") << QList<int>{1, -1, 0, 0, 0, 0, 0, 0, 0, 0} << false << false;
    }
    void instructions()
    {
        QFETCH(QList<int>, counts);
        QFETCH(bool, exam);
        QFETCH(bool, tree);
        short* c[] = {&wincz, &word, &excel, &ppt, &fp, &net, &outlook, &wzlr, &selsin, &selmul};
        // Every row's values fit in a short, so the narrowing keeps them exact.
        for (int i = 0; i < 10; ++i) *c[i] = short(counts[i]);
        themode = exam;
        panel->init2();
        // The comparison is made on bytes, so any difference in the panel's text shows up in its
        // encoded form.
        const QByteArray got = gbk::encode(panel->mle_1->text());
        QCOMPARE(got, expectedInstructions(tree));
        QVERIFY(got.startsWith("\t\t"));
        QVERIFY(!got.endsWith("\n"));
        QCOMPARE(got.count(QByteArray("\xA3\xA0", 2)), 9);
    }

    void instructionsOnPaper()
    {
        word = 2;
        // With ifshow false, the panel shows a hint pointing to the paper instead of the
        // instructions.
        ifshow = false;
        panel->init2();
        QCOMPARE(panel->mle_1->text(), QStringLiteral("题目说明请参见题签。"));
        QCOMPARE(panel->mle_1->background(), QColor(240, 240, 240));
    }

    void questionTexts_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<QString>("want");
        const QString q = QStringLiteral("打开考生文件夹下的文件，\r\n按要求完成操作。");
        const QString n = QStringLiteral("网络题目：浏览网页并保存。");
        const QString hint = QStringLiteral("题目说明请参见题签。");
        QTest::newRow("word question") << "init" << "word" << 3 << true << q;
        // Id 3 is stored only under "word", so a lookup under "excel" finds nothing and must leave
        // the box empty.
        QTest::newRow("type compares exactly") << "init" << "excel" << 3 << true << QString();
        QTest::newRow("missing question") << "init" << "word" << 99 << true << QString();
        QTest::newRow("on paper") << "init" << "word" << 3 << false << hint;
        QTest::newRow("network question") << "init3" << "" << 5 << true << n;
        QTest::newRow("missing network question") << "init3" << "" << 6 << true << QString();
        QTest::newRow("network on paper") << "init3" << "" << 5 << false << hint;
    }
    void questionTexts()
    {
        QFETCH(QString, function);
        QFETCH(QString, type);
        QFETCH(int, id);
        QFETCH(bool, onScreen);
        QFETCH(QString, want);
        // Both questions are stored before every row, so each row's lookups run against the same
        // bank.
        QVERIFY(deskfix::put_question(QStringLiteral("word"), 3, QStringLiteral("打开考生文件夹下的文件，\r\n按要求完成操作。")));
        QVERIFY(deskfix::put_net_question(5, QStringLiteral("网络题目：浏览网页并保存。")));
        // A text shown before: a lookup that finds nothing must not leave it.
        panel->init2();
        ifshow = onScreen;
        // init takes a type and an id; init3 looks up network questions by id alone.
        if (function == "init") panel->init(type, short(id));
        else panel->init3(short(id));
        QCOMPARE(panel->mle_1->text(), want);
        QCOMPARE(panel->mle_1->background(), QColor(240, 240, 240));
        // The box fills the panel below the font row.
        QCOMPARE(panel->mle_1->geometry(),
                 QRect(0, pbwindow::uy_to_px(116), panel->width(), panel->height() - pbwindow::uy_to_px(116)));
        // No row, including a missing question, may raise a message box.
        QVERIFY(boxes->calls.isEmpty());
    }

    // Each call fits the box to the panel's size at that moment.
    void secondCallRefits()
    {
        panel->init2();
        // The panel is resized after its first fit, so the next init must fit the box again.
        panel->place_units(0, 0, 1000, 800);
        QVERIFY(deskfix::put_question(QStringLiteral("windows"), 1, QStringLiteral("题一")));
        panel->init(QStringLiteral("windows"), 1);
        QCOMPARE(panel->mle_1->text(), QStringLiteral("题一"));
        QCOMPARE(panel->mle_1->width(), pbwindow::ux_to_px(1000));
        QCOMPARE(panel->mle_1->height(), pbwindow::uy_to_px(800) - pbwindow::uy_to_px(116));
    }

    void designState()
    {
        auto* fresh = new uo_showtiqian(host);
        // A panel that has never been filled shows this design-time text.
        QCOMPARE(fresh->mle_1->text(), QStringLiteral("none"));
        for (QWidget* w : {static_cast<QWidget*>(fresh->ddlb_1), static_cast<QWidget*>(fresh->ddlb_2),
                           static_cast<QWidget*>(fresh->cbx_1), static_cast<QWidget*>(fresh->cbx_2)})
            QCOMPARE(w->palette().color(QPalette::Window), QColor(240, 240, 240));
        QVERIFY(fresh->mle_1->isReadOnly());
        // The pointer over the box comes from "a.cur".
        QCOMPARE(fresh->mle_1->viewport()->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(fresh->mle_1->viewport()->cursor().pixmap().size(), QSize(32, 32));
        QCOMPARE(fresh->mle_1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(fresh->ddlb_1->currentText(), QStringLiteral("宋体"));
        QCOMPARE(fresh->ddlb_2->currentText(), QStringLiteral("9"));
        QCOMPARE(fresh->ddlb_2->font().weight(), QFont::Bold);
        // The sorted face list orders the names by their codes.
        QStringList faces;
        for (int i = 0; i < fresh->ddlb_1->count(); ++i) faces << fresh->ddlb_1->itemText(i);
        QCOMPARE(faces, (QStringList{"黑体", "楷体_GB2312", "隶书", "宋体", "幼圆"}));
        QStringList sizes;
        for (int i = 0; i < fresh->ddlb_2->count(); ++i) sizes << fresh->ddlb_2->itemText(i);
        QCOMPARE(sizes, fontcontrols::sizes_panel());
        // The panel list has 16 sizes, while the choice page's list has 13 (checked in
        // choicePageLists).
        QCOMPARE(sizes.size(), 16);
    }

    // Choosing a size: the box gets minus "-" + text points.
    void sizeChoice_data()
    {
        QTest::addColumn<QString>("size");
        for (const char* s : {"8", "12", "22", "28", "72"}) QTest::newRow(s) << QString::fromLatin1(s);
    }
    void sizeChoice()
    {
        QFETCH(QString, size);
        const int i = panel->ddlb_2->findText(size);
        QVERIFY(i >= 0);
        panel->ddlb_2->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as an
        // examinee's choice would emit it.
        emit panel->ddlb_2->activated(i); // the examinee's choice
        QCOMPARE(panel->mle_1->font().pointSize(), size.toInt());
        // Only the box changes font; the list keeps its size-9 font.
        QCOMPARE(panel->ddlb_2->font().pointSize(), 9); // the list itself keeps its font
    }

    // The real keyboard path: the size list raises its script for the
    // examinee's choice.
    void sizeByKeyboard()
    {
        panel->ddlb_2->setFocus();
        // From the initial "9", Down moves to the next entry. The box following to 10 shows that a
        // keyboard change reaches it the same way a click does.
        QTest::keyClick(panel->ddlb_2, Qt::Key_Down);
        QCOMPARE(panel->ddlb_2->currentText(), QStringLiteral("10"));
        QCOMPARE(panel->mle_1->font().pointSize(), 10);
    }

    void boldItalicFaceAndDefault()
    {
        QTest::mouseClick(panel->cbx_1, Qt::LeftButton);
        QCOMPARE(panel->mle_1->font().weight(), QFont::Bold);
        QTest::mouseClick(panel->cbx_2, Qt::LeftButton);
        QVERIFY(panel->mle_1->font().italic());
        const int k = panel->ddlb_1->findText(QStringLiteral("楷体_GB2312"));
        panel->ddlb_1->setCurrentIndex(k);
        emit panel->ddlb_1->activated(k);
        QCOMPARE(panel->mle_1->font().family(), QStringLiteral("楷体_GB2312"));
        const int s = panel->ddlb_2->findText(QStringLiteral("36"));
        panel->ddlb_2->setCurrentIndex(s);
        emit panel->ddlb_2->activated(s);
        QTest::mouseClick(panel->cbx_1, Qt::LeftButton);
        QCOMPARE(panel->mle_1->font().weight(), QFont::Normal);
        // A third click turns bold back on. The reset below must then undo bold, italic, the face
        // and size 36 all at once.
        QTest::mouseClick(panel->cbx_1, Qt::LeftButton);

        // A new text keeps the font.
        panel->init2();
        QCOMPARE(panel->mle_1->font().pointSize(), 36);

        // cb_1 resets the font, both lists and both check boxes to their design values.
        QTest::mouseClick(panel->cb_1, Qt::LeftButton);
        const QFont f = panel->mle_1->font();
        QCOMPARE(f.family(), QStringLiteral("宋体"));
        QCOMPARE(f.pointSize(), 9);
        QCOMPARE(f.weight(), QFont::Normal);
        QVERIFY(!f.italic());
        QCOMPARE(panel->ddlb_1->currentText(), QStringLiteral("宋体"));
        QCOMPARE(panel->ddlb_2->currentText(), QStringLiteral("9"));
        QVERIFY(!panel->cbx_1->isChecked());
        QVERIFY(!panel->cbx_2->isChecked());
        // The controls keep their own fonts throughout.
        QCOMPARE(panel->cbx_1->font().pointSize(), 9);
        QCOMPARE(panel->ddlb_1->font().family(), QStringLiteral("宋体"));
    }

    // Each panel changes only its own box.
    void panelsAreIndependent()
    {
        // The second panel sits on the same host, so both are live at once.
        auto* other = new uo_showtiqian(host);
        QTest::mouseClick(panel->cbx_1, Qt::LeftButton);
        const int s = panel->ddlb_2->findText(QStringLiteral("20"));
        panel->ddlb_2->setCurrentIndex(s);
        emit panel->ddlb_2->activated(s);
        QCOMPARE(other->mle_1->font().weight(), QFont::Normal);
        QCOMPARE(other->mle_1->font().pointSize(), 9);
        QCOMPARE(panel->mle_1->font().pointSize(), 20);
    }

    void choicePageLists()
    {
        const QStringList sizes = fontcontrols::sizes_choice();
        QCOMPARE(sizes.size(), 13);
        // Leaving out 22, 26 and 28 makes 20, 24 and 36 adjacent in the choice list.
        QVERIFY(!sizes.contains("22") && !sizes.contains("26") && !sizes.contains("28"));
        QCOMPARE(sizes.indexOf("24"), sizes.indexOf("20") + 1);
        QCOMPARE(sizes.indexOf("36"), sizes.indexOf("24") + 1);
        QCOMPARE(fontcontrols::faces(), (QStringList{"宋体", "黑体", "幼圆", "隶书", "楷体_GB2312"}));
    }

    // The box is copy-guarded.
    void boxIsGuarded()
    {
        // The clipboard is seeded with a known text, so any change made by the key press can be
        // seen.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        panel->init2();
        QTest::keyClick(panel->mle_1, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C in the box puts the panel's warning on the clipboard instead of the box's text.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("请不要试图拷贝题目中的文字信息！这种行为是不允许的！"));
    }
};

QTEST_MAIN(tst_uo_showtiqian)
#include "tst_uo_showtiqian.moc"
