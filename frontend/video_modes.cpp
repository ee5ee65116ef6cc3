// The display sizes and the presentation of a drawn frame.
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
    Surface& draw = s_->Pant[0];
    Surface& shown = s_->Pant[1];
    if (doubleBuffer_ && !dirtyRect_) {
        if (const DisplaySize* size = FindDisplaySize(sizeText)) {
            const int w = size->place.width, h = size->place.height;
            StretchBlt(shown, 0, 0, w, h, draw, 0, 0, w, h, Rop::SrcCopy);
        }
    } else if (doubleBuffer_) {
        // Only the 16 x 16 blocks the renderers marked, each doubled to 32 x 32. Column 16 and row 15 are
        // marked by sprites at the edges but never copied.
        for (int column = 0; column <= 15; ++column) {
            for (int row = 0; row <= 14; ++row) {
                if (!s_->DirtyBlocks[column][row]) continue;
                StretchBlt(shown, column * 32, row * 32, 32, 32, draw, column * 16, row * 16, 16, 16, Rop::SrcCopy);
                s_->DirtyBlocks[column][row] = false;
            }
        }
    }
    tk_.RequestRepaint();
}

}  // namespace lumbra
