// paint_floor: the floor of presenting a picture in a Qt window on this machine: a bare widget that only
// paints a 512 x 480 picture, as fast as it can, each frame after the last one was painted.
//
//   paint_floor [--frames N] [--small]
//
// --small paints a 256 x 240 picture scaled to 512 x 480 (nearest neighbour) instead, as the emulator's
// window does with double buffering and dirty rectangles. Prints "frames: N  seconds: S  fps: F".
// A measuring tool of bench/, not part of the program.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Floor : public QWidget {
public:
    explicit Floor(bool small) : image_(small ? 256 : 512, small ? 240 : 480, QImage::Format_RGB32) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFixedSize(512, 480);
    }
    // A new picture each frame, so that nothing could be kept from the last one.
    void Next(int frame) { image_.fill(QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (frame * 2654435761u >> 8)))); }
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (image_.width() == 512) {
            p.drawImage(0, 0, image_);
        } else {
            p.drawImage(QRect(0, 0, 512, 480), image_);
        }
        ++painted;
    }

private:
    QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
    long frames = 5000;
    bool small = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--small")) small = true;
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atol(argv[++i]);
        else {
            std::fprintf(stderr, "usage: paint_floor [--frames N] [--small]\n");
            return 64;
        }
    }
    QApplication app(argc, argv);
    Floor w(small);
    w.show();
    for (int i = 0; i < 50 && !w.painted; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QElapsedTimer t;
    t.start();
    for (long f = 0; f < frames; ++f) {
        w.Next(static_cast<int>(f));
        w.repaint();  // painted and handed to the window system now, as the window does once per frame
        QApplication::processEvents();
    }
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("frames: %ld  seconds: %.3f  fps: %.1f\n", frames, s, frames / s);
    return 0;
}
