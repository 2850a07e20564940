// Posting through a virtual input device of the kernel's (uinput). This machine's kernel has no
// uinput, so the device's records go into a pipe instead (the same writing as on /dev/uinput),
// where the test reads them back as a keyboard's events.
#include "ZadizezIved/KeyCombo.h"
#include "platform/host/evdev/DeviceNodeTouchpads.h"
#include "platform/host/evdev/EventStream.h"
#include "platform/host/evdev/KeyboardSource.h"
#include "platform/host/evdev/UinputEvents.h"

#include <gtest/gtest.h>
#include <cstring>

#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::KernelEvent;
using platform::host::UinputDevice;

// What a device wrote, one event a line ("KEY_LEFTCTRL 1" style numbers: type code value), the
// reports as "SYN".
using Written = std::vector<std::string>;

std::string line(const KernelEvent& event) {
    if (event.type == EV_SYN && event.code == SYN_REPORT) return "SYN";
    return std::to_string(event.type) + " " + std::to_string(event.code) + " " + std::to_string(event.value);
}
std::string key(std::uint16_t code, int value) { return line({0, EV_KEY, code, value}); }

// Devices over pipes; the sends numbered from `failFrom` to `failUntil` (from 1, exclusive
// end) are refused, as a device that does not take a write.
struct PipeUinput {
    int failFrom = 0;
    int failUntil = 0;
    int sends = 0;
    int opened = 0;
    int destroyed = 0;
    std::vector<std::unique_ptr<platform::host::RawEventStream>> readers;

    class Device final : public UinputDevice {
    public:
        Device(int descriptor, PipeUinput& owner) : UinputDevice(descriptor), owner_(owner) {}
        ~Device() override { ++owner_.destroyed; }
        bool send(const std::vector<KernelEvent>& events) override {
            const int number = ++owner_.sends;
            if (number >= owner_.failFrom && number < owner_.failUntil) return false;
            return UinputDevice::send(events);
        }

    private:
        PipeUinput& owner_;
    };

    platform::host::UinputEvents::Open opener() {
        return [this](std::string&) -> std::unique_ptr<UinputDevice> {
            int ends[2];
            if (::pipe(ends) != 0) return nullptr;
            ++opened;
            readers.push_back(std::make_unique<platform::host::RawEventStream>(ends[0]));
            return std::make_unique<Device>(ends[1], *this);
        };
    }

    // What the device made `index`-th wrote so far.
    Written written(std::size_t index = 0) {
        std::vector<KernelEvent> events;
        readers.at(index)->read(events);
        Written lines;
        for (const auto& event : events) lines.push_back(line(event));
        return lines;
    }
};

// Posts a key down and up with the flags, as the program does for an action's keys.
void postKeys(platform::host::UinputEvents& events, std::uint16_t keyCode, std::uint64_t flags) {
    for (bool down : {true, false}) {
        auto event = events.createKeyboardEvent(std::nullopt, keyCode, down);
        event->flags = flags;
        events.post(*event, platform::EventTarget::hidEventTap());
    }
}

constexpr std::uint16_t macT = 17;
constexpr std::uint16_t macA = 0;
const std::uint64_t controlShift = KeyCombo::maskControl | KeyCombo::maskShift;

} // namespace

TEST(UinputEvents, APostedCombinationArrivesInOrderWithItsModifiersReleased) {
    PipeUinput pipes;
    std::vector<std::string> said;
    platform::host::UinputEvents events([&](std::string_view text) { said.emplace_back(text); }, pipes.opener());
    ASSERT_TRUE(events.available());
    postKeys(events, macT, controlShift);
    EXPECT_EQ(pipes.written(),
              (Written{key(KEY_LEFTCTRL, 1), "SYN", key(KEY_LEFTSHIFT, 1), "SYN", key(KEY_T, 1), "SYN", key(KEY_T, 0),
                       "SYN", key(KEY_LEFTSHIFT, 0), "SYN", key(KEY_LEFTCTRL, 0), "SYN"}));
    EXPECT_EQ(events.flagsState(platform::EventSourceState::combinedSessionState), 0u);
    EXPECT_TRUE(said.empty());
}

struct UinputFailureCase {
    const char* name;
    int failFrom;
    int failUntil;
    Written written; // by the first device
    int destroyed;   // devices dropped after the post
};

void PrintTo(const UinputFailureCase& failure, std::ostream* out) { *out << failure.name; }

class UinputFailure : public testing::TestWithParam<UinputFailureCase> {};

TEST_P(UinputFailure, AWriteThatFailsHalfwayReleasesWhatWasPressed) {
    const auto& failure = GetParam();
    PipeUinput pipes;
    pipes.failFrom = failure.failFrom;
    pipes.failUntil = failure.failUntil;
    std::vector<std::string> said;
    platform::host::UinputEvents events([&](std::string_view text) { said.emplace_back(text); }, pipes.opener());
    postKeys(events, macT, controlShift);
    EXPECT_EQ(pipes.written(), failure.written);
    EXPECT_EQ(pipes.destroyed, failure.destroyed);
    EXPECT_EQ(said, std::vector<std::string>{
                        "uinput: the virtual device did not take an event; what it held for it is released"});
    EXPECT_EQ(events.flagsState(platform::EventSourceState::combinedSessionState), 0u);
    // The next combination is posted whole, by a device made again where the first was dropped.
    pipes.failUntil = 0;
    postKeys(events, macA, 0);
    EXPECT_EQ(pipes.written(pipes.opened - 1), (Written{key(KEY_A, 1), "SYN", key(KEY_A, 0), "SYN"}));
    EXPECT_EQ(pipes.opened, 1 + failure.destroyed);
    EXPECT_EQ(said.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, UinputFailure,
    testing::Values(
        // Shift does not go down: Control comes up at once, and T never goes down.
        UinputFailureCase{"theSecondModifier", 2, 3, {key(KEY_LEFTCTRL, 1), "SYN", key(KEY_LEFTCTRL, 0), "SYN"}, 0},
        UinputFailureCase{"theKey",
                          3,
                          4,
                          {key(KEY_LEFTCTRL, 1), "SYN", key(KEY_LEFTSHIFT, 1), "SYN", key(KEY_LEFTSHIFT, 0), "SYN",
                           key(KEY_LEFTCTRL, 0), "SYN"},
                          0},
        // The key's release is refused once: it is released again, then its modifiers.
        UinputFailureCase{"theKeysRelease",
                          4,
                          5,
                          {key(KEY_LEFTCTRL, 1), "SYN", key(KEY_LEFTSHIFT, 1), "SYN", key(KEY_T, 1), "SYN",
                           key(KEY_T, 0), "SYN", key(KEY_LEFTSHIFT, 0), "SYN", key(KEY_LEFTCTRL, 0), "SYN"},
                          0},
        // The device takes nothing more, releases neither: it is dropped, and the kernel releases
        // what a dropped device held.
        UinputFailureCase{"everythingFromTheSecondModifierOn", 2, 1000, {key(KEY_LEFTCTRL, 1), "SYN"}, 1}),
    [](const testing::TestParamInfo<UinputFailureCase>& info) { return std::string(info.param.name); });

TEST(UinputEvents, KeysStillDownAreReleasedWhenTheServiceGoes) {
    PipeUinput pipes;
    {
        platform::host::UinputEvents events({}, pipes.opener());
        auto down = events.createKeyboardEvent(std::nullopt, macT, true);
        down->flags = KeyCombo::maskCommand;
        events.post(*down, platform::EventTarget::hidEventTap());
        EXPECT_EQ(events.flagsState(platform::EventSourceState::combinedSessionState), KeyCombo::maskCommand);
    }
    EXPECT_EQ(pipes.written(), (Written{key(KEY_LEFTMETA, 1), "SYN", key(KEY_T, 1), "SYN", key(KEY_T, 0), "SYN",
                                        key(KEY_LEFTMETA, 0), "SYN"}));
    EXPECT_EQ(pipes.destroyed, 1);
}

TEST(UinputEvents, ClicksAndScrollsBecomeButtonsAndWheelSteps) {
    PipeUinput pipes;
    platform::host::UinputEvents events({}, pipes.opener());
    for (auto type : {platform::MouseEventType::rightMouseDown, platform::MouseEventType::rightMouseUp}) {
        events.post(*events.createMouseEvent(std::nullopt, type, {10, 10}, platform::MouseButton::right),
                    platform::EventTarget::hidEventTap());
    }
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::line, {2, 1}),
                platform::EventTarget::hidEventTap());
    // 25 pixels make two steps, the rest waits for more.
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::pixel, {-25}),
                platform::EventTarget::hidEventTap());
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::pixel, {-5}),
                platform::EventTarget::hidEventTap());
    EXPECT_EQ(pipes.written(),
              (Written{key(BTN_RIGHT, 1), "SYN", key(BTN_RIGHT, 0), "SYN", line({0, EV_REL, REL_WHEEL, 2}),
                       line({0, EV_REL, REL_HWHEEL, -1}), "SYN", line({0, EV_REL, REL_WHEEL, -2}), "SYN",
                       line({0, EV_REL, REL_WHEEL, -1}), "SYN"}));
}

TEST(UinputEvents, WithoutTheNodeNothingIsPostedAndOneLineSaysWhy) {
    std::vector<std::string> said;
    platform::host::UinputEvents events([&](std::string_view text) { said.emplace_back(text); },
                                        [](std::string& error) {
                                            return UinputDevice::create("/nonexistent/uinput", error);
                                        });
    EXPECT_FALSE(events.available());
    postKeys(events, macT, 0);
    EXPECT_EQ(said,
              std::vector<std::string>{
                  "uinput: keys, clicks and scrolls are not posted: /nonexistent/uinput: No such file or directory"});
}

// Where the kernel has uinput and this process may write to it: the device is real, its events
// come out of its own event node, and the keyboards' reader knows it for this program's own.
TEST(UinputEvents, ARealDevicePostsThroughItsEventNodeAndIsKnownForOurs) {
    if (!platform::host::UinputEvents::writable()) GTEST_SKIP() << "no writable /dev/uinput here";
    UinputDevice* made = nullptr;
    platform::host::UinputEvents events({}, [&made](std::string& error) {
        auto device = UinputDevice::create(platform::host::UinputEvents::defaultNode, error);
        made = device.get();
        return device;
    });
    ASSERT_TRUE(events.available());
    ASSERT_NE(made, nullptr);
    const std::string node = made->node();
    ASSERT_FALSE(node.empty());
    int error = 0;
    auto described = platform::host::DeviceNodeTouchpads::describe(node, error);
    ASSERT_TRUE(described) << std::strerror(error);
    EXPECT_TRUE(platform::host::isOwnVirtualDevice(*described));
    EXPECT_FALSE(platform::host::isUsersKeyboard(*described));
    auto stream = platform::host::LibevdevStream::open(node, error);
    ASSERT_NE(stream, nullptr) << std::strerror(error);
    postKeys(events, macT, KeyCombo::maskControl);
    Written keys;
    // The kernel hands the events over at once; a bound in case it does not.
    for (int attempt = 0; attempt < 200 && keys.size() < 4; ++attempt) {
        pollfd wait{stream->descriptor(), POLLIN, 0};
        if (::poll(&wait, 1, 10) <= 0) continue;
        std::vector<KernelEvent> read;
        stream->read(read);
        for (const auto& event : read) {
            if (event.type == EV_KEY) keys.push_back(line(event));
        }
    }
    EXPECT_EQ(keys, (Written{key(KEY_LEFTCTRL, 1), key(KEY_T, 1), key(KEY_T, 0), key(KEY_LEFTCTRL, 0)}));
}

} // namespace corvane
