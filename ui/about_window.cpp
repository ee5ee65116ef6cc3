// The About window's widgets and painting.
#include "ui/about_window.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "ui/twips.h"

namespace lumbra {

namespace {
constexpr int kWidthTwips = 5280, kHeightTwips = 4095;
const QColor kStarOutline(128, 128, 255);
const QColor kStarFill(0, 255, 255);

// Each label asks for its own face (System, Comic Sans MS, Verdana) where one is installed; DejaVu Sans, which
// the program's dependencies install, stands in for any that is missing.
QFont LabelFont(const char* family, double points, bool bold) {
    QFont f;
    f.setFamilies({QString(family), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, const QRect& place, const QColor& colour,
                 const QFont& font) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// The 100 x 32 picture: the program's initials over a band of stars, drawn here rather than loaded.
QPixmap Emblem() {
    QImage image(100, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 14; ++i) {
        const int x = (i * 37 + 3) % 100, y = (i * 13 + 5) % 32;
        p.setPen(Qt::NoPen);
        p.setBrush(i % 3 ? kStarFill : kStarOutline);
        p.drawEllipse(QPointF(x, y), 1.2, 1.2);
    }
    QLinearGradient band(0, 0, 100, 0);
    band.setColorAt(0, kStarOutline);
    band.setColorAt(1, kStarFill);
    p.setPen(QPen(QBrush(band), 1));
    QFont f = LabelFont("Verdana", 12, true);
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(QRect(0, 0, 100, 32), Qt::AlignCenter, QStringLiteral("L32"));
    return QPixmap::fromImage(image);
}
}  // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent), rnd_(ClockSeededRandom()), backing_(kWidthTwips / kTwips, kHeightTwips / kTwips,
                                                             QImage::Format_RGB32),
      timer_(new QTimer(this)) {
    setObjectName("FrmAbout");
    setWindowTitle(QStringLiteral("About Lumbra 32"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(backing_.size());
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    backing_.fill(Qt::black);

    // The window's size here is its designed size, so the field is laid out over the whole of it.
    field_.Load(kWidthTwips, kHeightTwips, rnd_);

    AddLabel(this, "Label1",
             "Lumbra is being programed since January of 1999. And had been ported to Win32 on November of 1999.",
             TwipsRect(120, 0, 5055, 735), QColor(255, 255, 0), LabelFont("System", 9.75, true));
    AddLabel(this, "Label4",
             "Don't Distribute this Emulator With ROMs, if ya do so, will be killing Programer's Honor Code.",
             TwipsRect(120, 960, 5055, 615), Qt::red, LabelFont("Comic Sans MS", 9.75, false));
    auto* picture = new QLabel(this);
    picture->setObjectName("Picture1");
    picture->setGeometry(TwipsRect(1800, 2400, 1575, 495));
    picture->setPixmap(Emblem());
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setAutoFillBackground(true);
    QPalette pp = picture->palette();
    pp.setColor(QPalette::Window, Qt::black);
    picture->setPalette(pp);
    auto* label2 = AddLabel(this, "Label2", "Lumbra Team, is NOT afiliated with Nintendo in any kind.",
                            TwipsRect(120, 2880, 5175, 615), QColor(192, 192, 192), LabelFont("Verdana", 12, true));
    label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* rulz = new QPushButton(QStringLiteral("&We Rulz !"), this);
    rulz->setObjectName("command1");
    rulz->setGeometry(TwipsRect(480, 3600, 1455, 375));
    auto* sux = new QPushButton(QStringLiteral("We Sux !"), this);
    sux->setObjectName("Command2");
    sux->setGeometry(TwipsRect(3000, 3600, 1455, 375));
    connect(rulz, &QPushButton::clicked, this, &AboutWindow::WeRulz);
    connect(sux, &QPushButton::clicked, this, &AboutWindow::WeSux);

    timer_->setObjectName("Timer1");
    timer_->setInterval(1);
    connect(timer_, &QTimer::timeout, this, &AboutWindow::Tick);
    timer_->start();
}

// A circle of the given radius drawn with a pen two pixels wide, as the toolkit draws it without smoothing:
// pixels whose centre lies within one pixel of the circle line take the outline colour, those inside it the
// fill. Done by hand on the picture's pixels: a QPainter spends most of a tick switching between the erase
// and draw pens (about 5 us a circle, against well under 1 us here). Clipped to the picture.
static void PaintCircle(QImage& image, double cx, double cy, double radius, QRgb outline, QRgb fill) {
    const double outer = radius + 1, inner = radius - 1;
    const int left = std::max(0, static_cast<int>(std::floor(cx - outer)));
    const int right = std::min(image.width() - 1, static_cast<int>(std::ceil(cx + outer)));
    const int top = std::max(0, static_cast<int>(std::floor(cy - outer)));
    const int bottom = std::min(image.height() - 1, static_cast<int>(std::ceil(cy + outer)));
    for (int y = top; y <= bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double dy = y + 0.5 - cy;
        for (int x = left; x <= right; ++x) {
            const double dx = x + 0.5 - cx;
            const double d2 = dx * dx + dy * dy;
            if (d2 > outer * outer) continue;
            row[x] = inner > 0 && d2 < inner * inner ? fill : outline;
        }
    }
}

void AboutWindow::Tick() {
    // Stars are painted into the persistent picture: each one is erased where it was (a circle in the
    // background colour) and drawn where it went.
    const QRgb black = qRgb(0, 0, 0), outline = kStarOutline.rgb(), fill = kStarFill.rgb();
    const double t = kTwips;
    field_.Tick(width() * t, height() * t, rnd_, [&](const StarCircle& c) {
        PaintCircle(backing_, c.x / t, c.y / t, c.radius / t, c.erase ? black : outline, c.erase ? black : fill);
    });
    // The labels are children: they are painted again over the new picture, so they stay on top.
    update();
}

void AboutWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect(), backing_, event->rect());
}

void AboutWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    field_.MouseMove(at.x() * kTwips, at.y() * kTwips);
}

void AboutWindow::done(int result) {
    timer_->stop();
    QDialog::done(result);
}

void AboutWindow::WeRulz() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("VizEZUvare !"), QStringLiteral("Tankz for Supporting Us !"),
                    QMessageBox::Ok, this);
    box.exec();
    accept();
}

void AboutWindow::WeSux() {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("You Bastard !"),
                    QStringLiteral("Ah.... You Bastard !! If you don't like us, why are you using this emulator ?? "
                                   "Delete this now !"),
                    QMessageBox::Ok, this);
    box.exec();
    accept();
}

}  // namespace lumbra
