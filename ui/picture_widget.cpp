#include "ui/picture_widget.h"

#include <QPaintEvent>
#include <QPainter>

namespace lumbra {

PictureWidget::PictureWidget(Surface& surface, QWidget* parent)
    : QWidget(parent),
      image_(reinterpret_cast<uchar*>(surface.data()), surface.width(), surface.height(),
             static_cast<qsizetype>(surface.width()) * 4, QImage::Format_RGB32) {
    // Every pixel is painted from the picture: nothing of the parent shows through, no background fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the part asked for, and only what the picture holds (the widget is never larger than it).
    const QRect area = event->rect() & image_.rect();
    painter.drawImage(area.topLeft(), image_, area);
}

}  // namespace lumbra
