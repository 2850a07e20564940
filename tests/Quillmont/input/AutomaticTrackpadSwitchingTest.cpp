/*
 * Checks how the system's setting to ignore the trackpad is changed by pressing a switch in System
 * Settings and waiting for the stored preference to follow, and how Bluetooth trackpads are
 * listed. The fixture joins the switching to a simulated desktop: openSystemSettings builds a
 * window whose switch writes the preference, and request records each answer with the simulated
 * time at which it came. Time moves only when a test calls advance, and queued work runs only
 * through advance or runPending, so the times of the answers can be stated exactly.
 */
#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "platform/Accessibility.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/PreferencePrinting.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::AXElement;
using platform::AXError;
using platform::PreferenceValue;
using platform::sim::OpenedURLEffect;
using platform::sim::SimulatedDesktop;
using platform::sim::SimulatedElement;

// The simulated Accessibility interface, with a hook that runs while System Settings' windows
// are being read: the moment between finding the switch and pressing it.
class WatchedAccessibility final : public platform::Accessibility {
public:
    // Keeps only a reference, so the wrapped interface must outlive this object. In the fixture,
    // desktop is declared first for that reason.
    explicit WatchedAccessibility(platform::Accessibility& inner) : inner_(inner) {}

    // Empty unless a test sets it, in which case it runs at each read of the windows; until then
    // the wrapper changes nothing.
    std::function<void()> onWindowsRead;

    bool isTrusted() override { return inner_.isTrusted(); }
    bool requestTrust(bool prompt) override { return inner_.requestTrust(prompt); }
    AXElement systemWideElement() override { return inner_.systemWideElement(); }
    AXElement applicationElement(std::int32_t pid) override { return inner_.applicationElement(pid); }
    platform::AXResult<platform::AXValue> copyAttributeValue(AXElement element, std::string_view attribute) override {
        // The hook runs before the read is passed on, so the caller still receives the windows,
        // but whatever the hook changed has already taken effect by then.
        if (attribute == "AXWindows" && onWindowsRead) {
            onWindowsRead();
        }
        return inner_.copyAttributeValue(element, attribute);
    }
    platform::AXResult<bool> isAttributeSettable(AXElement element, std::string_view attribute) override {
        return inner_.isAttributeSettable(element, attribute);
    }
    AXError setAttributeValue(AXElement element, std::string_view attribute, const platform::AXValue& value) override {
        return inner_.setAttributeValue(element, attribute, value);
    }
    AXError performAction(AXElement element, std::string_view action) override {
        return inner_.performAction(element, action);
    }
    platform::AXResult<AXElement> elementAtPosition(AXElement application, Point point) override {
        return inner_.elementAtPosition(application, point);
    }
    AXError setMessagingTimeout(AXElement element, double seconds) override {
        return inner_.setMessagingTimeout(element, seconds);
    }
    platform::AXResult<std::int32_t> processIdentifier(AXElement element) override {
        return inner_.processIdentifier(element);
    }
    bool canReadWindowNumbers() override { return inner_.canReadWindowNumbers(); }
    platform::AXResult<std::uint32_t> windowNumber(AXElement element) override { return inner_.windowNumber(element); }

private:
    platform::Accessibility& inner_;
};

// One answer and the simulated uptime at which it arrived. Equality compares the time exactly, so
// tests that subtract a starting time compare it with a tolerance instead.
struct Answer {
    bool matches;
    double at;

    friend bool operator==(const Answer&, const Answer&) = default;
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << std::boolalpha << answer.matches << "@" << answer.at; }

class AutomaticTrackpadSwitchingTest : public testing::Test {
protected:
    // The switching is given the watching wrapper, not the desktop's own accessibility interface,
    // so that a test can step in while windows are read. The wrapper must therefore be declared,
    // and so built, before switching.
    AutomaticTrackpadSwitchingTest()
        : accessibility(desktop.accessibility()),
          switching(AutomaticTrackpadSwitching::create(desktop.preferences(), desktop.workspace(), accessibility,
                                                       desktop.registry(), desktop.scheduler())) {}

    void storeSetting(std::optional<PreferenceValue> value) {
        desktop.preferences().setValue(AutomaticTrackpadSwitching::preferences, AutomaticTrackpadSwitching::key,
                                       std::move(value));
    }
    std::optional<PreferenceValue> storedSetting() {
        return desktop.preferences().value(AutomaticTrackpadSwitching::preferences, AutomaticTrackpadSwitching::key);
    }

    // System Settings showing the Pointer Control pane, its switch `depth` levels below the
    // window. Pressing the switch flips the preference at once, or `delay` seconds later, or
    // never (none).
    SimulatedElement& openSystemSettings(int depth = 4, std::optional<double> delay = 0.0) {
        auto& application = desktop.addApplication({"com.apple.systempreferences", "System Settings"});
        auto& window = application.addWindow({{100, 100}, {700, 500}}, "Pointer Control");
        SimulatedElement* element = &window.element();
        // Starts at the window and goes one child down in each round, so a depth of 4 puts three
        // plain elements between the window and the switch.
        for (int level = 0; level < depth; ++level) {
            element = &element->addChild();
        }
        element->set("AXIdentifier", "AX_IGNORE_TRACKPAD");
        element->onAction("AXPress", [this, delay] {
            // Reads the setting when the flip happens, not when the switch is pressed. A delayed
            // flip thus reverses whatever is stored by then, including a change made in between.
            auto flip = [this] { storeSetting(!switching->isEnabled()); };
            // An empty delay compares unequal to 0.0 and is false in the second test, so neither
            // branch runs. The press still reports success, which is how a press without any
            // effect is simulated.
            if (delay == 0.0) {
                flip();
            } else if (delay) {
                desktop.scheduler().after(*delay, flip);
            }
            return AXError::success;
        });
        return *element;
    }

    // Most tests drop the returned work item and still get their answer, so letting go of it does
    // not cancel the attempt; only calling cancel does.
    platform::WorkItem request(bool enabled) {
        return switching->setEnabled(enabled, [this](bool matches) {
            answers.push_back({matches, desktop.scheduler().uptime()});
        });
    }

    std::size_t presses() {
        std::size_t count = 0;
        for (const auto& action : desktop.performedActions()) {
            // The comparison adds 1 for a press and 0 for any other action.
            count += action.action == "AXPress";
        }
        return count;
    }
    std::size_t openedPanes() { return desktop.effects().of<OpenedURLEffect>().size(); }

    // desktop comes first because the members after it are built from its services, and it is
    // destroyed after them.
    SimulatedDesktop desktop;
    WatchedAccessibility accessibility;
    std::shared_ptr<AutomaticTrackpadSwitching> switching;
    std::vector<Answer> answers;
};

TEST_F(AutomaticTrackpadSwitchingTest, ReadsTheSettingAsANumbersTruth) {
    struct Case {
        std::optional<PreferenceValue> stored;
        bool on;
    };
    // Any number other than zero counts as on, so 0.5 is on. Text does not count as a number, so
    // "1" is off, and so is a missing setting.
    for (const auto& [stored, on] : std::vector<Case>{{true, true},
                                                      {false, false},
                                                      {PreferenceValue(1), true},
                                                      {PreferenceValue(0), false},
                                                      {PreferenceValue(0.5), true},
                                                      {PreferenceValue("1"), false},
                                                      {std::nullopt, false}}) {
        storeSetting(stored);
        EXPECT_EQ(switching->isEnabled(), on) << testing::PrintToString(stored);
    }
}

TEST_F(AutomaticTrackpadSwitchingTest, SettingThatAlreadyMatchesAnswersTrueWithoutOpeningAnything) {
    struct Case {
        std::optional<PreferenceValue> stored;
        bool requested;
    };
    // System Settings is already open with a switch that can be found, so the absence of presses
    // comes from the matching value and not from a missing window.
    openSystemSettings();
    for (const auto& [stored, requested] :
         std::vector<Case>{{true, true}, {PreferenceValue(1), true}, {false, false}, {std::nullopt, false}}) {
        storeSetting(stored);
        answers.clear();
        request(requested);
        EXPECT_TRUE(answers.empty()) << "the answer comes on a later turn of the main queue";
        desktop.scheduler().runPending();
        // runPending does not move the clock, so each round answers at time 0. A missing setting
        // matches a request for off.
        EXPECT_EQ(answers, (std::vector<Answer>{{true, 0}}));
    }
    EXPECT_EQ(openedPanes(), 0u);
    EXPECT_TRUE(desktop.performedActions().empty());
}

TEST_F(AutomaticTrackpadSwitchingTest, WithoutTrustOpensThePaneAndAnswersFalse) {
    openSystemSettings();
    // The switch could be found at once, so only the missing trust holds the press back. The pane
    // is still opened for the user, the answer comes at time 0 with no retries, and the setting
    // stays unset.
    desktop.setTrusted(false);
    request(true);
    desktop.scheduler().advance(5);
    EXPECT_EQ(answers, (std::vector<Answer>{{false, 0}}));
    ASSERT_EQ(openedPanes(), 1u);
    EXPECT_EQ(desktop.effects().of<OpenedURLEffect>().front().url,
              "x-apple.systempreferences:com.apple.Accessibility-Settings.extension?PointerControl");
    EXPECT_EQ(presses(), 0u);
    EXPECT_EQ(storedSetting(), std::nullopt);
}

TEST_F(AutomaticTrackpadSwitchingTest, PressesTheSwitchAndAnswersOnceThePreferenceFollows) {
    struct Case {
        std::optional<double> delay;
        Answer answer;
    };
    // Settles at the first read after the change; a preference that never follows is given up
    // after about a second.
    for (const auto& [delay, answer] :
         std::vector<Case>{{0.0, {true, 0}}, {0.35, {true, 0.4}}, {std::nullopt, {false, 1.0}}}) {
        // presses and front look at all recorded actions, so the records of the previous round
        // have to go first.
        desktop.clearRecords();
        storeSetting(false);
        auto& toggle = openSystemSettings(4, delay);
        // The clock runs on from round to round, 5 seconds each, so the answer's time is measured
        // from here. For a flip after 0.35 s, the read at 0.4 s is the first to see the change.
        double start = desktop.scheduler().uptime();
        answers.clear();
        request(true);
        desktop.scheduler().advance(5);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers.front().matches, answer.matches);
        EXPECT_NEAR(answers.front().at - start, answer.at, 1e-9);
        EXPECT_EQ(presses(), 1u);
        EXPECT_EQ(desktop.performedActions().front().element, toggle.handle());
        // Closes this round's System Settings, the application added last, so that the next round
        // finds its own switch with its own delay.
        desktop.applications().back()->terminate();
    }
}

TEST_F(AutomaticTrackpadSwitchingTest, WaitsForSystemSettingsToOpen) {
    storeSetting(true);
    desktop.scheduler().after(1.0, [this] { openSystemSettings(); });
    request(false);
    desktop.scheduler().advance(5);
    // Attempts come 0.15 s apart. The one at 0.90 s is too early for a window that opens at 1.0 s,
    // and the next, at 1.05 s, finds the switch. The flip is immediate, so the answer carries the
    // same time.
    EXPECT_EQ(answers, (std::vector<Answer>{{true, 1.05}}));
    EXPECT_EQ(presses(), 1u);
    EXPECT_EQ(storedSetting(), PreferenceValue(false));
    auto& settings = *desktop.applications().back();
    // The timeout is set on the application's element and limits how long a call may wait for a
    // System Settings that does not respond.
    EXPECT_EQ(settings.element().messagingTimeout(), 0.25);
}

TEST_F(AutomaticTrackpadSwitchingTest, FindsTheSwitchDownToTwelveLevelsBelowAWindow) {
    struct Case {
        int depth;
        std::optional<Answer> answer;
    };
    // Below twelve levels the switch is never found: 20 attempts 0.15 s apart, then false.
    for (const auto& [depth, answer] : std::vector<Case>{{12, Answer{true, 0}}, {13, Answer{false, 3.0}}}) {
        // The round before may have left the setting on. Requesting on would then match already
        // and be answered without searching for the switch.
        storeSetting(false);
        desktop.clearRecords();
        openSystemSettings(depth);
        double start = desktop.scheduler().uptime();
        answers.clear();
        request(true);
        desktop.scheduler().advance(5);
        ASSERT_EQ(answers.size(), 1u) << depth;
        EXPECT_EQ(answers.front().matches, answer->matches) << depth;
        EXPECT_NEAR(answers.front().at - start, answer->at, 1e-9) << depth;
        EXPECT_EQ(presses(), answer->matches ? 1u : 0u) << depth;
        desktop.applications().back()->terminate();
    }
}

TEST_F(AutomaticTrackpadSwitchingTest, SettingChangedByTheUserBeforeThePressIsNotFlippedBack) {
    storeSetting(false);
    openSystemSettings();
    // The user switches it by hand in the pane that just opened, while the switch is looked for.
    accessibility.onWindowsRead = [this] { storeSetting(true); };
    request(true);
    desktop.scheduler().advance(5);
    EXPECT_EQ(answers, (std::vector<Answer>{{true, 0}}));
    EXPECT_EQ(presses(), 0u);
    EXPECT_EQ(storedSetting(), PreferenceValue(true));
}

TEST_F(AutomaticTrackpadSwitchingTest, CancellingEndsTheWaitAndAnswersFalse) {
    storeSetting(false);
    auto attempt = request(true);
    desktop.scheduler().advance(0.05);
    // System Settings never opened, so at 0.05 s the attempt is waiting for its next try at 0.15
    // s. Cancelling must still give one answer, on a later turn, and leave no retry in the queue.
    attempt.cancel();
    desktop.scheduler().runPending();
    EXPECT_EQ(answers, (std::vector<Answer>{{false, 0.05}}));
    EXPECT_EQ(desktop.scheduler().pendingCount(), 0u);
}

TEST_F(AutomaticTrackpadSwitchingTest, NothingIsAnsweredOnceTheSwitchingIsGone) {
    storeSetting(false);
    request(true);
    // Drops the fixture's reference while an attempt is waiting. Queued work must neither keep the
    // switching alive nor answer for it; the 5 seconds that follow cover the full 3 seconds of
    // attempts.
    switching.reset();
    desktop.scheduler().advance(5);
    EXPECT_TRUE(answers.empty());
}

TEST_F(AutomaticTrackpadSwitchingTest, ListsTheTrackpadsAttachedOverBluetooth) {
    auto& registry = desktop.registry();
    // A missing transport leaves the property out altogether instead of storing an empty one.
    auto device = [](std::optional<std::uint64_t> id, std::optional<std::string> transport) {
        platform::RegistryService service;
        service.entryID = id;
        if (transport) {
            service.properties.insert_or_assign("Transport", *transport);
        }
        return service;
    };
    EXPECT_EQ(switching->bluetoothTrackpads(), std::set<std::uint64_t>{});

    // Only 7 and 9 qualify. 11 has another transport, 12 has none, the fifth has no identifier to
    // list, and 13 is registered under a different service class.
    registry.addService("AppleMultitouchDevice", device(7, "Bluetooth"));
    registry.addService("AppleMultitouchDevice", device(9, "Bluetooth"));
    registry.addService("AppleMultitouchDevice", device(11, "USB"));
    registry.addService("AppleMultitouchDevice", device(12, std::nullopt));
    registry.addService("AppleMultitouchDevice", device(std::nullopt, "Bluetooth"));
    registry.addService("IOHIDDevice", device(13, "Bluetooth"));
    EXPECT_EQ(switching->bluetoothTrackpads(), (std::set<std::uint64_t>{7, 9}));

    registry.failMatching(true);
    // A failed lookup gives no set at all, which callers can tell apart from the empty set that
    // means no trackpad was found.
    EXPECT_EQ(switching->bluetoothTrackpads(), std::nullopt);
}

} // namespace

} // namespace corvane
