/*
 * Gives the devices a small context of its own instead of the pipeline, so that each frame looks
 * the pipeline up atomically and teardown can cut later frames off by storing null.
 */
#include "Quillmont/input/GestureInput.h"

namespace corvane {

GestureInput::GestureInput(std::shared_ptr<GesturePipeline> pipeline, Multitouch& multitouch)
    : pipeline_(std::move(pipeline)), multitouch_(multitouch), context_(std::make_shared<FrameContext>()) {
    context_->pipeline.store(pipeline_, std::memory_order_release);
}

GestureInput::~GestureInput() { shutdown(); }

platform::ContactFrameCallback GestureInput::frameCallback() const {
    return {pipeline_->onFrame(), context_.get(), pipeline_->onTouches()};
}

std::shared_ptr<GesturePipeline> GestureInput::pipelineFor(const void* context) {
    if (!context) return nullptr;
    return static_cast<const FrameContext*>(context)->pipeline.load(std::memory_order_acquire);
}

int GestureInput::startDevices() {
    if (shutDown_ || !pipeline_->onFrame()) {
        return 0;
    }
    return multitouch_.start(frameCallback(), context_);
}

void GestureInput::shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    if (pipeline_->onFrame()) {
        multitouch_.stop(frameCallback());
    }
    // Comes after the stop; a frame that loaded the pointer earlier owns a share of the pipeline
    // and finishes on live state.
    context_->pipeline.store(nullptr, std::memory_order_release);
}

} // namespace corvane
