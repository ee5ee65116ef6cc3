// The display sizes and the presentation of a drawn frame.
#include <array>
#include <string>

#include "frontend/display_sizes.h"
#include "frontend/emu.h"
#include "settings/setting_keys.h"

namespace lumbra {

void Emu::ConfigurarVideo() {
    // A text that names none of the sizes leaves the pictures where and as large as they were.
    const std::string sizeText = ini_.ReadSetting(setting::kSection, setting::kResolution);
    if (const DisplaySize* size = FindDisplaySize(sizeText)) place_ = size->place;
    tk_.PlacePicture(0, place_);
    tk_.PlacePicture(1, place_);
    // Double buffering shows the display picture and draws into the hidden drawing picture; without it the
    // drawing picture itself is shown.
    tk_.ShowPicture(0, !doubleBuffer_);
    tk_.ShowPicture(1, doubleBuffer_);
    s_->Pant[0].Clear();
    s_->Pant[1].Clear();
    s_->RedrawAll = true;
    tk_.RequestRepaint();
}

void Emu::Present(const std::string& sizeText) {
    // Nothing will ever look at the display picture: the copies into it would change nothing that shows.
    if (!tk_.ShowsDisplayPicture()) return;
    Surface& draw = s_->Pant[0];
    Surface& shown = s_->Pant[1];
    if (doubleBuffer_ && dirtyRect_) {
        // Only the 16 x 16 blocks the renderers marked, each doubled to 32 x 32. Column 16 and row 15 are
        // marked by sprites at the edges but never copied. The blocks do not overlap, so the order of the
        // copies does not show: marked blocks side by side in one row of blocks go as one wider copy, and
        // that is also the area of the display picture that changed.
        std::array<PictureArea, 15 * 8> changed;
        int count = 0;
        for (int row = 0; row <= 14; ++row) {
            for (int column = 0; column <= 15;) {
                if (!s_->DirtyBlocks[column][row]) {
                    ++column;
                    continue;
                }
                const int first = column;
                for (; column <= 15 && s_->DirtyBlocks[column][row]; ++column) s_->DirtyBlocks[column][row] = false;
                const int blocks = column - first;
                StretchBlt(shown, first * 32, row * 32, blocks * 32, 32, draw, first * 16, row * 16, blocks * 16, 16,
                           Rop::SrcCopy);
                changed[count++] = {first * 32, row * 32, blocks * 32, 32};
            }
        }
        // A background switched off has just cleared the whole picture (and asked for a full redraw).
        if (s_->RedrawAll) {
            tk_.RequestRepaint();
        } else {
            tk_.RequestRepaintAreas(1, changed.data(), count);
        }
        return;
    }
    if (doubleBuffer_) {
        if (const DisplaySize* size = FindDisplaySize(sizeText)) {
            const int w = size->place.width, h = size->place.height;
            StretchBlt(shown, 0, 0, w, h, draw, 0, 0, w, h, Rop::SrcCopy);
        }
    }
    // The whole copy, or the renderers' drawing straight into the shown drawing picture.
    tk_.RequestRepaint();
}

}  // namespace lumbra
