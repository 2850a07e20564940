#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class QuitAllWindow;

// What the quit-all checklist window and its unsaved-changes alert look like to the screen. The
// Qt side implements it; tests use a recording view. Main thread.
class QuitAllView {
public:
    struct Alert {
        std::string message;
        std::string informative;
        // In order; the answer names the button by its index.
        std::vector<std::string> buttons;
    };
    // The pressed button's index; none when the alert was dismissed without one.
    using AlertAnswer = std::function<void(std::optional<std::size_t> button)>;

    virtual ~QuitAllView() = default;

    // Builds the checklist window from the controller's rows and switches and shows it in
    // front, centred. The window reports its controls through the controller's inputs.
    virtual void showChecklist(QuitAllWindow& controller) = 0;
    // The rows' ticks or the Quit button changed: show them again.
    virtual void refreshChecklist(QuitAllWindow& controller) = 0;
    // Closes the checklist window (it then reports windowWillClose()).
    virtual void closeChecklist() = 0;
    // Shows the alert without blocking; the answer comes later, once.
    virtual void showAlert(const Alert& alert, AlertAnswer answer) = 0;
};

} // namespace corvane
