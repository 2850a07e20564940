#include "platform/host/evdev/DeviceReader.h"

#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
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

TEST(DeviceReader, ThreadedHandsOverEveryFrameOfADeviceThatSendsMoreThanOneReadTakes) {
    PipeReading reading("usb-palm.events");
    auto& [recording, pipes, received] = reading;
    // A finger moving across, report after report, many reads' worth.
    std::vector<platform::host::KernelEvent> events{{0, EV_ABS, ABS_MT_TRACKING_ID, 1}};
    constexpr int reports = 3000;
    for (int i = 0; i < reports; ++i) {
        const double time = 1 + i * 0.001;
        events.push_back({time, EV_ABS, ABS_MT_POSITION_X, -4000 + i});
        events.push_back({time, EV_ABS, ABS_MT_POSITION_Y, 0});
        events.push_back({time, EV_SYN, SYN_REPORT, 0});
    }
    ASSERT_GT(events.size(), 2 * platform::host::EventStream::maximumEventsPerRead);
    auto reader = reading.start();
    pipes.write("pipe", events);
    pipes.close("pipe");
    received.ended.get_future().wait();
    reader->stop();
    std::lock_guard guard(received.mutex);
    ASSERT_EQ(received.frames.size(), static_cast<std::size_t>(reports));
    EXPECT_DOUBLE_EQ(received.frames.back().time, 1 + (reports - 1) * 0.001);
}

namespace {

// A stream that has ended as soon as it is read, and tells when it is closed.
class EndedStream final : public platform::host::EventStream {
public:
    explicit EndedStream(std::atomic<bool>& closed) : closed_(closed), descriptor_(::eventfd(1, EFD_CLOEXEC)) {}
    ~EndedStream() override {
        ::close(descriptor_);
        closed_ = true;
    }
    int descriptor() const override { return descriptor_; }
    Outcome read(std::vector<platform::host::KernelEvent>&) override { return Outcome::ended; }

private:
    std::atomic<bool>& closed_;
    int descriptor_;
};

} // namespace

TEST(DeviceReader, ThreadedClosesTheDeviceAsSoonAsItIsGone) {
    std::atomic<bool> closed = false;
    std::promise<bool> closedAtEnd;
    DeviceReader reader(
        std::make_unique<EndedStream>(closed), {}, [](const std::vector<Touch>&, double) {},
        [&] { closedAtEnd.set_value(closed.load()); });
    EXPECT_TRUE(closedAtEnd.get_future().get()) << "a node that went away is not held open until the reader stops";
}

} // namespace corvane
