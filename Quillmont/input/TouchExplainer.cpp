/*
 * Writes one line of text for each touch: when it happened, its fingers and size, and what became
 * of it. frame() opens or updates the story of a trackpad and makes that trackpad current;
 * dropped(), rejected() and made() add to the current story, so they must follow the frame they
 * speak of. When the fingers lift, dropped() or made() closes the story through end(), which
 * queues the line for takeLines(). finish() closes the touches that are still down.
 */
#include "Quillmont/input/TouchExplainer.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace corvane {

namespace {

using Reason = Rejection::Reason;

// Text beyond 159 characters is cut off, as the buffer also holds the terminating zero. The
// arguments must match the format's conversions in type, since they pass through C varargs.
template <typename... Numbers>
std::string formatted(const char* format, Numbers... numbers) {
    std::array<char, 160> text{};
    std::snprintf(text.data(), text.size(), format, numbers...);
    return text.data();
}

std::string droppedText(FrameObserver::Dropped why) {
    using Dropped = FrameObserver::Dropped;
    switch (why) {
    case Dropped::paused:
        return "gestures were paused";
    case Dropped::typing:
        return "gestures pause while the keyboard is in use";
    case Dropped::secureTyping:
        return "gestures pause during secure keyboard entry";
    case Dropped::pausedTouch:
        return "the touch began while gestures were paused";
    case Dropped::refreshing:
        return "the trackpads were being started again";
    case Dropped::builtInIgnored:
        return "the built-in trackpad is ignored while another trackpad is attached";
    }
    // Only a value outside the enumerators gets here. Having no default label lets a compiler warn
    // about an enumerator left out above.
    return "dropped";
}

// outcome() recognizes the tooLong and tooFar texts by their start, "no tap: ", and cuts it off by
// length, so a change to that wording has to be made in both places.
std::string rejectionText(const Rejection& rejection) {
    switch (rejection.reason) {
    case Reason::palm:
        return formatted("left out: a palm (size %.2f, above %.2f)", rejection.value, rejection.limit);
    case Reason::restingEdge:
        return formatted("left out: a contact resting on the near edge (y %.3f, below %.3f)", rejection.value,
                         rejection.limit);
    case Reason::notFinite:
        return "left out: a contact without a finite position or size";
    case Reason::tooManyFingers:
        return formatted("no gesture: %.0f fingers, more than any gesture has (%.0f)", rejection.value,
                         rejection.limit);
    case Reason::tooLong:
        return formatted("no tap: held %.3f s, longer than a tap (%.3f s)", rejection.value, rejection.limit);
    case Reason::tooFar:
        return formatted("no tap: moved %.3f of the pad, further than a tap (%.3f)", rejection.value, rejection.limit);
    case Reason::jump:
        return formatted("a jump of %.3f within one frame at %.3f s, more than a tap's limit (%.3f)", rejection.value,
                         rejection.time, rejection.limit);
    case Reason::tooShort:
        return formatted("no swipe: moved %.3f of the pad, less than the swipe distance (%.3f)", rejection.value,
                         rejection.limit);
    case Reason::noAction:
        return "no gesture: " + (rejection.gesture ? rejection.gesture->name() : std::string("it")) + " has no action";
    }
    return "left out";
}

} // namespace

void TouchExplainer::frame(platform::MultitouchDevice device, std::span<const Touch> touches, double timestamp) {
    auto [found, added] = trackpads_.try_emplace(device);
    Trackpad& trackpad = found->second;
    // The size already includes the new entry, so the first trackpad seen becomes 1 and the next
    // 2. Nothing here erases entries, which keeps the numbers unique.
    if (added) trackpad.number = static_cast<int>(trackpads_.size());
    current_ = &trackpad;
    // A frame without contacts ends the touch once the pipeline is done with it.
    lifting_ = touches.empty() && trackpad.touch;
    if (touches.empty()) {
        if (trackpad.touch) trackpad.touch->last = timestamp;
        return;
    }
    if (!trackpad.touch) {
        trackpad.touch = TouchStory{};
        trackpad.touch->began = timestamp;
    }
    TouchStory& touch = *trackpad.touch;
    touch.last = timestamp;
    // Fingers land and lift one after another, so the peak is kept: frames with 1, 3 and 2
    // contacts read as 3 fingers. The size is likewise the largest of any contact in any frame.
    touch.fingers = std::max(touch.fingers, touches.size());
    for (const Touch& contact : touches) touch.size = std::max(touch.size, contact.size);
}

void TouchExplainer::dropped(Dropped why) {
    if (!current_ || !current_->touch) return;
    // The first reason stands, even when later frames of the same touch are dropped for another
    // one.
    if (!current_->touch->dropped) current_->touch->dropped = why;
    if (lifting_) end(*current_, current_->touch->last, true);
}

// Keeps one entry per reason, so a condition repeated in frame after frame is told once. The first
// entry stays, except that a larger palm replaces a smaller one: sizes 1.2, 1.5 and 1.3 leave 1.5.
// This method does not close the story, so a rejection from the lifting frame counts only if it
// arrives before dropped() or made().
void TouchExplainer::rejected(const Rejection& rejection) {
    if (!current_ || !current_->touch) return;
    auto& rejections = current_->touch->rejections;
    auto same = std::find_if(rejections.begin(), rejections.end(),
                             [&](const Rejection& kept) { return kept.reason == rejection.reason; });
    if (same == rejections.end()) {
        rejections.push_back(rejection);
    } else if (rejection.reason == Reason::palm && rejection.value > same->value) {
        *same = rejection;
    }
}

// Also called without a gesture, which adds nothing to the story but still closes it when the
// fingers have lifted. Of several gestures in one touch the first is kept.
void TouchExplainer::made(const std::optional<Gesture>& gesture, bool heldTap) {
    if (!current_ || !current_->touch) return;
    TouchStory& touch = *current_->touch;
    // A tap held back now may release the one held before: that gesture is the earlier touch's.
    if (heldTap) {
        touch.heldTap = true;
    } else if (gesture && !touch.made) {
        touch.made = gesture;
    }
    if (lifting_) end(*current_, touch.last, true);
}

std::vector<std::string> TouchExplainer::takeLines() {
    std::vector<std::string> lines;
    // The swap empties the queue, so each line is handed out once.
    lines.swap(lines_);
    return lines;
}

std::string TouchExplainer::outcome(const TouchStory& touch) {
    std::vector<std::string> parts;
    if (touch.dropped) parts.push_back("left out: " + droppedText(*touch.dropped));
    if (touch.made) parts.push_back("made " + touch.made->name());
    if (touch.heldTap) parts.push_back("a tap, held back in case a double tap follows");
    const bool decided = touch.made || touch.heldTap;
    bool toldNoTap = false;
    for (const Rejection& rejection : touch.rejections) {
        // Once a gesture was made, only what was left out of it is news.
        const bool leftOut = rejection.reason == Reason::palm || rejection.reason == Reason::restingEdge ||
                             rejection.reason == Reason::notFinite;
        if (decided && !leftOut) continue;
        std::string text = rejectionText(rejection);
        // "no tap: held 0.4 s, …; moved 0.05 of the pad, …"
        if (text.starts_with("no tap: ")) {
            // Eight is the length of "no tap: ", which only the first such text keeps.
            if (toldNoTap) text.erase(0, 8);
            toldNoTap = true;
        }
        parts.push_back(std::move(text));
    }
    if (parts.empty()) return "no gesture";
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) text += "; " + parts[i];
    return text;
}

// The trackpad must have an open touch. The outcome is appended outside formatted(), so its length
// limit does not cut a long list of reasons. The reset comes last because the local reference
// points into the story it destroys.
void TouchExplainer::end(Trackpad& trackpad, double time, bool lifted) {
    lifting_ = false;
    const TouchStory& touch = *trackpad.touch;
    std::string line = formatted("touch: %.3f\u2013%.3f s on trackpad %d, %zu finger%s, size %.2f: ", touch.began, time,
                                 trackpad.number, touch.fingers, touch.fingers == 1 ? "" : "s",
                                 static_cast<double>(touch.size)) +
                       outcome(touch);
    if (!lifted) line += " (still down when the recording ended)";
    lines_.push_back(std::move(line));
    trackpad.touch.reset();
}

void TouchExplainer::finish() {
    // Collected first and sorted by trackpad number, because the map's own order says nothing
    // about the order in which the trackpads appeared. Each touch ends at the time of its last
    // frame.
    std::vector<Trackpad*> touched;
    for (auto& [device, trackpad] : trackpads_) {
        if (trackpad.touch) touched.push_back(&trackpad);
    }
    std::sort(touched.begin(), touched.end(),
              [](const Trackpad* a, const Trackpad* b) { return a->number < b->number; });
    for (Trackpad* trackpad : touched) end(*trackpad, trackpad->touch->last, false);
}

} // namespace corvane
