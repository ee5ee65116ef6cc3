#pragma once
// The tile cache: the pattern tables decoded into the tile pictures.
#include "core/machine.h"
#include "video/screens.h"

namespace lumbra {

class Toolkit;

// Decodes PpuMem $0000-$1FFF into Pat[0..7], after one yield.
void BuildTileCache(const Machine& m, Screens& s, Toolkit& tk);

}  // namespace lumbra
