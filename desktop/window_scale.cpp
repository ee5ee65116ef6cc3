#include "desktop/window_scale.h"

#include <algorithm>

namespace lumbra {

ScaledPlace FitToClient(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, int unit) {
    ScaledPlace p;
    if (pictureWidth <= 0 || pictureHeight <= 0) return p;
    unit = std::clamp(unit, 1, 2);
    // In screen pixels: the picture is pictureWidth / unit of them wide.
    const long screenScale = std::max<long>(unit, std::min(static_cast<long>(std::max(clientWidth, 0)) * unit / pictureWidth,
                                                           static_cast<long>(std::max(clientHeight, 0)) * unit / pictureHeight));
    const int scale = static_cast<int>(std::min<long>(screenScale, 1 << 12));
    const bool whole = scale % unit == 0;
    p.scale = whole ? scale / unit : scale;
    p.divisor = whole ? 1 : unit;
    p.width = pictureWidth * p.scale / p.divisor;
    p.height = pictureHeight * p.scale / p.divisor;
    p.left = std::max(0, (clientWidth - p.width) / 2);
    p.top = std::max(0, (clientHeight - p.height) / 2);
    return p;
}

}  // namespace lumbra
