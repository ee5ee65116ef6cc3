#pragma once
// Window layouts are designed in twips; the windows are laid out at 15 twips to the pixel.
#include <QRect>

namespace lumbra {

constexpr int Px(int twips) { return twips / 15; }
constexpr QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

}  // namespace lumbra
