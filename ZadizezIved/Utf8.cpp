/*
 * Walks UTF-8 text one code point at a time to check it, repair it or fit it for display. The
 * public functions share one loop and differ in the visitor they pass. A visitor returns false to
 * end the walk early.
 */
#include "ZadizezIved/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace corvane {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Calls `visit(codePoint, bytes)` for each code point of `text`, with a negative code point for
// each ill-formed sequence (ICU's maximal-subpart rule, as the Unicode standard recommends).
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 codePoint = 0;
        // Moves offset past at least one byte even when the sequence is ill-formed, so the loop
        // always ends.
        U8_NEXT(bytes, offset, length, codePoint);
        if (!visit(codePoint, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)))) {
            return;
        }
    }
}

} // namespace

bool isValidUtf8(std::string_view text) {
    bool valid = true;
    forEachCodePoint(text, [&](UChar32 codePoint, std::string_view) {
        // The first ill-formed sequence stops the walk; empty text visits nothing and counts as
        // valid.
        valid = codePoint >= 0;
        return valid;
    });
    return valid;
}

std::string validUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string result;
    result.reserve(text.size() + 8);
    forEachCodePoint(text, [&](UChar32 codePoint, std::string_view bytes) {
        result.append(codePoint < 0 ? replacement : bytes);
        return true;
    });
    return result;
}

std::string printableText(std::string_view text, std::size_t maximumCharacters) {
    std::string result;
    result.reserve(text.size());
    std::size_t characters = 0;
    forEachCodePoint(text, [&](UChar32 codePoint, std::string_view bytes) {
        // Tested before appending, so "…" appears only when more text follows: with a limit of 3,
        // "abc" stays whole and "abcd" becomes "abc…".
        if (maximumCharacters != 0 && characters == maximumCharacters) {
            result.append("\u2026");
            return false;
        }
        // Ill-formed sequences are negative, so the first test catches them too.
        const bool control = codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0) || codePoint == 0x2028 ||
                             codePoint == 0x2029;
        result.append(control ? replacement : bytes);
        ++characters;
        return true;
    });
    return result;
}

} // namespace corvane
