// Every touchpad libinput reads: pads without INPUT_PROP_POINTER, semi-MT pads whose slots hold a
// box rather than fingers, pads that sense fingers hovering above them.
#include "platform/host/evdev/ContactFrameAssembler.h"
#include "platform/host/evdev/DeviceNodeTouchpads.h"
#include "platform/host/evdev/TouchpadRecording.h"
#include "platform/sim/TemporaryFolder.h"

#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"
#include "support/EvdevRecordings.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::ContactFrameAssembler;
using platform::host::DeviceDescription;
using platform::host::KernelEvent;
using platform::host::LibinputQuirks;
using platform::host::TouchpadGeometry;
using platform::host::TouchpadRecording;

// A device with the given absolute axes (ranges that make sense), keys and properties.
DeviceDescription deviceWith(std::initializer_list<std::uint16_t> axes, std::initializer_list<std::uint16_t> keys,
                             std::initializer_list<unsigned> properties = {}) {
    // Slots run from 0 to 4, so the device claims five contacts; the other axes span 0 to 1000. A
    // believable slot count matters, since a pad that claims far too many slots is refused for
    // that alone.
    DeviceDescription device;
    device.name = "Device";
    for (std::uint16_t code : axes) device.absoluteAxes[code] = {0, code == ABS_MT_SLOT ? 4 : 1000, 0};
    device.keys.insert(keys.begin(), keys.end());
    for (unsigned property : properties) platform::host::addProperty(device, property);
    return device;
}

// The diagnostic lines and gestures the whole program gives for a touchpad recording.
std::vector<std::string> playedLines(const std::string& text, const std::string& configuration) {
    // Two stages: the recording becomes frames and diagnostics, then the frames are written out as
    // text and replayed through a session. Diagnostics go into the result first and gestures after
    // them, so a semi-MT pad's notice stands ahead of its gesture.
    auto played = TouchpadRecording::play(text, TouchpadRecording::Kind::eventText);
    EXPECT_TRUE(played.ok()) << played.error().description;
    // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used where a value is
    // returned. This return keeps a failed result from being dereferenced below.
    if (!played.ok()) return {};
    std::vector<std::string> lines = played->diagnostics;
    std::string frames;
    for (const auto& frame : played->frames)
        frames += Recording::touchesLine(frame.time, frame.device, frame.touches) + "\n";
    Recording::TextSource source(frames);
    ReplaySession::Options options;
    options.configuration = configuration;
    auto session = ReplaySession::create(source, options, [&lines](std::string_view line) {
        // The callback appends to `lines` while the session runs. Whatever else the session prints
        // is dropped, so callers can compare the whole result with a list of gestures.
        if (line.starts_with("gesture: ")) lines.emplace_back(line);
    });
    EXPECT_TRUE(session.ok()) << session.error().description;
    if (session.ok()) {
        EXPECT_TRUE((*session)->run().ok());
    }
    return lines;
}

std::string twoFingerConfiguration() { return readFile(evdevRecordingPath("two-finger.config.json")); }

std::string recordingText(const std::string& name) { return readFile(evdevRecordingPath(name)); }

// The same events as a pad whose slots hold fingers: what a reader that took the box's corners
// for fingers would make of them.
std::string readAsFingers(std::string text) {
    // The text must contain this property: were it not found, replace() would throw
    // std::out_of_range. The first occurrence alone is replaced; name, axes and events stay the
    // same, so a different outcome comes from the property.
    const std::string semiMt = "property INPUT_PROP_SEMI_MT";
    text.replace(text.find(semiMt), semiMt.size(), "property INPUT_PROP_POINTER");
    return text;
}

std::vector<std::vector<Touch>> framesOf(const TouchpadGeometry& geometry, const std::vector<KernelEvent>& events) {
    // One assembler takes the whole list, because slots and keys keep their state from one report
    // to the next. touches() is read when feed() returns true, so a report that makes no frame
    // leaves no entry, and the result can be shorter than the number of reports.
    ContactFrameAssembler assembler(geometry);
    std::vector<std::vector<Touch>> frames;
    for (const KernelEvent& event : events) {
        if (assembler.feed(event)) frames.push_back(assembler.touches());
    }
    return frames;
}

} // namespace

TEST(TouchpadKinds, TouchpadsAreWhatLibinputTakesForOneAndEachRefusalNamesItsReason) {
    // `touchpadDevice` and `why` answer separate questions: whether the device is a touchpad at
    // all, and what keeps it from being read. An empty `why` means that it is read.
    struct Case {
        const char* what;
        DeviceDescription device;
        bool touchpadDevice;
        std::optional<std::string> why;
    };
    // A named initializer_list keeps its array alive as long as itself, so the cases below can
    // pass these lists by value. This one has the slot axis; the single-touch and type-A cases
    // spell out shorter lists without it.
    const std::initializer_list<std::uint16_t> multitouch{ABS_X, ABS_Y, ABS_MT_SLOT, ABS_MT_POSITION_X,
                                                          ABS_MT_POSITION_Y};
    const std::initializer_list<std::uint16_t> fingerKeys{BTN_LEFT, BTN_TOOL_FINGER, BTN_TOUCH, BTN_TOOL_DOUBLETAP};
    // Most refused cases differ from a readable pad by one trait. The pointer pad without keys and
    // the mouse both carry INPUT_PROP_POINTER, so it is the multitouch axes that part them. The
    // single-touch and type-A pads are touchpads and still have a reason for not being read.
    const Case cases[] = {
        {"today's pad", deviceWith(multitouch, fingerKeys, {INPUT_PROP_POINTER, INPUT_PROP_BUTTONPAD}), true,
         std::nullopt},
        {"an ALPS pad without INPUT_PROP_POINTER", deviceWith(multitouch, fingerKeys, {INPUT_PROP_SEMI_MT}), true,
         std::nullopt},
        {"an old kernel's pad without properties", deviceWith(multitouch, fingerKeys), true, std::nullopt},
        {"a pointer pad whose keys are not told", deviceWith(multitouch, {}, {INPUT_PROP_POINTER}), true, std::nullopt},
        {"a touch screen", deviceWith(multitouch, fingerKeys, {INPUT_PROP_DIRECT}), false,
         "is a touch screen or tablet"},
        {"a pen tablet's finger node that has the pen too",
         deviceWith(multitouch, {BTN_TOOL_FINGER, BTN_TOUCH, BTN_TOOL_PEN, BTN_STYLUS}), false,
         "is a tablet (it has a pen or another tablet tool)"},
        {"a mouse", deviceWith({}, {BTN_LEFT, BTN_RIGHT}, {INPUT_PROP_POINTER}), false, "has no multitouch"},
        {"a virtual machine's absolute pointer", deviceWith({ABS_X, ABS_Y}, {BTN_LEFT, BTN_TOUCH}), false,
         "is not a touchpad (it lacks BTN_TOOL_FINGER)"},
        {"a finger device without BTN_TOUCH", deviceWith(multitouch, {BTN_TOOL_FINGER}), false,
         "is not a touchpad (it lacks BTN_TOUCH)"},
        {"a single-touch pad", deviceWith({ABS_X, ABS_Y}, fingerKeys), true,
         "has no multitouch (it reports a single contact)"},
        {"a type-A pad", deviceWith({ABS_X, ABS_Y, ABS_MT_POSITION_X, ABS_MT_POSITION_Y}, fingerKeys), true,
         "has no multitouch slots (it speaks the older type-A protocol)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::host::isTouchpadDevice(c.device), c.touchpadDevice) << c.what;
        EXPECT_EQ(platform::host::whyNotRead(c.device), c.why) << c.what;
        // A pad is read when it is a touchpad and nothing speaks against it. The type-A pad gives
        // true for the first and a reason for the second, so isTouchpad must be false.
        EXPECT_EQ(platform::host::isTouchpad(c.device), c.touchpadDevice && !c.why) << c.what;
    }
}

TEST(TouchpadKinds, ARecordedPadWithoutThePointerPropertyIsReadAndASemiMtPadSaysItsLimitOnce) {
    auto played = TouchpadRecording::play(recordingText("semi-mt-two-finger-tap.events"),
                                          TouchpadRecording::Kind::eventText);
    ASSERT_TRUE(played.ok()) << played.error().description;
    EXPECT_EQ(played->touchpads, 1);
    // Comparing the whole vector also proves that the notice comes once, however many frames the
    // recording makes. The parentheses hold just the bus here; the host's own notice, tested
    // further down, adds the device node.
    EXPECT_EQ(played->diagnostics,
              std::vector<std::string>{"multitouch: \u201cCyPS/2 Cypress Trackpad\u201d (PS/2) gives only the box "
                                       "around its fingers (INPUT_PROP_SEMI_MT): taps, holds and swipes are read, "
                                       "pinches, spreads and rotations are not"});
    EXPECT_FALSE(played->frames.empty());
    // A pad without the property that is no semi-MT pad says nothing.
    auto fingers = TouchpadRecording::play(readAsFingers(recordingText("semi-mt-two-finger-tap.events")),
                                           TouchpadRecording::Kind::eventText);
    // Name, axes and events are those of the recording above, so the silence shows that the notice
    // hangs on INPUT_PROP_SEMI_MT.
    ASSERT_TRUE(fingers.ok());
    EXPECT_TRUE(fingers->diagnostics.empty());
}

TEST(TouchpadKinds, ASemiMtTwoFingerTapIsATwoFingerTapThoughItsBoxGrows) {
    const auto lines = playedLines(recordingText("semi-mt-two-finger-tap.events"), twoFingerConfiguration());
    // The count rules out a second tap, and the check of the last line rules out any other gesture
    // after it. The semi-MT notice comes before both.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "gesture: 2-tap"), 1);
    EXPECT_EQ(lines.back(), "gesture: 2-tap");
    // The corners read as fingers spread apart.
    const auto asFingers = playedLines(readAsFingers(recordingText("semi-mt-two-finger-tap.events")),
                                       twoFingerConfiguration());
    // An exact comparison again: no notice, and the growing distance between the corners is taken
    // for a spread. This shows that the recording does contain the movement which the semi-MT
    // reading has to ignore.
    EXPECT_EQ(asFingers, std::vector<std::string>{"gesture: 2-spread"});
}

TEST(TouchpadKinds, ASemiMtTwoFingerScrollIsATwoFingerSwipeNotAPinch) {
    const auto lines = playedLines(recordingText("semi-mt-two-finger-scroll.events"), twoFingerConfiguration());
    // One diagnostic line and one gesture. The size is asserted first because lines[1] would
    // otherwise be read past the end, and it also rules out a pinch following the swipe.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "gesture: 2-swipe-down");
    const auto asFingers = playedLines(readAsFingers(recordingText("semi-mt-two-finger-scroll.events")),
                                       twoFingerConfiguration());
    // Without the semi-MT property the same events give a pinch and no swipe, so the right answer
    // above depends on not measuring the distance between the corners.
    EXPECT_EQ(asFingers, std::vector<std::string>{"gesture: 2-pinch-in"});
}

TEST(TouchpadKinds, AReal2013CypressSemiMtTwoFingerTapIsATwoFingerTap) {
    const auto lines = playedLines(recordingText("cypress-ps2-two-finger-tap.events"), twoFingerConfiguration());
    // Diagnostics precede gestures, so with two lines in all, lines[1] is the last one and nothing
    // follows the tap.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "gesture: 2-tap");
}

TEST(TouchpadKinds, SemiMtFramesCountTheFingersByTheirKeysInARowThatMovesWithTheBox) {
    // Both axes run from 0 to 1000, so a raw position of 200 becomes 0.2. Touches count y upwards
    // while the kernel counts it downwards: a raw y of 100 becomes 0.9.
    TouchpadGeometry geometry{{0, 1000, 10}, {0, 1000, 10}, std::nullopt, 2, 5};
    geometry.semiMt = true;
    // The kernel's slot protocol sends changes alone. Positions before the first ABS_MT_SLOT
    // belong to slot 0, the second report still has three fingers because BTN_TOOL_TRIPLETAP was
    // not released, and the tracking id of -1 ends slot 1, the slot selected last.
    const std::vector<KernelEvent> events{
        // Three fingers on two slots: the box from (200, 400) to (600, 800).
        {1.0, EV_ABS, ABS_MT_TRACKING_ID, 1},
        {1.0, EV_ABS, ABS_MT_POSITION_X, 200},
        {1.0, EV_ABS, ABS_MT_POSITION_Y, 400},
        {1.0, EV_ABS, ABS_MT_SLOT, 1},
        {1.0, EV_ABS, ABS_MT_TRACKING_ID, 2},
        {1.0, EV_ABS, ABS_MT_POSITION_X, 600},
        {1.0, EV_ABS, ABS_MT_POSITION_Y, 800},
        {1.0, EV_KEY, BTN_TOUCH, 1},
        {1.0, EV_KEY, BTN_TOOL_TRIPLETAP, 1},
        {1.0, EV_SYN, SYN_REPORT, 0},
        // The box grows and turns its corners over: only its centre moves, to (500, 500).
        {1.1, EV_ABS, ABS_MT_SLOT, 0},
        {1.1, EV_ABS, ABS_MT_POSITION_X, 900},
        {1.1, EV_ABS, ABS_MT_POSITION_Y, 100},
        {1.1, EV_ABS, ABS_MT_SLOT, 1},
        {1.1, EV_ABS, ABS_MT_POSITION_X, 100},
        {1.1, EV_ABS, ABS_MT_POSITION_Y, 900},
        {1.1, EV_SYN, SYN_REPORT, 0},
        // One finger left: the slot holds it.
        {1.2, EV_ABS, ABS_MT_TRACKING_ID, -1},
        {1.2, EV_KEY, BTN_TOOL_TRIPLETAP, 0},
        {1.2, EV_KEY, BTN_TOOL_FINGER, 1},
        {1.2, EV_SYN, SYN_REPORT, 0},
    };
    const auto frames = framesOf(geometry, events);
    ASSERT_EQ(frames.size(), 3u);
    constexpr float spacing = ContactFrameAssembler::semiMtSpacing;
    // The first box has its raw centre at ((200 + 600) / 2, (400 + 800) / 2) = (400, 600), which
    // is (0.4, 0.4) once y is turned over. The second, from (100, 100) to (900, 900), has its
    // centre at (0.5, 0.5).
    const std::vector<std::pair<float, float>> centres{{0.4f, 0.4f}, {0.5f, 0.5f}};
    for (std::size_t i = 0; i < centres.size(); ++i) {
        ASSERT_EQ(frames[i].size(), 3u) << i;
        for (std::size_t finger = 0; finger < 3; ++finger) {
            // The factor runs through -1, 0 and 1, so the middle finger sits on the centre with
            // one neighbour on each side. For the first frame that gives 0.4 - spacing, 0.4 and
            // 0.4 + spacing, all at the same height.
            EXPECT_NEAR(frames[i][finger].x, centres[i].first + spacing * (static_cast<float>(finger) - 1), 1e-5) << i;
            EXPECT_NEAR(frames[i][finger].y, centres[i].second, 1e-5) << i;
        }
    }
    // With one finger left there is no row and no centre: the touch is slot 0's own last position,
    // raw (900, 100), which was sent in the report before.
    ASSERT_EQ(frames[2].size(), 1u);
    EXPECT_NEAR(frames[2][0].x, 0.9f, 1e-5);
    EXPECT_NEAR(frames[2][0].y, 0.9f, 1e-5);
}

TEST(TouchpadKinds, FingersHoveringAboveAPadThatSensesThemAreNoTouch) {
    const auto recording = loadEvdevRecording("i2c-hovering-three-fingers.events");
    const auto frames = evdevFrames(recording);
    EXPECT_TRUE(frames.empty()) << frames.size() << " frames";
    // The same fingers on the surface make a swipe.
    std::string touching = recordingText("i2c-hovering-three-fingers.events");
    // The 18 characters are the pattern with its newline, which keeps a longer number such as 12
    // from matching. The replacement has the same length and no longer matches, so searching on
    // from the same place comes to an end.
    for (auto at = touching.find("ABS_MT_DISTANCE 1\n"); at != std::string::npos;
         at = touching.find("ABS_MT_DISTANCE 1\n", at))
        touching.replace(at, 18, "ABS_MT_DISTANCE 0\n");
    EXPECT_EQ(playedLines(touching, "{\"3-swipe-left\": {\"keys\": \"cmd+[\"}}"),
              std::vector<std::string>{"gesture: 3-swipe-left"});
    // The configuration is the same as for the touching fingers, so the missing swipe is due to
    // the distance. Empty also means no diagnostic: the pad itself is accepted.
    EXPECT_TRUE(
        playedLines(recordingText("i2c-hovering-three-fingers.events"), "{\"3-swipe-left\": {\"keys\": \"cmd+[\"}}")
            .empty());
}

TEST(TouchpadKinds, OnAPadWithoutSlotPressureContactsTouchOnlyWhileBtnTouchIsDown) {
    struct Case {
        const char* what;
        bool pressureAxis;
        bool touchKeyEvents;
        std::vector<std::size_t> counts;
    };
    // The events hold three reports: finger there, BTN_TOUCH down, finger gone. In the first case
    // the first report makes no frame, which leaves {1, 0}. In the other two the contact counts
    // from the start, which gives {1, 1, 0}.
    const Case cases[] = {
        {"no pressure: the finger hovers until BTN_TOUCH", false, true, {1, 0}},
        {"slot pressure: BTN_TOUCH does not say", true, true, {1, 1, 0}},
        {"BTN_TOUCH never sent: its state is unknown", false, false, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        TouchpadGeometry geometry{{0, 1000, 10}, {0, 1000, 10}, std::nullopt, 2, 5};
        // The pad has the key in all three cases, also in the one where no event for it arrives.
        // That keeps a key known to be up apart from a key whose state was never told.
        geometry.touchKey = true;
        geometry.pressure = c.pressureAxis;
        // BTN_TOUCH is reported as up before the contact starts, so its state is known by the
        // first report. Without that event this would be the unknown state of the third case.
        std::vector<KernelEvent> events{{1.0, EV_KEY, BTN_TOUCH, 0},           {1.0, EV_ABS, ABS_MT_TRACKING_ID, 1},
                                        {1.0, EV_KEY, BTN_TOOL_FINGER, 1},     {1.0, EV_SYN, SYN_REPORT, 0},
                                        {1.1, EV_KEY, BTN_TOUCH, 1},           {1.1, EV_SYN, SYN_REPORT, 0},
                                        {1.2, EV_ABS, ABS_MT_TRACKING_ID, -1}, {1.2, EV_KEY, BTN_TOUCH, 0},
                                        {1.2, EV_SYN, SYN_REPORT, 0}};
        // The SYN_REPORT events stay, so there are still three reports. The second then changes
        // nothing and makes a frame all the same.
        if (!c.touchKeyEvents) std::erase_if(events, [](const KernelEvent& event) { return event.code == BTN_TOUCH; });
        std::vector<std::size_t> counts;
        for (const auto& frame : framesOf(geometry, events)) counts.push_back(frame.size());
        // A hovering contact is none: the report makes no frame, as one without contacts.
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

TEST(TouchpadKinds, TheHostSaysOnceWhyAPadIsNotReadOrWhatItCannotGiveAndGivesEachPadItsQuirks) {
    std::vector<std::string> said;
    platform::sim::TemporaryFolder folder;
    LibinputQuirks quirks;
    // The first two sections both match the pad by name, and the second also needs the machine's
    // DMI string. The last line, the tenth of this text, has no "=", which is what the complaint
    // below points to.
    quirks.add(
        "[Cypress Touchpads]\nMatchUdevType=touchpad\nMatchName=*CyPS/2 Cypress Trackpad\n"
        "AttrPressureRange=10:8\n"
        "[On this laptop]\nMatchName=*Cypress*\nMatchDMIModalias=dmi:*svnExample:*\n"
        "AttrPalmPressureThreshold=200\n"
        "[Broken]\nMatchName\n",
        "vendor.quirks");
    platform::host::DeviceNodeTouchpads host([&said](std::string_view line) { said.emplace_back(line); }, folder.path(),
                                             quirks, "dmi:bvnExample:svnExample:pnBook:");
    // Asked twice on purpose: the comparison that follows allows a single line about the quirks
    // files, so the second call must not repeat it.
    EXPECT_TRUE(host.touchpads().empty());
    EXPECT_TRUE(host.touchpads().empty());
    EXPECT_EQ(said, std::vector<std::string>{"multitouch: 1 line(s) of libinput's quirks files do not read, and "
                                             "their sections are passed over; the first: vendor.quirks:10: a line "
                                             "without \"=\""});
    said.clear();

    // The type-A pad is a copy with its own node and without the slot axis. It keeps the semi-MT
    // property, yet the refusal is the one thing said about it, since the limits of a pad that is
    // not read do not matter.
    DeviceDescription semiMt = loadEvdevRecording("semi-mt-two-finger-tap.events").device;
    semiMt.node = "/dev/input/event6";
    DeviceDescription typeA = semiMt;
    typeA.node = "/dev/input/event7";
    typeA.absoluteAxes.erase(ABS_MT_SLOT);
    DeviceDescription keyboard;
    keyboard.name = "AT Translated Set 2 keyboard";
    keyboard.keys = {KEY_A, KEY_B};
    // The second pass offers the same devices again: the answers must be the same, but no line may
    // be added.
    for (int pass = 0; pass < 2; ++pass) {
        auto admitted = host.admit(semiMt);
        ASSERT_TRUE(admitted.has_value());
        // The thresholds come from one section and the palm pressure from the other, so matching
        // sections add up. The extra parentheses keep the comma inside the braces from splitting
        // the macro's arguments.
        EXPECT_EQ(admitted->quirks.pressure, (platform::host::TouchThresholds{10, 8}));
        EXPECT_EQ(admitted->quirks.palmPressure, 200);
        EXPECT_FALSE(host.admit(typeA).has_value());
        EXPECT_FALSE(host.admit(keyboard).has_value());
    }
    // One line for each pad and none for the keyboard: the host passes over a device that is no
    // touchpad in silence, whereas a played recording does name it.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "multitouch: \u201cCyPS/2 Cypress Trackpad\u201d (PS/2, /dev/input/event6) gives only the "
                        "box around its fingers (INPUT_PROP_SEMI_MT): taps, holds and swipes are read, pinches, "
                        "spreads and rotations are not",
                        "multitouch: \u201cCyPS/2 Cypress Trackpad\u201d (PS/2, /dev/input/event7) is not read: it "
                        "has no multitouch slots (it speaks the older type-A protocol)"}));
}

} // namespace corvane
