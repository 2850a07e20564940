/*
 * Holds the fixed table behind the settings window's sidebar, pairing each row's texts with the
 * Page it selects; the order of the rows is the order handed out.
 */
#include "Quillmont/settings/Page.h"

namespace corvane {

const std::vector<SidebarEntry>& sidebarEntries() {
    using Kind = Page::Kind;
    // Built once, on the first call, and shared by reference afterwards. The entries hold
    // string_views into string literals, which last as long as the program; a view of a temporary
    // std::string would dangle.
    static const std::vector<SidebarEntry> entries = {
        {"Gestures", "1 Finger", "hand.raised.fingers.spread", Page::fingerCount(1), true},
        {"Gestures", "2 Fingers", "hand.raised.fingers.spread", Page::fingerCount(2), true},
        {"Gestures", "3 Fingers", "hand.raised.fingers.spread", Page::fingerCount(3), true},
        {"Gestures", "4 Fingers", "hand.raised.fingers.spread", Page::fingerCount(4), true},
        {"Gestures", "5 Fingers", "hand.raised.fingers.spread", Page::fingerCount(5), true},
        {"Gestures", "Finger Snaps", "waveform", Page::of(Kind::snaps), false},
        {"App", "General", "gearshape", Page::of(Kind::general), false},
        {"App", "Lentora", "rectangle.split.2x2", Page::of(Kind::lentora), false},
        {"App", "Auto Scroll", "arrow.up.arrow.down", Page::of(Kind::autoScroll), false},
        {"App", "Freeze Window", "snowflake", Page::of(Kind::pinOnTop), false},
    };
    return entries;
}

} // namespace corvane
