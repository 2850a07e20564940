/*
 * Supplies the display titles of the window actions.
 */
#include "Quillmont/windows/LentoraAction.h"

namespace corvane {

namespace {

// Indexed by the enum's value, so the order must match it: pinOnTop is 16 and gives "Freeze
// Window".
constexpr std::array<std::string_view, LentoraAction::count> titles = {
    "Split",    "Stacked",     "2 \u00d7 2", "2 \u00d7 3", "Left",          "Right",
    "Top",      "Bottom",      "Top Left",   "Top Right",  "Bottom Left",   "Bottom Right",
    "Maximize", "Full Screen", "Center",     "Restore",    "Freeze Window", "Quit All Apps",
};

} // namespace

std::string_view LentoraAction::title() const { return titles[static_cast<std::size_t>(static_cast<Value>(*this))]; }

} // namespace corvane
