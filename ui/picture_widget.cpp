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

void PictureWidget::updatePictureAreas(const PictureArea* areas, int count) {
    QRegion region;
    for (int i = 0; i < count; ++i) {
        const PictureArea& a = areas[i];
        region += QRect(a.x * scale_, a.y * scale_, a.width * scale_, a.height * scale_) & rect();
    }
    if (!region.isEmpty()) update(region);
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Each rectangle asked for on its own: a frame that changed two corners paints two small areas, not the
    // rectangle around both.
    for (const QRect& asked : event->region()) {
        if (scale_ == 1) {
            // Only what the picture holds (the widget is never larger than it).
            const QRect area = asked & image_.rect();
            if (!area.isEmpty()) painter.drawImage(area.topLeft(), image_, area);
            continue;
        }
        // The picture pixels under the area asked for, widened to whole pixels, each painted as a square.
        const QRect source = QRect(QPoint(asked.left() / scale_, asked.top() / scale_),
                                   QPoint(asked.right() / scale_, asked.bottom() / scale_)) &
                             image_.rect();
        if (!source.isEmpty()) painter.drawImage(QRect(source.topLeft() * scale_, source.size() * scale_), image_, source);
    }
}

}  // namespace lumbra
