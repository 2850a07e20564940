#pragma once

namespace corvane {

// One trackpad contact of a frame. x runs 0..1 left to right, y 0..1 from the near edge
// (y = 0) to the far edge, so "up" is away from the user.
struct Touch {
    float x = 0;
    float y = 0;
    float size = 0;

    friend bool operator==(const Touch&, const Touch&) = default;
};

} // namespace corvane
