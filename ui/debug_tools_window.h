#pragma once
// Debug tools beside the debugger window: PC breakpoints and watchpoints, a memory view, the disassembly
// around the program counter with the program's names, the tile pictures and the name table, and a trace
// to a file. Refreshed when the emulation comes to rest (a pause, a debugger step) and
// when shown.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/c_file.h"
#include "debug/watchpoints.h"
#include "desktop/debug_views.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace lumbra {

class Emu;
class TraceWriter;

class DebugToolsWindow : public QWidget {
public:
    DebugToolsWindow(Emu& emu, QWidget* parent);
    ~DebugToolsWindow() override;

    // Reads the machine again: the breakpoint list, the memory rows, the tile and name-table pictures.
    void Refresh();

    // Breakpoints: an address in hexadecimal or a name of the program (false when it is neither), removal
    // of the selected one.
    bool AddBreakpoint(const QString& hex);
    // Watchpoints as the command line writes them ("score if A == 3 @2", "ppu:2000-23FF"; a condition
    // alone for WatchKind::Execute); false when the text is none, with the reason in the window's line.
    bool AddWatchpoint(WatchKind kind, const QString& text);
    void RemoveSelectedWatchpoint();
    void RemoveSelectedBreakpoint();
    // Memory: which space, and the row of an address brought to the top (false when it is no address).
    void ShowSpace(MemorySpace space);
    bool JumpTo(const QString& hex);
    // Starts a trace into a file (false when it cannot be created), or ends it.
    // A file that the program reads or writes already is refused with a message (checkOutput names the
    // clash; see SetOutputCheck).
    bool StartTrace(const QString& fileName);
    void StopTrace(bool quiet = false);
    // The file of the running trace, or nothing.
    std::optional<std::string> traceFileName() const;
    // What the trace's file is checked with before it is opened: the clash with a file in use, or nothing.
    void SetOutputCheck(std::function<std::optional<std::string>(const std::string&)> check) {
        checkOutput_ = std::move(check);
    }

    // For tests and for looking.
    QListWidget* breakpointList() const { return breakpoints_; }
    QListWidget* watchpointList() const { return watchpoints_; }
    QLabel* watchStatus() const { return watchStatus_; }
    QPlainTextEdit* disassemblyText() const { return disassembly_; }
    QPlainTextEdit* memoryText() const { return memory_; }
    int memoryTopRow() const;
    const QImage& tilePicture(int index) const { return tiles_[index]; }
    const QImage& nameTablePicture() const { return nameTable_; }
    QCheckBox* traceBox() const { return trace_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildBreakpoints();
    QWidget* BuildMemory();
    QWidget* BuildPictures();
    QWidget* BuildDisassembly();
    QWidget* BuildWatchpoints();
    void RefreshBreakpoints();
    void RefreshWatchpoints();
    void RefreshDisassembly();
    void RefreshMemory();
    void RefreshPictures();

    Emu& emu_;
    QTabWidget* tabs_ = nullptr;
    QListWidget* breakpoints_ = nullptr;
    QLineEdit* breakpointEdit_ = nullptr;
    QComboBox* space_ = nullptr;
    QLineEdit* jumpEdit_ = nullptr;
    QPlainTextEdit* memory_ = nullptr;
    QPlainTextEdit* disassembly_ = nullptr;
    QListWidget* watchpoints_ = nullptr;
    QComboBox* watchKind_ = nullptr;
    QLineEdit* watchEdit_ = nullptr;
    QLabel* watchStatus_ = nullptr;
    QLabel* tileLabels_[16] = {};
    QLabel* nameTableLabel_ = nullptr;
    QCheckBox* trace_ = nullptr;
    QImage tiles_[16];
    QImage nameTable_;
    NameTableView nameTableView_;
    std::unique_ptr<TraceWriter> traceWriter_;
    CFile traceFile_;
    std::string traceFileName_;
    std::function<std::optional<std::string>(const std::string&)> checkOutput_;
    bool refreshingList_ = false;
};

}  // namespace lumbra
