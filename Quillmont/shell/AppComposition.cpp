/*
 * Creates the program's main parts in the order of their dependencies and takes them down again.
 * The constructor joins the window manager with the freeze controller and the hot keys before the
 * store is built. context() then lends the parts to the delegate, while this object stays their
 * owner.
 */
#include "Quillmont/shell/AppComposition.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/FrameDispatch.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/Services.h"

#include <utility>

namespace corvane {

AppComposition::AppComposition(const platform::Services& services)
    : services_(services),
      pipeline_(std::make_shared<GesturePipeline>(&FrameDispatch::onFrame, &FrameDispatch::onTouches)),
      multitouch_(std::make_unique<Multitouch>(services.requireMultitouch())),
      input_(std::make_unique<GestureInput>(pipeline_, *multitouch_)),
      windowManager_(std::make_unique<WindowManager>(services)),
      pinOnTop_(std::make_unique<PinOnTop>(services, *windowManager_)),
      hotkeys_(std::make_unique<Hotkeys>(services, *windowManager_)) {
    // Set afterwards because both objects are constructed from the window manager, so they could
    // not be passed to its constructor.
    windowManager_->setFrozenWindows(*pinOnTop_);
    windowManager_->setHotkeys(*hotkeys_);
    store_ = std::make_unique<Store>(services, *pipeline_, *windowManager_, *pinOnTop_);
}

AppComposition::~AppComposition() {
    // The trackpads stop before the parts that their frames reach go.
    input_->shutdown();
    // Goes before the pipeline, window manager and freeze controller it was built with.
    store_.reset();
}

AppDelegate::Context AppComposition::context(std::vector<std::string> arguments) {
    return {services_, *store_, *input_, *windowManager_, *pinOnTop_, *hotkeys_, std::move(arguments)};
}

} // namespace corvane
