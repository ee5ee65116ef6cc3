#pragma once
// The About window: the star field of desktop/star_field painted into a backing picture of the window, three
// fixed texts, a small picture and two buttons that close it. Each showing is a new window.
#include <QDialog>
#include <QImage>
#include <QTimer>

#include "desktop/star_field.h"

namespace lumbra {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent);

    // Twips per pixel: the window lays itself out and moves its stars in twips.
    static constexpr int kTwips = 15;

    const StarField& field() const { return field_; }
    const QImage& backing() const { return backing_; }
    // One tick of Timer1 (also called by the timer).
    void Tick();

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void WeRulz();
    void WeSux();

    StarField field_;
    UnitRandom rnd_;
    QImage backing_;
    QTimer* timer_;
};

}  // namespace lumbra
