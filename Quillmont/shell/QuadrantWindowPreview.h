#pragma once

#include "Quillmont/shell/WindowPlacementPreview.h"

namespace corvane {

// The program's window-placement preview.
//
// For now it shows nothing and knows no placements: the panel, its geometry and the shortcut
// table are still to be built. Until then no three-finger swipe is held back for previewing,
// and the pipeline's calls to update() and hide() are harmless.
class QuadrantWindowPreview final : public WindowPlacementPreview {
public:
    void update(const std::optional<Gesture>& gesture, Store& store) override;
    void hide() override;
    std::optional<Placement> placement(const std::optional<Action>& action) const override;
};

} // namespace corvane
