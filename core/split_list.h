#pragma once
// The items of a comma-separated list, as the command line's lists are written ("0:-,60:S", "0010=12,0011=00",
// "C000,C0B2"). Every comma separates: an empty text is one empty item and "a,,b" has an empty middle one,
// so the caller's item check refuses them.
#include <string_view>
#include <vector>

namespace lumbra {

inline std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> items;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

}  // namespace lumbra
