#pragma once
// The main window: menus, status bar, the skin, the two screen pictures and the keyboard, over the
// emulator's front-end logic (Emu), for which it is the toolkit.
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <chrono>
#include <memory>
#include <string>

#include "automation/file_clash.h"
#include "desktop/present_gate.h"
#include "input/gamepad.h"
#include "session/emu.h"
#include "ui/qt_toolkit.h"

class QAction;
class QKeyEvent;
class QTimer;
class QLabel;
class QMenu;

namespace lumbra {

class PictureWidget;
class DebuggerWindow;
class DebugToolsWindow;
class InputRecorder;
class ControlsWindow;
class KeysWindow;
class OptionsDialog;

class MainWindow : public QMainWindow, public QtToolkit {
public:
    // home: the folder of the settings file and of snapshots; createHome: made at the first write when
    // missing. The window opens maximized; the emulator's load handler runs when it is first shown.
    explicit MainWindow(const std::string& home, bool createHome = false);
    ~MainWindow() override;

    Emu& emu() { return emu_; }

    // The first start: with this on, a settings folder that holds no settings file gets a complete one
    // (desktop/first_start.h) before the load handler reads it, and the status bar says where. The desktop
    // program turns it on for every start but a measured run (--frames, --bench), which takes the folder as
    // it is; the window's tests leave it off.
    void SetWritesFirstSettings(bool on) { writesFirstSettings_ = on; }

    // The rest of the toolkit.
    void SetMenuEnabled(MenuItem item, bool enabled) override;
    void SetMenuChecked(MenuItem item, bool checked) override;
    void SetStatusPanel(int panel, const std::string& text) override;
    void PlacePicture(int index, const PicturePlace& place) override;
    void ShowPicture(int index, bool visible) override;
    void RequestRepaint() override;
    void RequestRepaintAreas(int index, const PictureArea* areas, int count) override;
    // The display picture's doubled blocks are painted from the drawing picture, scaled by the painter.
    bool ScalesDrawingPicture() const override { return true; }
    void ShowScreens(Screens* screens) override;
    void ShowDebugger(bool visible) override;
    void SetDebuggerText(const std::string& disassembly, const std::string& registers) override;
    void ShowOptions() override;
    void ShowKeys() override;
    void ShowAbout() override;

    // Skins: a picture file shown at its natural size at the top-left corner (false, and the current skin
    // kept, when the file cannot be read as a picture), and the default skin.
    bool LoadSkin(const QString& fileName);
    void ShowDefaultSkin();

    // Opens a cartridge through the same Open command as the menu, its dialog answered with fileName (the
    // command line's ROM, a dropped file, a Recent entry).
    void OpenFile(const std::string& fileName);
    // File > Recent: fills the submenu from the stored list (done each time it is about to be shown).
    void RefreshRecentMenu();
    QMenu* recentMenu() const { return recent_; }
    // A cartridge was read: it goes first in the Recent list.
    void RomOpened(const FileChoice& file) override;
    // The emulation came to rest: the debug tools read the machine again.
    void Halted() override;
    // A note in the status bar's message field, shown for kMessageSeconds.
    void StatusMessage(const std::string& text) override;
    // A loaded state ended the recording: its file is finished as Stop Recording does.
    void RecordingStopped() override { StopRecording(); }
    static constexpr int kMessageSeconds = 8;

    // File > Record Input: the pad's key changes from now on written to the file (false when it cannot be
    // created); File > Stop Recording ends the script at the current frame.
    // A file that the program reads or writes already is refused with a message box.
    bool StartRecording(const std::string& fileName);
    void StopRecording();

    // The files of the command line's run (its inputs and outputs, the settings file), which the window's
    // own outputs may not name either.
    void SetCommandLineFiles(std::vector<RunFile> files) { commandLineFiles_ = std::move(files); }
    // The clash of an output the window is about to write (role: "Record Input", "Trace to File") with a
    // file in use: the command line's files, the cartridge opened last, the settings file, and the window's
    // other outputs (the recording, the trace). Nothing when there is none.
    std::optional<std::string> OutputClash(const std::string& role, const std::string& fileName) const;
    // Fast-forward, while Tab is held: the frames run unpaced, and the status bar's last panel shows the
    // speed ("x37") until it is let go.
    void SetFastForward(bool on);
    // Pictures handed to the screen (paint events of the shown picture), for measuring.
    long picturesPresented() const;
    const PresentGate& presentGate() const { return gate_; }
    // Whether a drawn picture is held back, waiting for the next screen refresh.
    bool picturesHeld() const { return held_[0].all || held_[0].count || held_[1].all || held_[1].count; }

    // Full screen (F11, View > Full Screen): the menu bar and the status bar are hidden; Escape or F11 leaves
    // it for the state the window had before.
    void SetFullScreen(bool on);

    // For tests and for looking: the parts of the window.
    PictureWidget* picture(int index) const { return pant_[index]; }
    QLabel* statusPanel(int panel) const { return panels_[panel - 1]; }
    QLabel* defaultSkin() const { return image2_; }
    QLabel* loadedSkin() const { return image1_; }
    DebuggerWindow* debugger() const { return debugger_; }
    KeysWindow* keys() const { return keys_; }
    // View > Controls...: the bindings window, modal, kept between showings.
    void ShowControls();
    // The menus' shortcut texts that come from the bindings.
    void ShowBoundShortcuts();
    ControlsWindow* controls() const { return controls_; }
    DebugToolsWindow* debugTools() const { return debugTools_; }
    // The status bar's state field ("Paused", "Recording") and message field.
    QLabel* stateLabel() const { return state_; }
    QLabel* messageLabel() const { return message_; }
    // Reads the gamepads now (the window does it on a timer).
    void PollGamepads();

protected:
    // Key preview: pad keys and the "+"/"-" characters are taken before the focused control sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Leaving the maximized state keeps the window, frame included, on the screen.
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Closing the window ends the program at once, whatever is running.
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the window is opened as the command line's ROM is (after the drop has finished).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildStatusBar();
    QAction* action(MenuItem item) const;
    // Places and sizes the screen pictures: where the display mode put them, or scaled to the client area
    // when Scale to Window is on.
    void LayoutPictures();
    // Places the chosen skin (loaded or default) behind the pictures and hides the other.
    void LayoutSkin();
    void MenuSkinLoad();
    void OpenRecent(const std::string& fileName);
    void FitOnScreen();
    void ReleasePad();
    // A drawn picture goes to the screen now, or is held back until the next screen refresh (unpaced).
    void PresentOrHold();
    void FlushPictures();
    void ShowSpeed();
    DebuggerWindow& Debugger();
    void MenuRecordInput();
    // Emulation > Save State / Load State: each slot's entry says when it was saved (or that it is empty)
    // and shows a small picture of the screen; both menus are disabled without a cartridge and in the
    // debugger's step mode.
    void BuildStateMenus(QMenu* emulation);
    void RefreshStateMenus();
    void ShowDebugTools();
    void UpdateState();

    Emu emu_;
    bool loaded_ = false;
    bool writesFirstSettings_ = false;
    bool loadedSkinShown_ = false;  // the loaded skin is chosen (else the default one)
    QAction* start_ = nullptr;
    QAction* snapshot_ = nullptr;
    QAction* pause_ = nullptr;
    QAction* reset_ = nullptr;
    QMenu* recent_ = nullptr;
    QMenu* saveStates_ = nullptr;
    QMenu* loadStates_ = nullptr;
    QAction* speedLimit_ = nullptr;
    QAction* resetVector_ = nullptr;
    QAction* scaleToWindow_ = nullptr;
    std::array<QAction*, 3> runAhead_{};
    QAction* rewind_ = nullptr;
    QAction* fullScreen_ = nullptr;
    QAction* leaveFullScreen_ = nullptr;
    Qt::WindowStates stateBeforeFullScreen_ = Qt::WindowMaximized;
    bool fitPending_ = false;  // back from maximized, the fit on the screen is still to be made
    std::array<PicturePlace, 2> places_{};
    std::array<QLabel*, 4> panels_{};
    std::array<PictureWidget*, 2> pant_{};
    QLabel* image1_ = nullptr;
    QLabel* image2_ = nullptr;
    DebuggerWindow* debugger_ = nullptr;
    KeysWindow* keys_ = nullptr;
    ControlsWindow* controls_ = nullptr;
    // While the Controls window waits for a gamepad button, the gamepad's presses go there, not to the game.
    std::function<void(PadButton)> padCapture_;
    OptionsDialog* options_ = nullptr;
    DebugToolsWindow* debugTools_ = nullptr;
    QAction* recordInput_ = nullptr;
    QAction* stopRecording_ = nullptr;
    std::unique_ptr<InputRecorder> recorder_;
    QLabel* state_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer* messageTimer_ = nullptr;
    std::unique_ptr<Gamepads> gamepads_;
    QTimer* gamepadTimer_ = nullptr;
    std::string recordingFile_;
    std::string romFile_;  // the cartridge opened last
    std::vector<RunFile> commandLineFiles_;
    // What changed in each picture since it was last handed to the screen (areas in picture pixels; too
    // many, or a whole repaint, make it the whole picture).
    struct HeldAreas {
        bool all = false;
        int count = 0;
        std::array<PictureArea, 64> areas{};
    };
    std::array<HeldAreas, 2> held_{};
    PresentGate gate_;
    bool presentEveryFrame_ = false;
    QTimer flush_;
    QTimer speedTimer_;
    long speedFrames_ = 0;
    std::chrono::steady_clock::time_point speedSince_{};
};

// The front end's key code (session/bindings.h) of a Qt key pressed with these modifiers and, on X11, this
// scan code (0: not known); 0 for a key the front end does not name.
int KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode);
// The input (key code and Shift, Ctrl, Alt) of a key event; code 0 for a key the front end does not name.
Input KeyInputOf(const QKeyEvent& key);
// The front end's key code of a Qt key that drives the pad (a key of KeyMap), or 0 for any other key.
int PadKeyCode(int qtKey);

// The one message of a File > Recent entry whose file has gone.
std::string RecentGoneText(const std::string& fileName);

// The geometry (inside its frame) of a window wanted at `wanted` whose frame, with these margins, must lie
// inside the available area: as large as wanted where it fits, smaller where it does not, and moved inside.
QRect FitFrameInside(const QRect& wanted, const QMargins& frame, const QRect& available);

}  // namespace lumbra
