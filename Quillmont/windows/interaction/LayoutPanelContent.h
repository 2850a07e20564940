#pragma once

#include "ZadizezIved/KeyCombo.h"

#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Units.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// What the layout menu panel shows, without a display: two titled rows of picture buttons, one
// to arrange all windows of a screen and one to place the focused window, and what each button
// says. The drag palette's buttons look the same.
class LayoutPanelContent {
public:
    LayoutPanelContent() = delete;

    static constexpr std::array<LentoraAction, 4> arrangeActions = {LentoraAction::split, LentoraAction::stacked,
                                                                    LentoraAction::grid2, LentoraAction::grid2x3};
    static constexpr std::array<LentoraAction, 6> focusedWindowActions = {
        LentoraAction::left,   LentoraAction::right,    LentoraAction::top,
        LentoraAction::bottom, LentoraAction::maximize, LentoraAction::fullscreen};

    struct Section {
        std::string_view title;
        std::span<const LentoraAction> actions;
    };
    static std::vector<Section> sections();

    // A section's title as the panel shows it: in upper case.
    static std::string heading(std::string_view title);
    // The action's title and its global hot key, three spaces apart ("Left   ⌃⌥←"); the title
    // alone for an action without one.
    static std::string toolTip(LentoraAction action, KeyComboStyle style = KeyComboStyle::symbols);

    static constexpr Size buttonSize{58, 50};
    static constexpr Size imageSize{24, 18};
    static constexpr Points buttonCornerRadius = 7;
    static constexpr Points titleFontSize = 10;
    static constexpr Points headingFontSize = 10;
    // A picked layout runs this long after the click, once the menu has closed.
    static constexpr Seconds pickDelay = 0.08;
    // The panel's layout: buttons 4 apart in a row; label, row, label, row 6 apart with 12 after
    // the first row; insets top 8, sides 14, bottom 6; 400 points wide at first.
    static constexpr Points buttonSpacing = 4;
    static constexpr Points stackSpacing = 6;
    static constexpr Points sectionSpacing = 12;
    static constexpr Points topInset = 8;
    static constexpr Points sideInset = 14;
    static constexpr Points bottomInset = 6;
    static constexpr Points initialWidth = 400;
    // The accent colour's alpha behind a hovered button, and behind the palette's selected one.
    static constexpr double hoverAlpha = 0.25;
    static constexpr double selectedAlpha = 0.35;
};

} // namespace corvane
