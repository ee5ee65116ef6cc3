#include "ui/debugger_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "session/emu.h"
#include "ui/program_icon.h"
#include "ui/twips.h"

namespace lumbra {

namespace {

constexpr int kWidthTwips = 3870, kHeightTwips = 3225;
constexpr int kMarkedLine = 3;

QPlainTextEdit* MakeBox(QWidget* parent, const QRect& place) {
    auto* box = new QPlainTextEdit(parent);
    box->setGeometry(place);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font("DejaVu Sans Mono", 9);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    box->setFont(font);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    box->setPalette(pal);
    return box;
}

QString WithoutCr(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.remove(QLatin1Char('\r'));
    return s;
}

}  // namespace

DebuggerWindow::DebuggerWindow(Emu& emu, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), emu_(emu) {
    setWindowTitle("Debugger");
    setWindowIcon(ProgramIcon());
    // The designed size is taken as the inside of the window, so the buttons' row fits under the boxes.
    setFixedSize(Px(kWidthTwips), Px(kHeightTwips));

    registros_ = MakeBox(this, TwipsRect(600, 60, 2655, 795));
    disa_ = MakeBox(this, TwipsRect(60, 960, 3795, 1635));

    // The bars are centred where the layout puts them (between 1680 and 1860 twips) and frame line 3 of the
    // box exactly: the text is moved down by a margin so that line 3 sits between them.
    const int line = lineHeight();
    const int centre = Px((1680 + 1860 + 15) / 2);
    const int frame = disa_->frameWidth();
    const int lineTop = centre - line / 2;
    const int margin = std::max(0, lineTop - disa_->y() - frame - kMarkedLine * line);
    disa_->document()->setDocumentMargin(margin);
    const QRect across = TwipsRect(60, 0, 3795, 15);
    const int top = markedLineTop();
    for (int i = 0; i < 2; ++i) {
        bars_[i] = new QFrame(this);
        bars_[i]->setAutoFillBackground(true);
        QPalette pal = bars_[i]->palette();
        pal.setColor(QPalette::Window, Qt::red);
        bars_[i]->setPalette(pal);
        bars_[i]->setGeometry(across.x(), i == 0 ? top - 1 : top + line, across.width(), 1);
        bars_[i]->raise();
    }

    static const char* const kCaptions[4] = {"&Step", "&Run", "&BreakPt", "&Close"};
    static const int kLefts[4] = {60, 1020, 1980, 2940};
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QPushButton(kCaptions[i], this);
        buttons_[i]->setObjectName(QString("Boton_Paso%1").arg(i));
        buttons_[i]->setGeometry(TwipsRect(kLefts[i], 2760, i == 3 ? 855 : 915, 375));
        buttons_[i]->setFocusPolicy(Qt::TabFocus);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { emu_.DebuggerButton(i); });
    }
    PlaceBesides(mainWindow);
}

int DebuggerWindow::lineHeight() const { return QFontMetrics(disa_->font()).height(); }

int DebuggerWindow::markedLineTop() const {
    return disa_->y() + disa_->frameWidth() + static_cast<int>(disa_->document()->documentMargin()) +
           kMarkedLine * lineHeight();
}

void DebuggerWindow::PlaceBesides(QWidget* mainWindow) {
    QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect whole = screen->geometry();
    int left = (mainWindow ? mainWindow->frameGeometry().left() : whole.left()) - width();
    int top = whole.top() + (whole.height() - height()) / 2;
    // With the main window near the screen's left edge the rule would put this window partly or wholly off
    // the screen (wholly with a maximized main window); it is kept inside the screen instead.
    const QRect avail = screen->availableGeometry();
    left = std::clamp(left, avail.left(), std::max(avail.left(), avail.right() + 1 - width()));
    top = std::clamp(top, avail.top(), std::max(avail.top(), avail.bottom() + 1 - height()));
    move(left, top);
}

void DebuggerWindow::SetTexts(const std::string& disa, const std::string& registros) {
    disa_->setPlainText(WithoutCr(disa));
    registros_->setPlainText(WithoutCr(registros));
}

void DebuggerWindow::closeEvent(QCloseEvent* event) {
    emu_.DebuggerClosed();
    event->accept();
}

}  // namespace lumbra
