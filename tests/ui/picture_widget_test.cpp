// A screen picture repainted in parts: the areas asked for become the paint region (scaled with the picture),
// and painting that region alone puts exactly the picture's pixels there, at scale 1 and scaled.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <vector>

#include "ui/picture_widget.h"
#include "ui_support.h"

namespace lumbra::test {
namespace {

// Records the region of every paint event of the widget it watches.
class PaintRegions : public QObject {
public:
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

TEST(PictureWidget, RepaintsOnlyTheChangedAreasAtEveryScale) {
    Surface surface(64, 48, 0xFF000000u);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) surface.SetPoint(x, y, 0xFF000000u | static_cast<Pixel>(x * 4 << 8 | y * 5));
    const PictureArea areas[] = {{0, 0, 16, 8}, {32, 0, 8, 8}, {8, 40, 40, 8}, {60, 44, 8, 8}};

    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        QWidget top;
        top.resize(64 * scale + 10, 48 * scale + 10);
        auto* w = new PictureWidget(surface, &top);
        w->setScale(scale);
        w->setGeometry(0, 0, 64 * scale, 48 * scale);
        top.show();
        ASSERT_TRUE(WaitFor([&] { return w->isVisible(); }));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

        PaintRegions seen;
        w->installEventFilter(&seen);
        w->updatePictureAreas(areas, 4);
        ASSERT_TRUE(WaitFor([&] { return !seen.regions.empty(); }));
        // The last area reaches past the picture's edge: only its inside is asked for.
        QRegion want;
        for (const PictureArea& a : areas)
            want += QRect(a.x * scale, a.y * scale, a.width * scale, a.height * scale) & w->rect();
        EXPECT_EQ(seen.regions.front(), want);

        w->updatePictureAreas(areas, 0);  // nothing changed: nothing to paint
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(seen.regions.size(), 1u);

        // Painting the region alone: inside it the picture's pixels, scaled; outside it nothing drawn.
        QImage out(w->size(), QImage::Format_RGB32);
        out.fill(0xFF123456u);
        w->render(&out, QPoint(), want, QWidget::RenderFlags());
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb expected = want.contains(QPoint(x, y)) ? surface.Point(x / scale, y / scale) : 0xFF123456u;
                ASSERT_EQ(out.pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(PictureWidget, AtThreeHalvesEachDoubledPixelBecomesThreeByThree) {
    // A picture of doubled pixels (as the display picture of dirty rectangles holds), each pair a colour of
    // its own: at 3/2 every pair is painted as exactly three pixels each way, whole or in parts.
    Surface surface(64, 48, 0xFF000000u);
    auto colour = [](int x, int y) { return 0xFF000000u | static_cast<Pixel>((x / 2) * 8 << 8 | (y / 2) * 10); };
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) surface.SetPoint(x, y, colour(x, y));
    QWidget top;
    top.resize(110, 90);
    auto* w = new PictureWidget(surface, &top);
    w->setScale(3, 2);
    w->setGeometry(0, 0, 96, 72);
    top.show();
    ASSERT_TRUE(WaitFor([&] { return w->isVisible(); }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    PaintRegions seen;
    w->installEventFilter(&seen);
    const PictureArea odd[] = {{5, 3, 6, 5}};  // widened to whole pairs: 4..11 x 2..7
    w->updatePictureAreas(odd, 1);
    ASSERT_TRUE(WaitFor([&] { return !seen.regions.empty(); }));
    EXPECT_EQ(seen.regions.front(), QRegion(QRect(6, 3, 12, 9)));
    for (const QRegion& region : {QRegion(w->rect()), QRegion(QRect(7, 5, 20, 11))}) {
        QImage out(w->size(), QImage::Format_RGB32);
        out.fill(0xFF123456u);
        // render() puts the region's corner at the offset given: the same place as in the widget.
        w->render(&out, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                if (!region.contains(QPoint(x, y))) continue;
                ASSERT_EQ(out.pixel(x, y), colour(x / 3 * 2, y / 3 * 2)) << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace lumbra::test
