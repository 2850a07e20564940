#pragma once

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"

#include <atomic>
#include <memory>

namespace corvane {

// Owns the program's gesture pipeline together with the multitouch devices that feed it, so
// that the two are torn down in the one safe order: the devices stop before the pipeline state
// can go away, and no frame arrives into destroyed state.
//
// The devices call the pipeline's frame function with a context of this input's own, through
// which the function finds the pipeline (pipelineFor()). shutdown() (also run on destruction)
// stops the devices, then empties that context; a frame that finds it empty does nothing, which
// also covers devices that could not be stopped (the device binding keeps the emptied context
// for them). Main thread.
class GestureInput {
public:
    GestureInput(std::shared_ptr<GesturePipeline> pipeline, Multitouch& multitouch);
    ~GestureInput();
    GestureInput(const GestureInput&) = delete;
    GestureInput& operator=(const GestureInput&) = delete;

    GesturePipeline& pipeline() const { return *pipeline_; }
    Multitouch& multitouch() const { return multitouch_; }

    // (Re)starts every device with the pipeline's frame function; the number of devices
    // started. Nothing starts while the pipeline has no frame function or after shutdown.
    int startDevices();
    // Stops the devices, then empties the frame context. Idempotent.
    void shutdown();

    // The callback the devices are started with: the pipeline's frame function with this
    // input's context.
    platform::ContactFrameCallback frameCallback() const;

    // For the frame function, on any thread: the pipeline behind a frame's context; none after
    // shutdown. Holding the returned pointer keeps the state alive for the frame.
    static std::shared_ptr<GesturePipeline> pipelineFor(const void* context);

private:
    // What the devices' callback carries as its context.
    struct FrameContext {
        std::atomic<std::shared_ptr<GesturePipeline>> pipeline;
    };

    std::shared_ptr<GesturePipeline> pipeline_;
    Multitouch& multitouch_;
    std::shared_ptr<FrameContext> context_;
    bool shutDown_ = false;
};

} // namespace corvane
