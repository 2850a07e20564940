/*
 * Checks how the simulated desktop treats events that are created and posted: injected creation
 * failures, the permission gate, held modifier flags, delivery to key-down taps and functions
 * looked up in simulated libraries. The fixture posts keys into one desktop, and a test then reads
 * the outcome from the flags state, the recorded effects or a tap's callback. Taps are called from
 * the desktop's scheduler, so it has to run before a test looks at what was heard. The lookup
 * tests at the end build their own desktops, because a library must be altered before the function
 * in it is first looked up.
 */
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {

using platform::EventSourceState;
using platform::EventTarget;
using platform::KeyboardEvent;
using platform::TapEventType;
using platform::sim::PostedEventEffect;
using platform::sim::SimulatedDesktop;
using platform::sim::SimulatedEvents;
namespace eventField = platform::eventField;

namespace {

// Modifier flag bits as key events carry them. The flags state is their union, so control and
// command held together read 0x140000.
constexpr std::uint64_t control = 0x40000;
constexpr std::uint64_t command = 0x100000;

class SimulatedEventsTest : public testing::Test {
protected:
    // Must stay above events: members are initialised in declaration order, and the reference is
    // taken from this object.
    SimulatedDesktop desktop;
    SimulatedEvents& events = desktop.events();

    // Posts one key event, by default at the HID tap. A tag of 0 means the user data field is not
    // written. The assertion returns from this helper alone, so when creation fails the failure is
    // recorded but the calling test goes on.
    void postKey(std::uint16_t code, bool down, EventTarget target = EventTarget::hidEventTap(), std::int64_t tag = 0) {
        auto event = events.createKeyboardEvent(EventSourceState::hidSystemState, code, down);
        ASSERT_TRUE(event);
        if (tag != 0) {
            event->fields.setInteger(eventField::eventSourceUserData, tag);
        }
        events.post(*event, target);
    }
};

} // namespace

TEST_F(SimulatedEventsTest, CreationFailsForTheChosenKindAndCount) {
    // The two numbers are how many creations still succeed and how many then fail: 1 and 2 give
    // true, false, false, true over the four calls below.
    events.failCreation(SimulatedEvents::Creation::keyboard, 1, 2);

    std::vector<bool> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(events.createKeyboardEvent(std::nullopt, 0, true).has_value());
    }
    EXPECT_EQ(made, (std::vector<bool>{true, false, false, true}));
    // The failure was set for keyboard events, so the other kinds are still made.
    EXPECT_TRUE(events.createEvent());
    EXPECT_TRUE(events.createMouseEvent(std::nullopt, platform::MouseEventType::leftMouseDown, Point{1, 2},
                                        platform::MouseButton::left));

    // Without numbers the failure starts at once and lasts until it is cleared.
    events.failCreation(SimulatedEvents::Creation::event);
    EXPECT_FALSE(events.createEvent());
    EXPECT_FALSE(events.createEvent());
    events.clearCreationFailures();
    EXPECT_TRUE(events.createEvent());
}

TEST_F(SimulatedEventsTest, WithoutPermissionPostedEventsAreDroppedAndNoEffect) {
    desktop.setTrusted(false);
    // The preflight call asks nothing of the user and leaves the request count at 0; the request
    // below raises it to 1.
    EXPECT_FALSE(events.preflightPostEventAccess());
    EXPECT_EQ(events.accessRequestCount(), 0);
    EXPECT_FALSE(events.requestPostEventAccess());
    EXPECT_EQ(events.accessRequestCount(), 1);

    // Key 55 is command, so an event that got through would set 0x100000 in the flags state. The 0
    // below shows that a dropped event changes neither the effects nor the held modifiers.
    postKey(55, true);
    EXPECT_EQ(events.droppedCount(), 1u);
    EXPECT_EQ(desktop.effects().size(), 0u);
    EXPECT_EQ(events.flagsState(EventSourceState::hidSystemState), 0u);

    desktop.setTrusted(true);
    // With permission already given the request answers true without counting as another one.
    EXPECT_TRUE(events.requestPostEventAccess());
    EXPECT_EQ(events.accessRequestCount(), 1);
    postKey(55, true);
    EXPECT_EQ(desktop.effects().size(), 1u);
}

TEST_F(SimulatedEventsTest, PostedModifierKeysCountAsHeldUntilPostedUp) {
    // Control is held independently of the posted keys. Posting command down gives 0x140000, and
    // posting it up goes back to 0x40000 instead of 0.
    events.holdModifiers(control);
    postKey(55, true); // command down
    EXPECT_EQ(events.flagsState(EventSourceState::hidSystemState), control | command);

    // Straight to a process the key passes no tap and changes no shared state.
    postKey(55, false, EventTarget::process(desktop.thisApplication().processIdentifier()));
    EXPECT_EQ(events.flagsState(EventSourceState::hidSystemState), control | command);

    postKey(55, false);
    EXPECT_EQ(events.flagsState(EventSourceState::hidSystemState), control);
    events.holdModifiers(0);
    EXPECT_EQ(events.flagsState(EventSourceState::combinedSessionState), 0u);
}

TEST_F(SimulatedEventsTest, PostedKeyDownsReachTheKeyDownTapsMarkedWithThisProcess) {
    std::vector<KeyboardEvent> heard;
    auto tap = desktop.inputMonitoring().createKeyDownListenTap([&](TapEventType type, const KeyboardEvent& event) {
        if (type == TapEventType::keyDown) {
            heard.push_back(event);
        }
    });
    ASSERT_TRUE(tap);
    auto& safari = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.apple.Safari", "Safari"));

    // Of these four posts the tap hears two, keys 0 and 2. The second is a key up, and the third
    // goes straight to a process and passes no tap.
    postKey(0, true, EventTarget::hidEventTap(), 0x4352564E);
    postKey(0, false);
    postKey(1, true, EventTarget::process(safari.processIdentifier()));
    postKey(2, true, EventTarget::sessionEventTap());
    EXPECT_TRUE(heard.empty()) << "taps run on the main queue";

    desktop.scheduler().runPending();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].keyCode, 0);
    // A posted event carries the process identifier of its poster, and the tag arrives unchanged,
    // so a listener can recognise events of its own.
    EXPECT_EQ(heard[0].fields.integer(eventField::eventSourceUnixProcessID),
              desktop.thisApplication().processIdentifier());
    EXPECT_EQ(heard[0].fields.integer(eventField::eventSourceUserData), 0x4352564E);
    EXPECT_EQ(heard[1].keyCode, 2);

    // Effects record all four posts, heard by a tap or not, so index 2 is key 1 sent to Safari.
    auto posted = desktop.effects().of<PostedEventEffect>();
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[2].target, EventTarget::process(safari.processIdentifier()));
    EXPECT_EQ(posted[2].targetBundleIdentifier, "com.apple.Safari");
}

TEST_F(SimulatedEventsTest, HIDEventBridgeCarriesAHIDEventAndIsLookedUpOnce) {
    platform::HIDEventBridge* bridge = events.hidEventBridge();
    ASSERT_NE(bridge, nullptr);
    // Event timestamps are nanoseconds of the scheduler's clock, so advancing by 1.5 seconds makes
    // the next one 1'500'000'000.
    desktop.scheduler().advance(1.5);
    auto hid = bridge->create(23, events.eventTimestamp(), 0x02000000);
    ASSERT_TRUE(hid);
    EXPECT_EQ(hid->timestamp, 1'500'000'000u);
    hid->setFloatValue(0x170002, 0.5);
    auto event = events.createEvent();
    ASSERT_TRUE(event);
    // A new event carries no HID event until one is set on it.
    EXPECT_FALSE(bridge->copyHIDEvent(*event));
    bridge->setHIDEvent(*event, *hid);
    EXPECT_EQ(bridge->copyHIDEvent(*event)->floatValue(0x170002), 0.5);

    // The functions were found once; the answer stands for the life of the program.
    desktop.libraries().removeLibrary(platform::HIDEventBridge::skyLightLibraryPath);
    EXPECT_EQ(events.hidEventBridge(), bridge);
    // An existing bridge can still fail to create an event: finding the functions and making an
    // event fail separately.
    events.failCreation(SimulatedEvents::Creation::hidEvent);
    EXPECT_FALSE(bridge->create(23, 0, 0));
}

TEST(SimulatedEventsLookup, AnyMissingLibraryOrFunctionLeavesNoBridge) {
    struct Missing {
        std::string_view library;
        std::string_view symbol; // empty: the whole library
    };
    for (const Missing& missing : {Missing{platform::HIDEventBridge::hidLibraryPath, ""},
                                   Missing{platform::HIDEventBridge::hidLibraryPath, "IOHIDEventAppendEvent"},
                                   Missing{platform::HIDEventBridge::skyLightLibraryPath, "SLEventCopyIOHIDEvent"}}) {
        SCOPED_TRACE(std::string(missing.library) + " " + std::string(missing.symbol));
        // A fresh desktop per row is needed because the bridge lookup keeps its first answer; the
        // removal has to come before hidEventBridge is called.
        SimulatedDesktop desktop;
        if (missing.symbol.empty()) {
            desktop.libraries().removeLibrary(missing.library);
        } else {
            desktop.libraries().removeSymbol(missing.library, missing.symbol);
        }
        EXPECT_EQ(desktop.events().hidEventBridge(), nullptr);
    }
}

TEST(SimulatedDock, NotificationFunctionExistsWhileItsLibraryExportsIt) {
    SimulatedDesktop present;
    // The result may be empty, so it is tested before it is called. Calling it records the
    // notification as an effect.
    auto send = present.dock().notificationFunction();
    ASSERT_TRUE(send);
    (*send)("com.apple.launchpad.toggle");
    auto sent = present.effects().of<platform::sim::DockNotificationEffect>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].notification, "com.apple.launchpad.toggle");

    // The symbol and the library are removed on separate desktops, so each absence is shown to be
    // enough by itself.
    SimulatedDesktop withoutSymbol;
    withoutSymbol.libraries().removeSymbol(platform::Dock::notificationLibraryPath, platform::Dock::notificationSymbol);
    EXPECT_FALSE(withoutSymbol.dock().notificationFunction());

    SimulatedDesktop withoutLibrary;
    withoutLibrary.libraries().removeLibrary(platform::Dock::notificationLibraryPath);
    EXPECT_FALSE(withoutLibrary.dock().notificationFunction());
}

} // namespace corvane
