#pragma once
// The BMP writer of snapshots.
#include "video/surface.h"

namespace lumbra {

// Writes a picture (or its top-left width x height) as a 24-bit uncompressed BMP. False when it cannot.
bool WriteBmp(const Surface& picture, int width, int height, const char* path);

}  // namespace lumbra
