#pragma once

#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/KeyCombo.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace corvane {

class IconButton;

namespace platform {
class Scheduler;
}

// The layout menu panel: under the title "ARRANGE WINDOWS" a row of four layouts for all windows
// of a screen, under "FOCUSED WINDOW" a row of six placements for the focused window. A click on
// a button closes the menu the panel sits in and hands the button's action to `onPick` 0.08 s
// later, through the scheduler. It also stands on its own, outside a menu. Main thread.
class LayoutPanel final : public QWidget {
public:
    using Pick = std::function<void(LentoraAction)>;

    // `keyStyle`: how the buttons' tooltips show the hot keys.
    LayoutPanel(Pick onPick, platform::Scheduler& scheduler, QWidget* parent = nullptr,
                KeyComboStyle keyStyle = KeyComboStyle::symbols);

    // Every button, row by row.
    const std::vector<IconButton*>& buttons() const { return buttons_; }
    IconButton* button(LentoraAction action) const;

private:
    std::vector<IconButton*> buttons_;
};

} // namespace corvane
