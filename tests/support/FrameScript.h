#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZadizezIved/Recognizer.h"
#include "ZadizezIved/Touch.h"

namespace corvane {

// Scripted finger movement for driving a Recognizer: put fingers down around a point, move,
// spread, turn or hold them for a number of frames, lift. Each frame advances the clock by
// `interval` (100 Hz unless changed) and is fed to the recognizer at once when one is given;
// the frames are recorded either way, so benchmarks can replay them.
//
//     FrameScript script(&recognizer);
//     script.down(3, 0.5f, 0.5f).move(-0.13f, 0, 10).lift();
//     EXPECT_EQ(script.names(), (std::vector<std::string>{"3-swipe-left"}));
class FrameScript {
public:
    struct Frame {
        std::vector<Touch> touches;
        double time = 0;
    };
    struct Event {
        Gesture gesture;
        double time = 0;
        bool onLift = false; // came from a frame without contacts
    };

    explicit FrameScript(Recognizer* recognizer = nullptr, double start = 10.0) : now(start), recognizer_(recognizer) {}

    double now;
    double interval = 0.01;
    float contactSize = 1.0f;
    std::vector<Frame> frames;
    std::vector<Event> events;
    std::vector<Recognizer::DockPinchFrame> dockFrames;
    // The result of the latest frame.
    std::optional<Gesture> latest;

    // Puts n fingers down, evenly spaced on a circle of radius `spread` around (x, y) starting at
    // `angle` (one finger sits on the point), and feeds one frame.
    FrameScript& down(int n, float x, float y, float spread = 0.05f, float angle = 0) {
        fingers_.clear();
        for (int k = 0; k < n; ++k) {
            const float a = angle + 2 * 3.14159265f * static_cast<float>(k) / static_cast<float>(n);
            const float r = n == 1 ? 0 : spread;
            fingers_.push_back(Touch{x + r * std::cos(a), y + r * std::sin(a), contactSize});
        }
        return emit();
    }

    // A change of the fingers, spread evenly over the frames of a step: travel of the centroid,
    // change of every finger's distance from it, turn about it (counterclockwise as the user
    // sees it).
    struct Motion {
        float dx = 0;
        float dy = 0;
        float dr = 0;
        float radians = 0;
    };

    FrameScript& go(Motion motion, int steps = 10) {
        return animate(steps, [=](std::vector<Touch>& touches, float t) {
            const auto [cx, cy] = centroid(touches);
            const float c = std::cos(motion.radians * t);
            const float s = std::sin(motion.radians * t);
            for (auto& touch : touches) {
                float ox = touch.x - cx;
                float oy = touch.y - cy;
                const float r = std::sqrt(ox * ox + oy * oy);
                if (r > 0) {
                    const float scale = (r + motion.dr * t) / r;
                    ox *= scale;
                    oy *= scale;
                }
                touch.x = cx + motion.dx * t + ox * c - oy * s;
                touch.y = cy + motion.dy * t + ox * s + oy * c;
            }
        });
    }
    FrameScript& move(float dx, float dy, int steps = 10) { return go({.dx = dx, .dy = dy}, steps); }
    FrameScript& spread(float dr, int steps = 10) { return go({.dr = dr}, steps); }
    FrameScript& rotate(float radians, int steps = 10) { return go({.radians = radians}, steps); }

    // Moves the centroid along `point(t)` for t = 1/steps … 1, keeping the fingers' layout.
    FrameScript& path(int steps, const std::function<std::pair<float, float>(float)>& point) {
        return animate(steps, [&](std::vector<Touch>& touches, float t) {
            const auto [cx, cy] = centroid(touches);
            const auto [x, y] = point(t);
            for (auto& touch : touches) {
                touch.x += x - cx;
                touch.y += y - cy;
            }
        });
    }

    // The next frame comes at `time`.
    FrameScript& until(double time) {
        now = frames.empty() ? time : time - interval;
        return *this;
    }

    // Feeds the same contacts for `seconds`.
    FrameScript& hold(double seconds) {
        const int steps = static_cast<int>(std::lround(seconds / interval));
        for (int k = 0; k < steps; ++k) emit();
        return *this;
    }

    FrameScript& addFinger(float x, float y) {
        fingers_.push_back(Touch{x, y, contactSize});
        return emit();
    }

    // Lifts the last finger while the others stay.
    FrameScript& liftFinger() {
        fingers_.pop_back();
        return emit();
    }

    // Every finger lifts: one frame without contacts.
    FrameScript& lift() {
        fingers_.clear();
        return emit();
    }

    // Time passes without frames.
    FrameScript& wait(double seconds) {
        now += seconds;
        return *this;
    }

    // One frame with exactly these contacts.
    FrameScript& frame(std::vector<Touch> touches) {
        fingers_ = std::move(touches);
        return emit();
    }

    // One tap of n fingers at (x, y) lasting `duration`.
    FrameScript& tap(float x, float y, int n = 1, double duration = 0.05) {
        down(n, x, y, 0.03f);
        hold(duration - interval);
        return lift();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& event : events) out.push_back(event.gesture.name());
        return out;
    }

    const std::vector<Touch>& fingers() const { return fingers_; }

private:
    static std::pair<float, float> centroid(const std::vector<Touch>& touches) {
        float x = 0, y = 0;
        for (const auto& touch : touches) {
            x += touch.x;
            y += touch.y;
        }
        const float n = touches.empty() ? 1.0f : static_cast<float>(touches.size());
        return {x / n, y / n};
    }

    FrameScript& animate(int steps, const std::function<void(std::vector<Touch>&, float)>& change) {
        const std::vector<Touch> base = fingers_;
        for (int k = 1; k <= steps; ++k) {
            fingers_ = base;
            change(fingers_, static_cast<float>(k) / static_cast<float>(steps));
            emit();
        }
        return *this;
    }

    FrameScript& emit() {
        if (!frames.empty()) now += interval;
        frames.push_back(Frame{fingers_, now});
        if (recognizer_) {
            latest = recognizer_->feed(fingers_, now);
            if (latest) events.push_back(Event{*latest, now, fingers_.empty()});
            if (recognizer_->dockPinchFrame()) dockFrames.push_back(*recognizer_->dockPinchFrame());
        }
        return *this;
    }

    Recognizer* recognizer_;
    std::vector<Touch> fingers_;
};

} // namespace corvane
