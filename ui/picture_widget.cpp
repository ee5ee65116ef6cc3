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

void PictureWidget::ShowDoubledBlocks(Surface& drawing, const Screens& screens) {
    drawing_ = QImage(reinterpret_cast<uchar*>(drawing.data()), drawing.width(), drawing.height(),
                      static_cast<qsizetype>(drawing.width()) * 4, QImage::Format_RGB32);
    screens_ = &screens;
    update();
}

// The pixels of image under the area asked for, widened to whole pixels, each painted as a scale x scale
// square (at scale 1 only what the picture holds: the widget is never larger than it).
void PictureWidget::PaintFrom(QPainter& painter, const QImage& image, int scale, const QRect& asked) {
    if (scale == 1) {
        const QRect area = asked & image.rect();
        if (!area.isEmpty()) painter.drawImage(area.topLeft(), image, area);
        return;
    }
    const QRect source = QRect(QPoint(asked.left() / scale, asked.top() / scale),
                               QPoint(asked.right() / scale, asked.bottom() / scale)) &
                         image.rect();
    if (!source.isEmpty()) painter.drawImage(QRect(source.topLeft() * scale, source.size() * scale), image, source);
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QRegion shown;
    if (screens_) {
        // The shown blocks, row by row, side by side ones as one rectangle (in the widget's pixels).
        const int block = 32 * scale_;
        for (int row = 0; row < 15; ++row) {
            for (int column = 0; column < 16;) {
                if (!screens_->DisplayShown[column][row]) {
                    ++column;
                    continue;
                }
                const int first = column;
                while (column < 16 && screens_->DisplayShown[column][row]) ++column;
                shown += QRect(first * block, row * block, (column - first) * block, block);
            }
        }
    }
    // Each rectangle asked for on its own: a frame that changed two corners paints two small areas, not the
    // rectangle around both.
    for (const QRect& asked : event->region()) {
        if (shown.isEmpty()) {
            PaintFrom(painter, image_, scale_, asked);
            continue;
        }
        const QRegion fromDrawing = shown & asked, fromOwn = QRegion(asked) - shown;
        if (!fromDrawing.isEmpty()) {
            painter.setClipRegion(fromDrawing);
            PaintFrom(painter, drawing_, 2 * scale_, fromDrawing.boundingRect());
        }
        if (!fromOwn.isEmpty()) {
            painter.setClipRegion(fromOwn);
            PaintFrom(painter, image_, scale_, fromOwn.boundingRect());
        }
        painter.setClipping(false);
    }
}

}  // namespace lumbra
