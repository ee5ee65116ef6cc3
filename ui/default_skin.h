#pragma once
// The default skin behind the screen pictures: an 800 x 600 picture drawn in code.
#include <QPixmap>

// A dark blue-grey vertical gradient with a faint 20-pixel grid and a soft light band near the top.

namespace lumbra {

QPixmap MakeDefaultSkin();

}  // namespace lumbra
