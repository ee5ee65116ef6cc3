/*
 * Paints the gradient, grid and light band in layers onto one pixmap, back to front.
 */
#include "ui/default_skin.h"

#include <QLinearGradient>
#include <QPainter>

namespace lumbra {

QPixmap MakeDefaultSkin() {
    constexpr int kWidth = 800, kHeight = 600;
    QPixmap skin(kWidth, kHeight);
    QPainter p(&skin);
    QLinearGradient back(0, 0, 0, kHeight);
    back.setColorAt(0.0, QColor(46, 52, 64));
    back.setColorAt(1.0, QColor(14, 16, 22));
    // A new pixmap holds undefined pixels, so this opaque fill must cover all of it before the
    // translucent layers blend over it.
    p.fillRect(skin.rect(), back);

    p.setPen(QColor(255, 255, 255, 14));
    for (int x = 0; x < kWidth; x += 20) p.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 20) p.drawLine(0, y, kWidth, y);

    QLinearGradient band(0, 0, 0, 120);
    band.setColorAt(0.0, QColor(255, 255, 255, 28));
    band.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(QRect(0, 0, kWidth, 120), band);
    return skin;
}

}  // namespace lumbra
