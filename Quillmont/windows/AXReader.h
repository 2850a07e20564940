#pragma once

#include "platform/AXElement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {
class Accessibility;
}

// Typed readers of Accessibility attributes. Each asks the element once; any failure, a missing
// value or a value of another kind reads as absent (an empty list for `elements`).
class AXReader {
public:
    explicit AXReader(platform::Accessibility& accessibility) : accessibility_(accessibility) {}

    std::optional<std::string> string(platform::AXElement element, std::string_view attribute) const;
    // Callers tell true, false and absent apart.
    std::optional<bool> boolean(platform::AXElement element, std::string_view attribute) const;
    std::optional<platform::AXElement> element(platform::AXElement element, std::string_view attribute) const;
    std::vector<platform::AXElement> elements(platform::AXElement element, std::string_view attribute) const;

    // A window element's window-server number; none when it cannot be read or reads 0, so a
    // window without one is never entered in a table.
    std::optional<std::uint32_t> windowNumber(platform::AXElement window) const;

private:
    platform::Accessibility& accessibility_;
};

} // namespace corvane
