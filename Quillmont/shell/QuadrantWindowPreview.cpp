#include "Quillmont/shell/QuadrantWindowPreview.h"

namespace corvane {

void QuadrantWindowPreview::update(const std::optional<Gesture>&, Store&) {}

void QuadrantWindowPreview::hide() {}

std::optional<WindowPlacementPreview::Placement> QuadrantWindowPreview::placement(const std::optional<Action>&) const {
    return std::nullopt;
}

} // namespace corvane
