#include "ui/picture_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace lumbra {

PictureWidget::PictureWidget(Surface& surface, QWidget* parent)
    : QWidget(parent),
      image_(reinterpret_cast<uchar*>(surface.data()), surface.width(), surface.height(),
             static_cast<qsizetype>(surface.width()) * 4, QImage::Format_RGB32) {
    // Every pixel is painted from the picture: nothing of the parent shows through, no background fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PictureWidget::setScale(int scale) {
    scale = std::max(1, scale);
    if (scale == scale_) return;
    scale_ = scale;
    update();
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (scale_ == 1) {
        // Only the part asked for, and only what the picture holds (the widget is never larger than it).
        const QRect area = event->rect() & image_.rect();
        painter.drawImage(area.topLeft(), image_, area);
        return;
    }
    // The picture pixels under the area asked for, widened to whole pixels, each painted as a square.
    const QRect asked = event->rect();
    const QRect source = QRect(QPoint(asked.left() / scale_, asked.top() / scale_),
                               QPoint(asked.right() / scale_, asked.bottom() / scale_)) &
                         image_.rect();
    if (source.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(source.topLeft() * scale_, source.size() * scale_), image_, source);
}

}  // namespace lumbra
