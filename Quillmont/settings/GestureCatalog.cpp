/*
 * Builds flat gesture lists by appending one family after another, so the order of the statements
 * is the order of the result. allGestures begins with the base list from gestures, adds the
 * families that belong to the count and puts the list from edgeSwipes last. No state is kept
 * between calls.
 */
#include "Quillmont/settings/GestureCatalog.h"

namespace corvane {

namespace {

void append(std::vector<Gesture>& to, const std::vector<Gesture>& list) {
    to.insert(to.end(), list.begin(), list.end());
}

} // namespace

std::vector<Gesture> gestures(std::int64_t fingers) {
    if (fingers == 1) return Gesture::singleFingerTaps();
    std::vector<Gesture> result;
    for (auto direction : Gesture::Direction::allCases()) result.push_back(Gesture::swipe(fingers, direction));
    result.push_back(Gesture::tap(fingers));
    // Three fingers get no pinch, so their base list ends with the tap: four swipes plus one tap,
    // five entries.
    if (fingers == 2 || fingers == 4 || fingers == 5) {
        result.push_back(Gesture::pinch(fingers, Gesture::PinchDirection::inward));
        result.push_back(Gesture::pinch(fingers, Gesture::PinchDirection::outward));
    }
    if (fingers == 2) append(result, Gesture::twoFingerRotations());
    return result;
}

std::vector<Gesture> edgeSwipes(std::int64_t fingers) {
    if (fingers == 1) return Gesture::singleFingerEdgeSlides();
    std::vector<Gesture> result;
    for (auto direction : Gesture::Direction::allCases()) result.push_back(Gesture::edgeSwipe(fingers, direction));
    return result;
}

// gesturePageSections assembles its sections separately, so a family added here must be added
// there too before a page shows it.
std::vector<Gesture> allGestures(std::int64_t fingers, bool edges, const DesktopConventions& desktop) {
    std::vector<Gesture> result = gestures(fingers);
    if (fingers == 2) append(result, Gesture::twoFingerRegionalTaps());
    append(result, Gesture::flicks(fingers));
    if (fingers == 1) {
        append(result, Gesture::singleFingerDoubleTaps());
        append(result, Gesture::singleFingerHolds());
        append(result, Gesture::singleFingerCircles());
    }
    if (fingers == 3) append(result, Gesture::threeFingerQuadrantDrags());
    if (desktop.forceClick()) append(result, Gesture::forceTouches(fingers));
    if (edges) append(result, edgeSwipes(fingers));
    return result;
}

} // namespace corvane
