#pragma once
// Frame hashes: one line per drawn frame, "FRAME HASH" (the frame's number as --frames counts and a 64-bit
// FNV-1a hash of the drawing picture's pixels in 16 hexadecimal digits), written as the run goes, and the
// same lines compared with a file, stopping at the first frame that differs. A long recorded session can so
// be checked frame by frame.
#include <cstdint>
#include <optional>
#include <string>

#include "core/c_file.h"
#include "video/surface.h"

namespace lumbra {

// The hash of the top-left width x height of a picture (RGB only; points beyond it read as its back colour).
uint64_t PictureHash(const Surface& picture, int width, int height);
std::string FrameHashLine(long frame, uint64_t hash);

class FrameHashComparer {
public:
    explicit FrameHashComparer(CFile expected) : expected_(std::move(expected)) {}
    // False at the first difference (the run then stops).
    bool Check(long frame, uint64_t hash);
    // After the run: "frame hashes differ at frame 312: expected ..., got ...", or that one side ended first.
    std::optional<std::string> Result(long lastFrame);

private:
    bool NextLine(std::string& line);
    CFile expected_;
    std::optional<std::string> difference_;
};

}  // namespace lumbra
