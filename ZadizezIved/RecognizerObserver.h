#pragma once

#include "ZadizezIved/Gesture.h"

#include <cstdint>
#include <optional>

namespace corvane {

// Why the recognizer left a contact out, or made no gesture of a touch that could have made one.
// Only told, never asked: nothing the recognizer decides depends on who listens.
struct Rejection {
    enum class Reason : std::uint8_t {
        palm,           // a contact larger than the palm size (value: its size; limit: the palm size); the
                        // touch is left out until every finger lifts
        restingEdge,    // a contact resting on the near edge (value: its y; limit: the edge's width)
        notFinite,      // a contact whose position or size is not a number
        tooManyFingers, // more fingers than any gesture has (value: how many; limit: the most)
        tooLong,        // no tap: held too long (value: how long; limit: the longest tap)
        tooFar,         // no tap: moved too far (value: the largest movement; limit: a tap's)
        jump,           // no tap: moved too far within one frame (value: that step, at `time`; limit: a tap's)
        tooShort,       // no swipe: moved less than the swipe distance (value: the movement; limit: the distance)
        noAction,       // it made `gesture`, which nothing is assigned to
    };

    Reason reason = Reason::palm;
    double time = 0; // the frame's timestamp
    double value = 0;
    double limit = 0;
    std::optional<Gesture> gesture = std::nullopt;
};

// Hears the recognizer's rejections, on the thread that feeds it and while it is fed (in the
// program, under the pipeline's lock): it must not block, lock or call back into the recognizer.
class RecognizerObserver {
public:
    virtual void rejected(const Rejection& rejection) = 0;

protected:
    ~RecognizerObserver() = default;
};

} // namespace corvane
