#pragma once

#include "Quillmont/windows/WindowManager.h"

#include <vector>

namespace corvane {

// The windows the minimize-all action minimized, and the relayout that brings back those still
// minimized: what the all-applications actions need of the tiling side, without the rest of the
// store.
class TilingRestore {
public:
    virtual ~TilingRestore() = default;
    // Windows the minimize-all action minimized, for a later repopulation to bring back.
    virtual std::vector<WindowManager::MinimizedWindow>& windowsMinimizedByCorvane() = 0;
    // Asks the window manager to lay out the tiled displays again, handing it the windows this
    // program minimized that are still minimized; those it restores leave the list.
    virtual void repopulateTiling(bool primary, bool secondary, bool useQuadrants) = 0;
};

} // namespace corvane
