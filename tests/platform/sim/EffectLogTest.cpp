/*
 * Checks the log of effects that a simulated desktop keeps: what its services did to the outside,
 * in order and with the uptime at which it happened. One test drives many services of one desktop
 * and reads the log back as text, another listens to effects and diagnostic lines as they occur.
 * The last builds effects by hand, without a desktop, and compares the line that effectLine writes
 * for them. The helpers at the top make the key and gesture events those lines describe.
 */
#include "platform/Accessibility.h"
#include "platform/sim/Effect.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

using platform::EventSourceState;
using platform::EventTarget;
using platform::GestureEvent;
using platform::HIDEvent;
using platform::KeyboardEvent;
using platform::MouseEvent;
using platform::MouseEventType;
using platform::ScrollEvent;
using platform::ScrollUnit;
using platform::sim::Effect;
using platform::sim::SimulatedDesktop;
namespace eventField = platform::eventField;

namespace {

// The four bytes are the ASCII codes of C, R, V and N, which is why lines for events with this tag
// end in "tag CRVN". A tag such as 7 is written as a number instead.
constexpr std::int64_t tagCRVN = 0x4352564E;

// Without a source the line has no "from hid state" part.
KeyboardEvent key(std::uint16_t code, bool down, std::uint64_t flags, std::optional<EventSourceState> source = {},
                  std::int64_t tag = tagCRVN) {
    KeyboardEvent event;
    event.source = source;
    event.keyCode = code;
    event.keyDown = down;
    event.flags = flags;
    // A tag of 0 leaves the field out entirely, so that the line has no tag part, as for an event
    // nobody marked.
    if (tag != 0) {
        event.fields.setInteger(eventField::eventSourceUserData, tag);
    }
    return event;
}

// The phase goes into the top byte of the options: phase 1 becomes 0x01000000 and reads as
// "began", phase 4 becomes 0x04000000 and reads as "ended". A child event adds "+ hid 9" to the
// line.
GestureEvent dockSwipe(std::uint32_t phase, double offset, bool withChild) {
    HIDEvent hid;
    hid.type = 23;
    hid.options = phase << 24;
    hid.setIntegerValue(0x170001, 3);
    hid.setFloatValue(0x170002, offset);
    hid.setIntegerValue(0x170005, 3);
    if (withChild) {
        hid.appendEvent(HIDEvent{9, 0, 0, {}, {}, {}});
    }
    return GestureEvent{30, hid};
}

// The uptime can be any value here, since it is not part of the text.
std::string line(Effect::Detail detail) { return effectLine(Effect{0, std::move(detail)}); }

} // namespace

TEST(EffectLog, KeepsEveryServicesEffectsInTheOrderTheyHappened) {
    SimulatedDesktop desktop;
    auto& notes = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.apple.Notes", "Notes"));
    auto& window = notes.addWindow(Rect(0, 25, 400, 300), "Shopping");
    desktop.installApplication("/System/Applications/Mission Control.app", "com.apple.exposelauncher");
    auto& events = desktop.events();

    // Posted straight to the event service, with neither flags nor a tag, so the expected line
    // shows the bare key.
    events.post(*events.createKeyboardEvent(std::nullopt, 33, true), EventTarget::hidEventTap());
    // Moves the manual clock so that the effects after the key have a different uptime from the
    // key itself, which is checked at the end.
    desktop.scheduler().advance(0.025);
    desktop.haptics().performGenericPulse();
    desktop.workspace().openApplication("/System/Applications/Mission Control.app",
                                        platform::OpenConfiguration{true, true, {"1"}}, nullptr);
    (*desktop.dock().notificationFunction())("com.apple.showdesktop.awake");
    (void)desktop.processes().launch({"/bin/zsh", {"-c", "say it's done"}, false}, nullptr);
    desktop.accessibility().setAttributeValue(window.elementHandle(), "AXPosition", Point{10, 40});
    desktop.workspace().openURL("x-apple.systempreferences:com.apple.Accessibility-Settings.extension?PointerControl");
    desktop.workspace().terminate(notes.processIdentifier());

    // The launch line quotes arguments as a shell would: the apostrophe in "it's" closes the
    // quotes, is escaped, and opens them again, while -c needs no quotes. Window number and pid
    // are read from the desktop, which assigns them.
    EXPECT_EQ(desktop.effects().lines(),
              (std::vector<std::string>{
                  "effect: key down [ (0x21 flags 0) \u2192 hid",
                  "effect: haptic pulse",
                  "effect: open application /System/Applications/Mission Control.app as a new instance with "
                  "arguments 1",
                  "effect: dock notification com.apple.showdesktop.awake",
                  "effect: launch /bin/zsh -c 'say it'\\''s done'",
                  "effect: set AXPosition of window " + std::to_string(window.number()) +
                      " \u201cShopping\u201d (pid " + std::to_string(notes.processIdentifier()) + ") to (10, 40)",
                  "effect: open URL "
                  "x-apple.systempreferences:com.apple.Accessibility-Settings.extension?PointerControl",
                  "effect: quit com.apple.Notes (pid " + std::to_string(notes.processIdentifier()) + ")",
              }));
    auto effects = desktop.effects().effects();
    EXPECT_EQ(effects.front().uptime, 0);
    EXPECT_EQ(effects[1].uptime, 0.025);
    // Picks out effects by their type: of the eight in the log, one is a posted event.
    EXPECT_EQ(desktop.effects().of<platform::sim::PostedEventEffect>().size(), 1u);
}

TEST(EffectLog, ListenersHearEffectsAndDiagnosticLinesAsTheyHappen) {
    SimulatedDesktop desktop;
    std::vector<std::string> heard;
    // Both listeners append to the same vector, so the comparison below covers the order between
    // effects and diagnostic lines, not just the order within each.
    desktop.effects().setListener([&](const Effect& effect) { heard.push_back(effectLine(effect)); });
    desktop.diagnostics().setListener([&](std::string_view line) { heard.emplace_back(line); });

    desktop.diagnostics().line("gesture: 4-tap");
    desktop.haptics().performGenericPulse();
    desktop.diagnostics().line("done");
    // Removing the listener stops the calls but not the log: the second pulse is missing from what
    // was heard, yet the log holds two effects.
    desktop.effects().setListener(nullptr);
    desktop.haptics().performGenericPulse();

    EXPECT_EQ(heard, (std::vector<std::string>{"gesture: 4-tap", "effect: haptic pulse", "done"}));
    EXPECT_EQ(desktop.effects().size(), 2u);
    EXPECT_EQ(desktop.diagnostics().lines(), (std::vector<std::string>{"gesture: 4-tap", "done"}));
}

TEST(EffectLog, WritesEachEffectAsOneReadableLine) {
    struct Case {
        Effect::Detail detail;
        std::string expected;
    };
    // The flags add up to 0xb00000. Only 0x100000 has a name in the line, cmd; the remaining bits
    // show in the hexadecimal number alone.
    KeyboardEvent autorepeat = key(124, true, 0x100000 | 0xa00000, EventSourceState::hidSystemState);
    autorepeat.fields.setInteger(eventField::keyboardEventAutorepeat, 1);
    MouseEvent click;
    click.type = MouseEventType::leftMouseDown;
    click.location = Point{12.5, 80};
    // Fields of a mouse event are written as number=value pairs, so these two become [1=1,
    // 91=4242].
    click.fields.setInteger(eventField::mouseEventClickState, 1);
    click.fields.setInteger(eventField::mouseEventWindowUnderMousePointer, 4242);
    ScrollEvent scroll;
    scroll.units = ScrollUnit::pixel;
    scroll.wheels = {-3, 1};
    scroll.location = Point{5, 6};

    // The cases differ in the optional parts of a line. Key 59 is the ctrl key itself, so its own
    // flag is not repeated as a "ctrl+" prefix. The flags 0x60000 are 0x40000 for ctrl plus
    // 0x20000 for shift. A bundle identifier follows the pid only when there is one, and a launch
    // with a failure text ends in that text.
    const std::vector<Case> cases = {
        {platform::sim::PostedEventEffect{key(33, true, 0x100000), EventTarget::hidEventTap(), {}},
         "effect: key down cmd+[ (0x21 flags 0x100000) tag CRVN \u2192 hid"},
        {platform::sim::PostedEventEffect{key(59, true, 0x40000, EventSourceState::hidSystemState),
                                          EventTarget::hidEventTap(),
                                          {}},
         "effect: key down ctrl key (0x3b flags 0x40000) from hid state tag CRVN \u2192 hid"},
        {platform::sim::PostedEventEffect{autorepeat, EventTarget::hidEventTap(), {}},
         "effect: key down cmd+right (0x7c flags 0xb00000) autorepeat from hid state tag CRVN \u2192 hid"},
        {platform::sim::PostedEventEffect{key(9, false, 0x60000, std::nullopt, 0), EventTarget::process(612),
                                          std::string("com.openai.codex")},
         "effect: key up ctrl+shift+v (0x9 flags 0x60000) \u2192 pid 612 (com.openai.codex)"},
        {platform::sim::PostedEventEffect{key(53, true, 0, std::nullopt, 7), EventTarget::process(700), {}},
         "effect: key down escape (0x35 flags 0) tag 7 \u2192 pid 700"},
        {platform::sim::PostedEventEffect{dockSwipe(1, -0.4, false), EventTarget::sessionEventTap(), {}},
         "effect: dock swipe began offset -0.4 \u2192 session"},
        {platform::sim::PostedEventEffect{dockSwipe(4, -1, true), EventTarget::sessionEventTap(), {}},
         "effect: dock swipe ended offset -1 + hid 9 \u2192 session"},
        {platform::sim::PostedEventEffect{click, EventTarget::process(501), {}},
         "effect: mouse left down at (12.5, 80) [1=1, 91=4242] \u2192 pid 501"},
        {platform::sim::PostedEventEffect{scroll, EventTarget::process(501), {}},
         "effect: scroll -3, 1 pixels at (5, 6) \u2192 pid 501"},
        {platform::sim::LaunchedProcessEffect{{"/usr/bin/pmset", {"sleepnow"}, true},
                                              std::nullopt,
                                              std::string("The file \u201cpmset\u201d doesn\u2019t exist.")},
         "effect: launch /usr/bin/pmset sleepnow failed: The file \u201cpmset\u201d doesn\u2019t exist."},
        {platform::sim::OpenedApplicationEffect{"/Applications/Safari.app", {false, false, {}}},
         "effect: open application /Applications/Safari.app in the background"},
        {platform::sim::OpenedFileEffect{"/Users/me"}, "effect: open /Users/me"},
        {platform::sim::TerminationRequestEffect{77, std::nullopt, false}, "effect: quit (pid 77) refused"},
        {platform::sim::PerformedActionEffect{"element 9 AXButton (pid 3)", "AXPress"},
         "effect: perform AXPress on element 9 AXButton (pid 3)"},
    };
    for (const auto& entry : cases) {
        // EXPECT rather than ASSERT, so one wrong line does not hide the cases after it.
        EXPECT_EQ(line(entry.detail), entry.expected);
    }
}

} // namespace corvane
