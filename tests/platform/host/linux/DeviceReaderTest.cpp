#include "platform/host/linux/DeviceReader.h"

#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::DeviceReader;

// Frames as the reader thread hands them over, and its end.
struct Received {
    std::mutex mutex;
    std::vector<EvdevFrame> frames;
    std::promise<void> ended;
    int ends = 0;

    DeviceReader::FrameHandler frameHandler() {
        return [this](const std::vector<Touch>& touches, double time) {
            std::lock_guard guard(mutex);
            frames.push_back({touches, time});
        };
    }
    DeviceReader::EndHandler endHandler() {
        return [this] {
            ++ends;
            ended.set_value();
        };
    }
};

void expectSameFrames(const std::vector<EvdevFrame>& got, const std::vector<EvdevFrame>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].touches, expected[i].touches) << "frame " << i;
        EXPECT_NEAR(got[i].time, expected[i].time, 1e-6) << "frame " << i;
    }
}

// A touchpad read from a pipe, and what its reader handed over.
struct PipeReading {
    explicit PipeReading(const std::string& name) : recording(loadEvdevRecording(name)) {
        recording.device.node = "pipe";
        pipes.attach(recording.device);
    }
    std::unique_ptr<DeviceReader> start() {
        return std::make_unique<DeviceReader>(pipes.open(recording.device),
                                              platform::host::touchpadGeometry(recording.device),
                                              received.frameHandler(), received.endHandler());
    }

    platform::host::EventRecording recording;
    PipeTouchpads pipes;
    Received received;
};

} // namespace

TEST(DeviceReader, ThreadedReadsFramesFromAPipeUntilItCloses) {
    PipeReading reading("i2c-three-finger-swipe-left.events");
    auto& [recording, pipes, received] = reading;
    auto reader = reading.start();
    // 100 bytes at a time: most kernel records arrive in two pieces.
    pipes.write("pipe", recording.events, 100);
    pipes.close("pipe");
    received.ended.get_future().wait();
    reader->stop();
    std::lock_guard guard(received.mutex);
    expectSameFrames(received.frames, evdevFrames(recording));
    EXPECT_EQ(received.ends, 1);
}

TEST(DeviceReader, ThreadedStopsWhileWaitingWithoutEnding) {
    PipeReading reading("usb-palm.events");
    auto& received = reading.received;
    {
        auto reader = reading.start();
        reader->stop();
        reader->stop();
    }
    EXPECT_EQ(received.ends, 0);
    EXPECT_TRUE(received.frames.empty());
}

} // namespace corvane
