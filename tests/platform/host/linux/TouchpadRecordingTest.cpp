// Touchpad recordings of real touchpads: `libinput record` files and the project's kernel-event
// text, read as the host reads a touchpad and played through the whole program.
#include "platform/host/evdev/LibinputRecording.h"
#include "platform/host/evdev/TouchpadRecording.h"

#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"
#include "support/EvdevRecordings.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::LibinputRecording;
using platform::host::TouchpadRecording;

// A libinput record file of two devices around `touchpad`'s own lines.
std::string twoDevices(const std::string& touchpadBus) {
    // The bus number is a parameter because it decides the device number and the bus named in
    // messages: 3 is USB, 24 is I2C. Axes 47, 53 and 54 are ABS_MT_SLOT, ABS_MT_POSITION_X and
    // ABS_MT_POSITION_Y. The pad lists no key codes and is accepted through property 0,
    // INPUT_PROP_POINTER.
    return "version: 1\n"
           "ndevices: 2\n"
           "devices:\n"
           "- node: /dev/input/event2\n"
           "  evdev:\n"
           "    name: \"AT Translated Set 2 keyboard\"\n"
           "    id: [17, 1, 1, 43841]\n"
           "    codes:\n"
           "      1: [1, 2, 3]\n"
           "    properties: []\n"
           "  events:\n"
           "  - evdev:\n"
           "    - [0, 0, 1, 2, 1]\n"
           "    - [0, 0, 0, 0, 0]\n"
           "- node: /dev/input/event9\n"
           "  evdev:\n"
           "    name: \"Pad\"\n"
           "    id: [" +
           touchpadBus +
           ", 1, 2, 3]\n"
           "    absinfo:\n"
           "      47: [0, 1, 0, 0, 0]\n"
           "      53: [0, 1000, 0, 0, 10]\n"
           "      54: [0, 500, 0, 0, 10]\n"
           "    properties: [0]\n"
           "  events:\n"
           "  - evdev:\n"
           "    - [5, 250000, 3, 57, 1]\n"
           "    - [5, 250000, 3, 53, 250]\n"
           "    - [5, 250000, 3, 54, 100]\n"
           "    - [5, 250000, 0, 0, 0]\n"
           "  - libinput:\n"
           "    - {type: POINTER_MOTION, time: 5.25}\n"
           "  - evdev:\n"
           "    - [5, 500000, 3, 57, -1]\n"
           "    - [5, 500000, 0, 0, 0]\n";
}

} // namespace

TEST(LibinputRecording, ReadsTheDeviceAndItsEventsAsTheKernelTextHasThem) {
    auto devices = LibinputRecording::parse(evdevRecordingText("i2c-three-finger-swipe-left.yml"));
    ASSERT_TRUE(devices.ok()) << devices.error().description;
    ASSERT_EQ(devices->size(), 1u);
    const auto& recorded = devices->front();
    const auto text = loadEvdevRecording("i2c-three-finger-swipe-left.events");
    EXPECT_EQ(recorded.device.node, "/dev/input/event7");
    // The node is taken over from the record so that a single comparison can cover the rest of the
    // description: name, ids, axes, keys and properties.
    auto description = text.device;
    description.node = recorded.device.node;
    EXPECT_EQ(recorded.device, description);
    // The same events, the times counted from the first one.
    ASSERT_EQ(recorded.events.size(), text.events.size());
    for (std::size_t i = 0; i < text.events.size(); ++i) {
        auto event = text.events[i];
        // The event text starts at 100 seconds and the parsed record at 0. The times are compared
        // with a tolerance, then made equal, so that the exact comparison below is about type,
        // code and value.
        event.time -= 100;
        EXPECT_NEAR(recorded.events[i].time, event.time, 1e-9) << i;
        event.time = recorded.events[i].time;
        EXPECT_EQ(recorded.events[i], event) << i;
    }
}

TEST(LibinputRecording, WhatDoesNotReadNamesItsLine) {
    const std::string head = "version: 1\ndevices:\n- node: /dev/input/event5\n  evdev:\n";
    const std::string events = "  events:\n  - evdev:\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {head + "    name: Pad\n  - x\n", "line 6: end of map not found"},
        {head + "    name: Pad\n---\nversion: 1\n", "line 6: a second document"},
        {head + events + "    - [0, 0, 3, 57\n", "line 8: end of sequence flow not found"},
        {head + events + "    - [0, 0, 3, 57]\n", "line 7: an event is [seconds, microseconds, type, code, value]"},
        {head + events + "    - [0, 1000000, 3, 57, 1]\n",
         "line 7: an event is [seconds, microseconds, type, code, value]"},
        {head + events + "    - [0, 0, 3, 57, 4294967296]\n",
         "line 7: an event is [seconds, microseconds, type, code, value]"},
        {head + events + "    - [0, 0, 3, x, 1]\n", "line 7: an event is [seconds, microseconds, type, code, value]"},
        {head + events + "    - [0, 0, 3, [57], 1]\n",
         "line 7: an event is [seconds, microseconds, type, code, value]"},
        {head + "    absinfo:\n      53: [0, 100, 0, 0]\n",
         "line 6: an axis is [minimum, maximum, fuzz, flat, resolution]"},
        {head + "    absinfo:\n      ABS_X: [0, 100, 0, 0, 1]\n",
         "line 6: an axis is [minimum, maximum, fuzz, flat, resolution]"},
        {head + "    id: [3, 1, 2]\n", "line 5: id is [bus, vendor, product, version]"},
        {head + "    properties: [0, 99]\n", "line 5: properties are a list of property numbers"},
        {"version: 2\ndevices: []\n", "libinput record version 2 is not read (version 1 is)"},
        {"version: 1\n", "no devices"},
        {"devices:\n- evdev: {}\n", "no version: not a libinput record file"},
        {"version: 1\ndevices: " + std::string(5000, '['), "line 2: nested too deep"},
    };
    for (const Case& c : cases) {
        auto parsed = LibinputRecording::parse(c.text);
        // ASSERT_FALSE ends the test before error() is read from a result that has none.
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error().description, c.error) << c.text;
    }
}

TEST(TouchpadRecording, TellsTheKindByTheFirstLineThatSaysSomething) {
    using Kind = TouchpadRecording::Kind;
    // Comments, blank lines, leading spaces and the "---" marker do not decide. "names are not a
    // line" shows that beginning with the letters of `name` is not enough, and "1.5 touches" that
    // a leading number is not enough either.
    const std::pair<std::string, std::optional<Kind>> cases[] = {
        {"# a swipe\n\nversion: 1\n", Kind::libinputRecord},
        {"---\nversion: 1\n", Kind::libinputRecord},
        {"# a swipe\nname Example Touchpad\n", Kind::eventText},
        {"  axis ABS_MT_SLOT 0 4 0\n", Kind::eventText},
        {"100.000000 EV_ABS ABS_MT_SLOT 1\n", Kind::eventText},
        {"{\"t\": 0.5, \"touches\": []}\n", std::nullopt},
        {"# nothing but comments\n\n", std::nullopt},
        {"", std::nullopt},
        {"names are not a line\n", std::nullopt},
        {"1.5 touches\n", std::nullopt},
    };
    for (const auto& [text, kind] : cases) EXPECT_EQ(TouchpadRecording::kindOf(text), kind) << text;
}

TEST(TouchpadRecording, BothKindsOfARecordingMakeTheSameFrames) {
    auto fromYaml = TouchpadRecording::play(evdevRecordingText("i2c-three-finger-swipe-left.yml"),
                                            TouchpadRecording::Kind::libinputRecord);
    auto fromText = TouchpadRecording::play(evdevRecordingText("i2c-three-finger-swipe-left.events"),
                                            TouchpadRecording::Kind::eventText);
    // Both results are checked before either is dereferenced below.
    ASSERT_TRUE(fromYaml.ok() && fromText.ok());
    EXPECT_EQ(fromYaml->touchpads, 1);
    EXPECT_TRUE(fromYaml->diagnostics.empty());
    // The reference frames come from the test support's own helper and keep the recorded times,
    // which start at 100. play() counts from the first event for both kinds, hence the 100 taken
    // off below.
    const auto expected = evdevFrames(loadEvdevRecording("i2c-three-finger-swipe-left.events"));
    ASSERT_EQ(fromYaml->frames.size(), expected.size());
    ASSERT_EQ(fromText->frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fromYaml->frames[i].touches, expected[i].touches) << i;
        EXPECT_EQ(fromYaml->frames[i].device, 1) << "an I2C touchpad is the built-in one";
        EXPECT_NEAR(fromYaml->frames[i].time, expected[i].time - 100, 1e-9) << "times count from the first event";
        EXPECT_EQ(fromText->frames[i].touches, fromYaml->frames[i].touches);
        EXPECT_NEAR(fromText->frames[i].time, fromYaml->frames[i].time, 1e-9);
    }
}

TEST(TouchpadRecording, ADeviceThatIsNoTouchpadSaysSo) {
    auto mouse = TouchpadRecording::play(evdevRecordingText("usb-mouse.yml"), TouchpadRecording::Kind::libinputRecord);
    // A device that is not read is no error: play() succeeds with no touchpads and no frames, and
    // the reason is given as a diagnostic.
    ASSERT_TRUE(mouse.ok()) << mouse.error().description;
    EXPECT_EQ(mouse->touchpads, 0);
    EXPECT_TRUE(mouse->frames.empty());
    EXPECT_EQ(mouse->diagnostics, std::vector<std::string>{"multitouch: \u201cExample USB Optical Mouse\u201d (USB, "
                                                           "/dev/input/event3) is not read: it has no multitouch"});

    // A keyboard beside an external touchpad: the keyboard says so, the touchpad is device 2
    // (libinput's own events are passed over).
    auto both = TouchpadRecording::play(twoDevices("3"), TouchpadRecording::Kind::libinputRecord);
    ASSERT_TRUE(both.ok()) << both.error().description;
    EXPECT_EQ(both->diagnostics, std::vector<std::string>{"multitouch: \u201cAT Translated Set 2 keyboard\u201d (PS/2, "
                                                          "/dev/input/event2) is not read: it has no multitouch"});
    EXPECT_EQ(both->touchpads, 1);
    // Raw (250, 100) on axes up to 1000 and 500 gives x = 0.25 and y = 1 - 0.2 = 0.8. Times count
    // from the pad's own first event, not the keyboard's at 0: 5.25 becomes 0 and 5.5 becomes
    // 0.25. The lifted finger leaves an empty frame, which ends the touch.
    EXPECT_EQ(both->frames, (std::vector<TouchpadRecording::Frame>{{0, 2, {{0.25f, 0.8f, 1}}}, {0.25, 2, {}}}));

    // A touchpad claiming more slots than any has is refused in a recording as on the host.
    std::string greedy = twoDevices("24");
    // The 10 is the length of the text searched for. Slots count from 0, so a highest slot of
    // 99999999 makes the 100000000 slots named in the message.
    greedy.replace(greedy.find("47: [0, 1,"), 10, "47: [0, 99999999,");
    auto refused = TouchpadRecording::play(greedy, TouchpadRecording::Kind::libinputRecord);
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(refused->touchpads, 0);
    // Devices are handled in the order of the file, so the keyboard's line comes first and the
    // pad's is the last.
    EXPECT_EQ(refused->diagnostics.back(),
              "multitouch: \u201cPad\u201d (I2C, /dev/input/event9) is not read: it claims "
              "100000000 contact slots, more than any touchpad has");
}

TEST(TouchpadRecording, ALibinputRecordOfAThreeFingerSwipePlaysThroughTheProgram) {
    auto played = TouchpadRecording::play(evdevRecordingText("i2c-three-finger-swipe-left.yml"),
                                          TouchpadRecording::Kind::libinputRecord);
    ASSERT_TRUE(played.ok());
    // The frames go on from here through the whole program, and `printed` holds what it prints: a
    // start line first, then the gestures.
    auto printed = printedForFrames(*played);
    ASSERT_FALSE(printed.empty());
    // Just the beginning is compared, because the path of the configuration follows it. The device
    // count shows that the recorded pad was taken for one touchpad.
    EXPECT_TRUE(printed.front().starts_with("Corvane: 1 multitouch device(s), config at ")) << printed.front();
    // The swipe runs over many frames but must be reported once.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "gesture: 3-swipe-left"), 1);
}

} // namespace corvane
