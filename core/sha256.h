#pragma once
// SHA-256 of a byte string (through the Nettle library): the identity of a cartridge image and the
// checksum of a state file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lumbra {

using Sha256Digest = std::array<uint8_t, 32>;

// Hashes pieces fed one after another as if they were one string.
class Sha256 {
public:
    Sha256();
    void Update(std::span<const uint8_t> bytes);
    Sha256Digest Final();

private:
    // Nettle's sha256_ctx, kept as plain storage so that this header needs no library header.
    alignas(8) unsigned char ctx_[128];
};

Sha256Digest Sha256Of(std::span<const uint8_t> bytes);

// The first `digits` lower-case hexadecimal digits of the digest (all 64 when digits is larger).
std::string HexDigits(const Sha256Digest& d, size_t digits = 64);

}  // namespace lumbra
