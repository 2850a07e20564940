/*
 * Binds Defaults objects to this Preferences and one domain name; suite() rejects reserved names
 * first, so canOpenSuite() is asked only about the remaining ones.
 */
#include "platform/Preferences.h"

#include "platform/Defaults.h"

namespace corvane {

namespace platform {

Defaults Preferences::standard() { return Defaults(*this, std::string(standardDomain)); }

std::optional<Defaults> Preferences::suite(std::string_view name) {
    if (name.empty() || name == standardDomain || name == anyApplication || !canOpenSuite(name)) {
        return std::nullopt;
    }
    return Defaults(*this, std::string(name));
}

} // namespace platform

} // namespace corvane
