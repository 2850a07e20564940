/*
 * Turns raw property bytes into text, numbers and geometry without trusting their length. Text
 * goes through one view of the bytes and is cut at a NUL before it is made valid UTF-8. Numeric
 * properties are first copied into 32-bit values, and a value is used only after the count shows
 * it is there. No state is kept between calls.
 */
#include "platform/host/x11/X11PropertyDecoding.h"

#include "ZadizezIved/Utf8.h"

#include <cstring>
#include <limits>
#include <string_view>

namespace corvane {

namespace platform::host {

namespace {

std::string_view characters(PropertyBytes value) { return {reinterpret_cast<const char*>(value.data()), value.size()}; }

} // namespace

// The division drops a trailing partial value: 10 bytes give 2 values and the last 2 bytes are
// ignored. Copying avoids reading through a pointer that may not be aligned for 32 bits, and the
// empty case skips memcpy because both pointers may then be null.
std::vector<std::uint32_t> propertyValues32(PropertyBytes value) {
    std::vector<std::uint32_t> values(value.size() / 4);
    if (!values.empty()) std::memcpy(values.data(), value.data(), values.size() * 4);
    return values;
}

std::string decodeText(PropertyBytes value) {
    std::string_view text = characters(value);
    // Without a NUL, find gives npos and substr keeps the whole text.
    return validUtf8(text.substr(0, text.find('\0')));
}

WindowClass decodeWindowClass(PropertyBytes value) {
    std::string_view text = characters(value);
    std::size_t end = text.find('\0');
    WindowClass names;
    names.instance = validUtf8(text.substr(0, end));
    // For "xterm\0XTerm\0" the first NUL is at 5, so the class name starts at 6. When nothing
    // follows the first NUL, substr starts exactly at the end and gives an empty name.
    if (end != std::string_view::npos) {
        std::string_view rest = text.substr(end + 1);
        names.className = validUtf8(rest.substr(0, rest.find('\0')));
    }
    return names;
}

SizeHints decodeSizeHints(PropertyBytes value) {
    // The ICCCM's layout: flags, four obsolete values, then the sizes in pairs.
    enum : std::uint32_t {
        minimumSize = 1u << 4,
        maximumSize = 1u << 5,
        resizeIncrement = 1u << 6,
        baseSize = 1u << 8,
        windowGravity = 1u << 9
    };
    auto values = propertyValues32(value);
    SizeHints hints;
    // Clients of before ICCCM 1.0 write 15 values, without the base size and gravity.
    if (values.size() < 15) return hints;
    const std::uint32_t flags = values[0];
    // Reads the pair at `at` and `at + 1`, so the caller must have checked the count. The values
    // are signed on the wire: 0xFFFFFFFF becomes -1, not 4294967295.
    auto size = [&](std::size_t at) {
        return Size{static_cast<double>(static_cast<std::int32_t>(values[at])),
                    static_cast<double>(static_cast<std::int32_t>(values[at + 1]))};
    };
    if (flags & minimumSize) hints.minimum = size(5);
    if (flags & maximumSize) hints.maximum = size(7);
    if (flags & resizeIncrement) hints.increment = size(9);
    // The base size fills values 15 and 16, so it needs 17 values; the gravity at 17 needs 18.
    if ((flags & baseSize) && values.size() >= 17) hints.base = size(15);
    // North-west (1) to static (10); anything else leaves the default.
    if ((flags & windowGravity) && values.size() >= 18 && values[17] >= 1 && values[17] <= 10) {
        hints.gravity = values[17];
    }
    return hints;
}

std::optional<std::int32_t> decodePid(PropertyBytes value) {
    auto values = propertyValues32(value);
    // Anything above 2147483647 would turn negative in the cast below.
    if (values.empty() || values.front() == 0 ||
        values.front() > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(values.front());
}

std::optional<Rect> decodeWorkArea(PropertyBytes value, std::size_t desktop) {
    auto areas = propertyValues32(value);
    if (areas.size() < 4) return std::nullopt;
    // With 8 values there are two areas, so desktop 2 falls back to desktop 0.
    if (desktop >= areas.size() / 4) desktop = 0;
    const std::uint32_t* area = &areas[desktop * 4];
    // The origin may be negative and is read as signed; width and height stay unsigned.
    return Rect(static_cast<std::int32_t>(area[0]), static_cast<std::int32_t>(area[1]), area[2], area[3]);
}

std::optional<Strut> decodeStrut(PropertyBytes partial, PropertyBytes plain, Size root) {
    auto full = propertyValues32(partial);
    if (full.size() >= 12) {
        const auto& v = full;
        return Strut{.left = static_cast<double>(v[0]),
                     .right = static_cast<double>(v[1]),
                     .top = static_cast<double>(v[2]),
                     .bottom = static_cast<double>(v[3]),
                     .leftStartY = static_cast<double>(v[4]),
                     .leftEndY = static_cast<double>(v[5]),
                     .rightStartY = static_cast<double>(v[6]),
                     .rightEndY = static_cast<double>(v[7]),
                     .topStartX = static_cast<double>(v[8]),
                     .topEndX = static_cast<double>(v[9]),
                     .bottomStartX = static_cast<double>(v[10]),
                     .bottomEndX = static_cast<double>(v[11])};
    }
    auto edges = propertyValues32(plain);
    // The plain form has no start and end positions, which is why the root's size is needed here.
    if (edges.size() >= 4) return Strut::whole(edges[0], edges[1], edges[2], edges[3], root);
    return std::nullopt;
}

} // namespace platform::host

} // namespace corvane
