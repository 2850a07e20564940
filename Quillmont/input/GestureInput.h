#pragma once

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"

#include <memory>

namespace corvane {

// Owns the program's gesture pipeline together with the multitouch devices that feed it, so
// that the two are torn down in the one safe order: the devices stop before the pipeline state
// can go away, and no frame arrives into destroyed state.
//
// Construction installs the pipeline as the program's (GesturePipeline::installed()).
// shutdown() (also run on destruction) stops the devices, then uninstalls the pipeline; a frame
// callback that finds no installed pipeline does nothing, which also covers devices that could
// not be stopped. Main thread.
class GestureInput {
public:
    GestureInput(std::shared_ptr<GesturePipeline> pipeline, Multitouch& multitouch);
    ~GestureInput();
    GestureInput(const GestureInput&) = delete;
    GestureInput& operator=(const GestureInput&) = delete;

    GesturePipeline& pipeline() const { return *pipeline_; }
    Multitouch& multitouch() const { return multitouch_; }

    // (Re)starts every device with the pipeline's frame callback; the number of devices
    // started. Nothing starts while the pipeline has no frame callback or after shutdown.
    int startDevices();
    // Stops the devices, then uninstalls the pipeline. Idempotent.
    void shutdown();

private:
    std::shared_ptr<GesturePipeline> pipeline_;
    Multitouch& multitouch_;
    bool shutDown_ = false;
};

} // namespace corvane
