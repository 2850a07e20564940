// Touchpads that stop being read and come back, and nodes that cannot be read for a reason of
// their own: what the program does, and what it says.
#include "Quillmont/actions/Store.h"
#include "Quillmont/replay/ReplaySession.h"
#include "platform/host/evdev/DeviceNodeTouchpads.h"
#include "platform/host/evdev/EvdevMultitouch.h"
#include "platform/host/evdev/UdevTouchpadRegistry.h"
#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::DeviceDescription;
using platform::host::DeviceNodeTouchpads;
using platform::host::EvdevMultitouch;
using platform::host::UdevTouchpadRegistry;

// Lines said from the readers' threads.
struct SaidLines {
    std::mutex mutex;
    std::vector<std::string> lines;

    void add(std::string line) {
        std::lock_guard guard(mutex);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> all() {
        std::lock_guard guard(mutex);
        return lines;
    }
};

// Every descriptor this process may still open is taken until the object goes, the limit lowered
// to what is open now: the next open fails with EMFILE.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        rlimit lowered = before_;
        lowered.rlim_cur = std::min<rlim_t>(before_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (first >= 0) taken_.push_back(first);
        for (int taken = ::dup(first); taken >= 0; taken = ::dup(first)) taken_.push_back(taken);
        error_ = errno;
    }
    ~DescriptorsTaken() {
        for (int taken : taken_) ::close(taken);
        ::setrlimit(RLIMIT_NOFILE, &before_);
    }
    int error() const { return error_; }

private:
    rlimit before_{};
    std::vector<int> taken_;
    int error_ = 0;
};

} // namespace

TEST(TouchpadComeback, ThreadedATouchpadWhoseReadingEndedIsReadAgainAtTheSameNode) {
    auto recording = loadEvdevRecording("i2c-three-finger-swipe-left.events");
    const std::string node = "/dev/input/event6";
    recording.device.node = node;
    PipeTouchpads pipes;
    SaidLines said;
    UdevTouchpadRegistry registry(pipes, UdevTouchpadRegistry::Watch::never);
    // As the host wires them.
    EvdevMultitouch framework(pipes, [&](const DeviceDescription& touchpad, int error) {
        said.add(EvdevMultitouch::goneLine(touchpad, error));
        registry.forget(touchpad);
    });
    std::vector<std::string> printed;
    Recording::TextSource noRecording("");
    auto session = ReplaySession::create(noRecording, {.multitouch = &framework, .registry = &registry},
                                         [&printed](std::string_view line) { printed.emplace_back(line); });
    ASSERT_TRUE(session.ok());
    auto& program = **session;
    auto tick = [&] { program.desktop().scheduler().advance(0.5); };
    auto swipes = [&] { return std::count(printed.begin(), printed.end(), "gesture: 3-swipe-left"); };

    program.launch();
    pipes.attach(recording.device);
    tick();
    ASSERT_EQ(program.store().deviceCount(), 1);
    for (int round = 1; round <= 3; ++round) {
        // A swipe, then the reading ends (a flood broke it off, its pipe closed) while the node
        // stays as it was: the device list does not change.
        pipes.write(node, recording.events);
        pipes.close(node);
        framework.waitUntilIdle();
        pipes.reconnect(node);
        tick();
        EXPECT_EQ(swipes(), round);
        EXPECT_EQ(program.store().deviceCount(), 1);
    }
    const std::string gone =
        "multitouch: \u201cExample I2C Touchpad\u201d (I2C, /dev/input/event6) stopped sending "
        "(its events ended); it is read again when it is back";
    EXPECT_EQ(said.all(), std::vector<std::string>(3, gone));
}

TEST(TouchpadComeback, ANodeThatCannotBeReadSaysItsRealReason) {
    const std::string folder = "/dev/input";
    struct Case {
        int error;
        std::string line;
    };
    const Case cases[] = {
        {EACCES,
         "multitouch: 2 of 9 input devices under /dev/input cannot be read (Permission denied); trackpads "
         "need read access, usually membership of the \u201cinput\u201d group"},
        {EMFILE,
         "multitouch: 2 of 9 input devices under /dev/input cannot be read (Too many open files): Corvane has "
         "run out of file descriptors"},
        {ENFILE,
         "multitouch: 2 of 9 input devices under /dev/input cannot be read (Too many open files in system): "
         "the system has run out of file descriptors"},
        {ENOMEM,
         "multitouch: 2 of 9 input devices under /dev/input cannot be read (Cannot allocate memory): there is "
         "not enough memory to describe them; a device that claims billions of contact slots asks for that "
         "much"},
        {ENOTTY, "multitouch: 2 of 9 input devices under /dev/input cannot be read (Inappropriate ioctl for device)"},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceNodeTouchpads::unreadableLine(2, 9, folder, c.error), c.line);
}

TEST(TouchpadComeback, RunningOutOfDescriptorsIsSaidAsThat) {
    // Event nodes that are plain files: listing and opening them works, until no descriptor is
    // left. (Each node's own reasons are the same words: see above.)
    const auto folder = std::filesystem::temp_directory_path() / ("corvane-nodes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"event0", "event1"}) std::ofstream(folder / name) << "";
    std::vector<std::string> said;
    DeviceNodeTouchpads touchpads([&said](std::string_view line) { said.emplace_back(line); }, folder);
    DeviceDescription pad;
    pad.name = "Pad";
    pad.bus = BUS_I2C;
    pad.node = (folder / "event0").string();
    {
        DescriptorsTaken taken;
        ASSERT_EQ(taken.error(), EMFILE);
        EXPECT_TRUE(touchpads.touchpads().empty());
        // A touchpad listed before cannot be opened for reading now; said once.
        EXPECT_EQ(touchpads.open(pad), nullptr);
        EXPECT_EQ(touchpads.open(pad), nullptr);
    }
    // With descriptors again the nodes open, and are no event devices: another reason, said too.
    EXPECT_TRUE(touchpads.touchpads().empty());
    std::filesystem::remove_all(folder);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0], "multitouch: the input devices under " + folder.string() +
                           " cannot be listed (Too many open files): Corvane has run out of file descriptors");
    EXPECT_EQ(said[1], "multitouch: \u201cPad\u201d (I2C, " + pad.node +
                           ") cannot be opened (Too many open files): Corvane has run out of file descriptors");
    EXPECT_EQ(said[2], "multitouch: 2 of 2 input devices under " + folder.string() +
                           " cannot be read (Inappropriate ioctl for device)");
}

} // namespace corvane
