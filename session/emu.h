#pragma once
// The behaviour of the main window, without any window: start-up, the run loop, the display modes and the
// presentation of a frame, the Open/Start/Pause/Reset/Options/Debugger/Snapshot commands and the keyboard.
// Everything from the outside world comes through the Toolkit; the Qt window and the headless program are
// two toolkits driving the same Emu.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "cart/cartridge.h"
#include "console/console.h"
#include "core/cpu6502.h"
#include "core/machine.h"
#include "session/toolkit.h"
#include "debug/cpu_hooks.h"
#include "debug/symbols.h"
#include "debug/debugger.h"
#include "session/bindings.h"
#include "session/pad_keys.h"
#include "session/rewind_history.h"
#include "settings/ini.h"
#include "settings/setting_keys.h"
#include "state/state_codec.h"
#include "video/ddraw.h"
#include "video/screens.h"

namespace lumbra {

// Texts of the status bar as the window starts.
inline constexpr const char* kPanel1 = "Frameskip :";
inline constexpr const char* kPanel3 = "Lumbra 32 Beta - Public Version";
inline constexpr const char* kPanel4 = "Emulating since 1999, one block at a time";

class Emu;
class InputRecorder;

// Notifications for programs that drive the emulator (the headless runner, benchmarks, tests). Called on the
// emulation's own thread, from inside the run loop.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // After the Open command has read and laid out a cartridge (or failed to), before its run starts:
    // where a state is loaded to start the run from.
    virtual void Opened(Emu&) {}
    // At every entry of the run loop, after its entry steps and before the first block.
    virtual void LoopEntered(Emu&) {}
    // Each time the scanline counter reaches 8 (a frame, drawn or skipped), after the frame step.
    virtual void FrameCounted(Emu&) {}
    // After each drawn frame (its picture complete in Pant(0)), before FrameCounted.
    virtual void FrameDrawn(Emu&) {}
    // At the end of every block, with the scanline counter it reached, before the loop looks at Paused.
    virtual void BlockDone(Emu&, int /*scanLine*/) {}
    // When RegPC reaches an enabled breakpoint, before that instruction runs. True: the run ends there at
    // once (the loop leaves with Paused set); false: the debugger window opens in step mode at it.
    virtual bool StopAtBreak(Emu&) { return false; }
};

struct RunFlags {
    bool Paused = false;
    bool Running = false;
    int16_t CyclesPerLine = setting::kMaxCycles;
    int16_t FrameSkip = 0;
};

class Emu {
public:
    // home: the settings folder (settings file and snapshot; settings/settings_folder.h). createHome: the
    // folder is made (mode 0700) at the first write of either when it is missing.
    Emu(Toolkit& tk, const std::string& home, bool createHome = false);
    Emu(const Emu&) = delete;
    Emu& operator=(const Emu&) = delete;

    // The load handler: settings, display, probe, cycles, panel, menus (the opcode table is a constant).
    void Load();

    // The run loop: blocks of eight scanlines until Paused is found set at the end of a block.
    void RunLoop();

    // Display modes and presentation. clearPictures false: the pictures stay as they are (a loop that
    // goes on from a loaded state).
    // Places and shows the pictures for the display size the settings name (or sizeText), and clears them.
    void ConfigureDisplay(bool clearPictures = true);
    void ConfigureDisplay(const std::string& sizeText, bool clearPictures);
    void Present(const std::string& sizeText);
    void ClearScreens(bool clearTiles);

    // Commands of the menus.
    void MenuOpen();
    void OpenRom(const FileChoice& file);
    void MenuStart();
    void MenuPause();
    void MenuReset();
    void MenuOptions();
    void MenuDebugger();
    void MenuSnapshot();
    // Debugger buttons 0..3 (Step, Run, BreakPt, Close).
    void DebuggerButton(int index);
    // The debugger window's close box: with a run loop active it acts as Close (the loop leaves debugger
    // mode at its next wait); with none it leaves debugger mode at once, so the next Debugger command shows
    // the window again.
    void DebuggerClosed();

    // Options that the menus tick and store at once in section "Options" ("Uses"/"Nope"; a missing key
    // reads "Nope", so every one is off until chosen). Each command flips its option, writes its key and
    // sets its menu tick.
    // "Limit &Speed (60 fps)", key "Speed Limit": each counted frame waits for its deadline, 1/60 s after the
    // previous one (the toolkit does the waiting; without a window nothing waits).
    void MenuSpeedLimit();
    // "Start at &Reset Vector", key "Reset Vector": the next Open or Reset starts the cartridge at its reset
    // vector instead of through the start-up BRK.
    void MenuResetVector();
    // "Scale to &Window", key "Scale To Window": the display picture is shown at the largest whole-number
    // scale that fits the window (the toolkit does the scaling; what is drawn does not change).
    void MenuScaleToWindow();
    // Emulation > "Rewind", key "Rewind": while on, the history of play is kept (a state every 30 frames and
    // the pad of every frame, the last "Rewind Minutes" minutes within 6.4 MiB a minute), and holding the
    // Rewind action (Backspace) plays backwards, one frame per frame's time, each frame shown: a frame is
    // gone back to by loading the newest state at or before it and running the frames after it again with
    // their pads, which gives exactly the machine, pictures and loop position it had. Letting go goes on from
    // that frame with the pad as it is held then; the history after it is forgotten, and a running
    // recording is cut back to it. While the history is kept, the keys reach the pad where the next frame
    // begins (as while recording), so that every frame's pad is known.
    void MenuRewind();
    bool RewindOn() const { return history_ != nullptr; }
    // The window keeps history unless the setting says "Nope"; without a window, only when it says "Uses".
    // Set before Load.
    void SetRewindByDefault(bool on) { rewindByDefault_ = on; }
    // The Rewind action: held, the loop plays backwards from the next frame boundary on.
    void SetRewinding(bool on);
    bool Rewinding() const { return rewinding_; }
    const RewindHistory* history() const { return history_.get(); }

    // Emulation > "Run Ahead" (Off, 1 frame, 2 frames), key "Run Ahead" ("1", "2"; anything else is off):
    // after every counted frame, a copy of the console runs that many frames further with the pad as it is
    // held, and that copy's picture is what the screen shows; the copy is thrown away at the next frame. So a
    // game's reaction to a key shows that many frames sooner, while the console itself (its memory, the
    // traces, the recordings, the snapshots) runs exactly as without it.
    void MenuRunAhead(int frames);
    int RunAhead() const { return runAhead_; }
    // The console that ran ahead, once run-ahead has run (its pictures are the ones shown).
    const Console* aheadConsole() const { return ahead_.get(); }
    bool SpeedLimit() const { return speedLimit_; }
    bool ScaleToWindow() const { return scaleToWindow_; }

    // Fast-forward (a key held in the window): while on, the counted frames do not wait for their deadlines
    // even with Limit Speed on. When it ends, the next frame's deadline is more than a frame behind, so the
    // pacer starts its sequence again from then: no burst of frames to catch up.
    void SetFastForward(bool on) { fastForward_ = on; }
    bool FastForward() const { return fastForward_; }
    // Whether the counted frames wait for their deadlines now (Limit Speed on and no fast-forward).
    bool Paced() const { return speedLimit_ && !fastForward_; }

    // Keyboard: key codes as session/pad_keys.h and session/bindings.h number them. A key triggers the
    // actions the bindings give it with exactly these modifiers (Z alone holds A; Shift+Z holds nothing);
    // releasing it lets go of what it held, except that a pad button is let go only by its key released
    // with its own modifiers (so Z pressed plainly and released with Shift held stays held).
    // While a run loop is active, a button is held on the pad until at least one whole frame has run with
    // it: a release that comes sooner (a quick tap inside one wait for a deadline) takes effect where the
    // next frame begins after that one.
    void KeyDown(int keyCode, bool shift, bool ctrl, bool alt);
    void KeyUp(int keyCode, bool shift, bool ctrl, bool alt);
    // The typed character "+" or "-": one step of the frame skip (the Frame Skip Up and Down actions).
    void KeyPress(char c);

    // Bindings (session/bindings.h): read from section "Keys" by Load; the Controls window changes them.
    Bindings& bindings() { return bindings_; }
    const Bindings& bindings() const { return bindings_; }
    // A gamepad button pressed or released (the first connected gamepad drives the pad).
    void GamepadButton(PadButton button, bool down);
    // Lets go of everything the keyboard holds (the window lost the keyboard), or a gamepad (it went away);
    // what the other source holds stays held.
    void ReleaseKeyboard();
    void ReleaseGamepad();
    // A pad script's buttons (PadState bits): exactly these are held by the script from now on.
    void SetScriptPad(uint8_t pad);

    // What an action does: called with true when it becomes held (by any input) and with false when the
    // last input holding it lets go. A pad button sets its PadState bit and has no handler; Frame Skip Up and
    // Down step the frame skip and Snapshot takes one until a handler replaces them; the other actions do
    // nothing until the window (or a feature of it) gives them a handler. Auto-repeated keys never arrive.
    using ActionHandler = std::function<void(bool pressed)>;
    void SetActionHandler(Action action, ActionHandler handler);
    // Held now by some input (a keyboard key, a gamepad button or, for the pad, a script).
    bool ActionHeld(Action action) const;

    // The emulated console: machine, cartridge, pictures and frame sequencer.
    Console& console() { return *console_; }
    const Console& console() const { return *console_; }
    Machine& machine() { return console_->machine(); }
    Screens& screens() { return console_->screens(); }
    // The display picture Pant(1) as presenting every frame leaves it (the owed copies made first).
    const Surface& DisplayPicture() {
        screens().PayDisplay();
        return screens().Pant[1];
    }
    Cartridge& cart() { return console_->cart(); }
    RunFlags& flags() { return f_; }
    // The debugger: its mode and its command.
    const Debugger& debugger() const { return debugger_; }
    const Ini& ini() const { return ini_; }
    Toolkit& toolkit() { return tk_; }
    // The start-up flags read by Load.
    bool DoubleBuffer() const { return doubleBuffer_; }
    bool DirtyRect() const { return dirtyRect_; }
    // Place and size of the screen pictures as ConfigureDisplay left them.
    const PicturePlace& picturePlace() const { return place_; }
    // The file the next Take Snapshot writes ("Snapshot Numbering", "Snapshot Format"); empty when every
    // numbered name is taken.
    std::string SnapshotPath() const;
    static constexpr int kMaxSnapshots = 999;
    // Depth of nested run loops now active.
    int loopDepth() const { return depth_; }

    void SetObserver(RunObserver* o) { observer_ = o; }
    // Traces every instruction while set (the plain interpreter runs otherwise). A hook that stops the
    // interpreter ends the run at once: the loop leaves with Paused set.
    void SetTrace(TraceHook* t) { hook_.next = t; }
    TraceHook* trace() const { return hook_.next; }
    // PC breakpoints; the hooked interpreter runs only while one is enabled or a trace is set.
    Breakpoints& breakpoints() { return hook_.points; }
    // Watchpoints (stop like breakpoints; the hooked interpreter runs while one is enabled) and the hit
    // of the last stop at one.
    Watchpoints& watchpoints() { return hook_.watches; }
    const std::optional<WatchHit>& lastWatchHit() const { return hook_.lastHit; }
    // Hooks told of every data access (the hooked interpreter runs while one is added); one may set
    // EndAfterAccess() to end the run after the instruction that made the access.
    DataHookList& dataHooks() { return hook_.data; }
    // The program's names: the symbol files beside the cartridge (debug/symbols.h) and the extra files,
    // loaded each time another cartridge is opened (a file that cannot be read is a warning line on stderr).
    // SetSymbols gives names already loaded for the cartridge rom, so that its Open loads nothing again.
    const Symbols* symbols() const { return symbols_.get(); }
    void SetSymbols(std::shared_ptr<Symbols> symbols, const std::string& rom, std::vector<std::string> extraFiles);
    void EndAfterAccess() { hook_.endAsked = true; }

    // Frames counted since the program started: each time a run loop's scanline counter reaches 8, in
    // every loop (the count --frames and --input use).
    long framesCounted() const { return console_->framesCounted(); }
    // While recording, keys reach the pad at the next counted frame (where a replayed script applies
    // them), so that the recording replays exactly; each change is written. Start writes the keys held now.
    void StartRecording(InputRecorder* recorder);
    // Ends a recording: the held keys reach the pad at once again. Returns the recorder, or null.
    InputRecorder* StopRecording();
    InputRecorder* recorder() const { return recorder_; }

    // --- save states (session/emu_state.h has the raw form and the files) ---
    // The frame sequencer's position: the innermost active loop's, or, with no loop active, where the next
    // entry goes on from (the last loop's position when it left; afresh after Open and Reset).
    SequencerState Sequencer() const;
    // Puts the sequencer at q. The innermost active loop goes on from there (a state that starts afresh
    // makes it enter again at the end of the block); with no loop active the next entry goes on from q.
    void SetSequencer(const SequencerState& q);
    // Whether this session keeps a display picture (double buffering, and something shows it).
    bool KeepsDisplayPicture() const { return doubleBuffer_ && tk_.ShowsDisplayPicture(); }
    // Makes the display picture what presenting every block of the drawing picture would make it.
    void RebuildDisplayPicture();
    // The file title of the open cartridge ("" before the first Open).
    const std::string& romTitle() const { return romTitle_; }

    // Emulation > Save State / Load State, slot 1..9 (keys Shift+1..9 and 1..9). While a loop runs, the
    // command takes effect at the next frame boundary; otherwise at once. The status bar says "State N
    // saved" / "State N loaded"; a state that cannot be written or is refused is a message box, and the
    // running game goes on untouched. Loading while the input is recorded ends the recording and says so.
    void MenuSaveState(int slot);
    void MenuLoadState(int slot);
    // Loads a raw state (checked first) the way a player's load does: the pad keeps the keys held now and
    // the frames counted go on from the session's count. Refused: nothing changes.
    LoadResult LoadSessionState(std::span<const uint8_t> raw);
    // False without a cartridge, and in the debugger's step mode.
    bool StateCommandsEnabled() const;
    // states/<cartridge file name>-<8 hex digits of its SHA-256>-<slot>.state in the settings folder.
    std::string StateSlotPath(int slot) const;

    // Beyond this many nested run loops, a new start restarts the innermost loop instead of nesting deeper.
    static constexpr int kMaxLoopDepth = 32;

private:
    // What one active run loop keeps (nested loops each have an entry of loops_, kept as data): the
    // sequencer of the loop it interrupted, given back to the console when it ends; the debugger's budget
    // and its rolling window of disassembled lines; the display size it presents with.
    struct LoopState {
        FrameSequencer outer;
        DebuggerLoop debugger;
        std::string sizeText;
    };
    // What the run loop does next: enter (afresh), run a block, or leave.
    enum class LoopStep { Enter, Block, Leave };
    void EnterLoop(LoopState& st);
    LoopStep RunBlock(LoopState& st);
    LoopStep DebuggerBlock(LoopState& st, bool addBudget);
    // After an interpreter call that a hook stopped: the debugger at a breakpoint (Block), or the end of
    // the run (Leave).
    LoopStep CpuStopped(LoopState& st);
    void RecordFrame();
    // Where a frame begins (the end of the counted frame's step): the releases that waited for a frame to
    // run with their buttons take effect.
    void FrameBegins();
    void ApplyDueReleases();
    uint8_t& KeyTarget();
    void PresentFrame(LoopState& st);
    void RunAheadFrames(const LoopState& st);
    // The presentation's copies into s's display picture; the number of changed areas written to changed
    // (at most 16 x 9), or -1 when the whole picture changed.
    int UpdateDisplay(Screens& s, const std::string& sizeText, PictureArea* changed) const;
    void ShowOwnScreens();
    void KeepHistory();
    LoopStep RewindBlock(LoopState& st);
    void StartHistory();
    void LoadRewindSettings();
    void StopHistory();
    void MenuRunAheadTicks();
    int16_t Execute(int16_t budget);
    void LoadSymbols(const std::string& rom);
    TraceHook* BeginCpuCall();
    void EndCpuCall(TraceHook* hook);
    void ReportFault(CpuStop why);
    void ShowDebuggerText(const DebuggerText& text);
    bool Yield();  // true when the innermost loop has been asked to restart
    void SetFrameSkipPanel();
    void StoreFlag(const char* key, bool on) const;
    void SetMenusForLoopEntry();
    SequencerState SequencerOf(const LoopState& st) const;
    CpuRun RunRestOfBlock(TraceHook* hook);
    void RunStateCommand();
    void SaveStateNow(int slot);
    void LoadStateNow(int slot, const std::vector<uint8_t>& raw);

    // Where an action is held from: the keys (by key code), the gamepad's buttons and the pad script.
    struct ActionHolds {
        std::bitset<kKeyCodeLimit> keys;
        uint32_t pad = 0;
        bool script = false;
        bool any() const { return keys.any() || pad != 0 || script; }
    };
    void HoldsChanged(Action action, bool wasHeld);

    Toolkit& tk_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<Console> ahead_;  // run-ahead's copy
    std::unique_ptr<RewindHistory> history_;
    bool rewindByDefault_ = false;
    bool rewinding_ = false;
    bool rewound_ = false;      // a frame was gone back to since the Rewind action was pressed
    bool stateDue_ = false;  // the next frame keeps a state: a loop entry or a loaded state came before it, and
                             // no frame before those may be run again into the frames after them
    int rewindMinutes_ = setting::kDefaultRewindMinutes;
    std::vector<uint8_t> rewindState_;
    int runAhead_ = 0;
    bool showingAhead_ = false;
    Ini ini_;
    DDraw ddraw_;
    RunFlags f_;
    Debugger debugger_;
    bool doubleBuffer_ = false, dirtyRect_ = false;
    bool speedLimit_ = false, scaleToWindow_ = false;
    PicturePlace place_{260, 164, 256, 240};
    std::string home_;
    bool createHome_ = false;
    int depth_ = 0;
    std::array<LoopState, kMaxLoopDepth> loops_;
    bool restartInnermost_ = false;
    RunObserver* observer_ = nullptr;
    RunHook hook_;
    InputRecorder* recorder_ = nullptr;
    uint8_t recordedPad_ = 0;  // the keys held while recording, applied at the next counted frame
    bool fastForward_ = false;
    // Buttons pressed since the last frame began; buttons that the frame running now began with; releases
    // that wait until a frame has run with their buttons.
    uint8_t pressedSinceFrame_ = 0, heldThisFrame_ = 0, releaseDue_ = 0;
    Bindings bindings_;
    std::array<ActionHolds, kActionCount> holds_{};
    std::array<ActionHandler, kActionCount> handlers_{};
    std::string romTitle_;
    std::shared_ptr<Symbols> symbols_ = std::make_shared<Symbols>();
    std::string symbolsRom_;
    std::vector<std::string> extraSymbolFiles_;
    // The sequencer with no loop active: where the last loop stood when it left, or afresh.
    SequencerState rest_;
    bool resumePending_ = false;
    // The last loop left through a stop in the middle of a block; the next block is the rest of one.
    bool stoppedInBlock_ = false, finishBlock_ = false;
    // A slot command waiting for the next frame boundary (slot 0: none); a load carries its raw state.
    struct StateCommand {
        int slot = 0;
        bool load = false;
        std::vector<uint8_t> raw;
    };
    StateCommand stateCommand_;
};

// The box shown when the settings file is there but cannot be read (the program then ends).
inline constexpr const char* kSettingsReadErrorText = "There is an error in your INI file, please verify !";
inline constexpr const char* kSettingsReadErrorTitle = "Deu Pau, magrão";

// Reads "CPU Cycles": a whole number clamped to 80..115; empty or not a whole number gives 115.
int16_t CyclesFromSetting(const std::string& text);

// The texts of the boxes that report a snapshot that could not be written and a skin picture that could not
// be read, naming the file (both titled with the application's title).
std::string SnapshotFailedText(const std::string& path);
std::string SnapshotsFullText(const std::string& folder);
std::string SkinFailedText(const std::string& path);

}  // namespace lumbra
