#pragma once
// The picture viewer: shows one picture of an operation question in a window
// sized to the picture and centred on the screen. One viewer serves every
// page; each init() replaces the picture.
#include "platform/pbwindow.h"

class QLabel;

class w_picshow : public pbwindow {
    Q_OBJECT
public:
    explicit w_picshow(QWidget* parent = nullptr);

    void open_event() override;
    void init(const QString& anstype, short ansid, short ansnum);

    // The picture control's size in layout units.
    int picture_width_units() const;
    int picture_height_units() const;

    QLabel* p_1 = nullptr;
};
