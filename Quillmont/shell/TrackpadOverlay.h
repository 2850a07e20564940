#pragma once

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/shell/TrackpadOverlayView.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"

#include <optional>
#include <string_view>

namespace corvane {

// The on-screen trackpad: a small floating card that mirrors the trackpad the pipeline last
// reported (where each finger rests, which contacts count, the pending quadrant, the force-click
// stage, the last gesture). It is shown while its setting is on, redraws up to 30 times a
// second while shown, can be dragged while the move setting is on, and remembers its place in
// the user defaults. Main thread.
class TrackpadOverlay {
public:
    struct Sources {
        platform::Scheduler& scheduler;
        platform::Screens& screens;
        platform::Preferences& preferences;
        GesturePipeline& pipeline;
        TrackpadOverlayView& view;
    };

    static constexpr Size size{270, 214};
    // The default place: the lower right corner of the main screen's visible frame, this far in.
    static constexpr Points cornerInset = 20;
    static constexpr Seconds redrawInterval = 1.0 / 30;

    explicit TrackpadOverlay(Sources sources);
    ~TrackpadOverlay();
    TrackpadOverlay(const TrackpadOverlay&) = delete;
    TrackpadOverlay& operator=(const TrackpadOverlay&) = delete;

    // Shows the card (at its saved place, else in the default corner) or hides it. A shown card
    // is neither rebuilt nor moved. The store must outlive the shown card.
    void setVisible(bool visible, Store& store);
    // Applied to the panel while it exists.
    void setIgnoresMouseEvents(bool ignores);
    // The panel moved: its origin is saved at once.
    void windowDidMove(Point origin);
    // Rebuilds the card from the current sample and settings (every 1/30 s while shown) and
    // draws it when it changed.
    void redraw();

    bool isShown() const { return shown_; }
    // The saved origin fitted inside the visible frame of the first screen it overlaps; none
    // when nothing valid is saved or it overlaps no screen.
    std::optional<Point> savedOrigin(Size cardSize);

private:
    Sources sources_;
    bool shown_ = false;
    Store* store_ = nullptr;
    // The card the panel shows; none while hidden.
    std::optional<TrackpadOverlayCard> shownCard_;
    platform::Timer redrawTimer_;
    Lifetime<TrackpadOverlay> lifetime_{*this};
};

} // namespace corvane
