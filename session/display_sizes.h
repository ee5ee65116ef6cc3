#pragma once
// The five display sizes: the texts stored under "Resolution" (also the captions of the Options window's
// size buttons) and where the screen pictures go for each.
#include <array>
#include <string_view>

#include "session/toolkit.h"

namespace lumbra {

struct DisplaySize {
    const char* text;
    PicturePlace place;  // left, top, width, height in window pixels
};

inline constexpr std::array<DisplaySize, 5> kDisplaySizes{{
    {"256x240", {140, 35, 256, 240}},
    {"256x256", {140, 35, 256, 256}},
    {"320x200", {140, 35, 320, 200}},
    {"512x480", {140, 35, 512, 480}},
    {"640x480", {110, 35, 640, 480}},
}};

// The size whose text is exactly text (case matters), or null.
constexpr const DisplaySize* FindDisplaySize(std::string_view text) {
    for (const DisplaySize& s : kDisplaySizes) {
        if (text == s.text) return &s;
    }
    return nullptr;
}

}  // namespace lumbra
