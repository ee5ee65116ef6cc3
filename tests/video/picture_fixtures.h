#pragma once
// The picture writers' tests: a picture to write, and an independent reader (ImageMagick) to read it back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "video/surface.h"

namespace lumbra::test {

// Every pixel different, including the four greys of the console's screen in the top row, on a back colour
// that shows beyond the picture.
inline Surface NumberedPicture(int w, int h) {
    Surface s(w, h, ColorFromBgr(0x404040));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.SetPoint(x, y, 0xFF000000u | ((x * 40503u + y * 2654435761u) & 0xFFFFFFu));
    static const Pixel kGreys[] = {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu};
    for (int i = 0; i < 4 && i < w; ++i) s.SetPoint(i, 0, kGreys[i]);
    return s;
}

inline bool ImageMagickInstalled() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// Reads a picture (BMP, PNG, ...) with ImageMagick's text dump, "x,y: (r,g,b)  #RRGGBB ..." per pixel:
// each pixel as 0xRRGGBB. Empty when it cannot be read.
inline std::map<std::pair<int, int>, uint32_t> ReadWithImageMagick(const std::string& path) {
    std::map<std::pair<int, int>, uint32_t> pixels;
    const std::string command = "convert '" + path + "' -depth 8 txt:- 2>/dev/null";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return pixels;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        int x, y;
        if (line[0] == '#' || std::sscanf(line, "%d,%d:", &x, &y) != 2) continue;
        const char* hash = std::strchr(line, '#');
        if (!hash) continue;
        pixels[{x, y}] = static_cast<uint32_t>(std::strtoul(std::string(hash + 1, 6).c_str(), nullptr, 16));
    }
    ::pclose(p);
    return pixels;
}

}  // namespace lumbra::test
