#include "Quillmont/input/GestureInput.h"

namespace corvane {

GestureInput::GestureInput(std::shared_ptr<GesturePipeline> pipeline, Multitouch& multitouch)
    : pipeline_(std::move(pipeline)), multitouch_(multitouch) {
    GesturePipeline::install(pipeline_);
}

GestureInput::~GestureInput() { shutdown(); }

int GestureInput::startDevices() {
    if (shutDown_ || !pipeline_->onFrame()) {
        return 0;
    }
    return multitouch_.start(pipeline_->onFrame());
}

void GestureInput::shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    if (pipeline_->onFrame()) {
        multitouch_.stop(pipeline_->onFrame());
    }
    if (GesturePipeline::installed() == pipeline_) {
        GesturePipeline::install(nullptr);
    }
}

} // namespace corvane
