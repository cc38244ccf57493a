#include "desk/w_picshow.h"

#include "app/globals.h"
#include "desk/layout.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>

namespace {
const int kDesignW = 165, kDesignH = 144; // the empty picture control, layout units
const int kFrameW = 27, kFrameH = 98;     // window frame and title bar around it
} // namespace

w_picshow::w_picshow(QWidget* parent) : pbwindow(kind::main, parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("图片显示"));
    setWindowIcon(QIcon(QStringLiteral(":/picsource/main.ico")));
    set_background(this, palette().color(QPalette::Button));

    p_1 = new QLabel(this);
    p_1->setFrameShape(QFrame::Box);
    p_1->setLineWidth(1);
    p_1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ::place_units(p_1, 0, 0, kDesignW, kDesignH);
    setFixedSize(ux_to_px(2533), uy_to_px(1408));
}

void w_picshow::open_event() { set_start_hidden(true); }

int w_picshow::picture_width_units() const { return px_to_ux(p_1->width()); }
int w_picshow::picture_height_units() const { return px_to_uy(p_1->height()); }

void w_picshow::init(const QString& anstype, short ansid, short ansnum)
{
    QByteArray b;
    sqlca.selectblob(QStringLiteral("SELECT ans_file FROM pic_k WHERE ans_type = ? AND ans_id = ? AND ans_num = ?"),
                     {anstype, int(ansid), int(ansnum)}, b);
    QPixmap pm;
    if (sqlca.sqlcode != 0 || !pm.loadFromData(b)) pm = QPixmap();
    if (pm.isNull()) {
        // No picture for this choice: an empty area, never the previous picture.
        p_1->clear();
        ::place_units(p_1, 0, 0, kDesignW, kDesignH);
    } else {
        // Natural size: the control takes the picture's size (plus its border).
        const int fw = p_1->frameWidth();
        p_1->setPixmap(pm);
        p_1->setGeometry(0, 0, pm.width() + 2 * fw, pm.height() + 2 * fw);
    }
    // The client area is the picture control; the frame and title bar of the
    // window account for the rest of the width and height it is centred with.
    setFixedSize(p_1->size());
    desk::centre_units(this, picture_width_units() + kFrameW, picture_height_units() + kFrameH);
    show();
    raise();
}
