#include "core/sha256.h"

#include <nettle/sha2.h>

namespace lumbra {

static_assert(sizeof(sha256_ctx) <= 128, "the storage in Sha256 holds Nettle's context");

Sha256::Sha256() { sha256_init(reinterpret_cast<sha256_ctx*>(ctx_)); }

void Sha256::Update(std::span<const uint8_t> bytes) {
    if (!bytes.empty()) sha256_update(reinterpret_cast<sha256_ctx*>(ctx_), bytes.size(), bytes.data());
}

Sha256Digest Sha256::Final() {
    Sha256Digest d{};
    sha256_digest(reinterpret_cast<sha256_ctx*>(ctx_), d.size(), d.data());
    return d;
}

Sha256Digest Sha256Of(std::span<const uint8_t> bytes) {
    Sha256 h;
    h.Update(bytes);
    return h.Final();
}

std::string HexDigits(const Sha256Digest& d, size_t digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) {
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    if (digits < s.size()) s.resize(digits);
    return s;
}

}  // namespace lumbra
