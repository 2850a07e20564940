/*
 * Runs the floating trackpad card. setVisible() places the panel, draws once and starts a
 * repeating timer; each tick takes a pipeline sample, builds a card from it and renders it only if
 * it differs from the last one. Moves reported by the view are written to the preferences, where
 * savedOrigin() finds them for the next showing. The store pointer is held only while the card is
 * shown.
 */
#include "Quillmont/shell/TrackpadOverlay.h"

#include "Quillmont/model/SettingsTable.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace corvane {

TrackpadOverlay::TrackpadOverlay(Sources sources) : sources_(sources) {
    sources_.view.setMoveHandler(
        lifetime_.guard([](TrackpadOverlay& overlay, Point origin) { overlay.windowDidMove(origin); }));
}

// The view is only referenced and may live on, so it must not keep a handler into this object.
TrackpadOverlay::~TrackpadOverlay() {
    redrawTimer_.invalidate();
    sources_.view.setMoveHandler(nullptr);
}

void TrackpadOverlay::setVisible(bool visible, Store& store) {
    if (!shown_ && visible) {
        auto main = sources_.screens.mainScreen();
        // With no main screen nothing has changed yet, so a later call can try again.
        if (!main) return;
        // For a visible frame of 1440 by 900 at the origin, the default place is x = 1440 - 270 -
        // 20 = 1150, y = 20.
        Point origin = savedOrigin(size).value_or(
            Point{main->visibleFrame.maxX() - size.width - cornerInset, main->visibleFrame.minY() + cornerInset});
        // Both are set before the first redraw(), which returns early without them.
        store_ = &store;
        shown_ = true;
        sources_.view.show(Rect(origin, size));
        redraw();
        redrawTimer_ = sources_.scheduler.every(redrawInterval,
                                                lifetime_.guard([](TrackpadOverlay& overlay) { overlay.redraw(); }));
    } else if (shown_ && !visible) {
        redrawTimer_.invalidate();
        redrawTimer_ = {};
        shown_ = false;
        store_ = nullptr;
        // Forgotten so that the next showing renders its first card even if it equals the last one
        // drawn.
        shownCard_.reset();
        sources_.view.hide();
    }
}

void TrackpadOverlay::setIgnoresMouseEvents(bool ignores) {
    if (shown_) sources_.view.setIgnoresMouseEvents(ignores);
}

void TrackpadOverlay::windowDidMove(Point origin) {
    if (!shown_) return;
    // Stored as a list of x and y, the form savedOrigin() accepts.
    sources_.preferences.standard().set(settings::trackpadOverlayPosition.key,
                                        platform::PreferenceList{origin.x, origin.y});
}

void TrackpadOverlay::redraw() {
    if (!shown_ || !store_) return;
    TrackpadOverlaySample sample = sources_.pipeline.overlaySnapshot();
    auto card = TrackpadOverlayCard::make(sample, sources_.scheduler.uptime(), store_->moveTrackpadOverlay(),
                                          store_->lastGesture());
    // A card that looks as it did needs no drawing.
    if (card == shownCard_) return;
    shownCard_ = card;
    sources_.view.render(*shownCard_);
}

std::optional<Point> TrackpadOverlay::savedOrigin(Size cardSize) {
    auto stored = sources_.preferences.standard().object(settings::trackpadOverlayPosition.key);
    // Preferences can hold anything, so a value that is not a list of exactly two finite numbers
    // is treated as no saved place.
    if (!stored || !stored->list() || stored->list()->size() != 2) return std::nullopt;
    double coordinates[2];
    for (std::size_t i = 0; i < 2; ++i) {
        auto number = (*stored->list())[i].numberIncludingBoolean();
        if (!number || !std::isfinite(*number)) return std::nullopt;
        coordinates[i] = *number;
    }
    Rect card(coordinates[0], coordinates[1], cardSize.width, cardSize.height);
    for (const auto& screen : sources_.screens.screens()) {
        const Rect& visible = screen.visibleFrame;
        // The first overlapping screen in the list wins, even if another shows more of the card.
        if (visible.intersection(card).isEmpty()) continue;
        // Moved fully inside; a card larger than the frame keeps to its left or bottom edge.
        double x = std::min(std::max(card.minX(), visible.minX()),
                            std::max(visible.minX(), visible.maxX() - cardSize.width));
        // The inner maximum is the highest origin that fits. The same sum for x puts a card saved
        // at 1300 at 1170 when the visible frame runs from 0 to 1440 and the card is 270 wide.
        double y = std::min(std::max(card.minY(), visible.minY()),
                            std::max(visible.minY(), visible.maxY() - cardSize.height));
        return Point{x, y};
    }
    return std::nullopt;
}

} // namespace corvane
