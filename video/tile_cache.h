#pragma once
// The tile cache: the pattern tables decoded into the tile pictures.
#include "core/machine.h"
#include "video/screens.h"

namespace lumbra {

// Decodes PpuMem $0000-$1FFF into Pat[0..7]. It does not yield: the Open command yields just before.
void BuildTileCache(const Machine& m, Screens& s);
// Decodes the pattern bytes into Pat[0..7] and keeps them as the pictures' TileSource (no yield).
void BuildTilePictures(const std::array<uint8_t, 0x2000>& source, Screens& s);

}  // namespace lumbra
