#pragma once
// Placeholder: the answer page is being built.
#include <QWidget>

class uo_selmul : public QWidget {
    Q_OBJECT
public:
    explicit uo_selmul(QWidget* parent = nullptr);
};
