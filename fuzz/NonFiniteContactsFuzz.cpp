// Contacts that are not finite: the recognizer fed the same frames with and without contacts
// whose position or size is not a finite number (anywhere in the frame, in any field) makes the
// same gestures, the same Dock-pinch frames and the same force clicks, and counts the same
// contacts.
#include "FuzzCheck.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/GestureNameSet.h"
#include "ZadizezIved/Recognizer.h"
#include "ZadizezIved/Touch.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace corvane {
namespace {

// The input, byte by byte; zeros once it is used up.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    std::uint8_t next() { return empty() ? 0 : data_[position_++]; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

GestureNameSet setOf(std::initializer_list<const std::vector<Gesture>*> lists) {
    GestureNameSet set;
    for (const auto* list : lists) {
        for (const auto& gesture : *list) set.insert(gesture);
    }
    return set;
}

// Options the application could set, chosen by one byte, the same for both recognizers.
Recognizer::Options optionsFrom(std::uint8_t flags) {
    Recognizer::Options options;
    options.palmDetection = (flags & 1) != 0;
    options.edgeDetection = (flags & 2) != 0;
    options.minFingers = 1 + (flags >> 2) % 3;
    if (flags & 16) {
        static const std::vector<Gesture> oneFinger = [] {
            std::vector<Gesture> gestures = Gesture::flicks(1);
            for (auto direction : {Gesture::Direction::left, Gesture::Direction::right, Gesture::Direction::up,
                                   Gesture::Direction::down}) {
                gestures.push_back(Gesture::swipe(1, direction));
            }
            gestures.push_back(Gesture::tap(1));
            for (const auto& force : Gesture::forceTouches(1)) gestures.push_back(force);
            return gestures;
        }();
        options.oneFingerActions = setOf({&oneFinger, &Gesture::singleFingerTaps(), &Gesture::singleFingerDoubleTaps(),
                                          &Gesture::singleFingerHolds(), &Gesture::singleFingerCircles(),
                                          &Gesture::singleFingerEdgeSlides()});
        options.flickActions = setOf({&oneFinger});
    }
    if (flags & 32) {
        static const std::vector<Gesture> twoFinger = [] {
            std::vector<Gesture> gestures = Gesture::flicks(2);
            gestures.push_back(Gesture::tap(2));
            gestures.push_back(Gesture::pinch(2, Gesture::PinchDirection::inward));
            gestures.push_back(Gesture::pinch(2, Gesture::PinchDirection::outward));
            return gestures;
        }();
        options.twoFingerActions = setOf(
            {&twoFinger, &Gesture::twoFingerRegionalTaps(), &Gesture::twoFingerRotations()});
    }
    if (flags & 64) {
        options.quadrantActions = setOf({&Gesture::threeFingerQuadrantDrags()});
        options.interactivePinches = {"4-pinch-in", "5-pinch-in"};
        options.continuousDockPinches = true;
    }
    if (flags & 128) {
        static const std::vector<Gesture> threeFingerFlicks = Gesture::flicks(3);
        options.flickActions = setOf({&threeFingerFlicks});
        options.discretePinches = {"5-spread"};
    }
    return options;
}

float unit(std::uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

// A contact with at least one field that is not finite.
Touch junk(Bytes& in) {
    Touch touch{unit(in.next()), unit(in.next()), unit(in.next()) * 4};
    constexpr float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
    std::uint8_t choice = in.next();
    float* fields[] = {&touch.x, &touch.y, &touch.size};
    *fields[choice % 3] = values[(choice / 3) % 3];
    if (choice & 0x80) *fields[(choice / 9) % 3] = values[(choice / 27) % 3];
    return touch;
}

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    Recognizer plain;
    Recognizer mixed;
    plain.options = mixed.options = optionsFrom(in.next());
    GestureNameSet assigned;
    for (const auto& force : Gesture::forceTouches(1)) assigned.insert(force);
    double now = 10;
    std::vector<Touch> frame;
    std::vector<Touch> withJunk;
    while (!in.empty()) {
        const std::uint8_t head = in.next();
        if (head == 0xFF) {
            // A force-click pressure event.
            int stage = in.next() % 3;
            plain.updatePressureStage(stage);
            mixed.updatePressureStage(stage);
            FUZZ_CHECK(plain.forceClick(assigned) == mixed.forceClick(assigned));
            continue;
        }
        now += (1 + in.next()) * 0.002;
        frame.clear();
        for (int n = head % 8; n > 0; --n) frame.push_back({unit(in.next()), unit(in.next()), unit(in.next()) * 3});
        withJunk = frame;
        for (int n = (head >> 3) % 4; n > 0; --n) {
            auto at = static_cast<std::ptrdiff_t>(in.next() % (withJunk.size() + 1));
            withJunk.insert(withJunk.begin() + at, junk(in));
        }
        // A held single tap is let go at its deadline, as the application does.
        auto deadline = plain.pendingSingleTapDeadline();
        FUZZ_CHECK(deadline == mixed.pendingSingleTapDeadline());
        if (deadline && now >= *deadline) FUZZ_CHECK(plain.flushSingleTap(now) == mixed.flushSingleTap(now));

        FUZZ_CHECK(plain.feed(frame, now) == mixed.feed(withJunk, now));
        FUZZ_CHECK(plain.dockPinchFrame() == mixed.dockPinchFrame());
        FUZZ_CHECK(plain.acceptedContactCount() == mixed.acceptedContactCount());
        FUZZ_CHECK(plain.threeFingerDestination() == mixed.threeFingerDestination());
        FUZZ_CHECK(plain.pendingThreeFingerAction() == mixed.pendingThreeFingerAction());
        FUZZ_CHECK(plain.forceTouchTarget() == mixed.forceTouchTarget());
    }
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
