// The text-entry page: reference text, mismatch colouring by GBK bytes, the
// byte limit, Save, and the copy guard of the reference box.
#include "pagefixture.h"

#include "pages/uo_typing.h"
#include "shared/typedtext.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The two colours the page is expected to give the entry box's text: red while the typed bytes
// stray from the reference, black while they match it.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Reads the Text colour from the entry box's palette, which is where the page's mismatch colouring
// is expected to show.
QColor text_colour(const uo_typing& p) {
    return p.mle_2->palette().color(QPalette::Text);
}

// Types text into the box as key presses and releases; "\b" is Backspace,
// "\n" is Enter.
void type(QWidget* w, const QString& text) {
    // Backspace and Enter go through QTest::keyClick so the widget sees real key codes. Every
    // other character is sent as a press and release carrying only its text, so Chinese characters
    // arrive without a keyboard mapping and the page gets a key release to recolour on.
    for (QChar c : text) {
        if (c == QLatin1Char('\b')) {
            QTest::keyClick(w, Qt::Key_Backspace);
        } else if (c == QLatin1Char('\n')) {
            QTest::keyClick(w, Qt::Key_Return);
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }
}

// Delivers the text as an input-method commit with no key events at all, so the byte limit and the
// colouring must also hold for text that never passes a key release.
void commit(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Puts the text on the system clipboard and presses Ctrl+V, so the text enters through the box's
// paste path rather than key by key.
void paste(QWidget* w, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

// Each test gets a started page_fixture from init and a stop from cleanup. Every test arranges
// reference text, ini values, database rows and themode before it constructs uo_typing, because
// the checks that follow read the state the page took on at construction.
class tst_uo_typing : public QObject {
    Q_OBJECT
    page_fixture fx;

    // Stores the text as question 1 through page_fixture::type_k; in practice mode with no wzlr
    // key, question 1 is the reference the page shows.
    void reference(const QString& text) { QVERIFY(page_fixture::type_k(1, text)); }

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    // In practice mode the wzlr key in the god ini picks the question, and question 1 is used when
    // the key is absent. In exam mode the t_wzlr column of the ksksxx row picks it. The limit is
    // the reference's GBK length: four Chinese characters at two bytes each give 8, and with "abc"
    // added, 8 + 3 = 11.
    void referenceText_data() {
        QTest::addColumn<bool>("exam");
        QTest::addColumn<QString>("godWzlr"); // "-": no key
        QTest::addColumn<int>("ksksxxId");    // -1: no row
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("limit");
        QTest::newRow("practice, default question 1") << false << "-" << -1 << "一号文字" << 8;
        QTest::newRow("practice, question 2") << false << "2" << -1 << "二号文字abc" << 11;
        // A question with no stored row (7) and one whose text is null (3) both leave the
        // reference empty with limit 0, and neither raises a message box.
        QTest::newRow("practice, question without text") << false << "7" << -1 << "" << 0;
        QTest::newRow("practice, question with null text") << false << "3" << -1 << "" << 0;
        QTest::newRow("exam, question 2") << true << "-" << 2 << "二号文字abc" << 11;
        // In exam mode, with no ksksxx row, the reference stays empty even though the ini names
        // question 2, so the ini key is not used in exam mode.
        QTest::newRow("exam, no examinee row") << true << "2" << -1 << "" << 0;
    }
    void referenceText() {
        QFETCH(bool, exam);
        QFETCH(QString, godWzlr);
        QFETCH(int, ksksxxId);
        QFETCH(QString, reference);
        QFETCH(int, limit);
        // Questions 1 to 3 are stored for every row, question 3 with a null value.
        QVERIFY(page_fixture::type_k(1, "一号文字"));
        QVERIFY(page_fixture::type_k(2, "二号文字abc"));
        QVERIFY(page_fixture::type_k(3, QVariant()));
        if (godWzlr != "-") QCOMPARE(setprofilestring(fx.godini(), "exam", "wzlr", godWzlr), 1);
        if (ksksxxId >= 0)
            QVERIFY(sqlca.exec(
                "INSERT INTO ksksxx (examcode, lefttime, hasping, t_wzlr) VALUES (?, '9000', 0, ?)",
                {gs_examcode, ksksxxId}));
        // Set before the page is constructed, so the page builds in the mode the row asks for.
        themode = exam;
        uo_typing page;
        QVERIFY(fx.boxes->calls.isEmpty());
        QCOMPARE(pagekit::mle_text(page.mle_1), reference);
        QCOMPARE(page.mle_2->limit(), limit);
        QVERIFY(page.mle_2->toPlainText().isEmpty());
        // In every row the entry box starts empty on a light grey base, whatever the reference.
        QCOMPARE(page.mle_2->palette().color(QPalette::Base), QColor(240, 240, 240));
    }

    // Dropping ksksxx makes the exam-mode lookup fail. The page must raise exactly one stop-sign
    // box whose text has a cause after the fixed first line. The page then keeps its design-time
    // reference and 560-byte limit, and leaves the saved "saved" text unrestored.
    void databaseErrorInExamMode() {
        themode = true;
        QVERIFY(sqlca.exec("DROP TABLE ksksxx"));
        fx.ini("wzlr", "context", "saved");
        uo_typing page;
        QCOMPARE(fx.boxes->calls.size(), 1);
        QCOMPARE(fx.boxes->calls[0].title, QString("错误"));
        QVERIFY(fx.boxes->calls[0].text.startsWith("数据库读取错误！\n"));
        QVERIFY(fx.boxes->calls[0].text.size() > QString("数据库读取错误！\n").size());
        QCOMPARE(fx.boxes->calls[0].icon, mb_icon::stopsign);
        // The page keeps its design state and stays usable.
        QCOMPARE(gbk::len(page.mle_1->toPlainText()), 560);
        QCOMPARE(page.mle_2->limit(), 560);
        QVERIFY(page.mle_2->toPlainText().isEmpty());
    }

    // With the global wzlr at 0, the stored question 1 is not shown. The page keeps its
    // design-time reference and 560-byte limit, and the saved ini text is not restored.
    void moduleNotInExamination() {
        wzlr = 0;
        reference("一二");
        fx.ini("wzlr", "context", "saved");
        uo_typing page;
        QVERIFY(fx.boxes->calls.isEmpty());
        QVERIFY(page.mle_1->toPlainText().startsWith("一二三四五六七八九适一二"));
        QCOMPARE(page.mle_2->limit(), 560);
        QVERIFY(page.mle_2->toPlainText().isEmpty());
    }

    // Colouring after key releases: the typed bytes against the reference's.
    void colouring_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("red");
        // 啊 B0A1, 阿 B0A2, 吧 B0C9, 八 B0CB
        QTest::newRow("correct beginning") << "啊阿吧"
                                           << "啊阿" << false;
        // 阿 (B0A2) and 八 (B0CB) share the lead byte B0, so only a comparison of both bytes turns
        // this red.
        QTest::newRow("same lead byte, other trail byte") << "啊阿吧"
                                                          << "啊阿八" << true;
        QTest::newRow("corrected again") << "啊阿吧"
                                         << "啊阿八\b" << false;
        QTest::newRow("corrected and finished") << "啊阿吧"
                                                << "啊八\b阿吧" << false;
        // A wrong first letter keeps the text red even though the last three match, so the whole
        // typed text is compared, not only the newest character.
        QTest::newRow("early mismatch stays red") << "abcd"
                                                  << "xbcd" << true;
        // Four Backspaces empty the box and "ab" is then a prefix of "abcd", so the colour returns
        // to black.
        QTest::newRow("early mismatch mended") << "abcd"
                                               << "xbcd\b\b\b\bab" << false;
        // The one byte of 'a' differs from 啊's lead byte B0, so the text is red.
        QTest::newRow("letter against a Chinese character") << "啊b"
                                                            << "a" << true;
        // Typing then deleting leaves an empty box; empty text is a prefix of any reference, so it
        // is black.
        QTest::newRow("empty box") << "abc"
                                   << "a\b" << false;
        // Enter puts "\n" in the box, which must count the same as the reference's "\r\n".
        QTest::newRow("line break matches CR LF") << "ab\r\ncd"
                                                  << "ab\ncd" << false;
        QTest::newRow("full reference") << "第1题：A"
                                        << "第1题：A" << false;
    }
    // The page is shown and the entry box focused because the key events are sent straight to it
    // and the colour is set in response to them.
    void colouring() {
        QFETCH(QString, reference);
        QFETCH(QString, keys);
        QFETCH(bool, red);
        this->reference(reference);
        uo_typing page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.mle_2->setFocus();
        type(page.mle_2, keys);
        QCOMPARE(text_colour(page), red ? kRed : kBlack);
    }

    // Saved text longer than the reference is restored whole; it shows in the
    // default colour until the first key release, then red.
    void restoredText() {
        // "abcd" is four bytes against a three-byte reference, yet the constructor restores it
        // whole, so the limit does not cut text set at construction.
        reference("abc");
        fx.ini("wzlr", "context", "abcd");
        uo_typing page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.mle_2->toPlainText(), QString("abcd"));
        QCOMPARE(text_colour(page), QApplication::palette().color(QPalette::Text));
        // End changes no text; its key release alone triggers the recolouring. Backspace then
        // leaves "abc", which matches the reference.
        QTest::keyClick(page.mle_2, Qt::Key_End);
        QCOMPARE(text_colour(page), kRed);
        QTest::keyClick(page.mle_2, Qt::Key_Backspace);
        QCOMPARE(text_colour(page), kBlack);
    }

    // The entry box takes no more bytes than the reference has.
    void byteLimit_data() {
        // A character that would take the text past the reference's byte count is refused whole.
        // For example, with 啊阿 (4 bytes), "abc" is 3 bytes, and 啊 would make 5, so it is dropped.
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        QTest::newRow("typing stops at the limit") << "啊阿"
                                                   << "type"
                                                   << "啊阿吧"
                                                   << "啊阿";
        QTest::newRow("typing: a letter fills the last byte") << "啊阿"
                                                              << "type"
                                                              << "ab啊c"
                                                              << "ab啊";
        QTest::newRow("typing: no half character") << "啊阿"
                                                   << "type"
                                                   << "abc啊"
                                                   << "abc";
        // "ab" is 2 bytes; Enter would add 2 more to make 4, over the 3 of "abc", so it is refused
        // and 'c' then fits.
        QTest::newRow("typing: Enter counts two bytes") << "abc"
                                                        << "type"
                                                        << "ab\nc"
                                                        << "abc";
        // 'c' is refused at the 2-byte limit; Backspace frees a byte, so 'd' fits, giving "ad".
        QTest::newRow("typing after a deletion") << "ab"
                                                 << "type"
                                                 << "abc\bd"
                                                 << "ad";
        QTest::newRow("paste is cut") << "啊阿"
                                      << "paste"
                                      << "啊阿吧"
                                      << "啊阿";
        // "a啊阿" is 5 bytes against 4; the paste is cut after 啊 at 3 bytes, since adding 阿 would
        // make 5.
        QTest::newRow("paste is cut by whole characters") << "啊阿"
                                                          << "paste"
                                                          << "a啊阿"
                                                          << "a啊";
        QTest::newRow("paste that fits") << "啊阿"
                                         << "paste"
                                         << "啊"
                                         << "啊";
        // The pasted "\n" counts two bytes like the reference's "\r\n": "ab\ncd" is 6 bytes, the
        // full limit, so 'e' is cut.
        QTest::newRow("paste with a line break") << "ab\r\ncd"
                                                 << "paste"
                                                 << "ab\ncde"
                                                 << "ab\ncd";
        QTest::newRow("input method commit is cut") << "啊阿"
                                                    << "commit"
                                                    << "啊阿吧"
                                                    << "啊阿";
        QTest::newRow("input method commit that fits") << "啊阿吧"
                                                       << "commit"
                                                       << "啊阿"
                                                       << "啊阿";
        // With an empty reference the limit of 0 caps nothing, so all of the input is kept.
        QTest::newRow("no reference, no limit") << ""
                                                << "type"
                                                << "abc啊"
                                                << "abc啊";
    }
    void byteLimit() {
        QFETCH(QString, reference);
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(QString, result);
        this->reference(reference);
        uo_typing page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.mle_2->setFocus();
        if (how == "type")
            type(page.mle_2, input);
        else if (how == "paste")
            paste(page.mle_2, input);
        else
            commit(page.mle_2, input);
        QCOMPARE(page.mle_2->toPlainText(), result);
        // Skipped for an empty reference, which sets no limit to check against.
        if (!reference.isEmpty()) QVERIFY(gbk::len(pagekit::mle_text(page.mle_2)) <= gbk::len(reference));
        // An input-method commit recolours like a key release.
        if (how == "commit") QCOMPARE(text_colour(page), reference.startsWith(result) ? kBlack : kRed);
    }

    // The restored 啊阿 already fills the 4-byte limit, so 'x' is refused. With everything selected,
    // 吧 replaces the selection, so the limit counts the bytes that remain once the selected text
    // is removed.
    void selectionFreesRoom() {
        reference("啊阿");
        fx.ini("wzlr", "context", "啊阿");
        uo_typing page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.mle_2->setFocus();
        type(page.mle_2, "x");
        QCOMPARE(page.mle_2->toPlainText(), QString("啊阿"));
        page.mle_2->selectAll();
        type(page.mle_2, "吧");
        QCOMPARE(page.mle_2->toPlainText(), QString("吧"));
    }

    // Save stores the typed text as it is; text without line breaks byte for
    // byte, text with line breaks so that all of it comes back.
    void save_data() {
        // The line column checks the raw ini bytes: "context=" followed by the GBK bytes and CR
        // LF, with a backslash kept as is. Rows with line breaks check only that the text comes
        // back through decode_typed_text and a new page.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("line"); // the stored line; empty: not checked
        QTest::newRow("Chinese") << "啊阿吧" << QByteArray("context=") + gbk::encode("啊阿吧");
        QTest::newRow("empty") << "" << QByteArray("context=");
        QTest::newRow("backslash kept") << "a\\nb" << QByteArray("context=a\\nb");
        QTest::newRow("line breaks") << "第一行\n第二行\n\n第四行" << QByteArray();
        QTest::newRow("break and trailing blanks") << "甲\n乙  " << QByteArray();
    }
    void save() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, line);
        // The reference is the typed text with CR LF line breaks plus one more character, so the
        // text set below is never cut by the limit.
        reference(QString(typed).replace("\n", "\r\n") + "尾");
        {
            uo_typing page;
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // Saving "earlier" first makes the second Save overwrite an existing value, including
            // with empty text.
            page.mle_2->setPlainText("earlier");
            QTest::mouseClick(page.cb_1, Qt::LeftButton);
            page.mle_2->setPlainText(typed);
            QTest::mouseClick(page.cb_1, Qt::LeftButton);
        }
        QVERIFY(fx.boxes->calls.isEmpty());
        if (!line.isEmpty())
            QVERIFY2(fx.examini_bytes().contains(line + "\r\n"), fx.examini_bytes().constData());
        const QString stored = fx.ini("wzlr", "context");
        // The decoded value has CR LF line breaks, while the new page shows plain "\n" again.
        QCOMPARE(decode_typed_text(stored), QString(typed).replace("\n", "\r\n"));
        // A new page (a second login) gets all of it back.
        uo_typing again;
        QCOMPARE(again.mle_2->toPlainText(), typed);
    }

    void saveWithAltS() {
        reference("abc");
        uo_typing page;
        page.show();
        // The window must be active for the Alt+S mnemonic to reach the button.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.mle_2->setFocus();
        type(page.mle_2, "ab");
        QTest::keyClick(page.mle_2, Qt::Key_S, Qt::AltModifier);
        // The mnemonic presses the button with its short animation.
        QTRY_COMPARE(fx.ini("wzlr", "context"), QString("ab"));
    }

    void saveFailureIsReported() {
        reference("abc");
        uo_typing page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.mle_2->setPlainText("ab");
        const QString moved = fx.backup_folder() + ".away";
        // With the backup folder moved away, Save must fail and raise exactly one error box. After
        // the folder is moved back, the next click saves "ab" with no new box, so a failed Save
        // leaves the page able to save again.
        QVERIFY(QDir().rename(fx.backup_folder(), moved));
        QTest::mouseClick(page.cb_1, Qt::LeftButton);
        QCOMPARE(fx.boxes->calls.size(), 1);
        QCOMPARE(fx.boxes->calls[0].title, QString("错误"));
        QVERIFY(fx.boxes->calls[0].text.contains("没有保存成功"));
        QVERIFY(QDir().rename(moved, fx.backup_folder()));
        QTest::mouseClick(page.cb_1, Qt::LeftButton);
        QCOMPARE(fx.boxes->calls.size(), 1);
        QCOMPARE(fx.ini("wzlr", "context"), QString("ab"));
    }

    // The reference box gives no text away; the entry box copies as usual.
    void copyGuard_data() {
        // On the reference box, Ctrl+C with or without Shift replaces the clipboard with a warning
        // instead of the selected text; the exam warning includes gs_examcode. Shift+C and a plain
        // C leave the clipboard untouched.
        QTest::addColumn<bool>("exam");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("clipboard");
        const QString practice = "请不要试图拷贝题目中的文字信息！这种行为是不允许的！";
        const QString exam = "考号为20230001的考生请不要试图拷贝题目中的文字信息！你的行为已经被纪录。";
        QTest::newRow("practice Ctrl+C") << false << int(Qt::ControlModifier) << practice;
        QTest::newRow("practice Ctrl+Shift+C")
            << false << int(Qt::ControlModifier | Qt::ShiftModifier) << practice;
        QTest::newRow("exam Ctrl+C") << true << int(Qt::ControlModifier) << exam;
        QTest::newRow("Shift+C leaves the clipboard") << false << int(Qt::ShiftModifier) << "before";
        QTest::newRow("C alone leaves the clipboard") << false << int(Qt::NoModifier) << "before";
    }
    void copyGuard() {
        QFETCH(bool, exam);
        QFETCH(int, modifiers);
        QFETCH(QString, clipboard);
        reference("参考文字");
        if (exam) {
            // Exam mode gets a ksksxx row for this exam code, and the exam-mode warning is
            // expected to include the code.
            gs_examcode = "20230001";
            QVERIFY(sqlca.exec(
                "INSERT INTO ksksxx (examcode, lefttime, hasping, t_wzlr) VALUES (?, '9000', 0, 1)",
                {gs_examcode}));
            QDir().mkpath(fx.backup_folder());
        }
        themode = exam;
        uo_typing page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.mle_1->toPlainText(), QString("参考文字"));
        QGuiApplication::clipboard()->setText("before");
        page.mle_1->setFocus();
        page.mle_1->selectAll();
        QTest::keyClick(page.mle_1, Qt::Key_C, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // The guard leaves the reference box's own text unchanged.
        QCOMPARE(page.mle_1->toPlainText(), QString("参考文字"));

        // The entry box is not guarded.
        page.mle_2->setPlainText("abc");
        page.mle_2->setFocus();
        page.mle_2->selectAll();
        // The same Ctrl+C on the entry box copies its selection normally.
        QTest::keyClick(page.mle_2, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("abc"));
    }
};

QTEST_MAIN(tst_uo_typing)
#include "tst_uo_typing.moc"
