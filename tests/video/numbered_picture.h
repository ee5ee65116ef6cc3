#pragma once
// A test picture for the picture writers: every pixel different, including the four greys of the console's
// screen in the top row, on a back colour that shows beyond the picture.
#include "video/surface.h"

namespace lumbra::test {

inline Surface NumberedPicture(int w, int h) {
    Surface s(w, h, ColorFromBgr(0x404040));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.SetPoint(x, y, 0xFF000000u | ((x * 40503u + y * 2654435761u) & 0xFFFFFFu));
    static const Pixel kGreys[] = {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu};
    for (int i = 0; i < 4 && i < w; ++i) s.SetPoint(i, 0, kGreys[i]);
    return s;
}

}  // namespace lumbra::test
