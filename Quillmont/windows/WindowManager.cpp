#include "Quillmont/windows/WindowManager.h"

#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "platform/Accessibility.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <string>

namespace corvane {

namespace {

std::string nameOrNil(const std::optional<platform::RunningApplication>& application) {
    return application && application->name ? *application->name : "nil";
}

}  // namespace

WindowManager& WindowManager::shared() {
    static WindowManager manager(platform::Services::installed());
    return manager;
}

WindowManager::WindowManager(const platform::Services& services)
    : accessibility_(services.requireAccessibility()),
      workspace_(services.requireWorkspace()),
      preferences_(services.requirePreferences()),
      log_(services.requireFiles(), services.requireScheduler()) {}

WindowManager::~WindowManager() = default;

void WindowManager::start() {
    (void)accessibility_.setMessagingTimeout(accessibility_.systemWideElement(), 1.0);
    // The subscription ends with the manager, so the observer never outlives it.
    activationObservation_ = workspace_.observeActivation([this](const platform::RunningApplication& application) {
        if (application.processIdentifier != workspace_.currentProcessIdentifier()) lastApp_ = application;
    });
}

void WindowManager::perform(LentoraAction action) {
    bool trusted = accessibility_.isTrusted();
    log_.write("action=" + std::string(action.rawValue()) + " trusted=" + (trusted ? "true" : "false") +
               " frontmost=" + nameOrNil(workspace_.frontmostApplication()) + " lastApp=" + nameOrNil(lastApp_));
    // Quitting all applications needs no trust; its flow arrives with the quit-all window.
    if (action == LentoraAction::quitAll) return;
    if (!trusted) {
        (void)accessibility_.requestTrust(true);
        return;
    }
    // Placing the focused window, tiling, full screen, restore and freezing arrive with the
    // window actions.
}

std::optional<LentoraWindow> WindowManager::focusedWindow() {
    auto application = workspace_.frontmostApplication();
    if (application && application->processIdentifier == workspace_.currentProcessIdentifier()) application = lastApp_;
    if (!application) {
        log_.write("focusedWindow: no app");
        return std::nullopt;
    }
    AXReader reader(accessibility_);
    auto element = accessibility_.applicationElement(application->processIdentifier);
    auto window = reader.element(element, "AXFocusedWindow");
    if (!window) window = reader.element(element, "AXMainWindow");
    if (window) return LentoraWindow{*window};

    auto error = accessibility_.copyAttributeValue(element, "AXFocusedWindow").error;
    log_.write("focusedWindow: none for " + application->name.value_or("?") + " (AXError " +
               std::to_string(static_cast<std::int32_t>(error)) + ")");
    return std::nullopt;
}

void WindowManager::floatWindow(const LentoraWindow& window) {
    if (!autoTiling_.isOn()) return;
    // The tiling model's preferred primary windows forget it too, once that model exists.
    if (auto number = windowNumber(window)) floatingWindows_.insert(*number);
}

void WindowManager::joinTiling(const LentoraWindow& window, const platform::Screen&, std::int64_t) {
    if (!autoTiling_.isOn()) return;
    if (AXReader(accessibility_).boolean(window.el, "AXFullScreen").value_or(false)) return;
    auto number = windowNumber(window);
    if (!number) return;
    // Entering the display's tiling order and re-tiling arrive with the tiling model.
    floatingWindows_.erase(*number);
}

void WindowManager::refreshAutoTiling() {
    // Re-tiling arrives with the auto-tiler.
}

void WindowManager::configureAutoTiling(const AutoTilingOptions& options) {
    // Repopulating when tiling has just been switched on, and the auto-tiler pass, arrive with
    // the tiling model.
    autoTiling_ = options;
}

std::set<std::uint32_t> WindowManager::repopulate(const std::vector<MinimizedWindow>&, bool, bool, bool) {
    // Showing the windows again and re-placing them arrive with show-all; nothing is restored.
    return {};
}

std::int64_t WindowManager::restore(const SavedWindowLayout&) {
    // Finding and placing the layout's windows arrives with saved layouts; nothing ends in place.
    return 0;
}

double WindowManager::gap() const {
    // Any stored number counts, as the system converts it (an integer 12 reads as 12.0).
    auto stored = LentoraIntegration::preferences(preferences_).object("gap");
    auto number = stored ? stored->numberIncludingBoolean() : std::nullopt;
    return number ? *number : 8.0;
}

std::optional<std::uint32_t> WindowManager::windowNumber(const LentoraWindow& window) const {
    return AXReader(accessibility_).windowNumber(window.el);
}

} // namespace corvane
