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

void PictureWidget::setScale(int scale, int divisor) {
    divisor = std::clamp(divisor, 1, 2);
    scale = std::max(divisor, scale);
    if (scale == scale_ && divisor == divisor_) return;
    scale_ = scale;
    divisor_ = divisor;
    update();
}

namespace {

// The widget's area over a picture's area at scale / divisor, the picture's area widened to whole units of
// the divisor so that both ends fall on whole widget pixels; and the picture's area (whole units) under a
// widget's area.
QRect ToWidget(const QRect& p, int scale, int divisor) {
    const int d = divisor;
    const int left = p.left() / d * d, top = p.top() / d * d;
    const int right = (p.left() + p.width() + d - 1) / d * d, bottom = (p.top() + p.height() + d - 1) / d * d;
    return QRect(left * scale / d, top * scale / d, (right - left) * scale / d, (bottom - top) * scale / d);
}

QRect ToPicture(const QRect& w, int scale, int divisor) {
    // scale widget pixels cover divisor picture pixels
    const int left = w.left() / scale, top = w.top() / scale;
    const int right = w.right() / scale + 1, bottom = w.bottom() / scale + 1;
    return QRect(left * divisor, top * divisor, (right - left) * divisor, (bottom - top) * divisor);
}

}  // namespace

void PictureWidget::updatePictureAreas(const PictureArea* areas, int count) {
    QRegion region;
    for (int i = 0; i < count; ++i) {
        const PictureArea& a = areas[i];
        region += ToWidget(QRect(a.x, a.y, a.width, a.height), scale_, divisor_) & rect();
    }
    if (!region.isEmpty()) update(region);
}

void PictureWidget::ShowSurface(Surface& surface) {
    image_ = QImage(reinterpret_cast<uchar*>(surface.data()), surface.width(), surface.height(),
                    static_cast<qsizetype>(surface.width()) * 4, QImage::Format_RGB32);
    update();
}

void PictureWidget::ShowDoubledBlocks(Surface& drawing, const Screens& screens) {
    drawing_ = QImage(reinterpret_cast<uchar*>(drawing.data()), drawing.width(), drawing.height(),
                      static_cast<qsizetype>(drawing.width()) * 4, QImage::Format_RGB32);
    screens_ = &screens;
    update();
}

// The pixels of image under the area asked for, widened to whole pixels (whole pairs at a divisor of 2),
// each painted as a square of scale / divisor (at 1 only what the picture holds: the widget is never larger
// than it). Nearest neighbour never blends the two equal pixels of a pair.
void PictureWidget::PaintFrom(QPainter& painter, const QImage& image, int scale, int divisor, const QRect& asked) {
    if (scale % divisor == 0) {
        scale /= divisor;
        divisor = 1;
    }
    if (scale == 1 && divisor == 1) {
        const QRect area = asked & image.rect();
        if (!area.isEmpty()) painter.drawImage(area.topLeft(), image, area);
        return;
    }
    const QRect source = ToPicture(asked, scale, divisor) & image.rect();
    if (!source.isEmpty()) painter.drawImage(ToWidget(source, scale, divisor), image, source);
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QRegion shown;
    if (screens_) {
        // The shown blocks, row by row, side by side ones as one rectangle (in the widget's pixels).
        const int block = 32 * scale_ / divisor_;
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
            PaintFrom(painter, image_, scale_, divisor_, asked);
            continue;
        }
        const QRegion fromDrawing = shown & asked, fromOwn = QRegion(asked) - shown;
        if (!fromDrawing.isEmpty()) {
            painter.setClipRegion(fromDrawing);
            PaintFrom(painter, drawing_, 2 * scale_, divisor_, fromDrawing.boundingRect());
        }
        if (!fromOwn.isEmpty()) {
            painter.setClipRegion(fromOwn);
            PaintFrom(painter, image_, scale_, divisor_, fromOwn.boundingRect());
        }
        painter.setClipping(false);
    }
}

}  // namespace lumbra
