#pragma once
// The one narrow interface between the emulator and the outside world (window toolkit, files chosen by the
// user, the end of the program). The Qt main window implements it, and so does the headless stand-in used by
// tests and by `lumbra32 --headless`. Nothing in the core asks the outside world for anything else.
#include <optional>
#include <string>

namespace lumbra {

struct Screens;

// The application's title: the caption of every message box that names no title of its own.
inline constexpr const char* kAppTitle = "Lumbra 32";

enum class Icon { None, Critical, Exclamation, Warning, Information };

// The menu entries whose state the program changes: Start, Pause and Reset of the Emulation menu, and the
// ticks of the stored options "Limit Speed (60 fps)", "Start at Reset Vector" and "Scale to Window".
// The three choices of Emulation > Run Ahead are ticked one at a time.
enum class MenuItem { Start, Pause, Reset, SpeedLimit, ResetVector, ScaleToWindow, Rewind, RunAheadOff, RunAhead1, RunAhead2 };

// The answer of the open-file question: the full name and the title (the name without its folder).
struct FileChoice {
    std::string fileName;
    std::string fileTitle;
};

// Index of a screen picture: 0 the drawing picture, 1 the display picture.
struct PicturePlace {
    int left = 0, top = 0, width = 0, height = 0;
};

// A rectangle of a screen picture, in the picture's own pixels.
struct PictureArea {
    int x = 0, y = 0, width = 0, height = 0;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Let pending events run (menu commands, keys, debugger buttons), then return.
    virtual void Yield() = 0;

    // A modal box with one OK button. An empty title is never passed: callers name kAppTitle themselves.
    virtual void MessageBox(const std::string& text, const std::string& title, Icon icon) = 0;

    // End the program at once after a fatal message. Implementations do not return (the desktop and the
    // headless program exit; the test toolkit throws). Callers still return right after it, defensively.
    virtual void EndProgram() = 0;

    // Emulation menu entries.
    virtual void SetMenuEnabled(MenuItem item, bool enabled) = 0;
    virtual void SetMenuChecked(MenuItem item, bool checked) = 0;

    // Status bar panels, numbered 1..4.
    virtual void SetStatusPanel(int panel, const std::string& text) = 0;

    // The modal open-file dialog with a filter such as "NES ROMz (*.NES)|*.NES"; nothing when cancelled.
    virtual std::optional<FileChoice> AskOpenFileName(const std::string& filter) = 0;

    // Screen pictures (0 = Pant(0), 1 = Pant(1)): place and size, visibility, and a repaint after a drawn frame.
    virtual void PlacePicture(int index, const PicturePlace& place) = 0;
    virtual void ShowPicture(int index, bool visible) = 0;
    virtual void RequestRepaint() = 0;
    // After a drawn frame in which only these areas of picture `index` changed (none: nothing changed).
    // A toolkit that cannot paint parts repaints everything.
    virtual void RequestRepaintAreas(int /*index*/, const PictureArea* /*areas*/, int count) {
        if (count > 0) RequestRepaint();
    }
    // Whether anything ever looks at the display picture Pant(1). When nothing does (a program without a
    // window, whose snapshot is of the drawing picture), the presentation step is skipped.
    virtual bool ShowsDisplayPicture() const { return true; }
    // Whether the toolkit shows the display picture's doubled blocks (double buffering with dirty rectangles)
    // by scaling the drawing picture itself, as Screens::DisplayShown says. The presentation step then
    // leaves the copies owed; whoever reads the display picture has them made first (Emu::DisplayPicture).
    virtual bool ScalesDrawingPicture() const { return false; }
    // The pictures the screen shows are those of these screens (run-ahead's console); null: the emulator's
    // own. The storage of their pictures stays in place while they are shown.
    virtual void ShowScreens(Screens* /*screens*/) {}

    // The debugger window: shown without being modal, hidden, and its two text boxes.
    virtual void ShowDebugger(bool visible) = 0;
    virtual void SetDebuggerText(const std::string& disassembly, const std::string& registers) = 0;

    // The modal windows of the main window's menus.
    virtual void ShowOptions() = 0;
    virtual void ShowKeys() = 0;
    virtual void ShowAbout() = 0;

    // Limit Speed: called at each counted frame while the limit is on. The desktop waits there, inside its
    // event loop, for the frame's deadline; a toolkit without a window returns at once (it never paces).
    virtual void PaceFrame() {}
    // A cartridge image was read through the Open command (the desktop keeps its Recent list from these).
    virtual void RomOpened(const FileChoice&) {}
    // The emulation has come to rest: a run loop has ended, or the debugger waits for a command. Views of
    // the machine refresh here.
    virtual void Halted() {}
    // A one-time note for the player (a file written, a gamepad connected): the desktop shows it in its
    // status bar for a while; a toolkit without a window drops it.
    virtual void StatusMessage(const std::string& /*text*/) {}
    // The debugger's wait for a command: sleeps until at least one event has arrived and been handled (a
    // button, a key, a timer), instead of yielding over and over. A toolkit that cannot sleep yields once.
    virtual void WaitForEvents() { Yield(); }
    // The emulator has ended the input recording (a loaded state): the recording's owner finishes it.
    virtual void RecordingStopped() {}
};

// A toolkit that does nothing and answers every question with "cancelled": the base of the headless toolkit
// and of the stand-ins that benchmarks and fuzz targets use. Its EndProgram returns, so the caller's
// defensive return is what ends the work.
class NullToolkit : public Toolkit {
public:
    void Yield() override {}
    void MessageBox(const std::string&, const std::string&, Icon) override {}
    void EndProgram() override {}
    void SetMenuEnabled(MenuItem, bool) override {}
    void SetMenuChecked(MenuItem, bool) override {}
    void SetStatusPanel(int, const std::string&) override {}
    std::optional<FileChoice> AskOpenFileName(const std::string&) override { return std::nullopt; }
    void PlacePicture(int, const PicturePlace&) override {}
    void ShowPicture(int, bool) override {}
    void RequestRepaint() override {}
    void ShowDebugger(bool) override {}
    void SetDebuggerText(const std::string&, const std::string&) override {}
    void ShowOptions() override {}
    void ShowKeys() override {}
    void ShowAbout() override {}
};

}  // namespace lumbra
