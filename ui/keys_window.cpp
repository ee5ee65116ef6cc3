/*
 * Places the labels first, because their measured right edges help decide the window's fixed
 * width, then adds the OK button at its designed place.
 */
#include "ui/keys_window.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ui/twips.h"

namespace lumbra {

KeysWindow::KeysWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle("Keys ...");
    struct Item {
        int left, top;
        const char* text;
    };
    // Left and top are twips, converted by Px when each label is moved.
    static const Item kLabels[] = {{360, 240, "A = Select"},
                                   {360, 540, "S = Start"},
                                   {1500, 240, "Z = Button A"},
                                   {1500, 540, "X = Button B"},
                                   {2820, 240, "Cursor Keys = Pad"}};
    int i = 0;
    int right = 0;
    for (const Item& item : kLabels) {
        auto* label = new QLabel(item.text, this);
        label->setObjectName(QString("Label1_%1").arg(i++));
        label->move(Px(item.left), Px(item.top));
        label->adjustSize();  // the labels size themselves to their text
        // QRect::right() is left + width - 1, so a label at 10 that is 50 wide gives 59; the size
        // below adds the 1 back.
        right = std::max(right, label->geometry().right());
    }
    // The designed size, widened when this desktop's font makes the last label longer than it was designed.
    setFixedSize(std::max(Px(4350), right + 1 + Px(360)), Px(1725));
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("Boton_Aceptar");
    ok_->setGeometry(TwipsRect(1500, 1200, 1395, 375));
    ok_->setDefault(true);
    // Hiding also ends a running exec(), so its caller gets control back.
    connect(ok_, &QPushButton::clicked, this, &QDialog::hide);
}

}  // namespace lumbra
