#pragma once

#include "ZadizezIved/Gesture.h"

namespace corvane {

class DockPinch;
class Store;
class WindowPlacementPreview;

// What the gesture pipeline's main-thread side reaches in the application delegate: the store,
// the Dock pinch, the window-placement preview and the demo overlay. The delegate implements it;
// tests use their own. Main thread only.
class PipelineHost {
public:
    virtual ~PipelineHost() = default;

    virtual Store& store() = 0;
    virtual DockPinch& dockPinch() = 0;
    virtual WindowPlacementPreview& quadrantWindowPreview() = 0;
    // Shows the demo badge of a gesture the fingers perform (when the demo overlay is on).
    virtual void showDemoGesture(const Gesture& gesture) = 0;
};

} // namespace corvane
