#pragma once
// Scale to Window: where the display picture goes when it is shown at a whole-number scale in the window's
// client area (between the menu bar and the status bar). Presentation only: the pictures themselves keep
// their size; only how they are painted changes.

namespace lumbra {

struct ScaledPlace {
    int scale = 1;               // the picture is shown at scale / divisor
    int left = 0, top = 0;       // in the client area
    int width = 0, height = 0;   // the picture's size times the scale
    int divisor = 1;
};

// The largest whole-number scale at which a pictureWidth x pictureHeight picture fits into the client area,
// centred there. A client area smaller than the picture (in either direction) gets scale 1, and the picture
// keeps the client's top-left corner in view instead of being centred off it: the left or top is never
// negative. An empty picture gets scale 1 at the top-left corner.
//
// unit: the picture's pixels per pixel of the emulated screen (2 for the display picture of double buffering
// with dirty rectangles, which holds each pixel of the frame doubled). The scale is then whole in the
// emulated screen's pixels, so a doubled picture may be shown at 3/2 (each screen pixel 3 x 3), never
// smaller than 1:1.
ScaledPlace FitToClient(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, int unit = 1);

}  // namespace lumbra
