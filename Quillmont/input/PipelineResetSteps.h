#pragma once

namespace corvane {

// What has to follow a reset of the gesture pipeline outside the pipeline itself, once
// recognizerLock has been released: the window-placement preview hides, the synthetic Dock pinch
// is cancelled and a running shortcut loop stops, since the touches that drove them are gone
// from the pipeline. The application delegate owns those three and carries the steps out; the
// typing pause and the trackpad-device refresh call them after each reset. The status menu's
// pause reaches the same operations through the menu controller's host, whose names these
// match, so one override in the delegate serves both. Main thread.
class PipelineResetSteps {
public:
    virtual ~PipelineResetSteps() = default;

    virtual void hideQuadrantWindowPreview() = 0;
    // Finishes the pinch with the cancelled phase when a device owns it; otherwise makes any
    // finishing step still on its way stale.
    virtual void cancelDockPinch() = 0;
    virtual void stopShortcutLoop() = 0;

    // The three steps, in this order.
    void afterPipelineReset() {
        hideQuadrantWindowPreview();
        cancelDockPinch();
        stopShortcutLoop();
    }
};

} // namespace corvane
