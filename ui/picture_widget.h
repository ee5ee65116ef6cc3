#pragma once
// A screen picture of the main window: shows one of the emulator's surfaces through a QImage laid over the
// surface's own pixels (no copy), painted at 1:1 from the top-left corner. Scaled painting was the cost of
// the desktop program, so the widget is sized to the picture instead and never scales.
#include <QImage>
#include <QWidget>

#include "video/surface.h"

namespace lumbra {

class PictureWidget : public QWidget {
public:
    PictureWidget(Surface& surface, QWidget* parent);

    // The QImage that the widget paints: the surface's pixels, 32-bit RGB, one row every 640 * 4 bytes.
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace lumbra
