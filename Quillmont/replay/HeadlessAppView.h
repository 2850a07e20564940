#pragma once

#include "Quillmont/shell/AppView.h"

namespace corvane {

// The application's windowing side when nobody looks at it: the replay tool runs the program
// without a status item, menus or settings window, so everything the delegate shows goes
// nowhere. Asking to quit changes nothing either: a replay ends when its recording does.
class HeadlessAppView final : public AppView {
public:
    void makeStatusItem(std::string_view symbol, std::string_view accessibilityDescription) override;
    void showStatusMenu(const std::vector<MenuItem>& items) override;
    void installMainMenu(const std::vector<MenuItem>& items) override;
    void showSettingsWindow() override;
    void terminate() override;
};

} // namespace corvane
