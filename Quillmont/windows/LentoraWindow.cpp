#include "Quillmont/windows/LentoraWindow.h"

#include "Quillmont/windows/Geo.h"
#include "platform/Accessibility.h"

namespace corvane {

std::optional<Rect> LentoraWindow::frame(platform::Accessibility& accessibility) const {
    auto position = accessibility.copyAttributeValue(el, "AXPosition");
    if (!position.ok() || !position.value || !position.value->point()) return std::nullopt;
    auto size = accessibility.copyAttributeValue(el, "AXSize");
    if (!size.ok() || !size.value || !size.value->size()) return std::nullopt;
    return Rect(*position.value->point(), *size.value->size());
}

std::optional<platform::Screen> LentoraWindow::screen(platform::Accessibility& accessibility,
                                                      platform::Screens& screens) const {
    auto list = screens.screens();
    if (auto current = frame(accessibility)) {
        if (auto found = Geo::screen(*current, list)) return found;
    }
    if (auto main = screens.mainScreen()) return main;
    if (!list.empty()) return list.front();
    return std::nullopt;
}

} // namespace corvane
