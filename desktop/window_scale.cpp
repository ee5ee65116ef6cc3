#include "desktop/window_scale.h"

#include <algorithm>

namespace lumbra {

ScaledPlace FitToClient(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight) {
    ScaledPlace p;
    if (pictureWidth <= 0 || pictureHeight <= 0) return p;
    p.scale = std::max(1, std::min(clientWidth / pictureWidth, clientHeight / pictureHeight));
    p.width = pictureWidth * p.scale;
    p.height = pictureHeight * p.scale;
    p.left = std::max(0, (clientWidth - p.width) / 2);
    p.top = std::max(0, (clientHeight - p.height) / 2);
    return p;
}

}  // namespace lumbra
