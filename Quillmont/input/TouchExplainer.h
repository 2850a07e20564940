#pragma once

#include "Quillmont/input/FrameObserver.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane {

// Explains each touch (from its first contact until every finger lifted) in one line: when it
// began and ended, how many fingers it had at most, its largest contact, and what became of it:
//
//   touch: 1.000–1.412 s on trackpad 1, 1 finger, size 1.00: no tap: held 0.412 s, longer
//   than a tap (0.250 s)
//
// (one line), or "made 3-swipe-left", or "left out: a palm (size 3.10, above 2.20)", or several
// reasons joined by "; ". Trackpads are numbered in the order their first frame came. The lines
// collect as touches end; take them with the pipeline's lock held, as everything here runs under
// it (see FrameObserver). For corvane-replay --explain.
class TouchExplainer final : public FrameObserver {
public:
    void frame(platform::MultitouchDevice device, std::span<const Touch> touches, double timestamp) override;
    void dropped(Dropped why) override;
    void rejected(const Rejection& rejection) override;
    void made(const std::optional<Gesture>& gesture, bool heldTap) override;

    // The lines of the touches that ended since the last call.
    std::vector<std::string> takeLines();
    // Ends the touches still going on (the recording ended with fingers down), each with its line.
    void finish();

private:
    struct TouchStory {
        double began = 0;
        double last = 0;
        std::size_t fingers = 0;
        float size = 0;
        std::optional<Dropped> dropped;
        std::vector<Rejection> rejections; // the first of each reason; a palm's largest
        std::optional<Gesture> made;
        bool heldTap = false;
    };
    struct Trackpad {
        int number = 0;
        std::optional<TouchStory> touch;
    };

    void end(Trackpad& trackpad, double time, bool lifted);
    static std::string outcome(const TouchStory& touch);

    std::unordered_map<platform::MultitouchDevice, Trackpad> trackpads_;
    Trackpad* current_ = nullptr; // the trackpad of the frame being handled
    bool lifting_ = false;        // that frame has no contacts and ends a touch
    std::vector<std::string> lines_;
};

} // namespace corvane
