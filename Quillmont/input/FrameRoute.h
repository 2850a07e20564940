#pragma once

#include <memory>

namespace corvane {

class Multitouch;
class PipelineHost;

namespace platform {
class Scheduler;
class Workspace;
}

// Where the frame callback takes its time from and sends its results: the main queue (its
// uptime is the system uptime), the workspace (the frontmost application when a held tap comes
// due), the device layer (which device is built in; none: no device is) and the host, held
// weakly: results that arrive once it is gone are dropped.
struct FrameRoute {
    platform::Scheduler& mainQueue;
    platform::Workspace& workspace;
    Multitouch* multitouch = nullptr;
    std::weak_ptr<PipelineHost> host;
};

} // namespace corvane
