/*
 * Supplies the panel's wording from fixed action lists, action titles and the hot key table.
 */
#include "Quillmont/windows/interaction/LayoutPanelContent.h"

#include "Quillmont/windows/Hotkeys.h"

namespace corvane {

std::vector<LayoutPanelContent::Section> LayoutPanelContent::sections() {
    // The spans view the class's static arrays, so they stay valid after the vector is gone.
    return {{"Arrange windows", arrangeActions}, {"Focused window", focusedWindowActions}};
}

std::string LayoutPanelContent::heading(std::string_view title) {
    std::string upper(title);
    for (char& c : upper) {
        // Only ASCII letters change; bytes of other UTF-8 characters pass through intact.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string LayoutPanelContent::toolTip(LentoraAction action, KeyComboStyle style) {
    std::string text(action.title());
    if (auto shortcut = Hotkeys::shortcut(action, style)) text += "   " + *shortcut;
    return text;
}

} // namespace corvane
