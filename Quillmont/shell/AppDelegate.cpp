/*
 * Builds the live controllers and the core that drives them, then passes launch and shutdown on to
 * that core, each at most once.
 */
#include "Quillmont/shell/AppDelegate.h"

#include "Quillmont/input/GestureInput.h"
#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/LiveAppParts.h"

namespace corvane {

// parts_ is declared before core_, so it already exists when the core receives *parts_.
AppDelegate::AppDelegate(const Context& context, AppView& view, const OverlayViews& overlays)
    : parts_(std::make_unique<LiveAppParts>(context.services, context.store, context.input, overlays)),
      core_(std::make_unique<AppCore>(AppCore::Context{context.services, context.store, context.input.pipeline(),
                                                       context.windowManager, context.pinOnTop, context.hotkeys,
                                                       *parts_, view, context.arguments})) {}

// The delegate goes before the parts it drives.
AppDelegate::~AppDelegate() { core_.reset(); }

void AppDelegate::launch() {
    if (launched_) return;
    launched_ = true;
    core_->applicationDidFinishLaunching();
}

void AppDelegate::terminate() {
    // Termination without a launch does nothing and leaves terminated_ unset, so a later launch
    // can still be shut down.
    if (!launched_ || terminated_) return;
    terminated_ = true;
    core_->applicationWillTerminate();
}

} // namespace corvane
