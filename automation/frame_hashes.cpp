#include "automation/frame_hashes.h"

#include <cstdio>

#include "core/file_io.h"

namespace lumbra {

uint64_t PictureHash(const Surface& picture, int width, int height) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel p = picture.Point(x, y);
            for (int k = 0; k < 3; ++k) {
                h ^= (p >> (8 * k)) & 0xFF;
                h *= 0x100000001b3ull;
            }
        }
    }
    return h;
}

std::string FrameHashLine(long frame, uint64_t hash) {
    char line[48];
    std::snprintf(line, sizeof line, "%ld %016llx", frame, static_cast<unsigned long long>(hash));
    return line;
}

bool FrameHashComparer::NextLine(std::string& line) {
    // A line longer than any hash line is cut there; it then differs, and the comparison stops at it.
    bool cut = false;
    return ReadBoundedLine(expected_.get(), line, 64, cut);
}

bool FrameHashComparer::Check(long frame, uint64_t hash) {
    if (difference_) return false;
    const std::string actual = FrameHashLine(frame, hash);
    std::string want;
    if (!NextLine(want)) {
        difference_ = "frame hashes differ at frame " + std::to_string(frame) + ": the expected hashes ended first";
        return false;
    }
    if (want != actual) {
        difference_ = "frame hashes differ at frame " + std::to_string(frame) + ": expected \"" + want +
                      "\", got \"" + actual + "\"";
        return false;
    }
    return true;
}

std::optional<std::string> FrameHashComparer::Result(long lastFrame) {
    if (!difference_) {
        std::string more;
        if (NextLine(more)) {
            difference_ = "frame hashes differ after frame " + std::to_string(lastFrame) +
                          ": the run ended first, the expected hashes go on with \"" + more + "\"";
        }
    }
    return difference_;
}

}  // namespace lumbra
