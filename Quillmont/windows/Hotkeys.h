#pragma once

#include "Quillmont/model/Log.h"
#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Lifetime.h"
#include "platform/HotKeyService.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class WindowManager;

namespace platform {
class Scheduler;
struct Services;
}

// The window actions' system-wide keyboard shortcuts: control+option with an arrow, a letter, a
// digit, Return or Delete, and command+shift+Q for quitting all applications. While registered
// (the integration switch registers them while the built-in window manager is active), a press
// runs its window action on the main queue. Main thread.
class Hotkeys {
public:
    // One control+option hot key; its hot-key id is its position in the table from 1.
    struct Binding {
        LentoraAction action;
        std::uint16_t keyCode; // virtual key code
        std::string_view label;
    };
    // A hot key with modifiers of its own; registered after the table, with id 18.
    struct OtherBinding {
        LentoraAction action;
        std::uint16_t keyCode;
        std::uint32_t modifiers; // hot-key service modifier bits
        std::string_view label;
    };

    // Modifier bits of the hot-key service.
    static constexpr std::uint32_t cmdKey = platform::HotKeyService::cmdKey;
    static constexpr std::uint32_t shiftKey = platform::HotKeyService::shiftKey;
    static constexpr std::uint32_t optionKey = platform::HotKeyService::optionKey;
    static constexpr std::uint32_t controlKey = platform::HotKeyService::controlKey;

    // Every hot key of the program carries this signature ("LNTR" read as a big-endian number).
    static constexpr std::uint32_t signature = 0x4C4E5452;
    // The id of focus mode's extra hot key.
    static constexpr std::uint32_t focusModeEscapeID = 999;

    static constexpr std::array<Binding, 17> bindings = {{
        {LentoraAction::left, 123, "\u2190"},
        {LentoraAction::right, 124, "\u2192"},
        {LentoraAction::top, 126, "\u2191"},
        {LentoraAction::bottom, 125, "\u2193"},
        {LentoraAction::topLeft, 32, "U"},
        {LentoraAction::topRight, 34, "I"},
        {LentoraAction::bottomLeft, 38, "J"},
        {LentoraAction::bottomRight, 40, "K"},
        {LentoraAction::split, 18, "1"},
        {LentoraAction::stacked, 19, "2"},
        {LentoraAction::grid2, 20, "3"},
        {LentoraAction::grid2x3, 21, "4"},
        {LentoraAction::maximize, 36, "\u21a9"},
        {LentoraAction::fullscreen, 3, "F"},
        {LentoraAction::center, 8, "C"},
        {LentoraAction::pinOnTop, 35, "P"},
        {LentoraAction::restore, 51, "\u232b"},
    }};
    static constexpr std::uint32_t bindingModifiers = controlKey | optionKey;
    static constexpr std::array<OtherBinding, 1> otherBindings = {{
        {LentoraAction::quitAll, 12, cmdKey | shiftKey, "\u21e7\u2318Q"},
    }};

    // The window action whose hot key is exactly this combination: control+option with a key of
    // the table, or command+shift+Q. Any other flag (caps lock, fn, keypad) matches nothing.
    static std::optional<LentoraAction> action(const KeyCombo& combo);
    // How the action's hot key is shown, e.g. "⌃⌥←" or "⇧⌘Q".
    static std::optional<std::string> shortcut(LentoraAction action);

    Hotkeys(const platform::Services& services, WindowManager& windowManager);
    ~Hotkeys();
    Hotkeys(const Hotkeys&) = delete;
    Hotkeys& operator=(const Hotkeys&) = delete;

    // Installs the press handler and registers every hot key: the 17 control+option keys with
    // ids 1 to 17, then command+shift+Q with id 18. A key the system refuses is listed in
    // unavailable() and logged; the others work. Without a handler every action is unavailable.
    // Nothing while registered.
    void registerAll();
    // Unregisters every hot key (focus mode's too) and removes the handler; unavailable() empties.
    void unregisterAll();
    // Unregisters focus mode's extra hot key, when there is one.
    void unregisterEscape();
    bool isRegistered() const { return eventHandler_.has_value(); }

    // The actions whose hot key the system refused in the latest registration, in table order;
    // empty while nothing is registered.
    const std::vector<LentoraAction>& unavailable() const { return unavailable_; }
    // Of those, the ones refused because another program holds the key (on X11 the window
    // manager's own ⌃⌥ and arrows, say), in table order.
    const std::vector<LentoraAction>& taken() const { return taken_; }
    // The actions with their hot keys, for a menu or a log line: "⌃⌥← Left, ⌃⌥→ Right".
    static std::string describe(const std::vector<LentoraAction>& actions);

private:
    // A press reported by the system; the action runs later on the main queue.
    std::int32_t handle(const platform::HotKeyID& hotKey);
    void run(std::uint32_t id);

    platform::HotKeyService& service_;
    platform::Scheduler& mainQueue_;
    WindowManager& windowManager_;
    Log log_;
    std::optional<platform::HotKeyService::HandlerRef> eventHandler_;
    std::vector<LentoraAction> unavailable_;
    std::vector<LentoraAction> taken_;
    std::map<std::uint32_t, LentoraAction> handlers_;
    std::vector<platform::HotKeyService::HotKeyRef> refs_;
    std::optional<platform::HotKeyService::HotKeyRef> escapeRef_;
    Lifetime<Hotkeys> lifetime_{*this};
};

} // namespace corvane
