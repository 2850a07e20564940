// Typing pauses gestures where the keyboards are read from the kernel (Wayland sessions): a key
// on a keyboard stops the touchpad's gestures for the typing interval, a keyboard plugged in
// later counts as well, and this program's own virtual device never does.
#include "Quillmont/replay/ReplaySession.h"
#include "platform/host/evdev/DeviceNodeKeyboards.h"
#include "platform/host/evdev/EvdevInputMonitoring.h"
#include "platform/host/evdev/EvdevMultitouch.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/EvdevRecordings.h"
#include "support/PipeKeyboards.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::DeviceDescription;
using platform::host::KernelEvent;

// The program with a touchpad and keyboards that are pipes; the keyboards are read through the
// evdev input watcher, whose descriptor the test dispatches as the event loop would.
class KeyboardSession {
public:
    // Members are built in the order they are declared, not the order written here, so the pipes
    // exist before the framework and the watcher that take them. The recording's node is renamed
    // before attaching, because swipeAfter() writes to the pipe by that name.
    KeyboardSession()
        : recording_(loadEvdevRecording("i2c-three-finger-swipe-left.events")),
          framework_(touchpads_),
          monitoring_(keyboards_) {
        recording_.device.node = "touchpad";
        touchpads_.attach(recording_.device);
    }

    PipeKeyboards& keyboards() { return keyboards_; }
    platform::host::EvdevInputMonitoring& monitoring() { return monitoring_; }

    // Kept apart from the constructor so that a test can attach keyboards first and have them
    // found at launch. It returns void because ASSERT_TRUE needs that, and a failed assertion
    // leaves only this method, not the test that called it.
    void launch() {
        auto session = ReplaySession::create(noRecording_,
                                             {.configuration = R"({"3-swipe-left": {"keys": "escape"}})",
                                              .multitouch = &framework_,
                                              .inputMonitoring = &monitoring_},
                                             [this](std::string_view line) { printed_.emplace_back(line); });
        ASSERT_TRUE(session.ok());
        session_ = std::move(session).value();
        session_->launch();
    }

    // The keyboard at the node types the events; the watcher reads them.
    void type(const std::string& node, const std::vector<KernelEvent>& events) {
        keyboards_.write(node, events);
        // Dispatching on the test's own thread means the keys have been read by the time type()
        // returns, before any swipe is played.
        monitoring_.dispatch();
    }

    // Plays the swipe `after` seconds from now; whether the program performed it.
    bool swipeAfter(double after) {
        // Moves the program's scheduler forward instead of sleeping, so the gap between typing and
        // swiping is exact and costs no real time.
        session_->desktop().scheduler().advance(after);
        touchpads_.write("touchpad", recording_.events);
        // Ends the touchpad's stream so that the wait below can finish. Nothing here opens it
        // again, so a session is good for one swipe.
        touchpads_.close("touchpad");
        // The frames come in on a reader thread; waiting for it first ensures that run() has the
        // whole swipe to work on.
        framework_.waitUntilIdle();
        EXPECT_TRUE(session_->run().ok());
        // Exactly one line counts as performed: a swipe reported twice gives false, just as one
        // that was held back does.
        return std::count(printed_.begin(), printed_.end(), "gesture: 3-swipe-left") == 1;
    }

private:
    platform::host::EventRecording recording_;
    PipeTouchpads touchpads_;
    PipeKeyboards keyboards_;
    platform::host::EvdevMultitouch framework_;
    platform::host::EvdevInputMonitoring monitoring_;
    std::vector<std::string> printed_;
    Recording::TextSource noRecording_{""};
    // Declared last and therefore destroyed first, while the framework, the watcher and the list
    // of printed lines it refers to still exist.
    std::unique_ptr<ReplaySession> session_;
};

// Appends the parts in the order given, which lets a case wrap a key press between a modifier
// going down and coming up.
std::vector<KernelEvent> joined(std::vector<std::vector<KernelEvent>> parts) {
    std::vector<KernelEvent> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::string keyboardNode = "/dev/input/event3";

} // namespace

struct EvdevTypingCase {
    const char* name;
    std::vector<KernelEvent> typed;
    // Seconds on the program's scheduler from the typing to the swipe.
    double after;
    bool performed;
};

// GoogleTest finds this by its name and prints the case's name in failure messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const EvdevTypingCase& typing, std::ostream* out) { *out << typing.name; }

class EvdevTypingPause : public testing::TestWithParam<EvdevTypingCase> {};

TEST_P(EvdevTypingPause, ThreadedAKeyOnAKeyboardPausesTheSwipeForTheTypingInterval) {
    const EvdevTypingCase& typing = GetParam();
    KeyboardSession host;
    host.keyboards().attach(PipeKeyboards::keyboard(keyboardNode));
    host.launch();
    // Checked before typing: with no keyboard open, the cases that expect a performed swipe would
    // pass without testing anything.
    ASSERT_EQ(host.monitoring().keyboardCount(), 1u);
    host.type(keyboardNode, typing.typed);
    EXPECT_EQ(host.swipeAfter(typing.after), typing.performed);
}

// The events are time, type, code and value, where value 1 is a press, 2 a repeat and 0 a release.
// The first two cases enclose the interval: 0.1 s after a letter the swipe is held back, 0.35 s
// after it the swipe is performed. The other cases keep to 0.1 s, so their result depends only on
// whether the keys count as typing. The function at the end turns each name into part of a test
// name, so names must be letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, EvdevTypingPause,
    testing::Values(EvdevTypingCase{"aLetterThenSwipingAtOnce", PipeKeyboards::keyPress(KEY_A), 0.1, false},
                    EvdevTypingCase{"aLetterThenSwipingAfterTheInterval", PipeKeyboards::keyPress(KEY_A), 0.35, true},
                    // A held key repeats: the pause runs from the last repeat.
                    EvdevTypingCase{"aRepeatingKey",
                                    {{0, EV_KEY, KEY_A, 1},
                                     {0, EV_SYN, SYN_REPORT, 0},
                                     {0, EV_KEY, KEY_A, 2},
                                     {0, EV_SYN, SYN_REPORT, 0}},
                                    0.1,
                                    false},
                    // A shortcut is no typing, nor is a modifier alone.
                    EvdevTypingCase{"aControlShortcut",
                                    joined({{{0, EV_KEY, KEY_LEFTCTRL, 1}, {0, EV_SYN, SYN_REPORT, 0}},
                                            PipeKeyboards::keyPress(KEY_C),
                                            {{0, EV_KEY, KEY_LEFTCTRL, 0}, {0, EV_SYN, SYN_REPORT, 0}}}),
                                    0.1, true},
                    EvdevTypingCase{"aModifierAlone", PipeKeyboards::keyPress(KEY_LEFTSHIFT), 0.1, true},
                    // Once the modifier is up, the next letter is typing again.
                    EvdevTypingCase{"aLetterAfterAShortcut",
                                    joined({{{0, EV_KEY, KEY_RIGHTMETA, 1}, {0, EV_SYN, SYN_REPORT, 0}},
                                            PipeKeyboards::keyPress(KEY_Q),
                                            {{0, EV_KEY, KEY_RIGHTMETA, 0}, {0, EV_SYN, SYN_REPORT, 0}},
                                            PipeKeyboards::keyPress(KEY_W)}),
                                    0.1, false}),
    [](const testing::TestParamInfo<EvdevTypingCase>& info) { return std::string(info.param.name); });

TEST(EvdevKeyboards, ThreadedAKeyboardPluggedInLaterIsRead) {
    KeyboardSession host;
    host.launch();
    EXPECT_EQ(host.monitoring().keyboardCount(), 0u);
    host.keyboards().attach(PipeKeyboards::keyboard(keyboardNode));
    // Attaching makes the keyboard available and this announces it; the watcher takes it up in the
    // dispatch that follows, where the count goes from 0 to 1.
    host.keyboards().plugged();
    host.monitoring().dispatch();
    ASSERT_EQ(host.monitoring().keyboardCount(), 1u);
    host.type(keyboardNode, PipeKeyboards::keyPress(KEY_A));
    EXPECT_FALSE(host.swipeAfter(0.1));
}

TEST(EvdevKeyboards, ThreadedAKeyboardThatGoesIsForgotten) {
    KeyboardSession host;
    host.keyboards().attach(PipeKeyboards::keyboard(keyboardNode));
    host.launch();
    // The closed pipe reads as the end of the device. The watcher notices that when it dispatches
    // and drops the keyboard, so the count falls to 0.
    host.keyboards().close(keyboardNode);
    host.monitoring().dispatch();
    EXPECT_EQ(host.monitoring().keyboardCount(), 0u);
    EXPECT_TRUE(host.swipeAfter(0.1));
}

struct OwnDeviceCase {
    const char* name;
    DeviceDescription device;
    // Whether a letter typed on this device should hold the swipe back, the opposite of the
    // performed flag in the typing cases.
    bool pauses;
};

void PrintTo(const OwnDeviceCase& device, std::ostream* out) { *out << device.name; }

class EvdevOwnDevice : public testing::TestWithParam<OwnDeviceCase> {};

TEST_P(EvdevOwnDevice, ThreadedKeysOfThisProgramsVirtualDeviceNeverPause) {
    KeyboardSession host;
    host.keyboards().attach(GetParam().device);
    host.launch();
    host.type(keyboardNode, PipeKeyboards::keyPress(KEY_A));
    // The expectation is inverted: a device that pauses must leave the swipe unperformed, so
    // pauses = true expects false here.
    EXPECT_EQ(host.swipeAfter(0.1), !GetParam().pauses);
}

// The first two devices share name and bus and differ only in vendor and product, so a check by
// name alone would fail the second case. The third is an ordinary keyboard, for comparison.
INSTANTIATE_TEST_SUITE_P(
    Devices, EvdevOwnDevice,
    testing::Values(
        OwnDeviceCase{"ours",
                      PipeKeyboards::keyboard(keyboardNode, std::string(platform::host::ownVirtualDeviceName),
                                              BUS_VIRTUAL, platform::host::ownVirtualDeviceVendor,
                                              platform::host::ownVirtualDeviceProduct),
                      false},
        // Another program's virtual keyboard, named like ours, is someone typing.
        OwnDeviceCase{"anotherNamedLikeOurs",
                      PipeKeyboards::keyboard(keyboardNode, std::string(platform::host::ownVirtualDeviceName),
                                              BUS_VIRTUAL, 0x1234, 0x5678),
                      true},
        OwnDeviceCase{"aUsbKeyboard", PipeKeyboards::keyboard(keyboardNode), true}),
    [](const testing::TestParamInfo<OwnDeviceCase>& info) { return std::string(info.param.name); });

TEST(EvdevKeyboards, KeyboardsAreReadOnlyWhileATapListens) {
    PipeKeyboards keyboards;
    keyboards.attach(PipeKeyboards::keyboard(keyboardNode));
    platform::host::EvdevInputMonitoring monitoring(keyboards);
    // The keyboard is attached, yet the count stays 0 because no tap has asked for keys.
    EXPECT_EQ(monitoring.keyboardCount(), 0u);
    std::vector<platform::KeyboardEvent> heard;
    // The returned tap keeps the listening alive: keyboards are opened when it is created and let
    // go when it is reset. The list it fills is declared earlier, so it outlives the reference
    // held by the callback.
    auto tap = monitoring.createKeyDownListenTap(
        [&](platform::TapEventType, const platform::KeyboardEvent& event) { heard.push_back(event); });
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(monitoring.keyboardCount(), 1u);
    keyboards.write(keyboardNode, PipeKeyboards::keyPress(KEY_A));
    monitoring.dispatch();
    ASSERT_EQ(heard.size(), 1u);
    // Which key it was is not told.
    EXPECT_EQ(heard[0].keyCode, 0xFFFF);
    EXPECT_TRUE(heard[0].keyDown);
    tap.reset();
    EXPECT_EQ(monitoring.keyboardCount(), 0u);
}

// Follows one folder through its changes: an unreadable node is reported in a single line, and
// only files named like event nodes count as news.
TEST(DeviceNodeKeyboards, NodesThatCannotBeReadAreToldOnceAndTheFolderSaysWhenNodesCome) {
    platform::sim::TemporaryFolder folder;
    // Files that are no event devices read as nodes that cannot be opened as one.
    std::ofstream(folder.path() / "event0") << "";
    // Present from the start to show that other names are left out: the message below says 1 of 1,
    // counting event0 but not this file.
    std::ofstream(folder.path() / "mouse0") << "";
    std::vector<std::string> said;
    platform::host::DeviceNodeKeyboards keyboards([&](std::string_view line) { said.emplace_back(line); },
                                                  folder.path());
    // The folder must already be watched before the files below are created, or takeChanges()
    // would have nothing to report.
    ASSERT_GE(keyboards.changes(), 0);
    EXPECT_FALSE(keyboards.readable());
    EXPECT_TRUE(keyboards.keyboards().empty());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(
        said[0].starts_with("typing pause: 1 of 1 input devices under " + folder.path().string() + " cannot be read ("))
        << said[0];
    // Both files were there before the watch began, so they are no change.
    EXPECT_FALSE(keyboards.takeChanges());
    // A node comes: the folder says so; another kind of file there is no news.
    std::ofstream(folder.path() / "js0") << "";
    EXPECT_FALSE(keyboards.takeChanges());
    std::ofstream(folder.path() / "event7") << "";
    EXPECT_TRUE(keyboards.takeChanges());
    EXPECT_TRUE(keyboards.keyboards().empty());
    // The folder now holds a second node that cannot be read, event7, and the keyboards were
    // listed again, but no second line was said.
    EXPECT_EQ(said.size(), 1u);
}

} // namespace corvane
