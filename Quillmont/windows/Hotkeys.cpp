/*
 * Turns key presses into window actions. Two constant tables pair actions with keys; the static
 * lookups read them in either direction without touching the system, while registerAll() numbers
 * their rows and hands them to the hot-key service. A press comes back with that number through
 * handle(), which posts it to the main queue, where run() finds the action and passes it to the
 * window manager. The stored handler reference doubles as the "registered" flag: registerAll()
 * does nothing while it is set, and run() drops presses once it is gone.
 */
#include "Quillmont/windows/Hotkeys.h"

#include "Quillmont/windows/WindowManager.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

namespace corvane {

std::optional<LentoraAction> Hotkeys::action(const KeyCombo& combo) {
    constexpr std::uint64_t shiftCommand = KeyCombo::maskShift | KeyCombo::maskCommand;
    constexpr std::uint64_t controlOption = KeyCombo::maskControl | KeyCombo::maskAlternate;
    // Flags must be equal, not merely contain the modifiers. The rows' own modifiers are not
    // compared here, so this branch relies on the other bindings using command+shift. Example: key
    // 12 gives quitAll with command+shift but nothing with control+option.
    if (combo.flags == shiftCommand) {
        for (const auto& other : otherBindings) {
            if (other.keyCode == combo.keyCode) return other.action;
        }
        return std::nullopt;
    }
    if (combo.flags != controlOption) return std::nullopt;
    for (const auto& binding : bindings) {
        if (binding.keyCode == combo.keyCode) return binding.action;
    }
    return std::nullopt;
}

namespace {

// The hot-key service's modifier bits as a combination's flags.
std::uint64_t comboFlags(std::uint32_t modifiers) {
    // The service's bits and a combination's flags are separate sets, so each is mapped by hand.
    // Bits outside these four are dropped.
    std::uint64_t flags = 0;
    if (modifiers & Hotkeys::controlKey) flags |= KeyCombo::maskControl;
    if (modifiers & Hotkeys::optionKey) flags |= KeyCombo::maskAlternate;
    if (modifiers & Hotkeys::shiftKey) flags |= KeyCombo::maskShift;
    if (modifiers & Hotkeys::cmdKey) flags |= KeyCombo::maskCommand;
    return flags;
}

} // namespace

// The inverse of action(): left gives key 123 with control+option, which action() turns back into
// left.
std::optional<KeyCombo> Hotkeys::combo(LentoraAction action) {
    for (const auto& other : otherBindings) {
        if (other.action == action) return KeyCombo{other.keyCode, comboFlags(other.modifiers)};
    }
    for (const auto& binding : bindings) {
        if (binding.action == action) return KeyCombo{binding.keyCode, comboFlags(bindingModifiers)};
    }
    return std::nullopt;
}

std::optional<std::string> Hotkeys::shortcut(LentoraAction action, KeyComboStyle style) {
    auto keys = combo(action);
    return keys ? displayKeyCombo(*keys, style) : std::nullopt;
}

std::string Hotkeys::describe(const std::vector<LentoraAction>& actions, KeyComboStyle style) {
    std::string text;
    for (const LentoraAction action : actions) {
        if (!text.empty()) text += ", ";
        auto keys = shortcut(action, style);
        if (style == KeyComboStyle::words) {
            // Words run into the title ("Ctrl+Alt+Left Left"): the keys go after it.
            text += std::string(action.title());
            if (keys) text += " (" + *keys + ")";
            continue;
        }
        // An action without a hot key is still listed, by its title alone.
        if (keys) text += *keys + " ";
        text += action.title();
    }
    return text;
}

Hotkeys::Hotkeys(const platform::Services& services, WindowManager& windowManager)
    : service_(services.requireHotKeys()),
      mainQueue_(services.requireScheduler()),
      windowManager_(windowManager),
      log_(services.requireFiles(), services.requireScheduler()) {}

// The installed handler captures this object, so it has to be removed before the members go.
Hotkeys::~Hotkeys() { unregisterAll(); }

void Hotkeys::registerAll() {
    if (eventHandler_) return;
    eventHandler_ = service_.installHandler([this](const platform::HotKeyID& hotKey) { return handle(hotKey); });
    // Without a handler no press could arrive, so no key is claimed. The flag stays unset, and a
    // later call tries again.
    if (!eventHandler_) {
        constexpr auto every = LentoraAction::allCases();
        unavailable_.assign(every.begin(), every.end());
        return;
    }
    struct Row {
        LentoraAction action;
        std::uint16_t keyCode;
        std::uint32_t modifiers;
    };
    std::vector<Row> rows;
    for (const auto& binding : bindings) rows.push_back({binding.action, binding.keyCode, bindingModifiers});
    for (const auto& other : otherBindings) rows.push_back({other.action, other.keyCode, other.modifiers});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Ids follow the row order from 1: the first table's 17 rows get 1 to 17 and quitAll, at
        // index 17, gets 18. They must stay clear of focusModeEscapeID, which run() tests first.
        auto id = static_cast<std::uint32_t>(i + 1);
        auto registration = service_.registerHotKey(rows[i].keyCode, rows[i].modifiers, {signature, id});
        if (registration.status == platform::HotKeyService::noErr && registration.ref) {
            refs_.push_back(*registration.ref);
            handlers_.insert_or_assign(id, rows[i].action);
        } else {
            unavailable_.push_back(rows[i].action);
            // A subset of unavailable_: other failures are listed there only.
            if (registration.status == platform::HotKeyService::eventHotKeyExistsErr) taken_.push_back(rows[i].action);
            log_.write("hotkey for " + std::string(rows[i].action.rawValue()) + " not registered (status " +
                       std::to_string(registration.status) + ")");
        }
    }
}

void Hotkeys::unregisterAll() {
    unregisterEscape();
    for (auto ref : refs_) (void)service_.unregisterHotKey(ref);
    refs_.clear();
    handlers_.clear();
    unavailable_.clear();
    taken_.clear();
    // Last, after the keys are released. The reset also makes run() ignore presses still waiting
    // in the queue.
    if (eventHandler_) {
        service_.removeHandler(*eventHandler_);
        eventHandler_.reset();
    }
}

void Hotkeys::unregisterEscape() {
    if (!escapeRef_) return;
    (void)service_.unregisterHotKey(*escapeRef_);
    escapeRef_.reset();
}

std::int32_t Hotkeys::handle(const platform::HotKeyID& hotKey) {
    // A foreign hot key is reported as not handled instead of being swallowed.
    if (hotKey.signature != signature) return platform::HotKeyService::eventNotHandledErr;
    // The action never runs inside the system's handler.
    mainQueue_.post(lifetime_.guard([id = hotKey.id](Hotkeys& hotkeys) { hotkeys.run(id); }));
    return platform::HotKeyService::noErr;
}

void Hotkeys::run(std::uint32_t id) {
    // Removed meanwhile: the press is dropped.
    if (!eventHandler_) return;
    // This id has no entry in handlers_, so it is answered before the lookup.
    if (id == focusModeEscapeID) {
        windowManager_.exitFocusMode();
        return;
    }
    if (auto found = handlers_.find(id); found != handlers_.end()) windowManager_.perform(found->second);
}

} // namespace corvane
