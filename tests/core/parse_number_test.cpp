// The integer parser: whole text, base 10 or 16, a range, and no wrap-around however long the digits run.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/parse_number.h"

namespace lumbra {
namespace {

// Feeds texts to ParseNumber under different formats and checks the error together with the value.
// The table covers malformed text, signs, both bases and range limits; the second test goes to the
// exact ends of several integer types, where an overflow while gathering digits would show. A
// malformed text takes precedence over a range error, and an out-of-range number yields the
// nearest limit: 99999999999 in a range of 80 to 115 gives 115.
TEST(ParseNumber, AcceptsOnlyWholeNumbersInsideTheRange) {
    struct Case {
        const char* text;
        NumberFormat<long> format;
        NumberError error;
        long value;
    };
    const NumberFormat<long> dec{};
    const NumberFormat<long> hex{.base = 16, .min = 0, .max = 0xFFFF};
    // A sign is allowed although the range is positive, so "-5" counts as a number below the
    // minimum and not as malformed text.
    const NumberFormat<long> cycles{.allowSign = true, .min = 80, .max = 115};
    const Case cases[] = {
        {"0", dec, NumberError::None, 0},
        {"0042", dec, NumberError::None, 42},
        {"9223372036854775807", dec, NumberError::None, INT64_MAX},
        {"9223372036854775808", dec, NumberError::TooLarge, INT64_MAX},
        {"99999999999999999999999999", dec, NumberError::TooLarge, INT64_MAX},
        {"", dec, NumberError::NotANumber, 0},
        {"-5", dec, NumberError::NotANumber, 0},  // no sign unless asked for
        {"+5", dec, NumberError::NotANumber, 0},
        {" 5", dec, NumberError::NotANumber, 0},
        {"5 ", dec, NumberError::NotANumber, 0},
        {"1a", dec, NumberError::NotANumber, 0},
        {"99999999999999999999x", dec, NumberError::NotANumber, 0},  // every digit is checked past the overflow
        {"FFFF", hex, NumberError::None, 0xFFFF},
        {"c0de", hex, NumberError::None, 0xC0DE},
        {"10000", hex, NumberError::TooLarge, 0xFFFF},
        {"0x10", hex, NumberError::NotANumber, 0},
        {"G", hex, NumberError::NotANumber, 0},
        {"100", cycles, NumberError::None, 100},
        {"+115", cycles, NumberError::None, 115},
        {"-5", cycles, NumberError::TooSmall, 80},
        {"-0", cycles, NumberError::TooSmall, 80},
        {"99999999999", cycles, NumberError::TooLarge, 115},
        {"-99999999999999999999", cycles, NumberError::TooSmall, 80},
        {"-", cycles, NumberError::NotANumber, 0},
        {"--5", cycles, NumberError::NotANumber, 0},
    };
    for (const Case& c : cases) {
        const auto r = ParseNumber<long>(c.text, c.format);
        EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
        // The value is left unchecked for malformed text, so the zeros in those rows are only
        // placeholders.
        if (c.error != NumberError::NotANumber) {
            EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(ParseNumber, TheEndsOfTheWidestTypesParseExactly) {
    const NumberFormat<int64_t> signedWide{.allowSign = true};
    // The magnitude here is one more than INT64_MAX, so it can't be gathered as a positive int64_t
    // and negated afterwards.
    EXPECT_EQ(ParseNumber<int64_t>("-9223372036854775808", signedWide).value, INT64_MIN);
    EXPECT_EQ(ParseNumber<int64_t>("-9223372036854775809", signedWide).error, NumberError::TooSmall);
    EXPECT_EQ(ParseNumber<uint64_t>("18446744073709551615").value, UINT64_MAX);
    EXPECT_EQ(ParseNumber<uint64_t>("18446744073709551616").error, NumberError::TooLarge);
    // Allowing a sign on an unsigned type must not wrap -1 round to UINT64_MAX; it lies below the
    // minimum of 0.
    EXPECT_EQ(ParseNumber<uint64_t>("-1", {.allowSign = true}).error, NumberError::TooSmall);
    EXPECT_EQ(ParseNumber<int8_t>("-128", {.allowSign = true}).value, -128);
    EXPECT_EQ(ParseNumber<int8_t>("128").error, NumberError::TooLarge);
    EXPECT_EQ(ParseNumber<uint16_t>("ffff", {.base = 16}).value, 0xFFFF);
    static_assert(ParseNumber<int>("115").value == 115);  // usable in constant expressions
}

}  // namespace
}  // namespace lumbra
