/*
 * Converts a direction to and from its stored text; both functions must keep the same two
 * spellings for saved values to read back.
 */
#include "Quillmont/model/DesktopDirection.h"

namespace corvane {

std::string_view DesktopDirection::rawValue() const { return value_ == previous ? "previous" : "next"; }

std::optional<DesktopDirection> DesktopDirection::fromRawValue(std::string_view rawValue) {
    if (rawValue == "previous") return DesktopDirection(previous);
    if (rawValue == "next") return DesktopDirection(next);
    return std::nullopt;
}

} // namespace corvane
