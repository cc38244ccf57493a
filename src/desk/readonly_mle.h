#pragma once
// A display-only multi-line edit that keeps its text exactly as it was set
// (carriage returns, line feeds and GBK user-defined codes included) and shows
// it the way the examination texts are meant to look: CR LF, a lone CR and a
// lone LF each break the line once.
#include <QTextEdit>

class readonly_mle : public QTextEdit {
    Q_OBJECT
public:
    explicit readonly_mle(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    // The form shown on screen for a stored text.
    static QString display_form(const QString& text);

    // Background colour of the box.
    void setBackground(const QColor& c);
    QColor background() const;

private:
    QString m_text;
};
