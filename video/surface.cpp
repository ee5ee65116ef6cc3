// Software pictures and the block copies between them (the stand-ins for device contexts, BitBlt and
// StretchBlt). The copies are plain row loops over 32-bit pixels: they run for every tile and sprite of
// every drawn frame, so they neither allocate nor dispatch per pixel.
#include "video/surface.h"

#include <algorithm>
#include <cstring>

namespace lumbra {

Surface::Surface(int width, int height, Pixel backColor)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      back_(backColor),
      pixels_(static_cast<size_t>(width_) * height_, backColor) {}

void Surface::Clear() { std::fill(pixels_.begin(), pixels_.end(), back_); }

void Surface::SetPoint(int x, int y, Pixel color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x] = color;
}

Pixel Surface::Point(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return back_;
    return row(y)[x];
}

namespace {

// One row of a raster operation. The rows of one copy never overlap: every copy of the system goes
// between two different pictures.
template <Rop R>
inline void RowOp(Pixel* d, const Pixel* s, int n) {
    if constexpr (R == Rop::SrcCopy) {
        std::memcpy(d, s, static_cast<size_t>(n) * sizeof(Pixel));
    } else if constexpr (R == Rop::SrcPaint) {
        for (int i = 0; i < n; ++i) d[i] |= s[i];
    } else {
        for (int i = 0; i < n; ++i) d[i] &= s[i];
    }
}

// The same for a row whose width is known when compiling: the 8-pixel rows of tiles and sprites become a
// few register moves instead of a library call each.
template <Rop R, int N>
inline void FixedRowOp(Pixel* d, const Pixel* s) {
    if constexpr (R == Rop::SrcCopy) {
        std::memcpy(d, s, N * sizeof(Pixel));
    } else {
        Pixel t[N];
        std::memcpy(t, d, sizeof t);
        for (int i = 0; i < N; ++i) t[i] = R == Rop::SrcPaint ? (t[i] | s[i]) : (t[i] & s[i]);
        std::memcpy(d, t, sizeof t);
    }
}

template <Rop R>
inline void PixelOp(Pixel& d, Pixel s) {
    if constexpr (R == Rop::SrcCopy) {
        d = s;
    } else if constexpr (R == Rop::SrcPaint) {
        d |= s;
    } else {
        d &= s;
    }
}

// A 1:1 rectangle after clipping: the destination corner, the source corner and the size.
struct Rect {
    int x, y, sx, sy, w, h;
};

// Cuts away every part of the rectangle that lies outside the destination or the source picture.
// Computed in 64 bits so that no corner or size given by a caller can overflow. False when nothing is left.
bool Clip1to1(const Surface& dst, const Surface& src, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx,
              int64_t sy, Rect& out) {
    if (x < 0) { sx -= x; w += x; x = 0; }
    if (sx < 0) { x -= sx; w += sx; sx = 0; }
    if (y < 0) { sy -= y; h += y; y = 0; }
    if (sy < 0) { y -= sy; h += sy; sy = 0; }
    w = std::min({w, dst.width() - x, src.width() - sx});
    h = std::min({h, dst.height() - y, src.height() - sy});
    if (w <= 0 || h <= 0) return false;
    out = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(sx), static_cast<int>(sy),
           static_cast<int>(w), static_cast<int>(h)};
    return true;
}

template <Rop R>
void Blit(Surface& dst, const Surface& src, const Rect& r) {
    Pixel* d = dst.row(r.y) + r.x;
    const Pixel* s = src.row(r.sy) + r.sx;
    if (r.w == 8) {
        // Every tile, sprite, save and restore: whole 8-pixel rows.
        for (int j = 0; j < r.h; ++j, d += dst.width(), s += src.width()) FixedRowOp<R, 8>(d, s);
        return;
    }
    for (int j = 0; j < r.h; ++j, d += dst.width(), s += src.width()) RowOp<R>(d, s, r.w);
}

// The range of destination coordinates [lo, hi) along one axis whose source coordinate, sc(d) =
// s + (d - d0) * sn / dn, falls inside [0, sLimit), intersected with [d0, d0 + dn) and [0, dLimit).
struct Span {
    int64_t lo, hi;
};
Span ClipAxis(int64_t d0, int64_t dn, int64_t dLimit, int64_t s, int64_t sn, int64_t sLimit) {
    int64_t lo = std::max<int64_t>(d0, 0), hi = std::min<int64_t>(d0 + dn, dLimit);
    // The mapping only grows with d, so the source range bounds the destination range from both sides:
    // sc(d) >= 0 first holds at d0 + ceil(-s * dn / sn), and sc(d) < sLimit last holds below
    // d0 + ceil((sLimit - s) * dn / sn).
    auto ceilDiv = [](int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
    lo = std::max(lo, d0 + ceilDiv(-s * dn, sn));
    hi = std::min(hi, d0 + ceilDiv((sLimit - s) * dn, sn));
    return {lo, hi};
}

// One destination row of a 2:1 doubling, destination columns [lo, hi) with column x0 showing s[sx]: each
// source pixel written as one 64-bit pair, so the row is half as many stores as pixels. A column range
// that starts or ends in the middle of a pair (only a clipped copy does) gets that half pixel alone.
inline void DoubleRow(Pixel* d, const Pixel* s, int64_t sx, int64_t x0, int64_t lo, int64_t hi) {
    int64_t i = lo;
    if ((i - x0) & 1) {
        d[i] = s[sx + (i - x0) / 2];
        ++i;
    }
    const Pixel* from = s + sx + (i - x0) / 2;
    Pixel* to = d + i;
    const int64_t pairs = (hi - i) / 2;
    for (int64_t k = 0; k < pairs; ++k) {
        const uint64_t p = from[k];
        const uint64_t pair = p | (p << 32);  // the same pixel in both halves, whatever the byte order
        std::memcpy(to + 2 * k, &pair, sizeof pair);
    }
    i += 2 * pairs;
    if (i < hi) d[i] = s[sx + (i - x0) / 2];
}

// Nearest-neighbour scaling: destination pixel (i, j) shows source pixel (sx + (i - x) * sw / w,
// sy + (j - y) * sh / h). At 2:1 this makes each source pixel a 2 x 2 square.
template <Rop R>
void Stretch(Surface& dst, int64_t x, int64_t y, int64_t w, int64_t h, const Surface& src, int64_t sx, int64_t sy,
             int64_t sw, int64_t sh) {
    const Span cols = ClipAxis(x, w, dst.width(), sx, sw, src.width());
    const Span rows = ClipAxis(y, h, dst.height(), sy, sh, src.height());
    if (cols.lo >= cols.hi) return;
    const int n = static_cast<int>(cols.hi - cols.lo);
    int64_t lastSourceRow = -1;
    for (int64_t j = rows.lo; j < rows.hi; ++j) {
        const int64_t sourceRow = sy + (j - y) * sh / h;
        Pixel* d = dst.row(static_cast<int>(j));
        if constexpr (R == Rop::SrcCopy) {
            // A row that shows the same source row as the one above it (every second row at 2:1) is a
            // copy of that row.
            if (sourceRow == lastSourceRow) {
                std::memcpy(d + cols.lo, dst.row(static_cast<int>(j - 1)) + cols.lo,
                            static_cast<size_t>(n) * sizeof(Pixel));
                continue;
            }
            lastSourceRow = sourceRow;
        }
        const Pixel* s = src.row(static_cast<int>(sourceRow));
        if (w == 2 * sw) {
            // The doubling of the dirty-rectangle presentation, without a division per pixel.
            if constexpr (R == Rop::SrcCopy) {
                DoubleRow(d, s, sx, x, cols.lo, cols.hi);
            } else {
                for (int64_t i = cols.lo; i < cols.hi; ++i) PixelOp<R>(d[i], s[sx + (i - x) / 2]);
            }
        } else {
            for (int64_t i = cols.lo; i < cols.hi; ++i) PixelOp<R>(d[i], s[sx + (i - x) * sw / w]);
        }
    }
}

}  // namespace

void surface_detail::ClippedBitBlt(Surface& dst, int x, int y, int width, int height, const Surface& src, int sx,
                                   int sy, Rop rop) {
    Rect r;
    if (!Clip1to1(dst, src, x, y, width, height, sx, sy, r)) return;
    switch (rop) {
        case Rop::SrcCopy: Blit<Rop::SrcCopy>(dst, src, r); break;
        case Rop::SrcPaint: Blit<Rop::SrcPaint>(dst, src, r); break;
        case Rop::SrcAnd: Blit<Rop::SrcAnd>(dst, src, r); break;
    }
}

void StretchBlt(Surface& dst, int x, int y, int width, int height, const Surface& src, int sx, int sy,
                int sourceWidth, int sourceHeight, Rop rop) {
    if (width == sourceWidth && height == sourceHeight) {
        BitBlt(dst, x, y, width, height, src, sx, sy, rop);
        return;
    }
    // Mirrored (negative) and empty sizes are not used by the system: they copy nothing.
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    switch (rop) {
        case Rop::SrcCopy: Stretch<Rop::SrcCopy>(dst, x, y, width, height, src, sx, sy, sourceWidth, sourceHeight); break;
        case Rop::SrcPaint: Stretch<Rop::SrcPaint>(dst, x, y, width, height, src, sx, sy, sourceWidth, sourceHeight); break;
        case Rop::SrcAnd: Stretch<Rop::SrcAnd>(dst, x, y, width, height, src, sx, sy, sourceWidth, sourceHeight); break;
    }
}

}  // namespace lumbra
