#include "platform/host/evdev/DeviceReader.h"

#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
    int endError = -1;

    DeviceReader::FrameHandler frameHandler() {
        return [this](const std::vector<Touch>& touches, double time) {
            std::lock_guard guard(mutex);
            frames.push_back({touches, time});
        };
    }
    DeviceReader::EndHandler endHandler() {
        return [this](int error) {
            ++ends;
            endError = error;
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
    // Reads the pipe through `read`, when given, instead of ::read.
    std::unique_ptr<DeviceReader> start(platform::host::RawEventStream::ReadFunction read = {}) {
        if (read) pipes.readWith("pipe", std::move(read));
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
        [&](int) { closedAtEnd.set_value(closed.load()); });
    EXPECT_TRUE(closedAtEnd.get_future().get()) << "a node that went away is not held open until the reader stops";
}

} // namespace corvane

namespace corvane {

namespace {

// Reads a device's pipe as a device's reads may go: every third one fails (it would wait, a
// signal broke it off, libevdev found a record cut short, an I/O error), and the others bring at
// most seven bytes, so that records arrive in pieces.
platform::host::RawEventStream::ReadFunction flakyReads(std::atomic<int>& calls) {
    return [&calls](int descriptor, void* buffer, std::size_t size) -> long {
        const int call = ++calls;
        constexpr int errors[] = {EAGAIN, EINTR, EINVAL, EIO};
        if (call % 3 == 0) {
            errno = errors[(call / 3) % 4];
            return -1;
        }
        return ::read(descriptor, buffer, std::min<std::size_t>(size, 7));
    };
}

// Reports of a finger moving on and on, written in blocks, then the pipe closes.
void writeFlood(PipeTouchpads& pipes, int reports) {
    for (int block = 0; block < reports / 500; ++block) {
        std::vector<platform::host::KernelEvent> events;
        for (int i = block * 500; i < (block + 1) * 500; ++i) {
            const double time = 1 + i * 0.001;
            events.push_back({time, EV_ABS, ABS_MT_TRACKING_ID, 1});
            events.push_back({time, EV_ABS, ABS_MT_POSITION_X, -4000 + i % 8000});
            events.push_back({time, EV_SYN, SYN_REPORT, 0});
        }
        pipes.write("pipe", events, 1000 + static_cast<std::size_t>(block % 7) * 13);
    }
    pipes.close("pipe");
}

} // namespace

TEST(DeviceReader, ThreadedReadsPastReadsThatFailOrBringPartOfARecord) {
    PipeReading reading("i2c-three-finger-swipe-left.events");
    auto& [recording, pipes, received] = reading;
    std::atomic<int> calls = 0;
    auto reader = reading.start(flakyReads(calls));
    pipes.write("pipe", recording.events);
    pipes.close("pipe");
    received.ended.get_future().wait();
    reader->stop();
    std::lock_guard guard(received.mutex);
    expectSameFrames(received.frames, evdevFrames(recording));
    EXPECT_EQ(received.ends, 1);
    EXPECT_EQ(received.endError, 0) << "it ended because the other end closed, not for a failed read";
    EXPECT_GT(calls.load(), 100);
}

TEST(DeviceReader, ThreadedADeviceThatFloodsIsReadToItsLastReport) {
    PipeReading reading("usb-palm.events");
    auto& [recording, pipes, received] = reading;
    std::atomic<int> calls = 0;
    auto reader = reading.start(flakyReads(calls));
    // Far more than a read takes, written while the reader reads, in pieces of odd sizes. A
    // reader that gave up early leaves the writer with a broken pipe, which ends its writing.
    constexpr int reports = 20000;
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // clang 14 cannot capture a structured binding: the pipes by a name of their own.
    PipeTouchpads& flooded = pipes;
    std::thread writer([&flooded] {
        try {
            writeFlood(flooded, reports);
        } catch (const std::exception&) {
        }
    });
    received.ended.get_future().wait();
    writer.join();
    std::signal(SIGPIPE, previous);
    reader->stop();
    std::lock_guard guard(received.mutex);
    ASSERT_EQ(received.frames.size(), static_cast<std::size_t>(reports));
    EXPECT_DOUBLE_EQ(received.frames.back().time, 1 + (reports - 1) * 0.001);
    EXPECT_EQ(received.endError, 0);
}

TEST(DeviceReader, ThreadedOnlyADeviceThatWentAwayOrNeverReadsAgainEnds) {
    struct Case {
        int error;
        int reads; // before the reader gives up
    };
    for (const Case c : {Case{ENODEV, 1}, Case{EIO, platform::host::EventStream::maximumFailures}}) {
        PipeReading reading("usb-palm.events");
        auto& [recording, pipes, received] = reading;
        std::atomic<int> calls = 0;
        auto reader = reading.start([&calls, error = c.error](int, void*, std::size_t) -> long {
            ++calls;
            errno = error;
            return -1;
        });
        pipes.write("pipe", recording.events);
        received.ended.get_future().wait();
        reader->stop();
        EXPECT_EQ(received.endError, c.error);
        EXPECT_EQ(calls.load(), c.reads) << c.error;
    }
}

} // namespace corvane
