// The display sizes and the presentation of a drawn frame.
#include <algorithm>
#include <array>
#include <string>

#include "session/display_sizes.h"
#include "session/emu.h"
#include "settings/setting_keys.h"

namespace lumbra {

void Emu::ConfigureDisplay(bool clearPictures) {
    ConfigureDisplay(ini_.ReadSetting(setting::kSection, setting::kResolution), clearPictures);
}

void Emu::ConfigureDisplay(const std::string& sizeText, bool clearPictures) {
    ShowOwnScreens();  // the console's own pictures are the ones cleared and placed here
    // A text that names none of the sizes leaves the pictures where and as large as they were.
    if (const DisplaySize* size = FindDisplaySize(sizeText)) place_ = size->place;
    tk_.PlacePicture(0, place_);
    tk_.PlacePicture(1, place_);
    // Double buffering shows the display picture and draws into the hidden drawing picture; without it the
    // drawing picture itself is shown.
    tk_.ShowPicture(0, !doubleBuffer_);
    tk_.ShowPicture(1, doubleBuffer_);
    if (clearPictures) {
        screens().Pant[0].Clear();
        screens().ClearDisplay();
        screens().RedrawAll = true;
    }
    tk_.RequestRepaint();
}

void Emu::RebuildDisplayPicture() {
    // What presenting every block would copy: the doubled blocks of the 256 x 240 picture with dirty
    // rectangles, the display size at 1:1 without.
    Screens& s = screens();
    s.ClearDisplay();
    if (!doubleBuffer_) return;
    if (dirtyRect_) {
        StretchBlt(s.Pant[1], 0, 0, 512, 480, s.Pant[0], 0, 0, 256, 240, Rop::SrcCopy);
        std::fill(&s.DisplayShown[0][0], &s.DisplayShown[0][0] + 16 * 15, true);
    } else {
        StretchBlt(s.Pant[1], 0, 0, place_.width, place_.height, s.Pant[0], 0, 0, place_.width, place_.height,
                   Rop::SrcCopy);
    }
}

namespace {

// Walks the marked blocks of columns 0..lastColumn and rows 0..lastRow, row by row, clearing each mark: every
// run of marked blocks side by side in one row goes to run(first column, row, number of blocks). At most
// 16 runs a row of blocks.
template <typename Run>
void TakeMarkedRuns(bool (&marks)[18][18], int lastColumn, int lastRow, Run run) {
    for (int row = 0; row <= lastRow; ++row) {
        for (int column = 0; column <= lastColumn;) {
            if (!marks[column][row]) {
                ++column;
                continue;
            }
            const int first = column;
            for (; column <= lastColumn && marks[column][row]; ++column) marks[column][row] = false;
            run(first, row, column - first);
        }
    }
}

}  // namespace

void Emu::Present(const std::string& sizeText) {
    // Nothing will ever look at the display picture: the copies into it would change nothing that shows.
    if (!tk_.ShowsDisplayPicture()) return;
    std::array<PictureArea, 16 * 9> changed;
    const int count = UpdateDisplay(screens(), sizeText, changed.data());
    // With run-ahead the screen shows the copy's pictures, repainted whole after it has run.
    if (showingAhead_) return;
    const int index = doubleBuffer_ ? 1 : 0;
    // A background switched off has just cleared both pictures whole (and asked for a full redraw).
    if (count < 0 || screens().RedrawAll) {
        tk_.RequestRepaint();
    } else {
        tk_.RequestRepaintAreas(index, changed.data(), count);
    }
}

int Emu::UpdateDisplay(Screens& s, const std::string& sizeText, PictureArea* changed) const {
    Surface& draw = s.Pant[0];
    Surface& shown = s.Pant[1];
    int count = 0;
    if (doubleBuffer_ && dirtyRect_) {
        // Only the 16 x 16 blocks the renderers marked, each doubled to 32 x 32. Column 16 and row 15 are
        // marked by sprites at the edges but never copied. The blocks do not overlap, so the order of the
        // copies does not show: marked blocks side by side in one row of blocks go as one wider copy, and
        // that is also the area of the display picture that changed.
        // A toolkit that scales the drawing picture itself shows those blocks from it: the copies are then
        // owed, and made only when something reads the display picture (PayDisplay), with the same result.
        const bool owe = tk_.ScalesDrawingPicture();
        TakeMarkedRuns(s.DirtyBlocks, 15, 14, [&](int column, int row, int blocks) {
            for (int c = column; c < column + blocks; ++c) {
                s.DisplayShown[c][row] = true;
                s.DisplayOwed[c][row] = owe;
            }
            if (!owe) {
                StretchBlt(shown, column * 32, row * 32, blocks * 32, 32, draw, column * 16, row * 16, blocks * 16,
                           16, Rop::SrcCopy);
            }
            changed[count++] = {column * 32, row * 32, blocks * 32, 32};
        });
        if (owe && count > 0) s.AnyDisplayOwed = true;
        return count;
    }
    if (doubleBuffer_) {
        if (const DisplaySize* size = FindDisplaySize(sizeText)) {
            const int w = size->place.width, h = size->place.height;
            StretchBlt(shown, 0, 0, w, h, draw, 0, 0, w, h, Rop::SrcCopy);
        }
        return -1;
    }
    // The renderers drew straight into the shown drawing picture: what they marked since the last drawn
    // frame is what changed there, column 16 and row 15 (sprites at the edges) included. Without double
    // buffering nothing else reads the marks.
    TakeMarkedRuns(s.DirtyBlocks, 16, 15, [&](int column, int row, int blocks) {
        changed[count++] = {column * 16, row * 16, blocks * 16, 16};
    });
    return count;
}

}  // namespace lumbra
