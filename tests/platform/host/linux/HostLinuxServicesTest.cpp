/*
 * Checks the Linux host services without a real touchpad or a reachable X display. Touchpad
 * recordings are starting points: a test loads one, changes a few fields and asserts how the
 * verdict, the geometry or the printed line changes. Text recordings go through their parser, and
 * touchpads attached over pipes go through the registry, whose test depends on the order in which
 * devices come and go between its queries. The later tests hand in what the code would otherwise
 * read from its surroundings: environment lookups as functions, a shell candidate as a path in a
 * temporary folder, and an X display by name.
 */
#include "ZadizezIved/KeyCombo.h"
#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/host/evdev/UdevTouchpadRegistry.h"
#include "platform/host/freedesktop/XdgFolders.h"
#include "platform/host/x11/XTestEvents.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::DeviceDescription;
using platform::host::UdevTouchpadRegistry;
using platform::host::XdgFolders;

// The recording supplies everything but the node and the bus, so when two of these are attached,
// any difference between them that the registry reports comes from those two fields.
DeviceDescription palmTouchpad(const std::string& node, std::uint16_t bus) {
    DeviceDescription description = loadEvdevRecording("usb-palm.events").device;
    description.node = node;
    description.bus = bus;
    return description;
}

// Gives nullopt both for an absent property and for one that is not text, so a comparison with the
// expected string fails cleanly in either case and nothing absent is dereferenced.
std::optional<std::string> text(const platform::RegistryService& service, const std::string& key) {
    auto found = service.properties.find(key);
    if (found == service.properties.end() || !found->second.text()) return std::nullopt;
    return *found->second.text();
}

} // namespace

TEST(TouchpadDescription, TellsTouchpadsFromOtherPointingAndTouchDevices) {
    const DeviceDescription pad = loadEvdevRecording("i2c-three-finger-swipe-left.events").device;
    EXPECT_TRUE(platform::host::isTouchpad(pad));
    DeviceDescription screen = pad;
    // A touch screen can report the same multitouch axes as a touchpad, so both property flags are
    // turned round while the axes stay as recorded.
    screen.pointerProperty = false;
    screen.directProperty = true;
    EXPECT_FALSE(platform::host::isTouchpad(screen));
    DeviceDescription singleTouch = pad;
    // Contacts are followed by slot. A device with positions but no slot axis is turned down even
    // though its flags still say touchpad.
    singleTouch.absoluteAxes.erase(ABS_MT_SLOT);
    EXPECT_FALSE(platform::host::isTouchpad(singleTouch));
    // A default description has no axes at all, which shows that the pointer property is not
    // enough by itself.
    DeviceDescription mouse;
    mouse.pointerProperty = true;
    EXPECT_FALSE(platform::host::isTouchpad(mouse));

    // This pad tracks two contacts but counts up to four fingers through its tool keys, so the two
    // numbers must be kept apart. Its x axis runs from 1472 to 5472 at 40 units per millimetre,
    // which is 100 mm.
    const auto geometry = platform::host::touchpadGeometry(
        loadEvdevRecording("ps2-two-slot-three-finger-swipe.events").device);
    EXPECT_EQ(geometry.slotCount, 2);
    EXPECT_EQ(geometry.toolFingerCount, 4);
    EXPECT_EQ(geometry.x, (platform::host::AxisRange{1472, 5472, 40}));
}

TEST(TouchpadDescription, ATouchpadWhoseDescriptionCannotBeRightIsNotRead) {
    const DeviceDescription pad = loadEvdevRecording("i2c-three-finger-swipe-left.events").device;
    constexpr auto most = std::numeric_limits<std::int32_t>::max();
    // One axis to overwrite in an otherwise good description. A nullopt in why means that the
    // device is read despite the odd range.
    struct Case {
        std::uint16_t axis;
        platform::host::AxisRange range;
        std::optional<std::string> why;
    };
    // The slot count is maximum - minimum + 1, so 0 to 31 gives 32, the last count accepted, and 0
    // to 32 gives 33, which is refused. For 0 to 2147483647 the count is 2147483648, which no
    // longer fits a signed 32-bit integer, so the sum needs a wider type. A position axis must
    // have its maximum above its minimum, while a backward touch-major axis is no reason to refuse
    // the device.
    const Case cases[] = {
        {ABS_MT_SLOT, {0, most, 0}, "claims 2147483648 contact slots, more than any touchpad has"},
        {ABS_MT_SLOT, {0, 99'999'999, 0}, "claims 100000000 contact slots, more than any touchpad has"},
        {ABS_MT_SLOT, {0, 32, 0}, "claims 33 contact slots, more than any touchpad has"},
        {ABS_MT_SLOT, {0, 31, 0}, std::nullopt},
        {ABS_MT_SLOT, {0, 0, 0}, std::nullopt},
        {ABS_MT_SLOT, {3, 1, 0}, "has no contact slots (from 3 to 1)"},
        {ABS_MT_SLOT, {0, -1, 0}, "has no contact slots (from 0 to -1)"},
        {ABS_MT_POSITION_X, {5, 5, 12}, "has an empty x axis (from 5 to 5)"},
        {ABS_MT_POSITION_Y, {804, 0, 12}, "has an empty y axis (from 804 to 0)"},
        {ABS_MT_POSITION_X, {std::numeric_limits<std::int32_t>::min(), most, 0}, std::nullopt},
        {ABS_MT_TOUCH_MAJOR, {9, 0, -4}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy; otherwise the bad axis of one case would still be
        // there to decide the next.
        DeviceDescription device = pad;
        device.absoluteAxes[c.axis] = c.range;
        EXPECT_EQ(platform::host::whyNotRead(device), c.why) << c.axis << " " << c.range.maximum;
    }
    DeviceDescription mouse;
    mouse.pointerProperty = true;
    EXPECT_EQ(platform::host::whyNotRead(mouse), "has no multitouch");
    // The slots and axes are good here, so the reason given can only come from the property flags.
    DeviceDescription screen = pad;
    screen.pointerProperty = false;
    screen.directProperty = true;
    EXPECT_EQ(platform::host::whyNotRead(screen), "is a touch screen or tablet");
    DeviceDescription typeA = pad;
    typeA.absoluteAxes.erase(ABS_MT_SLOT);
    EXPECT_EQ(platform::host::whyNotRead(typeA), "has no multitouch slots (it speaks the older type-A protocol)");

    // The line names the device as the device names itself, but it stays one line of text.
    DeviceDescription forged = pad;
    forged.node = "/dev/input/event9";
    forged.bus = BUS_USB;
    // The line break and the lone 0xff byte, which is not valid UTF-8, each come out as U+FFFD.
    // Without that, a device could end the log line with its name and start a second one that
    // looks like a recognised gesture.
    forged.name = "Pad\ngesture: 3-swipe-left\xff";
    forged.absoluteAxes[ABS_MT_SLOT] = {0, 99'999'999, 0};
    // notReadLine takes the reason as a string, so whyNotRead must have given one before it is
    // dereferenced; the slot range set above makes sure of that, with 99999999 + 1 slots.
    EXPECT_EQ(platform::host::notReadLine(forged, *platform::host::whyNotRead(forged)),
              "multitouch: \u201cPad\ufffdgesture: 3-swipe-left\ufffd\u201d (USB, /dev/input/event9) is not read: "
              "it claims 100000000 contact slots, more than any touchpad has");
    // Of the 200 characters 80 are kept and an ellipsis marks the cut. With an empty node the
    // brackets hold the bus alone, with no stray comma.
    forged.name = std::string(200, 'x');
    forged.node.clear();
    EXPECT_EQ(platform::host::deviceLabel(forged), "\u201c" + std::string(80, 'x') + "\u2026\u201d (USB)");
}

TEST(TouchpadDescription, GeometryStaysWithinBoundsWhateverTheDescriptionSays) {
    DeviceDescription pad = loadEvdevRecording("i2c-three-finger-swipe-left.events").device;
    // whyNotRead would refuse this device, but the geometry must hold by itself: the slot count is
    // cut to maximumSlots, so nothing sized by it can grow to two thousand million entries.
    pad.absoluteAxes[ABS_MT_SLOT] = {0, std::numeric_limits<std::int32_t>::max(), 0};
    pad.absoluteAxes[ABS_MT_POSITION_X] = {0, 1000, 0};
    // 1000 units at 1000000 units per millimetre make 0.001 mm. A size that cannot be true is
    // treated as unknown, so the resolution becomes 0, the value evdev uses for an axis that does
    // not state one.
    pad.absoluteAxes[ABS_MT_POSITION_Y] = {0, 1000, 1'000'000}; // a touchpad 1 µm tall
    // Only the resolution is wrong here, so -3 turns into 0 while the range 0 to 255 is kept.
    pad.absoluteAxes[ABS_MT_TOUCH_MAJOR] = {0, 255, -3};
    auto geometry = platform::host::touchpadGeometry(pad);
    EXPECT_EQ(geometry.slotCount, platform::host::maximumSlots);
    EXPECT_EQ(geometry.x.resolution, 0);
    EXPECT_EQ(geometry.y.resolution, 0);
    EXPECT_EQ(geometry.touchMajor, (platform::host::AxisRange{0, 255, 0}));

    // Taken literally, 0 to -7 would be -6 slots. The count never drops below 1 here, the lower
    // end of the same clamp.
    pad.absoluteAxes[ABS_MT_SLOT] = {0, -7, 0};
    pad.absoluteAxes[ABS_MT_TOUCH_MAJOR] = {255, 0, 4};
    geometry = platform::host::touchpadGeometry(pad);
    EXPECT_EQ(geometry.slotCount, 1);
    EXPECT_EQ(geometry.touchMajor, std::nullopt) << "an empty touch-major axis is left out";
}

TEST(TouchpadDescription, TheBusTellsTheBuiltInTrackpad) {
    // The last entry is a bus number with no name of its own: it is written in hexadecimal and
    // counts as external, so an unknown bus does not pass for the built-in trackpad.
    const std::map<std::uint16_t, std::pair<bool, std::string>> cases{
        {BUS_I2C, {true, "I2C"}},          {BUS_I8042, {true, "PS/2"}}, {BUS_RMI, {true, "RMI"}},
        {BUS_SPI, {true, "SPI"}},          {BUS_USB, {false, "USB"}},   {BUS_BLUETOOTH, {false, "Bluetooth"}},
        {BUS_VIRTUAL, {false, "virtual"}}, {0x77, {false, "0x77"}},
    };
    for (const auto& [bus, expected] : cases) {
        EXPECT_EQ(platform::host::isBuiltInBus(bus), expected.first) << expected.second;
        EXPECT_EQ(platform::host::busName(bus), expected.second);
    }
}

TEST(EventRecording, NamesTheLineThatDoesNotRead) {
    auto parsed = platform::host::EventRecording::parse("name Pad\naxis ABS_MT_SLOT 0 4 0\n\n0.5 EV_ABS ABS_NOPE 1\n");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().description, "line 4 does not read: 0.5 EV_ABS ABS_NOPE 1");
    // Numbers may be written in hexadecimal, and an event's value may be a symbolic name, as
    // MT_TOOL_PALM is here. The comment line produces neither an error nor an event.
    auto fine = platform::host::EventRecording::parse("# c\nbus 0x3\n1.25 EV_ABS ABS_MT_TOOL_TYPE MT_TOOL_PALM\n");
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(fine->device.bus, BUS_USB);
    EXPECT_EQ(fine->events, (std::vector<platform::host::KernelEvent>{{1.25, EV_ABS, ABS_MT_TOOL_TYPE, MT_TOOL_PALM}}));
}

TEST(EventRecording, LinesThatCannotBeRightDoNotRead) {
    // Blank lines of any kind of white space are skipped.
    auto blank = platform::host::EventRecording::parse("name Pad\n\v\n \f\t\r\n\v");
    ASSERT_TRUE(blank.ok()) << blank.error().description;
    EXPECT_EQ(blank->device.name, "Pad");
    // Each string is parsed as a whole recording, so a single bad line must fail all of it. The
    // cases cover numbers too wide for their field, signs and prefixes with no digits after them,
    // and times that are negative or not finite; 1e999 overflows a double. In the last one the
    // vertical tab separates two fields, which leaves the event without its code and value.
    const char* refused[] = {
        "axis ABS_MT_SLOT 0 4294967296 0",  // beyond 32 bits
        "axis ABS_MT_SLOT 0 -2147483649 0", // below them
        "0.5 EV_ABS ABS_MT_POSITION_X --9223372036854775808",
        "0.5 EV_ABS ABS_MT_POSITION_X 0x",
        "0.5 EV_ABS ABS_MT_POSITION_X -",
        "nan EV_SYN SYN_REPORT 0",
        "inf EV_SYN SYN_REPORT 0",
        "-1 EV_SYN SYN_REPORT 0",
        "1e999 EV_SYN SYN_REPORT 0",
        "id 0x10000 0x1",
        "bus -1",
        "0.5\vEV_SYN",
    };
    for (const char* line : refused) EXPECT_FALSE(platform::host::EventRecording::parse(line).ok()) << line;
    // These are the accepted neighbours of the refused lines: the exact ends of the 32-bit range,
    // 0x1f read as 31, 2e-3 as 0.002 and -0x10 as -16, with tabs of both kinds between the fields.
    auto fine = platform::host::EventRecording::parse(
        "axis ABS_MT_POSITION_X -2147483648 2147483647 0x1f\n2e-3\vEV_ABS\tABS_MT_POSITION_Y -0x10\n");
    ASSERT_TRUE(fine.ok()) << fine.error().description;
    EXPECT_EQ(fine->device.absoluteAxes.at(ABS_MT_POSITION_X),
              (platform::host::AxisRange{std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max(), 31}));
    EXPECT_EQ(fine->events, (std::vector<platform::host::KernelEvent>{{0.002, EV_ABS, ABS_MT_POSITION_Y, -16}}));
}

TEST(UdevTouchpadRegistry, ReportsTouchpadsWithExternalOnesAsStandIns) {
    PipeTouchpads pipes;
    pipes.attach(palmTouchpad("/dev/input/event4", BUS_I2C));
    pipes.attach(palmTouchpad("/dev/input/event9", BUS_USB));
    // Nothing watches for changes here, yet the queries below see what was attached and detached
    // between them, so a query must look at the pads again and not repeat a stored list.
    UdevTouchpadRegistry registry(pipes, UdevTouchpadRegistry::Watch::never);
    // Another class is answered with an empty list and not with a failure; a caller can tell "none
    // of these" from "could not look".
    EXPECT_EQ(registry.matchingServices("IOHIDDevice"), std::vector<platform::RegistryService>{});
    auto services = registry.matchingServices(UdevTouchpadRegistry::multitouchDeviceClass);
    ASSERT_TRUE(services);
    ASSERT_EQ(services->size(), 2u);
    EXPECT_EQ(text((*services)[0], "Transport"), "I2C");
    // The external pad is presented with the transport Bluetooth although it is on USB. Its real
    // bus stays readable under Bus, so code that needs the truth must ask for that property.
    EXPECT_EQ(text((*services)[1], "Transport"), "Bluetooth");
    EXPECT_EQ(text((*services)[1], "Bus"), "USB");
    EXPECT_EQ(text((*services)[1], "Node"), "/dev/input/event9");
    EXPECT_NE((*services)[0].entryID, (*services)[1].entryID);

    // The same touchpads keep their identifiers; one plugged in again elsewhere gets a new one.
    auto again = registry.matchingServices(UdevTouchpadRegistry::multitouchDeviceClass);
    EXPECT_EQ(again, services);
    // The pad comes back under another node, which counts as a new device: its entry identifier
    // changes while the untouched pad keeps its own.
    pipes.detach("/dev/input/event9");
    pipes.attach(palmTouchpad("/dev/input/event12", BUS_USB));
    auto replugged = registry.matchingServices(UdevTouchpadRegistry::multitouchDeviceClass);
    ASSERT_EQ(replugged->size(), 2u);
    EXPECT_EQ((*replugged)[0].entryID, (*services)[0].entryID);
    EXPECT_NE((*replugged)[1].entryID, (*services)[1].entryID);

    // The built-in one's node made again (a driver reload) is another device.
    pipes.detach("/dev/input/event4");
    // The path is the same as before, so identity cannot rest on the node's name alone. The list
    // also turns round: event12 has now been attached longer and comes first, and the remade
    // event4 follows it.
    pipes.attach(palmTouchpad("/dev/input/event4", BUS_I2C));
    auto remade = registry.matchingServices(UdevTouchpadRegistry::multitouchDeviceClass);
    ASSERT_EQ(remade->size(), 2u);
    EXPECT_EQ((*remade)[0].entryID, (*replugged)[1].entryID);
    EXPECT_NE((*remade)[1].entryID, (*services)[0].entryID);
    EXPECT_EQ(text((*remade)[1], "Node"), "/dev/input/event4");
}

TEST(XdgFolders, TheCurrentDesktopNamesTheShellWhoseOverviewShortcutsStandIn) {
    // The value is a colon-separated list in which the first known name wins: in "Unity:KDE:GNOME"
    // the first entry is passed over and KDE decides before GNOME is reached. Names match by exact
    // case, so "gnome" is not known, and an unset variable is the same as an empty one.
    const std::vector<std::pair<const char*, platform::DesktopShell>> cases = {
        {nullptr, platform::DesktopShell::other},
        {"", platform::DesktopShell::other},
        {"GNOME", platform::DesktopShell::gnome},
        {"ubuntu:GNOME", platform::DesktopShell::gnome},
        {"KDE", platform::DesktopShell::kde},
        {"XFCE", platform::DesktopShell::other},
        {"Unity:KDE:GNOME", platform::DesktopShell::kde},
        {"gnome", platform::DesktopShell::other},
    };
    for (const auto& [value, shell] : cases) {
        // The capture makes its own copy of value because structured bindings cannot be captured
        // directly before C++20. Any other variable looks unset, so an answer taken from one would
        // show up as a wrong shell.
        auto environment = [value = value](const char* name) -> const char* {
            return std::string_view(name) == "XDG_CURRENT_DESKTOP" ? value : nullptr;
        };
        EXPECT_EQ(XdgFolders::desktopShell(environment), shell) << (value ? value : "(unset)");
    }
}

TEST(XdgFolders, AbsoluteVariablesWinOverTheDefaults) {
    const std::filesystem::path home = "/home/ada";
    auto none = XdgFolders::of(home, [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(none.config, "/home/ada/.config");
    EXPECT_EQ(none.state, "/home/ada/.local/state");
    EXPECT_EQ(none.cache, "/home/ada/.cache");
    // One variable of each kind: an absolute path is taken, while a relative path and an empty
    // string both fall back to the default under the home folder. The returned pointers are to
    // literals, so they outlive the local string used for comparing.
    auto set = XdgFolders::of(home, [](const char* name) -> const char* {
        const std::string variable = name;
        if (variable == "XDG_CONFIG_HOME") return "/etc/ada";
        if (variable == "XDG_STATE_HOME") return "relative/state";
        return "";
    });
    EXPECT_EQ(set.config, "/etc/ada");
    EXPECT_EQ(set.state, "/home/ada/.local/state");
    EXPECT_EQ(set.cache, "/home/ada/.cache");
}

TEST(LocalFilesFolders, KindsOfFileGoWhereTheyAreGivenElseUnderLibrary) {
    platform::LocalFiles macStyle("/Users/ada");
    EXPECT_EQ(macStyle.folder(platform::Files::Folder::applicationSupport), "/Users/ada/Library/Application Support");
    EXPECT_EQ(macStyle.folder(platform::Files::Folder::logs), "/Users/ada/Library/Logs");
    EXPECT_EQ(macStyle.folder(platform::Files::Folder::caches), "/Users/ada/Library/Caches");
    // Folders are given one by one. The caches folder is left out here, and it alone falls back to
    // Library, even beside two XDG folders.
    platform::LocalFiles xdg("/home/ada",
                             {.applicationSupport = "/home/ada/.config", .logs = "/home/ada/.local/state"});
    EXPECT_EQ(xdg.folder(platform::Files::Folder::applicationSupport), "/home/ada/.config");
    EXPECT_EQ(xdg.folder(platform::Files::Folder::logs), "/home/ada/.local/state");
    EXPECT_EQ(xdg.folder(platform::Files::Folder::caches), "/home/ada/Library/Caches");
}

TEST(LocalChildProcessesShell, ZshWhereItIsAnExecutableElseSh) {
    platform::sim::TemporaryFolder folder;
    const auto executable = folder.path() / "zsh";
    // The stream is a temporary that is closed at the end of the statement, so the file exists in
    // full before its permissions are set on the next line.
    std::ofstream(executable) << "#!/bin/sh\n";
    std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
    const auto plain = folder.path() / "plain";
    std::ofstream(plain) << "text\n";
    EXPECT_EQ(platform::LocalChildProcesses::chooseShell(executable, "/bin/sh"), executable);
    EXPECT_EQ(platform::LocalChildProcesses::chooseShell(plain, "/bin/sh"), "/bin/sh");
    EXPECT_EQ(platform::LocalChildProcesses::chooseShell(folder.path() / "missing", "/bin/sh"), "/bin/sh");
    // A directory usually has its execute bits set, so a test of permissions alone would choose
    // it; the candidate must be a regular file as well.
    EXPECT_EQ(platform::LocalChildProcesses::chooseShell(folder.path(), "/bin/sh"), "/bin/sh");
    // The default choice depends on the machine running the test, so the expected shell is worked
    // out from whether zsh is installed there.
    const bool zsh = std::filesystem::exists("/bin/zsh");
    EXPECT_EQ(platform::LocalChildProcesses().shell(), zsh ? "/bin/zsh" : "/bin/sh");
}

TEST(XTestEvents, EveryKeyTheProgramNamesHasAnXSymbol) {
    // Walks the program's own key table, so a key added there without an X symbol fails here under
    // its name.
    for (const auto& [name, code] : keycombo::keyCodes()) {
        EXPECT_TRUE(platform::host::XTestEvents::keySymbol(code)) << name;
    }
    // fn has no X key.
    EXPECT_FALSE(platform::host::XTestEvents::keySymbol(63));
}

TEST(XTestEvents, AnUnreachableDisplayMakesPostingUnavailableOnce) {
    std::vector<std::string> said;
    platform::host::XTestEvents events([&said](std::string_view line) { said.emplace_back(line); }, ":4711");
    // An event can be made without a display; the connection matters only when it is posted.
    auto key = events.createKeyboardEvent(std::nullopt, 17, true);
    ASSERT_TRUE(key);
    events.post(*key, platform::EventTarget::hidEventTap());
    EXPECT_FALSE(events.available());
    EXPECT_FALSE(events.preflightPostEventAccess());
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), 0u);
    // Posting, both availability checks and the flags query all met the same dead display, yet one
    // line was said. Without that limit each key press would add another.
    EXPECT_EQ(said,
              std::vector<std::string>{
                  "XTest: keys, clicks and scrolls are not posted: the X display \u201c:4711\u201d cannot be reached"});

    std::vector<std::string> unset;
    // An empty display name is explained as an unset DISPLAY and not as an unreachable display.
    // Asking available() is enough to bring the message out.
    platform::host::XTestEvents noDisplay([&unset](std::string_view line) { unset.emplace_back(line); }, "");
    EXPECT_FALSE(noDisplay.available());
    ASSERT_EQ(unset.size(), 1u);
    EXPECT_NE(unset[0].find("(DISPLAY is not set)"), std::string::npos) << unset[0];
}

} // namespace corvane
