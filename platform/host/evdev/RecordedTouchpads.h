#pragma once

#include "ZadizezIved/Result.h"
#include "platform/host/evdev/EventRecording.h"
#include "platform/host/evdev/TouchpadSource.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// One recorded touchpad (the project's kernel-event text) in place of the machine's: it is
// attached from the start and stays attached, and plays its events once, all at once as a device
// that had them queued would, when it is first opened. For trying the whole program, gestures to
// actions, on a machine without a touchpad (the Wayland tests start corvane so). A recording of
// more than about a megabyte of events is cut there. Main thread.
class RecordedTouchpads final : public TouchpadSource {
public:
    // Fails when the file cannot be read or its text does not read (naming the line).
    static Result<std::unique_ptr<RecordedTouchpads>> load(const std::filesystem::path& file);

    ~RecordedTouchpads() override;
    RecordedTouchpads(const RecordedTouchpads&) = delete;
    RecordedTouchpads& operator=(const RecordedTouchpads&) = delete;

    std::vector<DeviceDescription> touchpads() override;
    std::unique_ptr<EventStream> open(const DeviceDescription& touchpad) override;

private:
    explicit RecordedTouchpads(EventRecording recording) : recording_(std::move(recording)) {}

    EventRecording recording_;
    bool played_ = false;
    // The writing end of the pipe the touchpad was last opened on.
    int writeEnd_ = -1;
};

// The kernel's event records (struct input_event) of the events, as a device node gives them.
std::vector<unsigned char> kernelEventRecords(const std::vector<KernelEvent>& events);

} // namespace platform::host

} // namespace corvane
