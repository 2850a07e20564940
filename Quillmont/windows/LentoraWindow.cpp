/*
 * Reads and writes another application's window through Accessibility attributes. Position and
 * size are separate attributes, so frame() needs two reads and setFrame() separate writes.
 * setFrame() reads the frame again between writes, because the application may adjust what it was
 * given, and ignores failed writes.
 */
#include "Quillmont/windows/LentoraWindow.h"

#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"

namespace corvane {

namespace {

bool sameSize(const Rect& a, const Rect& b) { return a.size.width == b.size.width && a.size.height == b.size.height; }

bool sameOrigin(const Rect& a, const Rect& b) { return a.origin.x == b.origin.x && a.origin.y == b.origin.y; }

} // namespace

std::optional<Rect> LentoraWindow::frame(platform::Accessibility& accessibility) const {
    auto position = accessibility.copyAttributeValue(el, platform::AXAttribute::position);
    // The call must succeed, carry a value and that value must be a point; otherwise there is no
    // frame.
    if (!position.ok() || !position.value || !position.value->point()) return std::nullopt;
    auto size = accessibility.copyAttributeValue(el, platform::AXAttribute::size);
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

void LentoraWindow::setFrame(const Rect& target, platform::Accessibility& accessibility,
                             platform::Screens& screens) const {
    std::optional<platform::AXElement> application;
    if (auto pid = accessibility.processIdentifier(el); pid.ok() && pid.value) {
        auto element = accessibility.applicationElement(*pid.value);
        // Unreadable or already off counts as nothing to do, and application stays empty so that
        // the end does not switch the mode on.
        if (AXReader(accessibility).boolean(element, platform::AXAttribute::enhancedUserInterface) == true) {
            (void)accessibility.setAttributeValue(element, platform::AXAttribute::enhancedUserInterface, false);
            application = element;
        }
    }

    auto list = screens.screens();
    auto current = frame(accessibility);
    // Decided before the first write, while the old frame can still be read. With no readable
    // frame, a target on some screen counts as a move and gets the second size check.
    bool staysOnScreen = current ? Geo::screen(*current, list) == Geo::screen(target, list)
                                 : !Geo::screen(target, list).has_value();

    if (!current || !sameSize(*current, target)) {
        (void)accessibility.setAttributeValue(el, platform::AXAttribute::size, target.size);
    }
    // Read afresh, since the size write may have shifted the origin.
    if (auto now = frame(accessibility); !now || !sameOrigin(*now, target)) {
        (void)accessibility.setAttributeValue(el, platform::AXAttribute::position, target.origin);
    }
    if (!staysOnScreen) {
        if (auto now = frame(accessibility); !now || !sameSize(*now, target)) {
            (void)accessibility.setAttributeValue(el, platform::AXAttribute::size, target.size);
        }
    }

    // Put back only if it was found on above.
    if (application)
        (void)accessibility.setAttributeValue(*application, platform::AXAttribute::enhancedUserInterface, true);
}

} // namespace corvane
