#pragma once

#include "Quillmont/input/WindowPlacementPreview.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// A window-placement preview that records what it is asked to show. Actions whose keys are one
// of the window manager's placement shortcuts (a few, as text) have a placement.
class RecordingPreview final : public WindowPlacementPreview {
public:
    void update(const std::optional<Gesture>& gesture, Store&) override {
        updates.push_back(gesture ? gesture->name() : "none");
    }
    void hide() override { ++hides; }
    std::optional<Placement> placement(const std::optional<Action>& action) const override {
        if (!action || !action->keys) return std::nullopt;
        if (*action->keys == "ctrl+opt+left") return Placement{.kind = Placement::Kind::half};
        if (*action->keys == "ctrl+opt+return") return Placement{.kind = Placement::Kind::maximize};
        return std::nullopt;
    }

    // The gestures handed to update(), by name ("none" for none).
    std::vector<std::string> updates;
    int hides = 0;
};

} // namespace corvane
