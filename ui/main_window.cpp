#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "desktop/beside_place.h"
#include "desktop/first_start.h"
#include "desktop/recent_files.h"
#include "desktop/state_slots.h"
#include "desktop/window_scale.h"
#include "core/file_io.h"
#include "session/input_recorder.h"
#include "ui/about_window.h"
#include "ui/debug_tools_window.h"
#include "ui/controls_window.h"
#include "ui/debugger_window.h"
#include "ui/default_skin.h"
#include "ui/keys_window.h"
#include "ui/options_dialog.h"
#include "ui/picture_widget.h"
#include "ui/program_icon.h"

namespace lumbra {

namespace {
constexpr const char* kSkinFilter = "JPG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|BMP Files (*.bmp)|*.bmp";
constexpr const char* kPanel2AtStart = "Tip: Frames Skiped, press + to increase or - to decrease";
}  // namespace

int KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode) {
    // The top row's digit keys by where they are (X11 numbers them 10 to 19 whatever the layout), so that
    // Shift with a digit is that digit on every layout.
    if (scanCode >= 10 && scanCode <= 19 && !(modifiers & Qt::KeypadModifier) &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        return scanCode == 19 ? '0' : static_cast<int>('1' + (scanCode - 10));
    // Qt numbers the letter and digit keys by their characters, as the front end does; its four arrow keys
    // run Left, Up, Right, Down, the order of the front end's codes 37 to 40.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    if (qtKey >= Qt::Key_Left && qtKey <= Qt::Key_Down) return kKeyLeft + (qtKey - Qt::Key_Left);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return kKeyF1 + (qtKey - Qt::Key_F1);
    // Shift with a digit of the top row, on a US layout, where the scan code does not tell.
    if ((modifiers & Qt::ShiftModifier) && !(modifiers & Qt::KeypadModifier)) {
        static constexpr int kShiftedDigits[10] = {Qt::Key_ParenRight, Qt::Key_Exclam,    Qt::Key_At,
                                                   Qt::Key_NumberSign, Qt::Key_Dollar,    Qt::Key_Percent,
                                                   Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                                   Qt::Key_ParenLeft};
        for (int d = 0; d < 10; ++d) {
            if (qtKey == kShiftedDigits[d]) return '0' + d;
        }
    }
    static constexpr std::pair<int, int> kNamed[] = {
        {Qt::Key_Backspace, kKeyBackspace},   {Qt::Key_Tab, kKeyTab},
        {Qt::Key_Backtab, kKeyTab},           {Qt::Key_Return, kKeyReturn},
        {Qt::Key_Enter, kKeyReturn},          {Qt::Key_Escape, kKeyEscape},
        {Qt::Key_Space, kKeySpace},           {Qt::Key_PageUp, kKeyPageUp},
        {Qt::Key_PageDown, kKeyPageDown},     {Qt::Key_End, kKeyEnd},
        {Qt::Key_Home, kKeyHome},             {Qt::Key_Insert, kKeyInsert},
        {Qt::Key_Delete, kKeyDelete},         {Qt::Key_Semicolon, kKeySemicolon},
        {Qt::Key_Plus, kKeyPlus},             {Qt::Key_Comma, kKeyComma},
        {Qt::Key_Minus, kKeyMinus},           {Qt::Key_Period, kKeyPeriod},
        {Qt::Key_Slash, kKeySlash},           {Qt::Key_QuoteLeft, kKeyGrave},
        {Qt::Key_BracketLeft, kKeyLeftBracket}, {Qt::Key_Backslash, kKeyBackslash},
        {Qt::Key_BracketRight, kKeyRightBracket}, {Qt::Key_Apostrophe, kKeyQuote},
    };
    for (const auto& [qt, code] : kNamed) {
        if (qt == qtKey) return code;
    }
    return 0;
}

Input KeyInputOf(const QKeyEvent& key) {
    const Qt::KeyboardModifiers m = key.modifiers();
    const int code = KeyCodeOf(key.key(), m, key.nativeScanCode());
    return KeyInput(code, Modifiers(m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier));
}

int PadKeyCode(int qtKey) {
    const int code = KeyCodeOf(qtKey, Qt::NoModifier, 0);
    return PadKeyForCode(code) ? code : 0;
}
static_assert(Qt::Key_Up - Qt::Key_Left == kKeyUp - kKeyLeft && Qt::Key_Right - Qt::Key_Left == kKeyRight - kKeyLeft &&
              Qt::Key_Down - Qt::Key_Left == kKeyDown - kKeyLeft);

MainWindow::MainWindow(const std::string& home, bool createHome)
    : QMainWindow(nullptr), QtToolkit(this), emu_(*this, home, createHome) {
    setWindowTitle("Lumbra 32 0.17 Graywind");
    emu_.SetRewindByDefault(true);  // the window keeps rewind's history unless the setting says "Nope"
    setWindowIcon(ProgramIcon());
    // Maximized; its normal size is the screen's too, for desktops without a window manager to maximize it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());
    setWindowState(Qt::WindowMaximized);

    auto* area = new QWidget(this);
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    area->setPalette(pal);
    setCentralWidget(area);
    setAcceptDrops(true);

    // Made in this order so that the skins lie behind the pictures.
    image2_ = new QLabel(area);
    image2_->setPixmap(MakeDefaultSkin());
    image2_->setGeometry(-8, 0, 800, 600);
    image1_ = new QLabel(area);
    image1_->move(0, 0);
    image1_->hide();
    for (int i = 0; i < 2; ++i) {
        pant_[i] = new PictureWidget(emu_.screens().Pant[i], area);
        places_[i] = {260, 164, 256, 240};
        pant_[i]->setGeometry(260, 164, 256, 240);
    }
    pant_[1]->ShowDoubledBlocks(emu_.screens().Pant[0], emu_.screens());

    BuildMenus();
    BuildStatusBar();
    // For measuring what presenting costs: LUMBRA_PRESENT_EVERY_FRAME=1 hands every drawn frame to the
    // screen, paced or not.
    const char* every = std::getenv("LUMBRA_PRESENT_EVERY_FRAME");
    presentEveryFrame_ = every && std::string(every) == "1";
    flush_.setSingleShot(true);
    flush_.setTimerType(Qt::PreciseTimer);
    connect(&flush_, &QTimer::timeout, this, [this] {
        gate_.Presented(PresentGate::Clock::now());
        FlushPictures();
    });
    connect(&speedTimer_, &QTimer::timeout, this, [this] { ShowSpeed(); });
    // The Pause action is the Emulation menu's Pause, and does nothing while that entry is disabled.
    emu_.SetActionHandler(Action::Pause, [this](bool pressed) {
        if (pressed && pause_->isEnabled()) pause_->trigger();
    });
    // The Fast Forward action (Tab held) runs the frames without waiting for their deadlines.
    emu_.SetActionHandler(Action::FastForward, [this](bool pressed) { SetFastForward(pressed); });
    // The Rewind action (Backspace held) plays backwards; the status bar says so while it lasts.
    emu_.SetActionHandler(Action::Rewind, [this](bool pressed) {
        emu_.SetRewinding(pressed);
        SetStatusPanel(4, emu_.Rewinding() ? "Rewinding" : kPanel4);
    });
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::BuildMenus() {
    auto add = [this](QMenu* menu, const char* name, const char* caption, QKeySequence keys, auto command) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        if (!keys.isEmpty()) a->setShortcut(keys);
        connect(a, &QAction::triggered, this, command);
        // Also an action of the window itself, so that its shortcut works while the menu bar is hidden.
        addAction(a);
        return a;
    };
    auto addCheckable = [&](QMenu* menu, const char* name, const char* caption, QKeySequence keys, auto command) {
        QAction* a = add(menu, name, caption, keys, command);
        a->setCheckable(true);
        return a;
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(file, "Menu_File_Open", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { emu_.MenuOpen(); });
    recent_ = file->addMenu("Rece&nt");  // N: "Stop &Recording" has the R
    recent_->menuAction()->setObjectName("mnuRecent");
    connect(recent_, &QMenu::aboutToShow, this, &MainWindow::RefreshRecentMenu);
    snapshot_ = add(file, "mnutakeSnap", "Take Snapshot", {}, [this] { emu_.MenuSnapshot(); });
    recordInput_ = add(file, "mnuRecordInput", "Record &Input...", {}, [this] { MenuRecordInput(); });
    stopRecording_ = add(file, "mnuStopRecording", "Stop &Recording", {}, [this] { StopRecording(); });
    stopRecording_->setEnabled(false);
    file->addSeparator();
    add(file, "Menu_File_Exit", "&Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), [] {
        std::fflush(nullptr);
        std::exit(0);
    });

    QMenu* emulation = menuBar()->addMenu("&Emulation");
    start_ = add(emulation, "Menu_Emu_Start", "&Start", QKeySequence(Qt::Key_F5), [this] { emu_.MenuStart(); });
    // Triggered, not toggled: the command sets the tick itself, and a toggled signal would re-enter it.
    pause_ = add(emulation, "Menu_Emu_Pause", "&Pause", QKeySequence(Qt::Key_F7), [this] { emu_.MenuPause(); });
    pause_->setCheckable(true);
    reset_ = add(emulation, "Menu_Emu_Reset", "&Reset", {}, [this] { emu_.MenuReset(); });
    add(emulation, "Menu_Emu_Stop", "Stop", QKeySequence(Qt::Key_F12), [] {});  // no command attached
    emulation->addSeparator();
    resetVector_ = addCheckable(emulation, "mnuResetVector", "Start at &Reset Vector", {},
                                [this] { emu_.MenuResetVector(); });
    speedLimit_ = addCheckable(emulation, "mnuSpeedLimit", "Limit &Speed (60 fps)", {},
                               [this] { emu_.MenuSpeedLimit(); });
    rewind_ = addCheckable(emulation, "mnuRewind", "Re&wind", {}, [this] { emu_.MenuRewind(); });
    QMenu* ahead = emulation->addMenu("Run &Ahead");
    ahead->menuAction()->setObjectName("mnuRunAhead");
    const char* const aheadNames[3] = {"mnuRunAheadOff", "mnuRunAhead1", "mnuRunAhead2"};
    const char* const aheadCaptions[3] = {"&Off", "&1 frame", "&2 frames"};
    for (int i = 0; i < 3; ++i)
        runAhead_[static_cast<size_t>(i)] = addCheckable(ahead, aheadNames[i], aheadCaptions[i], {}, [this, i] { emu_.MenuRunAhead(i); });
    BuildStateMenus(emulation);

    QMenu* view = menuBar()->addMenu("View");
    add(view, "mnuOpt", "Options", {}, [this] { emu_.MenuOptions(); });
    add(view, "mnuControls", "Controls...", {}, [this] { ShowControls(); });
    QMenu* skin = view->addMenu("Skin");
    skin->menuAction()->setObjectName("mnuskin");
    add(skin, "mnuskinload", "Load...", {}, [this] { MenuSkinLoad(); });
    add(skin, "skindef", "Lumbra 32 (Default)", {}, [this] { ShowDefaultSkin(); });
    view->addSeparator();
    add(view, "Menu_Emu_Debugg", "&Debugger", {}, [this] { emu_.MenuDebugger(); });
    add(view, "mnuDebugTools", "Debug &Tools", {}, [this] { ShowDebugTools(); });
    view->addSeparator();
    scaleToWindow_ = addCheckable(view, "mnuScaleToWindow", "Scale to &Window", {},
                                  [this] { emu_.MenuScaleToWindow(); });
    fullScreen_ = addCheckable(view, "mnuFullScreen", "&Full Screen", QKeySequence(Qt::Key_F11),
                               [this] { SetFullScreen(!isFullScreen()); });
    // Escape leaves full screen; at other times the key goes on to whatever has the focus.
    leaveFullScreen_ = new QAction(this);
    leaveFullScreen_->setObjectName("leaveFullScreen");
    leaveFullScreen_->setShortcut(QKeySequence(Qt::Key_Escape));
    leaveFullScreen_->setEnabled(false);
    connect(leaveFullScreen_, &QAction::triggered, this, [this] { SetFullScreen(false); });
    addAction(leaveFullScreen_);

    QMenu* help = menuBar()->addMenu("&Help");
    add(help, "Menu_Help_Keys", "&Keys", {}, [this] { ShowKeys(); });
    add(help, "Menu_Help_About", "&About", {}, [this] { ShowAbout(); });

    // A menu closed with Escape leaves the menu bar holding the keyboard (for moving along the bar with
    // the arrows), so the game's arrow keys would never arrive. Once no menu is open any more, the keyboard
    // goes back to the window, and the bar's highlight with it.
    for (QMenu* m : menuBar()->findChildren<QMenu*>()) {
        connect(m, &QMenu::aboutToHide, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (QApplication::activePopupWidget() || !menuBar()->hasFocus()) return;
                menuBar()->setActiveAction(nullptr);
                centralWidget()->setFocus(Qt::OtherFocusReason);
            });
        });
    }
}

namespace {
// The slot menus show their pictures at 64 pixels rather than at the small icon size of menus.
class SlotMenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) return 64;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
}  // namespace

void MainWindow::BuildStateMenus(QMenu* emulation) {
    emulation->addSeparator();
    saveStates_ = emulation->addMenu("Save S&tate");
    saveStates_->menuAction()->setObjectName("mnuSaveState");
    loadStates_ = emulation->addMenu("Loa&d State");
    loadStates_->menuAction()->setObjectName("mnuLoadState");
    auto* style = new SlotMenuStyle;
    style->setParent(this);
    for (QMenu* menu : {saveStates_, loadStates_}) {
        menu->setStyle(style);
        const bool save = menu == saveStates_;
        for (int slot = 1; slot <= kStateSlots; ++slot) {
            QAction* a = menu->addAction(QString("&%1").arg(slot));
            a->setObjectName(QString(save ? "mnuSaveState%1" : "mnuLoadState%1").arg(slot));
            connect(a, &QAction::triggered, this, [this, save, slot] {
                if (save) {
                    emu_.MenuSaveState(slot);
                } else {
                    emu_.MenuLoadState(slot);
                }
            });
        }
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::RefreshStateMenus);
    }
    connect(emulation, &QMenu::aboutToShow, this, [this] {
        const bool enabled = emu_.StateCommandsEnabled();
        saveStates_->menuAction()->setEnabled(enabled);
        loadStates_->menuAction()->setEnabled(enabled);
    });
    // The keys (Shift+1..9 save, 1..9 load, as the bindings say) are the same commands.
    for (int slot = 1; slot <= kStateSlots; ++slot) {
        emu_.SetActionHandler(SaveStateAction(slot), [this, slot](bool pressed) {
            if (pressed) emu_.MenuSaveState(slot);
        });
        emu_.SetActionHandler(LoadStateAction(slot), [this, slot](bool pressed) {
            if (pressed) emu_.MenuLoadState(slot);
        });
    }
}

void MainWindow::RefreshStateMenus() {
    const bool enabled = emu_.StateCommandsEnabled();
    const QList<QAction*> saves = saveStates_->actions(), loads = loadStates_->actions();
    for (int slot = 1; slot <= kStateSlots; ++slot) {
        const SlotEntry e = ReadSlotEntry(slot, emu_.StateSlotPath(slot));
        QIcon icon;
        if (e.info && !e.info->thumbnail.empty()) {
            const QImage picture(reinterpret_cast<const uchar*>(e.info->thumbnail.data()), e.info->thumbWidth,
                                 e.info->thumbHeight, e.info->thumbWidth * 4, QImage::Format_RGB32);
            icon = QIcon(QPixmap::fromImage(picture.copy()));
        }
        const QString text = QString::fromLocal8Bit(e.text.c_str());
        // The keys bound to the entry's action, in the menu's shortcut column.
        auto keys = [this](Action a) {
            const std::string d = emu_.bindings().Describe(a);
            return d == "none" ? QString() : "\t" + QString::fromStdString(d);
        };
        saves[slot - 1]->setText(text + keys(SaveStateAction(slot)));
        loads[slot - 1]->setText(text + keys(LoadStateAction(slot)));
        for (QAction* a : {saves[slot - 1], loads[slot - 1]}) a->setIcon(icon);
        saves[slot - 1]->setEnabled(enabled);
        loads[slot - 1]->setEnabled(enabled && e.full);
    }
}

void MainWindow::BuildStatusBar() {
    const char* const texts[4] = {kPanel1, kPanel2AtStart, kPanel3, kPanel4};
    const int stretch[4] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(texts[i], this);
        panels_[i]->setObjectName(QString("Panel%1").arg(i + 1));
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setMinimumWidth(i == 0 ? 80 : 60);
        statusBar()->addWidget(panels_[i], stretch[i]);
    }
    // After the four panels: the notes for the player (a file written, a gamepad), shown for a while, and
    // the state of the session ("Paused", "Recording"), shown as long as it lasts. A long note is cut at
    // the field's edge rather than widening the window; its whole text is the field's tool tip.
    message_ = new QLabel(this);
    message_->setObjectName("StatusMessage");
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    message_->setMinimumWidth(120);
    statusBar()->addPermanentWidget(message_, 1);
    messageTimer_ = new QTimer(this);
    messageTimer_->setSingleShot(true);
    connect(messageTimer_, &QTimer::timeout, this, [this] {
        message_->clear();
        message_->setToolTip({});
    });
    state_ = new QLabel(this);
    state_->setObjectName("StatusState");
    state_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    state_->setStyleSheet("QLabel { font-weight: bold; }");
    state_->hide();
    statusBar()->addPermanentWidget(state_);
}

void MainWindow::StatusMessage(const std::string& text) {
    const QString shown = QString::fromLocal8Bit(text.c_str());
    message_->setText(shown);
    message_->setToolTip(shown);
    messageTimer_->start(kMessageSeconds * 1000);
}

void MainWindow::UpdateState() {
    QStringList parts;
    if (pause_->isChecked()) parts << "Paused";
    if (emu_.recorder()) parts << "Recording";
    state_->setText(parts.join(", "));
    state_->setVisible(!parts.isEmpty());
}

void MainWindow::PollGamepads() {
    if (!gamepads_) return;
    GamepadEvents events;
    events.button = [this](PadButton b, bool down) {
        // A press goes to the Controls window while it waits for one; releases always reach the game, so
        // that nothing held before stays held.
        if (padCapture_ && down) {
            padCapture_(b);
            return;
        }
        emu_.GamepadButton(b, down);
    };
    events.released = [this] { emu_.ReleaseGamepad(); };
    events.driver = [this](const std::string& name) {
        StatusMessage(name.empty() ? "Gamepad disconnected" : "Gamepad: " + name);
        // Read often while a pad is there (a press reaches the game within a few milliseconds), seldom
        // while none is (only to notice one being plugged in).
        gamepadTimer_->setInterval(name.empty() ? 250 : 4);
    };
    gamepads_->Poll(events);
    UpdateState();
}

// --- toolkit ---------------------------------------------------------------------------------------------

QAction* MainWindow::action(MenuItem item) const {
    switch (item) {
        case MenuItem::Start: return start_;
        case MenuItem::Pause: return pause_;
        case MenuItem::Reset: return reset_;
        case MenuItem::SpeedLimit: return speedLimit_;
        case MenuItem::ResetVector: return resetVector_;
        case MenuItem::ScaleToWindow: return scaleToWindow_;
        case MenuItem::Rewind: return rewind_;
        case MenuItem::RunAheadOff: return runAhead_[0];
        case MenuItem::RunAhead1: return runAhead_[1];
        case MenuItem::RunAhead2: return runAhead_[2];
    }
    return start_;
}

void MainWindow::SetMenuEnabled(MenuItem item, bool enabled) { action(item)->setEnabled(enabled); }

void MainWindow::SetMenuChecked(MenuItem item, bool checked) {
    QAction* a = action(item);
    a->setCheckable(true);
    a->setChecked(checked);
    if (item == MenuItem::Pause) UpdateState();
    if (item == MenuItem::ScaleToWindow) LayoutPictures();
}

void MainWindow::SetStatusPanel(int panel, const std::string& text) {
    if (panel >= 1 && panel <= 4) panels_[panel - 1]->setText(QString::fromStdString(text));
}

void MainWindow::PlacePicture(int index, const PicturePlace& p) {
    if (index < 0 || index > 1) return;
    places_[index] = p;
    LayoutPictures();
}

void MainWindow::LayoutPictures() {
    LayoutSkin();
    for (int i = 0; i < 2; ++i) {
        const PicturePlace& p = places_[i];
        // Never larger than the picture's storage, so painting never reads beyond its pixels.
        const QImage& img = pant_[i]->image();
        const int width = std::clamp(p.width, 0, img.width()), height = std::clamp(p.height, 0, img.height());
        if (emu_.ScaleToWindow()) {
            const QWidget* client = centralWidget();
            // The display picture of dirty rectangles holds each pixel of the frame doubled: its scale is
            // whole in the frame's pixels (3/2 of it shows the frame three times over).
            const int unit = i == 1 && emu_.DoubleBuffer() && emu_.DirtyRect() ? 2 : 1;
            const ScaledPlace fit = FitToClient(client->width(), client->height(), width, height, unit);
            pant_[i]->setScale(fit.scale, fit.divisor);
            pant_[i]->setGeometry(fit.left, fit.top, fit.width, fit.height);
        } else {
            pant_[i]->setScale(1);
            pant_[i]->setGeometry(p.left, p.top, width, height);
        }
    }
}

void MainWindow::LayoutSkin() {
    QLabel* shown = loadedSkinShown_ ? image1_ : image2_;
    QLabel* other = loadedSkinShown_ ? image2_ : image1_;
    other->hide();
    // Unscaled, the skin lies where it always does: the default one at (-8, 0), a loaded one at the corner.
    const QSize size = shown->size();
    const QPoint home = loadedSkinShown_ ? QPoint(0, 0) : QPoint(-8, 0);
    if (!emu_.ScaleToWindow()) {
        shown->move(home);
        shown->show();
        return;
    }
    // Scaled, it frames the picture: centred behind it while the picture fits inside it, and hidden once
    // the picture has grown past it (a skin peeking out from under one edge looks like a fault).
    const PicturePlace& p = places_[emu_.DoubleBuffer() ? 1 : 0];
    const QWidget* client = centralWidget();
    const int unit = emu_.DoubleBuffer() && emu_.DirtyRect() ? 2 : 1;
    const ScaledPlace fit = FitToClient(client->width(), client->height(), p.width, p.height, unit);
    const bool fits = fit.width <= size.width() && fit.height <= size.height();
    shown->move(fit.left + (fit.width - size.width()) / 2, fit.top + (fit.height - size.height()) / 2);
    shown->setVisible(fits);
}

void MainWindow::SetFullScreen(bool on) {
    if (on != isFullScreen()) {
        if (on) {
            stateBeforeFullScreen_ = windowState() & ~Qt::WindowFullScreen;
            menuBar()->hide();
            statusBar()->hide();
            showFullScreen();
        } else {
            menuBar()->show();
            statusBar()->show();
            setWindowState(stateBeforeFullScreen_);
        }
    }
    fullScreen_->setChecked(on);
    leaveFullScreen_->setEnabled(on);
}

void MainWindow::ShowPicture(int index, bool visible) {
    if (index >= 0 && index <= 1) pant_[index]->setVisible(visible);
}

void MainWindow::ShowScreens(Screens* screens) {
    Screens& s = screens ? *screens : emu_.screens();
    pant_[0]->ShowSurface(s.Pant[0]);
    pant_[1]->ShowSurface(s.Pant[1]);
    pant_[1]->ShowDoubledBlocks(s.Pant[0], s);
}

void MainWindow::RequestRepaint() {
    for (HeldAreas& h : held_) h.all = true;
    PresentOrHold();
}

void MainWindow::RequestRepaintAreas(int index, const PictureArea* areas, int count) {
    if (index < 0 || index > 1 || count <= 0) return;
    HeldAreas& h = held_[static_cast<size_t>(index)];
    if (!h.all && h.count + count <= static_cast<int>(h.areas.size())) {
        std::copy(areas, areas + count, h.areas.begin() + h.count);
        h.count += count;
    } else {
        h.all = true;
    }
    PresentOrHold();
}

void MainWindow::PresentOrHold() {
    const auto now = PresentGate::Clock::now();
    if (gate_.Offer(now, emu_.Paced() || presentEveryFrame_)) {
        FlushPictures();
    } else if (!flush_.isActive()) {
        // The held picture goes out one refresh after the last one, even when no other frame comes.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(gate_.FlushTime() - now).count();
        flush_.start(static_cast<int>(std::max<decltype(wait)>(0, wait)));
    }
}

void MainWindow::FlushPictures() {
    flush_.stop();
    // Painted at the next yield; a hidden picture ignores the request. Only the changed areas, whatever the
    // scale.
    for (size_t i = 0; i < held_.size(); ++i) {
        HeldAreas& h = held_[i];
        if (h.all) {
            pant_[i]->update();
        } else if (h.count > 0) {
            pant_[i]->updatePictureAreas(h.areas.data(), h.count);
        }
        h.all = false;
        h.count = 0;
    }
}

long MainWindow::picturesPresented() const { return pant_[0]->paints() + pant_[1]->paints(); }

void MainWindow::SetFastForward(bool on) {
    if (on == emu_.FastForward()) return;
    emu_.SetFastForward(on);
    if (on) {
        speedFrames_ = emu_.framesCounted();
        speedSince_ = std::chrono::steady_clock::now();
        speedTimer_.start(250);
    } else {
        speedTimer_.stop();
        SetStatusPanel(4, kPanel4);
    }
}

void MainWindow::ShowSpeed() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - speedSince_).count();
    SetStatusPanel(4, SpeedText(emu_.framesCounted() - speedFrames_, seconds));
    speedFrames_ = emu_.framesCounted();
    speedSince_ = now;
}

DebuggerWindow& MainWindow::Debugger() {
    if (!debugger_) debugger_ = new DebuggerWindow(emu_, this);
    return *debugger_;
}

void MainWindow::ShowDebugTools() {
    if (!debugTools_) {
        debugTools_ = new DebugToolsWindow(emu_, this);
        debugTools_->SetOutputCheck([this](const std::string& name) { return OutputClash("Trace to File", name); });
        // The first showing opens beside the main window (its frame sized as the main window's), or at
        // the screen's right edge below the menu bar when the main window fills the screen.
        if (QScreen* sc = screen()) {
            const QRect frame = frameGeometry(), inner = geometry(), avail = sc->availableGeometry();
            const QSize size = debugTools_->size().expandedTo(debugTools_->minimumSizeHint());
            const int frameW = frame.width() - inner.width(), frameH = frame.height() - inner.height();
            const int belowMenus = centralWidget()->mapToGlobal(QPoint(0, 0)).y();
            const ScreenPoint at = PlaceBeside({frame.x(), frame.y(), frame.width(), frame.height()},
                                               size.width() + frameW, size.height() + frameH,
                                               {avail.x(), avail.y(), avail.width(), avail.height()}, belowMenus);
            debugTools_->move(at.x, at.y);
        }
    }
    debugTools_->show();
    debugTools_->raise();
}

void MainWindow::Halted() {
    if (debugTools_ && debugTools_->isVisible()) debugTools_->Refresh();
}

void MainWindow::MenuRecordInput() {
    const QString name = QFileDialog::getSaveFileName(this, "Record Input", QString(), "Pad scripts (*.txt)",
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (!name.isEmpty()) StartRecording(name.toStdString());
}

bool MainWindow::StartRecording(const std::string& fileName) {
    if (emu_.recorder()) {
        // One recording at a time: the command line's --record-input is running.
        MessageBox("The input is being recorded already (--record-input).", kAppTitle, Icon::Information);
        return false;
    }
    if (const auto clash = OutputClash("Record Input", fileName)) {
        MessageBox(*clash + "; the input is not recorded.", kAppTitle, Icon::Critical);
        return false;
    }
    CFile out = OpenForWriting(fileName);
    if (!out) {
        MessageBox("The input cannot be recorded to " + fileName + ".", kAppTitle, Icon::Critical);
        return false;
    }
    recorder_ = std::make_unique<InputRecorder>(std::move(out));
    recordingFile_ = fileName;
    emu_.StartRecording(recorder_.get());
    recordInput_->setEnabled(false);
    stopRecording_->setEnabled(true);
    UpdateState();
    return true;
}

std::optional<std::string> MainWindow::OutputClash(const std::string& role, const std::string& fileName) const {
    std::vector<RunFile> inUse = commandLineFiles_;
    if (!romFile_.empty()) inUse.push_back({"the cartridge", romFile_, false});
    inUse.push_back({"the settings file", emu_.ini().path(), false});
    if (recorder_) inUse.push_back({"Record Input", recordingFile_, true});
    if (debugTools_) {
        if (const auto trace = debugTools_->traceFileName()) inUse.push_back({"Trace to File", *trace, true});
    }
    return FindClash(RunFile{role, fileName, true}, inUse);
}

void MainWindow::StopRecording() {
    if (!recorder_) return;
    if (emu_.recorder() == recorder_.get()) emu_.StopRecording();
    const bool written = recorder_->Finish(emu_.framesCounted());
    recorder_.reset();
    recordInput_->setEnabled(true);
    stopRecording_->setEnabled(false);
    UpdateState();
    if (!written) MessageBox("The input could not be recorded to " + recordingFile_ + ".", kAppTitle, Icon::Critical);
}

void MainWindow::ShowDebugger(bool visible) {
    if (visible) {
        Debugger().show();
    } else if (debugger_) {
        debugger_->hide();
    }
}

void MainWindow::SetDebuggerText(const std::string& disassembly, const std::string& registers) {
    Debugger().SetTexts(disassembly, registers);
}

void MainWindow::ShowOptions() {
    if (!options_) options_ = new OptionsDialog(emu_, this);
    options_->exec();
}

void MainWindow::ShowKeys() {
    if (!keys_) keys_ = new KeysWindow(this);
    keys_->Refresh(emu_.bindings());
    keys_->exec();
}

void MainWindow::ShowControls() {
    if (!controls_) {
        controls_ = new ControlsWindow(
            emu_, [this](ControlsWindow::PadCapture capture) { padCapture_ = std::move(capture); }, this);
    }
    controls_->exec();
    ShowBoundShortcuts();
}

void MainWindow::ShowBoundShortcuts() {
    // Take Snapshot shows the first key of the Snapshot action (F9 unless rebound). The key itself reaches
    // the action through the bindings, which take it before any menu shortcut.
    QKeySequence keys;
    for (const Input& in : emu_.bindings().InputsOf(Action::Snapshot)) {
        if (in.kind != Input::Kind::Key) continue;
        keys = QKeySequence::fromString(QString::fromStdString(InputName(in)));
        break;
    }
    snapshot_->setShortcut(keys);
}

void MainWindow::ShowAbout() {
    // A fresh window each time: its star field starts anew at every showing.
    AboutWindow about(this);
    about.exec();
}

// --- skins -----------------------------------------------------------------------------------------------

bool MainWindow::LoadSkin(const QString& fileName) {
    // A file that is not a readable picture leaves the current skin (the Skin menu then says so).
    QPixmap picture;
    if (!picture.load(fileName)) return false;
    image1_->setPixmap(picture);
    image1_->setGeometry(0, 0, picture.width(), picture.height());
    loadedSkinShown_ = true;
    LayoutPictures();
    return true;
}

void MainWindow::ShowDefaultSkin() {
    loadedSkinShown_ = false;
    LayoutPictures();
}

void MainWindow::MenuSkinLoad() {
    const std::optional<FileChoice> file = AskOpenFileName(kSkinFilter);
    if (!file || file->fileName.empty()) return;  // cancelled: the current skin stays
    // A file that is not a readable picture keeps the current skin, and says so.
    if (!LoadSkin(QFile::decodeName(QByteArray::fromStdString(file->fileName))))
        MessageBox(SkinFailedText(file->fileName), kAppTitle, Icon::Critical);
}

// --- opening files ----------------------------------------------------------------------------------------

void MainWindow::OpenFile(const std::string& fileName) {
    AnswerNextOpen(fileName);
    emu_.MenuOpen();
}

void MainWindow::RomOpened(const FileChoice& file) {
    romFile_ = file.fileName;
    recent::Remember(emu_.ini(), recent::AbsoluteName(file.fileName));
}

void MainWindow::RefreshRecentMenu() {
    recent_->clear();
    const std::vector<std::string> files = recent::Read(emu_.ini());
    for (size_t i = 0; i < files.size(); ++i) {
        // The name is shown as the system decodes file names; the entry keeps its bytes.
        const QString shown = QFile::decodeName(QByteArray::fromStdString(files[i]));
        QAction* a = recent_->addAction(QString("&%1 %2").arg(i + 1).arg(shown));
        a->setObjectName(QString("mnuRecentFile%1").arg(i + 1));
        const std::string name = files[i];
        connect(a, &QAction::triggered, this, [this, name] { OpenRecent(name); });
    }
    if (files.empty()) recent_->addAction("(empty)")->setEnabled(false);
}

void MainWindow::OpenRecent(const std::string& fileName) {
    // A file that has gone leaves the list with one message saying so, and nothing is opened (the game
    // that runs goes on); any other file goes through the Open command, which reports what it cannot open.
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec) && ec != std::errc::permission_denied) {
        recent::Forget(emu_.ini(), fileName);
        MessageBox(RecentGoneText(fileName), kAppTitle, Icon::Warning);
        return;
    }
    OpenFile(fileName);
}

std::string RecentGoneText(const std::string& fileName) {
    return "The cartridge " + fileName + " is not there any more; it has been taken off File > Recent.";
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile()) return;
    event->acceptProposedAction();
    // Opened once the drop is over: the Open command runs the emulation, and the program that dragged the
    // file waits for the drop to finish.
    const std::string fileName = QFile::encodeName(urls.constFirst().toLocalFile()).toStdString();
    QTimer::singleShot(0, this, [this, fileName] { OpenFile(fileName); });
}

// --- events ----------------------------------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The scaled picture follows the client area (window resizes, full screen, bars shown or hidden).
    if (type == QEvent::Resize && watched == centralWidget()) {
        LayoutPictures();
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) ||
        !watched->isWidgetType())
        return false;
    // Only keys meant for this window.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Input in = KeyInputOf(*key);
    if (in.code == 0) return false;
    if (qobject_cast<QMenuBar*>(widget)) {
        // An open menu keeps its keys (the arrows move through it). The bar alone holding the keyboard
        // (after Alt by itself) gives it back at the first key the game has: the game never loses it.
        if (QApplication::activePopupWidget() || !emu_.bindings().Bound(in)) return false;
        if (type == QEvent::KeyPress) {
            menuBar()->setActiveAction(nullptr);
            centralWidget()->setFocus(Qt::OtherFocusReason);
        }
    }
    // A key bound to an action is the action's, even where it is also a menu's shortcut (F7): the shortcut
    // is held back and the key arrives as a key press.
    if (type == QEvent::ShortcutOverride) {
        if (!emu_.bindings().Bound(in)) return false;
        event->accept();
        return true;
    }
    // A pad button or an action is simply held, so repeats change nothing. Releases are always passed on:
    // a key pressed plainly and released with a modifier held lets go of what it holds by its own rule.
    const bool bound = emu_.bindings().Bound(in);
    if (!bound && type == QEvent::KeyPress) return false;
    if (!key->isAutoRepeat()) {
        const bool shift = in.mods & kModShift, ctrl = in.mods & kModCtrl, alt = in.mods & kModAlt;
        if (type == QEvent::KeyPress) {
            emu_.KeyDown(in.code, shift, ctrl, alt);
        } else {
            emu_.KeyUp(in.code, shift, ctrl, alt);
        }
    }
    return bound;
}

void MainWindow::ReleasePad() { emu_.ReleaseKeyboard(); }

bool MainWindow::event(QEvent* event) {
    // Key releases that happen while another window is active never arrive here, so a button held when the
    // window loses the keyboard would stay held: everything the keyboard holds is released instead (what a
    // gamepad holds stays held).
    if (event->type() == QEvent::WindowDeactivate) ReleasePad();
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        // The screen's refresh rate bounds how often an unpaced run presents (60 Hz when Qt knows none).
        if (QScreen* s = screen()) gate_.SetRefreshRate(s->refreshRate());
        const bool wroteSettings = writesFirstSettings_ && WriteFirstStartSettings(emu_.ini());
        emu_.Load();
        ShowBoundShortcuts();
        // Gamepads: SDL's game-controller layer, read from this window's event loop.
        gamepads_ = std::make_unique<Gamepads>();
        gamepadTimer_ = new QTimer(this);
        gamepadTimer_->setInterval(250);
        connect(gamepadTimer_, &QTimer::timeout, this, &MainWindow::PollGamepads);
        gamepadTimer_->start();
        PollGamepads();
        UpdateState();
        if (wroteSettings) StatusMessage("Settings written to " + emu_.ini().path());
        // Without a window manager nothing gives the window the keyboard: it takes it itself, so that the
        // shortcuts and the pad keys work before the first click.
        activateWindow();
        raise();
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // Back from maximized, the window gets the size it had before, which was the screen's: with a window
    // manager's frame around it the status bar would lie below the screen. Once the window manager has
    // placed it, it is made to fit inside the screen's available area, frame included.
    // The window manager reports the restored size and puts its frame back a little later, in steps: for a
    // second, every resize is looked at, and so is the window a few times, each fit made with the frame as
    // it is then.
    if ((old & Qt::WindowMaximized) && windowState() == Qt::WindowNoState) {
        fitPending_ = true;
        for (int ms : {0, 150, 400, 1000}) QTimer::singleShot(ms, this, [this] { FitOnScreen(); });
        QTimer::singleShot(1000, this, [this] { fitPending_ = false; });
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (fitPending_) FitOnScreen();
}

void MainWindow::FitOnScreen() {
    if (windowState() != Qt::WindowNoState || !screen()) return;
    const QRect inner = geometry(), outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QRect fitted = FitFrameInside(inner, frame, screen()->availableGeometry());
    if (fitted != inner) setGeometry(fitted);
}

QRect FitFrameInside(const QRect& wanted, const QMargins& frame, const QRect& available) {
    const int width = std::max(1, std::min(wanted.width(), available.width() - frame.left() - frame.right()));
    const int height = std::max(1, std::min(wanted.height(), available.height() - frame.top() - frame.bottom()));
    const int minLeft = available.left() + frame.left(), minTop = available.top() + frame.top();
    const int left = std::clamp(wanted.left(), minLeft, std::max(minLeft, available.right() + 1 - frame.right() - width));
    const int top = std::clamp(wanted.top(), minTop, std::max(minTop, available.bottom() + 1 - frame.bottom() - height));
    return QRect(left, top, width, height);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    std::fflush(nullptr);
    std::exit(0);
}

}  // namespace lumbra
