#pragma once
// A toolkit for tests: records every message box and menu, panel, picture and debugger call, answers the
// open-file question from a queue, and turns EndProgram into a catchable ProgramEnded exception.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "session/toolkit.h"
#include "fresh_machine.h"

namespace lumbra::test {

// Not derived from std::exception, so a handler for that type lets it pass and the test must catch
// ProgramEnded itself.
struct ProgramEnded {};

struct Message {
    std::string text, title;
    Icon icon;
    bool operator==(const Message&) const = default;
};

class RecordingToolkit : public Toolkit {
public:
    void Yield() override {
        ++yields;
        if (onYield) onYield();
    }
    void MessageBox(const std::string& text, const std::string& title, Icon icon) override {
        messages.push_back({text, title, icon});
    }
    // Sleeping until an event comes is a yield that counts as a sleep.
    void WaitForEvents() override {
        ++sleeps;
        Yield();
    }
    int sleeps = 0;
    void EndProgram() override {
        ended = true;
        throw ProgramEnded{};
    }
    void SetMenuEnabled(MenuItem item, bool enabled) override { menuEnabled[item] = enabled; }
    void SetMenuChecked(MenuItem item, bool checked) override { menuChecked[item] = checked; }
    void SetStatusPanel(int panel, const std::string& text) override { panels[panel] = text; }
    std::optional<FileChoice> AskOpenFileName(const std::string& filter) override {
        filters.push_back(filter);
        if (fileAnswers.empty()) return std::nullopt;
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
    void PlacePicture(int index, const PicturePlace& place) override { places[index] = place; }
    void ShowPicture(int index, bool visible) override { visibleFlags[index] = visible; }
    void RequestRepaint() override { ++repaints; }
    void RequestRepaintAreas(int index, const PictureArea* areas, int count) override {
        areaRepaints.push_back({index, std::vector<PictureArea>(areas, areas + count)});
    }
    bool ShowsDisplayPicture() const override { return showsDisplay; }
    bool ScalesDrawingPicture() const override { return scalesDrawing; }
    void ShowDebugger(bool visible) override { debuggerVisible = visible; }
    void SetDebuggerText(const std::string& disassembly, const std::string& registers) override {
        debuggerDisassembly = disassembly;
        debuggerRegisters = registers;
        ++debuggerUpdates;
    }
    void ShowOptions() override { ++optionsShown; if (onOptions) onOptions(); }
    void ShowKeys() override { ++keysShown; }
    void ShowAbout() override { ++aboutShown; }
    void PaceFrame() override {
        ++paces;
        if (onPace) onPace();
    }
    void RomOpened(const FileChoice& file) override { opened.push_back(file.fileName); }
    void StatusMessage(const std::string& text) override { statusMessages.push_back(text); }
    std::vector<std::string> statusMessages;

    std::vector<Message> messages;
    bool ended = false;
    int yields = 0;
    std::function<void()> onYield;
    std::function<void()> onOptions;
    std::function<void()> onPace;  // the events of the wait for a frame's deadline
    std::map<MenuItem, bool> menuEnabled, menuChecked;
    std::map<int, std::string> panels;
    std::vector<std::string> filters;
    std::deque<std::optional<FileChoice>> fileAnswers;
    std::map<int, PicturePlace> places;
    std::map<int, bool> visibleFlags;
    int repaints = 0;  // whole-picture repaints
    struct AreaRepaint {
        int index;
        std::vector<PictureArea> areas;
    };
    std::vector<AreaRepaint> areaRepaints;
    bool showsDisplay = true;
    bool scalesDrawing = false;
    bool debuggerVisible = false;
    std::string debuggerDisassembly, debuggerRegisters;
    int debuggerUpdates = 0;
    int optionsShown = 0, keysShown = 0, aboutShown = 0;
    int paces = 0;
    std::vector<std::string> opened;
};



}  // namespace lumbra::test
