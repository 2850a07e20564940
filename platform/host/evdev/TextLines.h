#pragma once

#include <string_view>

namespace corvane {

namespace platform::host {

// What separates words in the recordings' text formats.
inline constexpr std::string_view blanks = " \t\n\v\f\r";

// The text without the blanks around it.
inline std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace platform::host

} // namespace corvane
