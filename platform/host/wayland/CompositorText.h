#pragma once

#include "ZadizezIved/Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// A text the compositor passes on from a client (a title, an app_id) or names itself: any bytes
// of any length. Kept as valid UTF-8 of at most `longest` bytes, cut between characters.
inline std::string compositorText(const char* text, std::size_t longest) {
    std::string valid = validUtf8(text ? std::string_view(text) : std::string_view());
    if (valid.size() <= longest) return valid;
    std::size_t end = longest;
    // Back to the start of the character the bound falls in (continuation bytes are 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(valid[end]) & 0xc0) == 0x80) --end;
    valid.resize(end);
    return valid;
}

} // namespace platform::host

} // namespace corvane
