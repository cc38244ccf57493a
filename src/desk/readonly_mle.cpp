#include "desk/readonly_mle.h"

#include <QPalette>

readonly_mle::readonly_mle(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
}

QString readonly_mle::display_form(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // GBK A3A0 (a user-defined code without a standard glyph; Qt decodes it to
    // U+E5E5) shows as the blank it is used for.
    t.replace(QChar(0xE5E5), QChar(0x3000));
    return t;
}

void readonly_mle::setText(const QString& text)
{
    m_text = text;
    setPlainText(display_form(text));
}

void readonly_mle::setBackground(const QColor& c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
}

QColor readonly_mle::background() const { return palette().color(QPalette::Base); }
