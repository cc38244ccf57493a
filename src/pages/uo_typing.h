#pragma once
// Placeholder: the answer page is being built.
#include <QWidget>

class uo_typing : public QWidget {
    Q_OBJECT
public:
    explicit uo_typing(QWidget* parent = nullptr);
};
