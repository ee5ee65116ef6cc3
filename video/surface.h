#pragma once
// Software pictures: what the renderers and the presentation draw into, and the block copies between them
// that stand in for the toolkit's device contexts and BitBlt/StretchBlt.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumbra {

// Pixels are 0xFFRRGGBB (the layout of a 32-bit RGB image, so a window can show them without a copy).
using Pixel = uint32_t;

// Colours are written in the &HBBGGRR notation (blue in the high byte); this is the one conversion from
// that notation to a pixel.
constexpr Pixel ColorFromBgr(uint32_t bgr) {
    return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel backColor);

    int width() const { return width_; }
    int height() const { return height_; }
    Pixel backColor() const { return back_; }
    // Fills the whole picture with its back colour.
    void Clear();
    // One point; points outside the picture are ignored (reads give the back colour).
    void SetPoint(int x, int y, Pixel color);
    Pixel Point(int x, int y) const;

    Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Pixel* data() { return pixels_.data(); }
    const Pixel* data() const { return pixels_.data(); }

private:
    int width_ = 0, height_ = 0;
    Pixel back_ = 0xFF000000u;
    std::vector<Pixel> pixels_;
};

// The three raster operations: copy, destination OR source, destination AND source.
enum class Rop { SrcCopy, SrcPaint, SrcAnd };

// width x height at 1:1; the parts outside the source or the destination are clipped.
void BitBlt(Surface& dst, int x, int y, int width, int height, const Surface& src, int sx, int sy, Rop rop);
// Scaled copy; used at 1:1 and at 2:1 (each source pixel a 2 x 2 square). Clipped like BitBlt.
void StretchBlt(Surface& dst, int x, int y, int width, int height, const Surface& src, int sx, int sy,
                int sourceWidth, int sourceHeight, Rop rop);

}  // namespace lumbra
