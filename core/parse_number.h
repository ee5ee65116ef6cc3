#pragma once
// The one integer parser: the whole text as a number in base 10 or 16, with a range, never wrapping.
// Qt-free and header-only, so the command line, the settings readers and the tests share it.
#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace lumbra {

enum class NumberError {
    None,        // value holds the number
    NotANumber,  // empty, a character that is no digit of the base, or a sign where none is allowed
    TooSmall,    // a well-formed number below the range; value holds the range's minimum
    TooLarge,    // a well-formed number above the range (however many digits); value holds the maximum
};

template <std::integral T>
struct NumberFormat {
    int base = 10;            // 10 or 16 (hex digits in either case, no "0x" prefix)
    bool allowSign = false;   // a single leading '-' or '+'
    T min = std::numeric_limits<T>::min();
    T max = std::numeric_limits<T>::max();
};

template <std::integral T>
struct ParsedNumber {
    T value{};
    NumberError error = NumberError::NotANumber;
    constexpr bool ok() const { return error == NumberError::None; }
};

// Parses text exactly: no spaces, no prefix, no trailing characters. Out-of-range values report which end
// they passed and carry that end as value, so a caller may clamp or refuse.
template <std::integral T>
constexpr ParsedNumber<T> ParseNumber(std::string_view text, NumberFormat<T> format = {}) {
    ParsedNumber<T> r;
    if (format.base != 10 && format.base != 16) return r;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        if (!format.allowSign) return r;
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return r;
    // The magnitude; once it passes every 64-bit value it only marks the overflow, and the digits are still checked.
    constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
    uint64_t magnitude = 0;
    bool overflow = false;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (format.base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (format.base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return r;
        const uint64_t base = static_cast<uint64_t>(format.base);
        if (overflow || magnitude > (kHuge - static_cast<uint64_t>(digit)) / base) overflow = true;
        else magnitude = magnitude * base + static_cast<uint64_t>(digit);
    }
    // Compared as magnitudes, so no value of T overflows on the way.
    const auto below = [&] {
        r.error = NumberError::TooSmall;
        r.value = format.min;
        return r;
    };
    const auto above = [&] {
        r.error = NumberError::TooLarge;
        r.value = format.max;
        return r;
    };
    if (overflow) return negative ? below() : above();
    if (negative && magnitude != 0) {
        if constexpr (std::is_signed_v<T>) {
            if (format.min >= 0) return below();
            const uint64_t minMagnitude = static_cast<uint64_t>(-(static_cast<int64_t>(format.min) + 1)) + 1;
            if (magnitude > minMagnitude) return below();
            // magnitude <= |min|: -(magnitude - 1) - 1 stays inside int64_t and inside T.
            r.value = static_cast<T>(-static_cast<int64_t>(magnitude - 1) - 1);
        } else {
            return below();
        }
    } else {
        if (std::cmp_less(format.max, 0) || std::cmp_greater(magnitude, format.max)) return above();
        r.value = static_cast<T>(magnitude);
    }
    if (r.value < format.min) return below();
    if (r.value > format.max) return above();
    r.error = NumberError::None;
    return r;
}

}  // namespace lumbra
