#pragma once
// Building blocks the answer pages share: the runtime's colour values, the
// interface font, the question list's sorted items, the answer row's frame, the
// next-question link and the entry box with its byte limit.
#include "platform/pbwindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QString>

namespace pagekit {

// The runtime's colour values (blue * 65536 + green * 256 + red); 33554432 is
// the window-text colour and 67108864 the button-face colour of the system.
inline constexpr long window_text = 33554432;
inline constexpr long button_face = 67108864;
QColor color(long value);
void set_backcolor(QWidget* w, long value);
void set_textcolor(QWidget* w, long value);

// "宋体" at the given size in points and weight (400 normal, 700 bold).
QFont interface_font(int points = 9, int weight = 400);

// The text of a multi-line edit as the examination rules see it: line breaks
// are carriage return + line feed.
QString mle_text(const QPlainTextEdit* box);

// A whole number written in text; 0 for text that is not one.
long to_long(const QString& text);

// An answer file a page found damaged (its content cannot be what the
// preparation wrote) is kept as it was before a page writes into it: the first
// write of the run to it copies it aside as "<file>.bad-<time>". mark_damaged()
// records the finding; keep_damaged_aside() is called before every write of a
// page and answers false when the copy could not be made, in which case the
// write must not happen (it would overwrite the only copy).
void mark_damaged(const QString& file);
bool keep_damaged_aside(const QString& file);
// The copy made of file in this run, empty when none.
QString damaged_copy(const QString& file);

// The box text for an answer that a write to file did not save: lead (what
// was not saved), then why, naming the file (another program holds it, the
// file is full, or what the system answered), then what to do: again (click
// once more) when a later try can succeed, else report to the invigilator.
// written: the write was made (its failure is the last ini write's).
QString not_saved_text(const QString& lead, const QString& again, const QString& file, bool written);

// The question list keeps its items sorted by text (plain character order), an
// added item takes its place in that order. Positions count from 1. Selecting
// from code raises no selection event; deleting the selected item leaves no
// item selected.
void list_additem(QListWidget* list, const QString& text);
void list_deleteitem(QListWidget* list, int position);
// The list as list_deleteitem(position) then list_additem(text) leave it;
// when text keeps the item's place in the order the item is changed where it
// is, so the list is not laid out (and its scroll bar not redrawn) again.
void list_replaceitem(QListWidget* list, int position, const QString& text);
void list_selectitem(QListWidget* list, int position);

// The question list. When it loses the focus (the examinee clicks an option
// after picking a question) it draws again only what the focus changes: its
// frame and its current and selected items. A list view would draw every
// visible item and its scroll bar again, inside the click that gives the
// answer. Where the palette's active and inactive colours differ, or a style
// sheet may style the focus, it draws everything again as a list view does.
class question_list : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

// A rectangle with a line and a fill colour, drawn behind its neighbours.
class rectangle : public QWidget {
public:
    rectangle(QWidget* parent, long linecolor, long fillcolor);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    long m_line, m_fill;
};

// A static text that can be clicked.
class clickable_text : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// A multi-line entry box whose character limit counts GBK bytes (a line break
// counts 2, as carriage return + line feed). The limit binds what the examinee
// puts in: typing, pasting, dropping and input-method commits, each cut to what
// still fits; text set from code is not cut. A limit of 0 means no limit.
// key_released() is raised after every key release in the box and after every
// input-method commit (the input method takes the key releases that led to it).
class entry_box : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit entry_box(QWidget* parent = nullptr);
    int limit() const { return m_limit; }
    void set_limit(int bytes) { m_limit = bytes < 0 ? 0 : bytes; }
    // Bytes that may still be put in (replacing the selection frees its bytes).
    int room() const;

signals:
    void key_released();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int m_limit = 0;
};

} // namespace pagekit
