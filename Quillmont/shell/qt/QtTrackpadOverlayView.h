#pragma once

#include "Quillmont/shell/TrackpadOverlayView.h"

#include <memory>

namespace corvane {

class TrackpadOverlayPanel;

// The trackpad overlay's panel on Qt: a new panel on every show, released on hide. Main thread.
class QtTrackpadOverlayView final : public TrackpadOverlayView {
public:
    QtTrackpadOverlayView();
    ~QtTrackpadOverlayView() override;

    void show(const Rect& frame) override;
    void hide() override;
    void setIgnoresMouseEvents(bool ignores) override;
    void render(const TrackpadOverlayCard& card) override;
    void setMoveHandler(MoveHandler handler) override;

    // None while hidden.
    TrackpadOverlayPanel* panel() const { return panel_.get(); }

private:
    std::unique_ptr<TrackpadOverlayPanel> panel_;
    MoveHandler onMove_;
};

} // namespace corvane
