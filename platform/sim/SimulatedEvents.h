#pragma once

#include "platform/EventServices.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// Event posting on the simulated desktop. Every accepted post lands in the desktop's effect
// log with its target. The model around it:
//  - posting needs the program to be trusted (the desktop's trust switch); without it the
//    system drops the event (droppedCount()), as the real one does silently;
//  - a key down posted to the HID or session tap reaches the key-down taps (on the main queue)
//    like typing does, marked with this program's process identifier in field 41;
//  - modifier keys posted down to the HID or session tap count as held until posted up, on top
//    of what the user physically holds (holdModifiers()), so flagsState() answers as the system
//    would after the program pressed them;
//  - the HID event functions exist while the desktop's libraries export them (looked up once).
// Creation of each kind of event can be made to fail.
class SimulatedEvents final : public EventServices {
public:
    enum class Creation { keyboard, mouse, scroll, event, hidEvent };

    explicit SimulatedEvents(SimulatedDesktop& desktop);
    ~SimulatedEvents() override;
    SimulatedEvents(const SimulatedEvents&) = delete;
    SimulatedEvents& operator=(const SimulatedEvents&) = delete;

    std::optional<KeyboardEvent> createKeyboardEvent(std::optional<EventSourceState> source, std::uint16_t keyCode,
                                                     bool keyDown) override;
    std::optional<MouseEvent> createMouseEvent(std::optional<EventSourceState> source, MouseEventType type,
                                               Point location, MouseButton button) override;
    std::optional<ScrollEvent> createScrollEvent(std::optional<EventSourceState> source, ScrollUnit units,
                                                 std::vector<std::int32_t> wheels) override;
    std::optional<GestureEvent> createEvent() override;
    void post(const PostedEvent& event, EventTarget target) override;
    std::uint64_t flagsState(EventSourceState state) override;
    // Dated by the desktop's clock: key presses of the user (SimulatedDesktop::pressKey) and the
    // pointer's button presses.
    std::optional<double> secondsSinceLastEvent(EventSourceState state, UserInputType type) override;
    bool preflightPostEventAccess() override;
    bool requestPostEventAccess() override;
    HIDEventBridge* hidEventBridge() override;
    std::uint64_t eventTimestamp() override;

    // From now on, creating events of the kind fails: after `afterSuccesses` more successful
    // creations, for `times` creations (none: until cleared).
    void failCreation(Creation kind, int afterSuccesses = 0, std::optional<int> times = std::nullopt);
    void clearCreationFailures();

    // The user pressed a key now.
    void noteUserKeyDown();

    // The modifier flags of the keys the user physically holds.
    void holdModifiers(std::uint64_t flags) { physicalFlags_ = flags; }
    // Modifier keys the program posted down and not yet up.
    const std::set<std::uint16_t>& modifierKeysHeldByPosts() const { return postedModifierKeys_; }

    // Events the system dropped because the program may not post.
    std::size_t droppedCount() const { return dropped_; }
    int accessRequestCount() const { return accessRequests_; }

private:
    class Bridge;
    struct Failure {
        Creation kind;
        int skip;
        std::optional<int> remaining;
    };

    bool creationSucceeds(Creation kind);
    void trackModifierKey(const KeyboardEvent& event);

    SimulatedDesktop& desktop_;
    std::vector<Failure> failures_;
    std::uint64_t physicalFlags_ = 0;
    std::set<std::uint16_t> postedModifierKeys_;
    std::optional<double> lastUserKeyDown_;
    std::size_t dropped_ = 0;
    int accessRequests_ = 0;
    std::optional<bool> bridgeFound_;
    std::unique_ptr<Bridge> bridge_;
};

} // namespace platform::sim

} // namespace corvane
