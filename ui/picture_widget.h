#pragma once
// A screen picture of the main window: shows one of the emulator's surfaces through a QImage laid over the
// surface's own pixels (no copy), painted from the top-left corner at a whole-number scale, 1 unless Scale to
// Window is on. Scaled painting costs more, so at scale 1 the widget is sized to the picture and copies its
// pixels unscaled; at scale n every pixel becomes an n x n square (nearest neighbour, never blurred).
#include <QImage>
#include <QWidget>

#include "session/toolkit.h"
#include "video/screens.h"
#include "video/surface.h"

namespace lumbra {

class PictureWidget : public QWidget {
public:
    PictureWidget(Surface& surface, QWidget* parent);

    // The QImage that the widget paints: the surface's pixels, 32-bit RGB, one row every 640 * 4 bytes.
    const QImage& image() const { return image_; }

    // Pixels of the widget per pixel of the picture: scale / divisor, at least 1 (divisor 1 or 2; with 2 the
    // picture holds every pixel doubled, so 3/2 paints each pair of pixels as three). The caller sizes the
    // widget to match.
    void setScale(int scale, int divisor = 1);
    int scale() const { return scale_; }
    int divisor() const { return divisor_; }

    // Asks for a repaint of only these areas of the picture (in its pixels), at the widget's scale. The areas
    // of one call must not overlap; side by side ones are best given as one.
    void updatePictureAreas(const PictureArea* areas, int count);

    // Shows another surface (of the same size; its storage must stay in place while shown).
    void ShowSurface(Surface& surface);

    // The display picture's doubled blocks painted from the drawing picture, scaled, wherever
    // screens.DisplayShown says so (the rest from the widget's own surface): the copies into the display
    // picture need not be made for the screen.
    void ShowDoubledBlocks(Surface& drawing, const Screens& screens);

    // Paint events handled so far (each one hands the picture, or part of it, to the screen).
    long paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints the pixels of image under the area asked for at scale / divisor.
    void PaintFrom(QPainter& painter, const QImage& image, int scale, int divisor, const QRect& asked);

    QImage image_;
    QImage drawing_;                    // with ShowDoubledBlocks: the drawing picture
    const Screens* screens_ = nullptr;  // and what it says is shown of it
    int scale_ = 1, divisor_ = 1;
    long paints_ = 0;
};

}  // namespace lumbra
