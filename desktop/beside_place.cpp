#include "desktop/beside_place.h"

#include <algorithm>

namespace lumbra {

ScreenPoint PlaceBeside(const ScreenRect& mainFrame, int toolWidth, int toolHeight, const ScreenRect& available,
                        int belowMenus) {
    const int maxTop = std::max(available.top, available.bottom() - toolHeight);
    const int maxLeft = std::max(available.left, available.right() - toolWidth);
    const int levelTop = std::clamp(mainFrame.top, available.top, maxTop);
    if (mainFrame.right() + toolWidth <= available.right()) return {mainFrame.right(), levelTop};
    if (mainFrame.left - toolWidth >= available.left) return {mainFrame.left - toolWidth, levelTop};
    // Below the menus even when that leaves part of a tall tool below the screen: the menus stay usable.
    return {maxLeft, std::max(belowMenus, available.top)};
}

}  // namespace lumbra
