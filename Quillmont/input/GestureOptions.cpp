#include "Quillmont/input/GestureOptions.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/WindowPlacementPreview.h"
#include "ZadizezIved/Gesture.h"
#include "platform/Accessibility.h"
#include "platform/EventServices.h"
#include "platform/SystemInfo.h"

#include <array>
#include <string_view>
#include <vector>

namespace corvane {

namespace {

using Direction = Gesture::Direction;
using PinchDirection = Gesture::PinchDirection;

const std::vector<Gesture>& oneFingerCandidates() {
    static const std::vector<Gesture> candidates = [] {
        std::vector<Gesture> all;
        for (const auto* list :
             {&Gesture::singleFingerTaps(), &Gesture::singleFingerDoubleTaps(), &Gesture::singleFingerHolds(),
              &Gesture::singleFingerEdgeSlides(), &Gesture::singleFingerCircles()}) {
            all.insert(all.end(), list->begin(), list->end());
        }
        return all;
    }();
    return candidates;
}

const std::vector<Gesture>& twoFingerCandidates() {
    static const std::vector<Gesture> candidates = [] {
        std::vector<Gesture> all{Gesture::tap(2), Gesture::pinch(2, PinchDirection::inward),
                                 Gesture::pinch(2, PinchDirection::outward)};
        all.insert(all.end(), Gesture::twoFingerRotations().begin(), Gesture::twoFingerRotations().end());
        all.insert(all.end(), Gesture::twoFingerRegionalTaps().begin(), Gesture::twoFingerRegionalTaps().end());
        for (Direction direction : Direction::allCases()) {
            all.push_back(Gesture::swipe(2, direction));
            all.push_back(Gesture::edgeSwipe(2, direction));
        }
        return all;
    }();
    return candidates;
}

const std::vector<Gesture>& flickCandidates() {
    static const std::vector<Gesture> candidates = [] {
        std::vector<Gesture> all;
        for (std::int64_t fingers = 1; fingers <= 5; ++fingers) {
            auto flicks = Gesture::flicks(fingers);
            all.insert(all.end(), flicks.begin(), flicks.end());
        }
        return all;
    }();
    return candidates;
}

// The pinches that may open the apps, search or show the desktop, in the order they are looked at.
const std::array<Gesture, 6> pinchCandidates{Gesture::pinch(2, PinchDirection::inward),
                                             Gesture::pinch(2, PinchDirection::outward),
                                             Gesture::fourFingerPinchIn,
                                             Gesture::pinch(4, PinchDirection::outward),
                                             Gesture::fiveFingerPinchIn,
                                             Gesture::fiveFingerSpread};

} // namespace

GestureOptions::GestureOptions(Sources sources) : sources_(std::move(sources)) {}

bool GestureOptions::continuousDockPinchesAllowed() const {
    // In this order, each asked only when the ones before allow it: the probe builds an event.
    if (!sources_.store.animateSystemPinches()) return false;
    if (!sources_.system.isOperatingSystemAtLeast({continuousDockPinchMajorVersion, 0, 0})) return false;
    if (!sources_.accessibility.isTrusted()) return false;
    if (!sources_.events.preflightPostEventAccess()) return false;
    return sources_.dockPinchProbeSucceeded && sources_.dockPinchProbeSucceeded();
}

GestureOptions::Sets GestureOptions::derive(const std::optional<std::string>& profile, bool restoresDesktop) const {
    Store& store = sources_.store;
    Sets sets;
    Recognizer::Options& options = sets.recognizer;
    // One resolver for the whole derivation: whether the application has a profile does not
    // change from one gesture to the next.
    const Store::Resolver resolver(store, profile);
    auto kindOf = [&](const Gesture& gesture, auto kind) {
        const Action* action = resolver.activeAction(gesture);
        return action ? kind(*action) : ActionKind(ActionKind::none);
    };
    auto collect = [&](const std::vector<Gesture>& candidates, GestureNameSet& into) {
        for (const Gesture& gesture : candidates) {
            if (kindOf(gesture, [](const Action& action) { return ActionKind::of(action); }) != ActionKind::none) {
                into.insert(gesture);
            }
        }
    };
    collect(oneFingerCandidates(), options.oneFingerActions);
    collect(twoFingerCandidates(), options.twoFingerActions);
    collect(flickCandidates(), options.flickActions);

    options.continuousDockPinches = continuousDockPinchesAllowed();

    for (const Gesture& candidate : pinchCandidates) {
        if (restoresDesktop && candidate == Gesture::fiveFingerPinchIn) continue;
        ActionKind kind = kindOf(candidate, [](const Action& action) { return ActionKind::forExecution(action); });
        if (kind == ActionKind::showApps || kind == ActionKind::searchOrAsk || kind == ActionKind::showHideDesktop) {
            sets.pinchTable.emplace(candidate.name(), kind);
        }
    }

    collect(Gesture::threeFingerQuadrantDrags(), options.quadrantActions);

    if (store.showQuadrantWindowPreview()) {
        for (Direction direction : Direction::allCases()) {
            Gesture swipe = Gesture::swipe(3, direction);
            const Action* action = resolver.activeAction(swipe);
            if (action && sources_.preview.placement(*action)) options.previewedThreeFingerSwipes.insert(swipe);
        }
    }

    // Settings the pipeline takes as they are, copied here so that nothing reads the store
    // under the lock.
    options.edgeDetection = store.edgeDetection();
    options.palmDetection = store.palmDetection();
    sets.previewEnabled = store.showQuadrantWindowPreview();
    return sets;
}

void GestureOptions::refresh(const std::optional<std::string>& profile, bool restoresDesktop) {
    cachedGestureProfileID_ = profile;
    cachedDesktopRestore_ = restoresDesktop;

    Sets sets = derive(profile, restoresDesktop);

    // Split the pinch table: showing the apps only ever animates, search only ever fires once,
    // showing the desktop does both; a desktop-restoring five-finger pinch in only fires.
    std::map<std::string, ActionKind, std::less<>> interactive;
    GestureNameSet& discrete = sets.recognizer.discretePinches;
    for (const auto& [name, kind] : sets.pinchTable) {
        if (kind != ActionKind::searchOrAsk) interactive.emplace(name, kind);
        if (kind != ActionKind::showApps) discrete.insert(name);
    }
    if (restoresDesktop) discrete.insert(Gesture::fiveFingerPinchIn);

    {
        auto state = sources_.pipeline.lock();
        if (profile != state->gestureBundleID) {
            // A tap held back under the old profile must not fire under the new one.
            state->gestureBundleID = profile;
            for (auto& [device, recognizer] : state->recognizers) {
                recognizer->cancelPendingSingleTap();
            }
        }
        Recognizer::Options& options = state->changeRecognizerOptions();
        // The swipe distance is the store's to publish; the interactive pinches follow below.
        sets.recognizer.swipeDistance = options.swipeDistance;
        sets.recognizer.publication = options.publication;
        options = std::move(sets.recognizer);
        state->setInteractivePinches(std::move(interactive));
        state->previewEnabled = sets.previewEnabled;
    }

    if (!sets.previewEnabled) {
        sources_.preview.update(std::nullopt, sources_.store);
    }
}

} // namespace corvane
