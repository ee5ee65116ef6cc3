#pragma once
// Software pictures: what the renderers and the presentation draw into, and the block copies between them
// that stand in for the toolkit's device contexts and BitBlt/StretchBlt.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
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

namespace surface_detail {

// The general 1:1 copy: clipped against both pictures, any size.
void ClippedBitBlt(Surface& dst, int x, int y, int width, int height, const Surface& src, int sx, int sy, Rop rop);

// Whether the 8 x 8 block at (x, y) lies wholly inside the picture.
inline bool HoldsTile(const Surface& p, int x, int y) {
    return x >= 0 && y >= 0 && x <= p.width() - 8 && y <= p.height() - 8;
}

// Eight rows of eight pixels, no clipping (the caller has checked that the block lies inside both pictures).
// The fixed sizes, and the rows written out one by one, make each row a few vector moves: no loop, no
// library call. The rows of a copy never overlap: every copy goes between two different pictures.
template <Rop R>
inline void Tile(Pixel* d, std::size_t dstride, const Pixel* s, std::size_t sstride) {
    const auto row = [&](std::size_t j) {
        Pixel* to = d + j * dstride;
        const Pixel* from = s + j * sstride;
        if constexpr (R == Rop::SrcCopy) {
            std::memcpy(to, from, 8 * sizeof(Pixel));
        } else {
            for (int i = 0; i < 8; ++i) to[i] = R == Rop::SrcPaint ? (to[i] | from[i]) : (to[i] & from[i]);
        }
    };
    [&]<std::size_t... J>(std::index_sequence<J...>) { (row(J), ...); }(std::make_index_sequence<8>{});
}

}  // namespace surface_detail

// width x height at 1:1; the parts outside the source or the destination are clipped. An 8 x 8 block wholly
// inside both pictures (every background tile, and nearly every sprite) takes a fixed-size copy inline;
// everything else the general clipped copy. Both give the same pixels.
inline void BitBlt(Surface& dst, int x, int y, int width, int height, const Surface& src, int sx, int sy, Rop rop) {
    using namespace surface_detail;
    if (width == 8 && height == 8 && HoldsTile(dst, x, y) && HoldsTile(src, sx, sy)) {
        Pixel* d = dst.row(y) + x;
        const Pixel* s = src.row(sy) + sx;
        const auto dstride = static_cast<std::size_t>(dst.width());
        const auto sstride = static_cast<std::size_t>(src.width());
        switch (rop) {
            case Rop::SrcCopy: Tile<Rop::SrcCopy>(d, dstride, s, sstride); return;
            case Rop::SrcPaint: Tile<Rop::SrcPaint>(d, dstride, s, sstride); return;
            case Rop::SrcAnd: Tile<Rop::SrcAnd>(d, dstride, s, sstride); return;
        }
    }
    ClippedBitBlt(dst, x, y, width, height, src, sx, sy, rop);
}
// Scaled copy; used at 1:1 and at 2:1 (each source pixel a 2 x 2 square). Clipped like BitBlt.
void StretchBlt(Surface& dst, int x, int y, int width, int height, const Surface& src, int sx, int sy,
                int sourceWidth, int sourceHeight, Rop rop);

}  // namespace lumbra
