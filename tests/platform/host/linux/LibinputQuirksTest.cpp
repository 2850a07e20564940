// The system's libinput quirks: which sections are for a touchpad, what they say, and what that
// changes in its contact frames.
#include "platform/host/evdev/ContactFrameAssembler.h"
#include "platform/host/evdev/LibinputQuirks.h"
#include "platform/host/evdev/TouchpadRecording.h"

#include "support/EvdevRecordings.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <filesystem>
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
using platform::host::TouchpadQuirks;
using platform::host::TouchThresholds;

// The recognizer's palm size: contacts above it are a palm.
constexpr float quirkPalmSize = 2.2f;

// Fills in what the tests' Match lines compare (name, bus, vendor and product); the other fields
// keep their defaults.
DeviceDescription quirkPad(std::string name, std::uint16_t bus, std::uint16_t vendor, std::uint16_t product) {
    DeviceDescription device;
    device.name = std::move(name);
    device.bus = bus;
    device.vendor = vendor;
    device.product = product;
    return device;
}

// The second argument to add is the name that starts each problem, as in "test.quirks:7: ...". A
// section that does not read is no failure here: the result holds what did read, and the problems
// beside it.
LibinputQuirks quirksOf(std::string_view text) {
    LibinputQuirks quirks;
    quirks.add(text, "test.quirks");
    return quirks;
}

// The size of each contact of each frame the recording makes with the given quirks.
std::vector<std::vector<float>> sizesWith(const std::string& recording, const LibinputQuirks* quirks) {
    auto played = platform::host::TouchpadRecording::play(readFile(evdevRecordingPath(recording)),
                                                          platform::host::TouchpadRecording::Kind::eventText, quirks);
    // An EXPECT, because gtest's ASSERT macros return nothing and cannot be used in a function
    // with a result. On failure the list comes back empty, and the callers assert the number of
    // frames before they index into it.
    EXPECT_TRUE(played.ok());
    std::vector<std::vector<float>> sizes;
    if (!played.ok()) return sizes;
    for (const auto& frame : played->frames) {
        // A frame without touches gets an empty entry too, so an index here is the index of the
        // frame in the recording.
        sizes.emplace_back();
        for (const Touch& touch : frame.touches) sizes.back().push_back(touch.size);
    }
    return sizes;
}

} // namespace

// Sections add up attribute by attribute, in file order. For the USB pad 0x1d50:0x6122 the first
// section gives pressure 10:8 and palm size 900; the second adds touch size 20:10 and palm
// pressure 150, and its palm size 0 takes the 900 away again, leaving no value rather than a
// threshold of zero.
TEST(LibinputQuirks, SectionsApplyWhenAllTheirMatchesHoldAndLaterOnesWin) {
    const auto quirks = quirksOf(R"(# vendor quirks
[Any Example pad]
MatchUdevType=touchpad
MatchName=*Example ?ouchpad
AttrPressureRange=10:8
AttrPalmSizeThreshold=900

[Example pads on USB, one product of a list]
MatchBus=usb
MatchVendor=0x1D50
MatchProduct=0x0001;0x6122
AttrTouchSizeRange=20:10
AttrPalmSizeThreshold=0
AttrPalmPressureThreshold=150

[A mouse of the same vendor]
MatchUdevType=mouse
MatchVendor=0x1D50
AttrPalmPressureThreshold=7

[By the laptop]
MatchName=*Example*
MatchDMIModalias=dmi:*svnExample:pnBook*
AttrPressureRange=30:25

[By the firmware version, which is not known]
MatchName=*
MatchVersion=0x0800
AttrPressureRange=99:98
)");
    // gtest evaluates the message only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(quirks.problems().empty()) << quirks.problems().front();
    // Counts the sections that read, whether or not they apply to a touchpad: the mouse's and the
    // one with the firmware version are among the five.
    EXPECT_EQ(quirks.sectionCount(), 5u);
    struct Case {
        const char* what;
        DeviceDescription device;
        std::string dmi;
        TouchpadQuirks expected;
    };
    // The expected values stand in the order touch size, pressure, palm size, palm pressure, with
    // nullopt where no section that applies sets one. An empty DMI string fits no MatchDMIModalias
    // pattern, so the laptop's section stays out of those cases.
    const Case cases[] = {
        {"by name only",
         quirkPad("Acme Example Touchpad", BUS_I2C, 1, 2),
         "",
         {std::nullopt, TouchThresholds{10, 8}, 900, std::nullopt}},
        {"the USB product turns the palm size off and adds its own",
         quirkPad("Acme Example Touchpad", BUS_USB, 0x1d50, 0x6122),
         "",
         {TouchThresholds{20, 10}, TouchThresholds{10, 8}, std::nullopt, 150}},
        {"another product",
         quirkPad("Acme Example Touchpad", BUS_USB, 0x1d50, 0x6123),
         "",
         {std::nullopt, TouchThresholds{10, 8}, 900, std::nullopt}},
        {"on the laptop",
         quirkPad("Acme Example Touchpad", BUS_I2C, 1, 2),
         "dmi:bvnX:svnExample:pnBook14:",
         {std::nullopt, TouchThresholds{30, 25}, 900, std::nullopt}},
        {"on another laptop",
         quirkPad("Acme Example Touchpad", BUS_I2C, 1, 2),
         "dmi:bvnX:svnOther:pnBook14:",
         {std::nullopt, TouchThresholds{10, 8}, 900, std::nullopt}},
        {"a name the pattern does not fit", quirkPad("Example Touchpad 2", BUS_USB, 0x1d50, 0x0002), "", {}},
    };
    // A name pattern has to cover the whole name: "*Example ?ouchpad" fits "Acme Example Touchpad"
    // but not "Example Touchpad 2", whose last two characters are left over. That pad's product
    // 0x0002 is not in the list either, so its quirks are empty.
    for (const Case& c : cases) EXPECT_EQ(quirks.forDevice(c.device, c.dmi), c.expected) << c.what;
}

// Only [Good] and [Good too] survive, and both match the pad, so their attributes merge. A Model
// line is accepted and changes nothing in the result. The last section is joined on from pieces to
// get a Match line of 610 bytes, over the limit of 512.
TEST(LibinputQuirks, ASectionWithALineThatDoesNotReadIsLeftOutWholeAndNamed) {
    const auto quirks = quirksOf(R"(AttrPressureRange=1:0
[Good]
MatchName=Pad
AttrPressureRange=10:8
[Up above down]
MatchName=Pad
AttrPressureRange=8:10
[Attribute first]
AttrPalmSizeThreshold=5
MatchName=Pad
[No number]
MatchName=Pad
AttrPalmPressureThreshold=lots
[Beyond 32 bits]
MatchName=Pad
AttrPalmSizeThreshold=4294967296
[No equals sign]
MatchName=Pad
AttrPalmSizeThreshold
[No matches]
AttrPalmSizeThreshold=5
[Unclosed
MatchName=Pad
AttrPalmSizeThreshold=5
[Something else]
MatchName=Pad
Hello=1
[Good too]
MatchName=Pad
ModelSomething=1
AttrPalmSizeThreshold=700
)" + std::string("[Too long]\nMatchName=") +
                                 std::string(600, '*') + "\nAttrPalmSizeThreshold=5\n");
    EXPECT_EQ(quirks.sectionCount(), 2u);
    EXPECT_EQ(quirks.forDevice(quirkPad("Pad", BUS_I2C, 1, 2)),
              (TouchpadQuirks{std::nullopt, TouchThresholds{10, 8}, 700, std::nullopt}));
    const std::vector<std::string> problems{
        "test.quirks:1: a line outside a section",
        "test.quirks:7: AttrPressureRange is not \"down:up\" with down at least up",
        "test.quirks:10: a Match line after the section's attributes",
        "test.quirks:13: AttrPalmPressureThreshold is not a whole number",
        "test.quirks:16: AttrPalmSizeThreshold is not a whole number",
        "test.quirks:19: a line without \"=\"",
        "test.quirks:22: a section without Match lines",
        "test.quirks:22: a section name without \"]\"",
        "test.quirks:27: a line that is no Match, Model or Attr line",
        "test.quirks:33: a line longer than 512 bytes",
    };
    EXPECT_EQ(quirks.problems(), problems);
}

TEST(LibinputQuirks, TheInstalledFilesReadWithoutProblemsAndKnowAppleTrackpads) {
    // scripts/deps installs them (libinput-bin).
    ASSERT_TRUE(std::filesystem::exists("/usr/share/libinput")) << "libinput-bin is not installed";
    const auto quirks = LibinputQuirks::installed();
    // The number of sections depends on the installed package, so only a lower bound is checked.
    EXPECT_GT(quirks.sectionCount(), 50u);
    EXPECT_TRUE(quirks.problems().empty()) << quirks.problems().front();
    const auto magicTrackpad2 = quirks.forDevice(
        quirkPad("Apple Inc. Magic Trackpad 2", BUS_BLUETOOTH, 0x05ac, 0x0265));
    EXPECT_EQ(magicTrackpad2.touchSize, (TouchThresholds{20, 10}));
    EXPECT_EQ(magicTrackpad2.palmSize, 900);
    // A pad no installed section is meant for has to come out empty; a Match line that is read too
    // loosely would show here.
    EXPECT_TRUE(quirks.forDevice(quirkPad("Example I2C Touchpad", BUS_I2C, 0x1234, 0x5678)).empty());
}

TEST(LibinputQuirks, APalmSizeThresholdDecidesWhatIsAPalmInsteadOfTheGeneralRule) {
    // usb-palm.events: a fingertip (touch major 450), the heel of a hand beside it (1600), then a
    // contact the device calls a palm (400).
    const auto general = sizesWith("usb-palm.events", nullptr);
    ASSERT_EQ(general.size(), 5u);
    // Frame 1 holds the fingertip at index 0 and the heel at index 1; the checks below rely on
    // that order.
    ASSERT_EQ(general[1].size(), 2u);
    EXPECT_LT(general[1][0], quirkPalmSize);
    EXPECT_GT(general[1][1], quirkPalmSize) << "the heel is a palm by its size";

    // The threshold is in the device's own touch major units, while the sizes compared are on the
    // recognizer's scale. With 2000 the heel's 1600 is below it and has to come out under 2.2.
    const auto large = quirksOf("[Pad]\nMatchName=Example USB Trackpad\nAttrPalmSizeThreshold=2000\n");
    const auto withLarge = sizesWith("usb-palm.events", &large);
    ASSERT_EQ(withLarge.size(), 5u);
    EXPECT_LT(withLarge[1][1], quirkPalmSize) << "under the pad's own threshold the heel is no palm";
    // This contact's 400 is far below 2000, so its size alone would not make it a palm: the
    // device's own word counts whatever the threshold.
    EXPECT_GT(withLarge[3][1], quirkPalmSize) << "what the device calls a palm stays one";

    // The other direction: the fingertip's 450 is above 420, so a contact the general rule takes
    // for a finger becomes a palm.
    const auto small = quirksOf("[Pad]\nMatchName=Example USB Trackpad\nAttrPalmSizeThreshold=420\n");
    const auto withSmall = sizesWith("usb-palm.events", &small);
    ASSERT_EQ(withSmall.size(), 5u);
    EXPECT_GT(withSmall[0][0], quirkPalmSize) << "over the pad's own threshold the fingertip is a palm";

    const auto otherPad = quirksOf("[Pad]\nMatchName=Another Trackpad\nAttrPalmSizeThreshold=420\n");
    // Quirks that are loaded but do not match the pad have to give exactly the sizes of no quirks
    // at all.
    EXPECT_EQ(sizesWith("usb-palm.events", &otherPad), general);
}

TEST(LibinputQuirks, RangesSayWhenAContactTouchesWithRoomBetweenDownAndUp) {
    struct Case {
        const char* what;
        std::uint16_t code;
        bool pressureAxis;
        std::optional<platform::host::AxisRange> touchMajor;
        TouchpadQuirks quirks;
        // The number of contacts in each frame made, not in each report. Six values give four
        // entries with 10:8: the 5 and the second 9 come while nothing touches and make no frame,
        // and the 7 makes one empty frame that says the contact has ended.
        std::vector<std::size_t> counts;
    };
    const platform::host::AxisRange major{0, 255, 0};
    TouchpadQuirks pressureRange;
    pressureRange.pressure = TouchThresholds{10, 8};
    TouchpadQuirks touchSizeRange;
    touchSizeRange.touchSize = TouchThresholds{10, 8};
    // Values 5, 10, 9, 7, 9, 12: with 10:8 the contact begins at 10, holds at 9, ends at 7 and
    // begins again only at 12.
    const Case cases[] = {
        {"pressure range", ABS_MT_PRESSURE, true, std::nullopt, pressureRange, {1, 1, 0, 1}},
        {"touch-size range", ABS_MT_TOUCH_MAJOR, false, major, touchSizeRange, {1, 1, 0, 1}},
        {"no quirk: every contact", ABS_MT_PRESSURE, true, std::nullopt, {}, {1, 1, 1, 1, 1, 1}},
        {"a pressure range on a pad without pressure",
         ABS_MT_PRESSURE,
         false,
         std::nullopt,
         pressureRange,
         {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        TouchpadGeometry geometry{{0, 1000, 10}, {0, 1000, 10}, c.touchMajor, 2, 5};
        geometry.pressure = c.pressureAxis;
        geometry.quirks = c.quirks;
        // A new assembler for each case, since whether a contact is down is remembered from report
        // to report.
        ContactFrameAssembler assembler(geometry);
        std::vector<std::size_t> counts;
        double time = 1;
        // The tracking ID opens the contact, but a frame can come only with SYN_REPORT. It is sent
        // once: the contact that ends at 7 and begins again at 12 keeps its ID throughout.
        EXPECT_FALSE(assembler.feed({time, EV_ABS, ABS_MT_TRACKING_ID, 1}));
        for (std::int32_t value : {5, 10, 9, 7, 9, 12}) {
            time += 0.01;
            assembler.feed({time, EV_ABS, c.code, value});
            if (assembler.feed({time, EV_SYN, SYN_REPORT, 0})) counts.push_back(assembler.touches().size());
        }
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

// The threshold itself is still a finger: 150 keeps the size 1, and 151 gets the palm's size. Both
// reports belong to one contact, so a finger can turn into a palm while it is down. No pressure
// range is set, so the contact touches from the first report.
TEST(LibinputQuirks, APalmPressureThresholdMakesAPressingContactAPalm) {
    TouchpadGeometry geometry{{0, 1000, 10}, {0, 1000, 10}, std::nullopt, 2, 5};
    geometry.pressure = true;
    geometry.quirks.palmPressure = 150;
    ContactFrameAssembler assembler(geometry);
    std::vector<float> sizes;
    assembler.feed({1, EV_ABS, ABS_MT_TRACKING_ID, 1});
    for (std::int32_t pressure : {150, 151}) {
        assembler.feed({1, EV_ABS, ABS_MT_PRESSURE, pressure});
        ASSERT_TRUE(assembler.feed({1, EV_SYN, SYN_REPORT, 0}));
        sizes.push_back(assembler.touches().at(0).size);
    }
    EXPECT_EQ(sizes, (std::vector<float>{1, ContactFrameAssembler::palmToolSize}));
}

} // namespace corvane
