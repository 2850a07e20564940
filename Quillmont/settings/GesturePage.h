#pragma once

#include "Quillmont/model/DesktopConventions.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Signal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {
class Scheduler;
}

// The sections of a finger count's gesture page: each with its header (none for the first),
// its explanation and its gestures. The edge section's gestures are listed only while edge
// detection is on; its explanation depends on the finger count.
struct GesturePageSection {
    enum class Kind { base, regionalTaps, flicks, doubleTaps, holds, circles, quadrantDrags, forceTouch, edges };

    Kind kind;
    std::optional<std::string> header;
    std::optional<std::string> explanation;
    std::vector<Gesture> gestures;
};

struct GesturePageText {
    static constexpr const char* edgeToggle = "Enable Edge Detection for All Finger Counts";
    static constexpr const char* profileSubtitle =
        "This profile applies while the app is frontmost. Global system actions are inherited unless overridden.";
    static constexpr const char* globalSubtitle =
        "Global assignments apply on the desktop. System actions and Global Hotkeys also work across apps.";

    // "3-Finger Gestures".
    static std::string title(std::int64_t fingers);
    static std::string subtitle(bool profile) { return profile ? profileSubtitle : globalSubtitle; }
    // The system-conflict note of the finger counts below 5 (macOS's gestures, with a link to its
    // trackpad settings); none for 5, and none where macOS's settings are not there.
    static std::optional<std::string> conflictNote(std::int64_t fingers, const DesktopConventions& desktop = {});
};

// The sections in page order; the edge section always comes last, with its gestures only when
// `edges` is set. Force Touch only where the desktop's touchpads report force clicks.
std::vector<GesturePageSection> gesturePageSections(std::int64_t fingers, bool edges,
                                                    const DesktopConventions& desktop = {});

// The row key of a gesture on a page: its name globally, or the profile's assignment key.
std::string assignmentKey(const std::string& gesture, const std::optional<std::string>& bundleID);

// Reveals the gesture a page was asked to show (a search result opened there): once the current
// update is done, the page scrolls the gesture's row to the middle and highlights it; 1.5 s later
// the highlight clears. Each reveal clears on its own clock, whatever is highlighted by then, and
// a gesture the page does not list is still highlighted and cleared (there is just no row to
// scroll to). Main thread.
class GestureReveal {
public:
    static constexpr double highlightDuration = 1.5;

    explicit GestureReveal(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    GestureReveal(const GestureReveal&) = delete;
    GestureReveal& operator=(const GestureReveal&) = delete;

    // Serves one request; none does nothing. The caller hands over the request it took, so
    // each is served once.
    void reveal(std::optional<std::string> gesture);

    // The gesture whose row is highlighted.
    const std::optional<std::string>& highlighted() const { return highlighted_; }

    // The view scrolls the row of the gesture, when it lists one, to the middle.
    Connection observeScroll(std::function<void(const std::string&)> observer) {
        return scroll_.connect(std::move(observer));
    }
    // The highlight changed.
    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }

private:
    void setHighlighted(std::optional<std::string> gesture);

    platform::Scheduler& scheduler_;
    std::optional<std::string> highlighted_;
    Signal<const std::string&> scroll_;
    Signal<> changed_;
    Lifetime<GestureReveal> lifetime_{*this};
};

} // namespace corvane
