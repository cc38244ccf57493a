#include "desk/copyguard.h"

#include "app/globals.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

void clear_selection(QWidget* box)
{
    if (auto* te = qobject_cast<QTextEdit*>(box)) {
        QTextCursor c = te->textCursor();
        if (c.hasSelection()) {
            c.clearSelection();
            te->setTextCursor(c);
        }
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(box)) {
        QTextCursor c = pe->textCursor();
        if (c.hasSelection()) {
            c.clearSelection();
            pe->setTextCursor(c);
        }
    } else if (auto* le = qobject_cast<QLineEdit*>(box)) {
        le->deselect();
    }
}

// Sits on the box and, for scroll areas, on its viewport (where the mouse
// events arrive).
class copy_guard : public QObject {
public:
    explicit copy_guard(QWidget* box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ContextMenu:
            e->accept();
            return true;
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton)
                clear_selection(m_box); // no drag can start from an old selection
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) {
                // A double click would select a word and hand it to the
                // primary selection at once: it selects nothing here.
                clear_selection(m_box);
                e->accept();
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::RightButton) {
                e->accept();
                return true;
            }
            if (me->button() == Qt::LeftButton)
                clear_selection(m_box); // before the box hands it to the primary selection
            return false;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (is_copy_key(ke->key(), ke->modifiers())) {
                if (QClipboard* cb = QGuiApplication::clipboard())
                    cb->setText(copy_guard_text(), QClipboard::Clipboard);
            }
            e->accept();
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            e->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* m_box;
};

} // namespace

bool is_copy_key(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Copy)
        return true;
    if (!(modifiers & Qt::ControlModifier))
        return false;
    return key == Qt::Key_C || key == Qt::Key_Insert;
}

QString copy_guard_text()
{
    if (themode)
        return QStringLiteral("考号为") + gs_examcode
            + QStringLiteral("的考生请不要试图拷贝题目中的文字信息！你的行为已经被纪录。");
    return QStringLiteral("请不要试图拷贝题目中的文字信息！这种行为是不允许的！");
}

QCursor guard_cursor()
{
    QPixmap pm(QStringLiteral(":/picsource/a.cur"));
    if (pm.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pm, 0, 0);
}

void install_copy_guard(QWidget* textbox)
{
    if (!textbox)
        return;
    auto* guard = new copy_guard(textbox);
    textbox->installEventFilter(guard);
    textbox->setContextMenuPolicy(Qt::PreventContextMenu);
    textbox->setAcceptDrops(false);
    if (auto* le = qobject_cast<QLineEdit*>(textbox))
        le->setDragEnabled(false);
    const QCursor cur = guard_cursor();
    textbox->setCursor(cur);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(textbox)) {
        area->viewport()->installEventFilter(guard);
        area->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
        area->viewport()->setAcceptDrops(false);
        area->viewport()->setCursor(cur);
    }
}
