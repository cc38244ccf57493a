#pragma once
// Placeholder: the answer page is being built.
#include <QWidget>

class uo_selsin : public QWidget {
    Q_OBJECT
public:
    explicit uo_selsin(QWidget* parent = nullptr);
};
