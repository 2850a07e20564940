/*
 * Stands in for a touchpad by playing a recording through a pipe. load reads and parses the text
 * and makes the file's path the device's node, which touchpads hands out and open compares
 * against. The first open turns the events into kernel records and writes them before anyone
 * reads; later ones give an empty pipe. The object keeps the writing end, so a reader waits for
 * more instead of meeting the end of the stream.
 */
#include "platform/host/evdev/RecordedTouchpads.h"

#include "platform/host/evdev/EventStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

namespace corvane {

namespace platform::host {

std::vector<unsigned char> kernelEventRecords(const std::vector<KernelEvent>& events) {
    std::vector<unsigned char> bytes(events.size() * sizeof(input_event));
    for (std::size_t i = 0; i < events.size(); ++i) {
        input_event record{};
        const double whole = std::floor(events[i].time);
        // Splitting at the floor keeps the microseconds from being negative: 12.25 becomes 12 and
        // 250000. Rounding instead of truncating makes up for decimal fractions that a double
        // holds slightly too low.
        record.input_event_sec = static_cast<decltype(record.input_event_sec)>(whole);
        record.input_event_usec = static_cast<decltype(record.input_event_usec)>(
            std::llround((events[i].time - whole) * 1e6));
        record.type = events[i].type;
        record.code = events[i].code;
        record.value = events[i].value;
        std::memcpy(bytes.data() + i * sizeof record, &record, sizeof record);
    }
    return bytes;
}

Result<std::unique_ptr<RecordedTouchpads>> RecordedTouchpads::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{"the touchpad recording " + file.string() + " cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = EventRecording::parse(text.str());
    if (!parsed.ok()) return Error{file.string() + ": " + parsed.error().description};
    auto recording = std::move(parsed).value();
    recording.device.node = file.string();
    recording.device.nodeIdentity = 1;
    return std::unique_ptr<RecordedTouchpads>(new RecordedTouchpads(std::move(recording)));
}

RecordedTouchpads::~RecordedTouchpads() {
    if (writeEnd_ >= 0) ::close(writeEnd_);
}

std::vector<DeviceDescription> RecordedTouchpads::touchpads() { return {recording_.device}; }

std::unique_ptr<EventStream> RecordedTouchpads::open(const DeviceDescription& touchpad) {
    if (touchpad.node != recording_.device.node) return nullptr;
    // A pipe that stays open, as a touchpad stays attached once the fingers lift: the events go
    // in with the first opening only (a restarted program finds the touchpad idle).
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    // Closed only once the new pipe exists, so a failed pipe2 leaves the earlier stream attached.
    // After this the earlier reader meets the end of its pipe.
    if (writeEnd_ >= 0) ::close(writeEnd_);
    writeEnd_ = ends[1];
    if (!played_) {
        played_ = true;
        const auto records = kernelEventRecords(recording_.events);
        // Room for the whole recording, which then needs no writer beside the reader.
        ::fcntl(writeEnd_, F_SETPIPE_SZ, static_cast<int>(std::min<std::size_t>(records.size() + 4096, 1 << 20)));
        ::fcntl(writeEnd_, F_SETFL, O_NONBLOCK);
        std::size_t written = 0;
        // A short write goes on from where it stopped. With nobody reading yet, a blocking write
        // to a full pipe would hang here; O_NONBLOCK makes it fail, and the rest is dropped.
        while (written < records.size()) {
            const ssize_t wrote = ::write(writeEnd_, records.data() + written, records.size() - written);
            if (wrote <= 0) break;
            written += static_cast<std::size_t>(wrote);
        }
    }
    return std::make_unique<RawEventStream>(ends[0]);
}

} // namespace platform::host

} // namespace corvane
