/*
 * Answers questions about the desktop by measuring how much of a window shows on each screen, or
 * by searching another process's accessibility elements. Screen frames are first flipped into the
 * window list's coordinates, because the two could not be intersected otherwise. The profile probe
 * looks for a window that shows enough of itself, the Show Desktop probe for one that shows almost
 * nothing. The panel probe consults the window list first and searches elements only when a
 * matching window is up.
 */
#include "Quillmont/actions/SystemProbes.h"

#include "Quillmont/windows/AXReader.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"

#include <algorithm>

namespace corvane {

namespace {

// The parts of a window that show on each screen.
std::vector<Rect> visiblePieces(const Rect& bounds, const std::vector<Rect>& screens) {
    // Pieces are kept per screen and never added up: a window 60 points wide split evenly over two
    // screens gives two pieces 30 wide, and neither meets the 48 that showsItself asks for.
    std::vector<Rect> pieces;
    for (const auto& screen : screens) {
        Rect piece = screen.intersection(bounds);
        if (!piece.isEmpty()) pieces.push_back(piece);
    }
    return pieces;
}

bool isNormalWindow(const platform::WindowInfo& window) { return window.layer == 0; }

// A window of the application that shows enough of itself: at least 48 points (or all of a
// smaller size) in each direction on one screen.
bool showsItself(const platform::WindowInfo& window, std::int32_t pid, const std::vector<Rect>& screens) {
    if (window.ownerPID != pid || !isNormalWindow(window) || !window.bounds) return false;
    // The limit shrinks with the window: one of 30 × 200 points has to show 30 × 48, one of 800 ×
    // 600 has to show 48 × 48.
    double minWidth = std::min(48.0, window.bounds->width());
    double minHeight = std::min(48.0, window.bounds->height());
    auto pieces = visiblePieces(*window.bounds, screens);
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const Rect& piece) { return piece.width() >= minWidth && piece.height() >= minHeight; });
}

// A sizeable normal window of which only thin strips show.
bool isDisplaced(const platform::WindowInfo& window, const std::vector<Rect>& screens) {
    if (!isNormalWindow(window) || !window.bounds) return false;
    if (window.bounds->width() < 120 || window.bounds->height() < 80) return false;
    auto pieces = visiblePieces(*window.bounds, screens);
    if (pieces.empty()) return false;
    auto large = [](const Rect& p) { return p.width() >= 48 && p.height() >= 48; };
    // A strip is 1 to 24 points thick and at least 48 long, so an 800 × 600 window with 10 points
    // left at the side shows a 10 × 600 strip. A piece of 30 × 600 is neither strip nor large.
    auto strip = [](const Rect& p) {
        return (p.width() >= 1 && p.width() <= 24 && p.height() >= 48) ||
               (p.height() >= 1 && p.height() <= 24 && p.width() >= 48);
    };
    // One large piece outweighs the strips: a window lying mostly on one screen with 10 points
    // reaching onto the next is not displaced.
    return std::none_of(pieces.begin(), pieces.end(), large) && std::any_of(pieces.begin(), pieces.end(), strip);
}

} // namespace

SystemProbes::SystemProbes(const platform::Services& services)
    : accessibility_(services.requireAccessibility()),
      windowServer_(services.requireWindowServer()),
      screens_(services.requireScreens()),
      workspace_(services.requireWorkspace()) {}

std::vector<Rect> SystemProbes::screenRects() {
    auto screens = screens_.screens();
    std::vector<Rect> rects;
    if (screens.empty()) return rects;
    // The frames have y pointing up and are measured from the first screen's top edge. With a
    // first screen from 0 to 900, one stacked above it from 900 to 1980 gets y = 900 - 1980 =
    // -1080.
    double top = screens.front().frame.maxY();
    for (const auto& screen : screens) {
        rects.emplace_back(screen.frame.minX(), top - screen.frame.maxY(), screen.frame.width(), screen.frame.height());
    }
    return rects;
}

std::optional<std::string> SystemProbes::gestureProfileID(
    const std::optional<platform::RunningApplication>& application) {
    if (!application || !application->bundleIdentifier) return std::nullopt;
    const std::string& bundleID = *application->bundleIdentifier;

    // The Finder with no window in focus is the desktop, whatever Finder windows lie behind others.
    if (bundleID == "com.apple.finder" && accessibility_.isTrusted()) {
        auto element = accessibility_.applicationElement(application->processIdentifier);
        (void)accessibility_.setMessagingTimeout(element, 0.15);
        auto focused = accessibility_.copyAttributeValue(element, platform::AXAttribute::focusedWindow);
        // Only a clear answer that no window has focus means the desktop; another error, such as a
        // timeout, falls through to the window list.
        if (focused.error == platform::AXError::noValue || (focused.ok() && !focused.value)) return std::nullopt;
    }

    auto windows = windowServer_.onScreenWindows();
    auto screens = screenRects();
    // Visibility cannot be judged here, so the application keeps its profile rather than being
    // taken for the desktop.
    if (!windows || screens.empty()) return bundleID;
    bool shown = std::any_of(windows->begin(), windows->end(), [&](const platform::WindowInfo& window) {
        return showsItself(window, application->processIdentifier, screens);
    });
    return shown ? std::optional(bundleID) : std::nullopt;
}

std::optional<std::int32_t> SystemProbes::visibleSpotlightPanelPID(bool appsOnly) {
    auto panels = workspace_.applicationsWithBundleIdentifier("com.apple.campo");
    if (panels.empty()) return std::nullopt;
    std::int32_t pid = panels.front().processIdentifier;

    auto windows = windowServer_.onScreenWindows();
    if (!windows || std::none_of(windows->begin(), windows->end(), [&](const platform::WindowInfo& window) {
            return window.ownerPID == pid && window.layer == 23;
        })) {
        return std::nullopt;
    }

    auto element = accessibility_.applicationElement(pid);
    (void)accessibility_.setMessagingTimeout(element, 0.1);
    for (auto window : AXReader(accessibility_).elements(element, platform::AXAttribute::windows)) {
        if (containsSpotlightControl(window, 3, appsOnly)) return pid;
    }
    return std::nullopt;
}

bool SystemProbes::containsSpotlightControl(platform::AXElement element, int depth, bool appsOnly) {
    AXReader reader(accessibility_);
    auto identifier = reader.string(element, platform::AXAttribute::identifier);
    if (identifier == "QueryFilterBar") return true;
    if (!appsOnly && identifier == "SpotlightSearchField") return true;
    // Tested after the element's own identifier, so elements at the last level are still compared,
    // but their children are not read.
    if (depth <= 0) return false;
    for (auto child : reader.elements(element, platform::AXAttribute::children)) {
        if (containsSpotlightControl(child, depth - 1, appsOnly)) return true;
    }
    return false;
}

bool SystemProbes::desktopHasDisplacedWindows() {
    auto windows = windowServer_.onScreenWindows();
    auto screens = screenRects();
    if (!windows || screens.empty()) return false;
    return std::any_of(windows->begin(), windows->end(),
                       [&](const platform::WindowInfo& window) { return isDisplaced(window, screens); });
}

} // namespace corvane
