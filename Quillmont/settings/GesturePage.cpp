/*
 * Turns a finger count into what its page shows, and brings a requested gesture into view.
 * gesturePageSections groups the catalog's gestures under headers and explanations, while
 * GesturePageText supplies the title and the note on macOS conflicts. GestureReveal works in two
 * deferred steps on the scheduler: the first scrolls and highlights, and it starts the second,
 * which clears the highlight.
 */
#include "Quillmont/settings/GesturePage.h"

#include "Quillmont/settings/GestureCatalog.h"
#include "platform/Scheduler.h"

namespace corvane {

std::string GesturePageText::title(std::int64_t fingers) { return std::to_string(fingers) + "-Finger Gestures"; }

std::optional<std::string> GesturePageText::conflictNote(std::int64_t fingers, const DesktopConventions& desktop) {
    if (!desktop.macSystemSettings()) return std::nullopt;
    switch (fingers) {
    case 1:
        return "A one-finger tap can also click when macOS Tap to Click is on.";
    case 2:
        return "macOS and apps may also scroll, navigate, zoom, or open a context menu on these gestures.";
    case 4:
        return "If Corvane handles a four-finger pinch or spread, turn off the matching Apps or Show Desktop gesture "
               "in macOS Trackpad settings to avoid triggering it twice.";
    case 5:
        return std::nullopt;
    // Three fingers end up here, as does any other count without a case of its own, such as 6.
    default:
        return "macOS may also use three-finger swipes for Mission Control and switching spaces.";
    }
}

std::vector<GesturePageSection> gesturePageSections(std::int64_t fingers, bool edges,
                                                    const DesktopConventions& desktop) {
    using Kind = GesturePageSection::Kind;
    std::vector<GesturePageSection> sections;
    sections.push_back({Kind::base, std::nullopt, std::nullopt, gestures(fingers)});
    if (fingers == 2) {
        sections.push_back({Kind::regionalTaps, "Regional Taps",
                            "The midpoint between your fingers determines the region.",
                            Gesture::twoFingerRegionalTaps()});
    }
    sections.push_back({Kind::flicks, "Flicks", "Move quickly in one direction and lift.", Gesture::flicks(fingers)});
    if (fingers == 1) {
        sections.push_back({Kind::doubleTaps, "Double Taps", "Tap twice in the same region to run its assigned action.",
                            Gesture::singleFingerDoubleTaps()});
        sections.push_back(
            {Kind::holds, "Holds",
             "Keep one finger still for one second. A hold in an assigned region takes priority over Hold.",
             Gesture::singleFingerHolds()});
        sections.push_back(
            {Kind::circles, "Circles",
             "Trace a clockwise or counterclockwise loop with one finger. Start anywhere on the trackpad "
             "and lift to trigger the action.",
             Gesture::singleFingerCircles()});
    }
    if (fingers == 3) {
        sections.push_back({Kind::quadrantDrags, "Quadrant Drags",
                            "Drag diagonally with three fingers and lift in the target quadrant. Straight swipes use "
                            "your regular swipe actions.",
                            Gesture::threeFingerQuadrantDrags()});
    }
    if (fingers == 1 && desktop.forceClick()) {
        sections.push_back({Kind::forceTouch, "Force Touch", "Force click in the region you want to trigger.",
                            Gesture::forceTouches(fingers)});
    }
    // Built and pushed even with edges off, so the page keeps the header; the explanation is then
    // absent and the gesture list empty.
    GesturePageSection edgeSection{Kind::edges, "Edge Detection", std::nullopt, {}};
    if (edges) {
        edgeSection.explanation = fingers == 1 ? "Start near an edge and move along it to use these assignments."
                                               : "Start near an edge and swipe inward to use these assignments.";
        edgeSection.gestures = edgeSwipes(fingers);
    }
    sections.push_back(std::move(edgeSection));
    return sections;
}

// Without a bundle ID the key is the gesture name itself. With one, "tap" in the profile
// "com.example.app" becomes "app-gesture:com.example.app:tap", so global and profile rows of the
// same gesture have different keys.
std::string assignmentKey(const std::string& gesture, const std::optional<std::string>& bundleID) {
    if (!bundleID) return gesture;
    return "app-gesture:" + *bundleID + ":" + gesture;
}

void GestureReveal::reveal(std::optional<std::string> gesture) {
    if (!gesture) return;
    // After the current update, so the page that was just made has its rows in place.
    scheduler_.post(lifetime_.guard([target = std::move(*gesture)](GestureReveal& self) {
        // The scroll goes out on every reveal, even when the gesture is already highlighted and
        // setHighlighted therefore stays silent.
        self.scroll_.emit(target);
        self.setHighlighted(target);
        // The timer is not cancelled by a later reveal. With one reveal at 0 s and another at 1 s,
        // the first timer clears the second highlight at 1.5 s, after half a second; the second
        // timer fires at 2.5 s, finds nothing highlighted and notifies nobody.
        self.scheduler_.after(highlightDuration,
                              self.lifetime_.guard([](GestureReveal& owner) { owner.setHighlighted(std::nullopt); }));
    }));
}

void GestureReveal::setHighlighted(std::optional<std::string> gesture) {
    // Observers hear only real changes, which also makes a repeated clear harmless.
    if (gesture == highlighted_) return;
    highlighted_ = std::move(gesture);
    changed_.emit();
}

} // namespace corvane
