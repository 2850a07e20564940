/*
 * Offers system-wide hot keys by having the shell's extension grab them. grabs_ holds what the
 * program wants and outlives any one shell; actions_ maps the numbers the shell gave out back to
 * those wishes, so that a press finds its hot key. Registering answers at once while the grab is
 * still under way, and a refusal comes later through observeRefusals. When the shell changes hands
 * or the extension is switched, grabAgain forgets the numbers and asks for each wish anew.
 */
#include "platform/host/gnome/GnomeShellHotKeys.h"

#include "platform/KeySymbols.h"

#include <systemd/sd-bus.h>

namespace corvane {

namespace platform::host {

struct GnomeShellHotKeys::Refusals {
    std::uint64_t next = 1;
    std::map<std::uint64_t, Refused> each;
};

GnomeShellHotKeys::GnomeShellHotKeys(std::shared_ptr<GnomeShellBus> bus)
    : bus_(std::move(bus)), refusals_(std::make_shared<Refusals>()) {
    // Without a bus nothing is observed; registrations are still recorded, but grab sends nothing
    // while no shell has an owner name.
    if (!bus_->start()) return;
    signals_ = bus_->observeSignals([this](const std::string& member, sd_bus_message* signal) {
        std::uint32_t action = 0;
        if (member == "AcceleratorActivated" && sd_bus_message_read(signal, "u", &action) > 0) pressed(action);
        // Turned off, the extension let its grabs go; turned on, it has none: grabbed afresh, once
        // the grabs it may still hold are let go (in order, on the one connection).
        if (member == GnomeShellBus::extensionStateChanged) {
            // This has to come before grabAgain, which clears actions_ and with it the numbers to
            // let go.
            for (const auto& [known, ref] : actions_) ungrab(known);
            grabAgain();
        }
    });
    owner_ = bus_->observeOwner([this] { ownerChanged(); });
}

GnomeShellHotKeys::~GnomeShellHotKeys() {
    for (const auto& [action, ref] : actions_) ungrab(action);
}

void GnomeShellHotKeys::ungrab(std::uint32_t action) {
    bus_->call(
        "UngrabAccelerator", [action](sd_bus_message* call) { return sd_bus_message_append(call, "u", action); },
        nullptr);
}

std::optional<std::string> GnomeShellHotKeys::accelerator(std::uint16_t keyCode, std::uint32_t modifiers) {
    const auto binding = keyBinding(keyCode, modifiers);
    if (!binding || binding->symbolName.empty()) return std::nullopt;
    // The order is fixed because this text is also the key by which duplicates and refusals are
    // found: Control and Shift with the symbol "a" is "<Control><Shift>a" whichever way the bits
    // were put together.
    std::string text;
    if (binding->control) text += "<Control>";
    if (binding->alt) text += "<Alt>";
    if (binding->shift) text += "<Shift>";
    if (binding->super) text += "<Super>";
    return text + binding->symbolName;
}

std::optional<HotKeyService::HandlerRef> GnomeShellHotKeys::installHandler(Handler handler) {
    const HandlerRef ref = nextHandler_++;
    handlers_.emplace(ref, std::move(handler));
    return ref;
}

void GnomeShellHotKeys::removeHandler(HandlerRef handler) { handlers_.erase(handler); }

HotKeyService::Registration GnomeShellHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                              HotKeyID hotKey) {
    const auto text = accelerator(keyCode, modifiers);
    if (!text) return {eventHotKeyInvalidErr, std::nullopt};
    // A combination the shell refused is turned down here without asking again, until grabAgain
    // clears the list.
    if (refused_.count(*text)) return {eventHotKeyExistsErr, std::nullopt};
    for (const auto& [ref, grab] : grabs_) {
        if (grab.accelerator == *text) return {eventHotKeyExistsErr, std::nullopt};
    }
    if (grabs_.size() >= maximumRegistrations) return {paramErr, std::nullopt};
    const HotKeyRef ref = nextRef_++;
    // Action 0 means not granted yet. The entry must be in place before grab, which looks it up by
    // ref.
    grabs_.emplace(ref, Grab{hotKey, *text, 0});
    grab(ref);
    // Success means the wish is recorded; whether the shell grants it is known only when it
    // replies.
    return {noErr, ref};
}

std::int32_t GnomeShellHotKeys::unregisterHotKey(HotKeyRef hotKey) {
    const auto found = grabs_.find(hotKey);
    if (found == grabs_.end()) return eventHotKeyInvalidErr;
    // With action 0 there is no number to let go. If a grant is still on its way, its reply finds
    // no entry and ungrabs it there.
    if (const auto action = found->second.action) {
        actions_.erase(action);
        ungrab(action);
    }
    grabs_.erase(found);
    return noErr;
}

Subscription GnomeShellHotKeys::observeRefusals(Refused refused) {
    const auto id = refusals_->next++;
    refusals_->each.emplace(id, std::move(refused));
    return Subscription([weak = std::weak_ptr<Refusals>(refusals_), id] {
        if (auto refusals = weak.lock()) refusals->each.erase(id);
    });
}

void GnomeShellHotKeys::grab(HotKeyRef ref) {
    const auto& wanted = grabs_.at(ref);
    // Without a shell the wish just waits in grabs_; ownerChanged grabs it when one comes.
    if (bus_->owner().empty()) return;
    bus_->call(
        "GrabAccelerator",
        [text = wanted.accelerator](sd_bus_message* call) { return sd_bus_message_append(call, "s", text.c_str()); },
        [this, ref, generation = shellGeneration_, alive = std::weak_ptr<bool>(alive_)](Result<sd_bus_message*> reply) {
            // The weak pointer is tested first, as `this` must not be touched once the service is
            // gone. A reply from an earlier generation carries a number that no longer counts.
            if (alive.expired() || generation != shellGeneration_) return;
            std::uint32_t action = 0;
            // No answer (no extension): grabbed again when a shell comes.
            if (!reply || sd_bus_message_read(*reply, "u", &action) <= 0) return;
            const auto found = grabs_.find(ref);
            if (found == grabs_.end() || actions_.count(action)) {
                // Unregistered meanwhile (or a number the shell gave twice): let it go.
                if (action != 0) ungrab(action);
                return;
            }
            // The shell answers 0 when it will not give the combination.
            if (action == 0) {
                // Copied because erasing the entry destroys them, and the observers need them
                // after it. The erase comes first, so an observer already finds the hot key gone.
                const HotKeyID hotKey = found->second.hotKey;
                const std::string accelerator = found->second.accelerator;
                refused_.insert(accelerator);
                grabs_.erase(found);
                auto refusals = refusals_->each;
                for (const auto& [id, refused] : refusals) refused(hotKey, accelerator);
                return;
            }
            found->second.action = action;
            actions_.emplace(action, ref);
        });
}

void GnomeShellHotKeys::ownerChanged() { grabAgain(); }

void GnomeShellHotKeys::grabAgain() {
    // Raised before anything is asked, so that replies still under way belong to the old
    // generation and cannot fill actions_ with old numbers.
    ++shellGeneration_;
    actions_.clear();
    refused_.clear();
    for (auto& [ref, wanted] : grabs_) wanted.action = 0;
    for (const auto& [ref, wanted] : grabs_) grab(ref);
}

void GnomeShellHotKeys::pressed(std::uint32_t action) {
    const auto found = actions_.find(action);
    // A press can still arrive for a number that was just let go; it is ignored.
    if (found == actions_.end()) return;
    const auto grabbed = grabs_.find(found->second);
    if (grabbed == grabs_.end()) return;
    // The hot key and the handlers are copied because a handler may unregister the key or remove
    // itself while it runs.
    const HotKeyID hotKey = grabbed->second.hotKey;
    auto handlers = handlers_;
    for (const auto& [ref, handler] : handlers) {
        // The first handler that answers noErr takes the press; any other answer passes it to the
        // next.
        if (handler(hotKey) == noErr) break;
    }
}

} // namespace platform::host

} // namespace corvane
