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
    };
    // A hot key with modifiers of its own; registered after the table, with id 18.
    struct OtherBinding {
        LentoraAction action;
        std::uint16_t keyCode;
        std::uint32_t modifiers; // hot-key service modifier bits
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
        {LentoraAction::left, 123},
        {LentoraAction::right, 124},
        {LentoraAction::top, 126},
        {LentoraAction::bottom, 125},
        {LentoraAction::topLeft, 32},
        {LentoraAction::topRight, 34},
        {LentoraAction::bottomLeft, 38},
        {LentoraAction::bottomRight, 40},
        {LentoraAction::split, 18},
        {LentoraAction::stacked, 19},
        {LentoraAction::grid2, 20},
        {LentoraAction::grid2x3, 21},
        {LentoraAction::maximize, 36},
        {LentoraAction::fullscreen, 3},
        {LentoraAction::center, 8},
        {LentoraAction::pinOnTop, 35},
        {LentoraAction::restore, 51},
    }};
    static constexpr std::uint32_t bindingModifiers = controlKey | optionKey;
    static constexpr std::array<OtherBinding, 1> otherBindings = {{
        {LentoraAction::quitAll, 12, cmdKey | shiftKey},
    }};

    // The window action whose hot key is exactly this combination: control+option with a key of
    // the table, or command+shift+Q. Any other flag (caps lock, fn, keypad) matches nothing.
    static std::optional<LentoraAction> action(const KeyCombo& combo);
    // The action's hot key as a combination.
    static std::optional<KeyCombo> combo(LentoraAction action);
    // How the action's hot key is shown, e.g. "⌃⌥←" or "⇧⌘Q", or in words "Ctrl+Alt+Left".
    static std::optional<std::string> shortcut(LentoraAction action, KeyComboStyle style = KeyComboStyle::symbols);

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
    static std::string describe(const std::vector<LentoraAction>& actions,
                                KeyComboStyle style = KeyComboStyle::symbols);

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
