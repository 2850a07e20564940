#pragma once

#include "ZadizezIved/Lifetime.h"
#include "platform/Scheduler.h"
#include "platform/Subscription.h"
#include "platform/WindowStacking.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// Keeps the copies of frozen windows under the program's own windows and dialogs (the
// settings window, the Quit All checklist and its alert) without giving the copies to the
// window manager: a copy the window manager stacked would leave the other desktops and fall
// under full-screen windows, and one it never touches floats above every managed window.
//
// Whenever the order of the screen's windows may have changed (a window of ours or a copy came
// up or went, a window was raised), a pass looks at it: where the top of the screen holds our
// own windows (above every other application's window), the copies go directly below the lowest
// of them; otherwise the copies go back above every application's window, as before. Copies
// keep their order among themselves, and a pass that finds them in place restacks nothing.
// Main thread.
class MirrorStacking {
public:
    // The windows a pass places, by their window-system numbers: the program's own windows and
    // dialogs on screen, and the copies shown.
    struct Windows {
        std::vector<std::uint32_t> own;
        std::vector<std::uint32_t> copies;
    };
    using Source = std::function<Windows()>;

    // One restack: the copy directly below that top-level window, or above every other.
    struct Move {
        std::uint32_t copy = 0;
        std::optional<std::uint32_t> below;

        friend bool operator==(const Move&, const Move&) = default;
    };

    MirrorStacking(platform::WindowStacking& stacking, platform::Scheduler& mainQueue, Source source);
    MirrorStacking(const MirrorStacking&) = delete;
    MirrorStacking& operator=(const MirrorStacking&) = delete;

    // Something may have changed the order: one pass runs on the main queue soon, however many
    // changes come before it.
    void update();
    // Runs a pass now.
    void restack();
    bool isPending() const { return pending_; }

    // The decision of a pass: the restacks that put the copies in place, bottom copy first.
    static std::vector<Move> moves(const platform::WindowStacking::Snapshot& snapshot, const Windows& windows);

private:
    platform::WindowStacking& stacking_;
    platform::Scheduler& mainQueue_;
    Source source_;
    bool pending_ = false;
    platform::Subscription changes_;
    Lifetime<MirrorStacking> lifetime_{*this};
};

} // namespace corvane
