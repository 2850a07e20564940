/*
 * Converts a UUID between its 16 bytes and its text, high digit of each byte first in both
 * directions, and marks random bytes as version 4.
 */
#include "ZadizezIved/Uuid.h"

namespace corvane {

namespace {

constexpr std::size_t textLength = 36;

bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != textLength) return std::nullopt;
    Bytes bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < textLength; ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        int value = hexValue(text[i]);
        if (value < 0) return std::nullopt;
        // nibble counts digits without the dashes, so two share a byte: "E6" stores 0xE0, then
        // 0xE0 | 6 = 0xE6.
        std::uint8_t& byte = bytes[nibble / 2];
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : byte | value);
        ++nibble;
    }
    return Uuid(bytes);
}

Uuid Uuid::version4(Bytes randomBytes) {
    // Only the top bits are replaced, the rest stay random: 0xFF becomes 0x4F here and 0xBF in
    // byte 8.
    randomBytes[6] = static_cast<std::uint8_t>((randomBytes[6] & 0x0F) | 0x40);
    randomBytes[8] = static_cast<std::uint8_t>((randomBytes[8] & 0x3F) | 0x80);
    return Uuid(randomBytes);
}

std::string Uuid::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(textLength);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // These are byte indexes, not text positions: the dash before byte 4 follows eight digits,
        // at position 8.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes_[i] >> 4];
        text += digits[bytes_[i] & 0x0F];
    }
    return text;
}

} // namespace corvane
