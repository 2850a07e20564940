/*
 * Turns hot key registrations into commands on the shared connection, and binding events back into
 * handler calls. registerHotKey() checks a combination against configuration_ and bound_, then
 * stores it with a command text of its own, by which pressed() later finds the entry. A reload
 * event makes readConfiguration() fetch the configuration anew and pass the entries of bound_ to
 * bind() again. Replies may come after this object is gone, so their callbacks test alive_ before
 * they touch it.
 */
#include "platform/host/i3/I3HotKeys.h"

#include "ZadizezIved/Utf8.h"
#include "platform/KeySymbols.h"
#include "platform/host/i3/I3Bindings.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

namespace corvane {

namespace platform::host {

I3HotKeys::I3HotKeys(std::shared_ptr<I3Connection> connection, Say say)
    : connection_(std::move(connection)), say_(std::move(say)) {
    // Listening starts before the first read of the configuration, so a reload that happens in
    // between is not missed. The two kinds of event share one handler and are told apart by their
    // members.
    events_ = connection_->listen({i3ipc::bindingEvent, i3ipc::workspaceEvent}, [this](const nlohmann::json& event) {
        if (event.is_object() && event.contains("binding")) {
            pressed(event);
        } else if (event.is_object() && event.value("change", "") == "reload") {
            readConfiguration(true);
        }
    });
    readConfiguration(false);
}

// The requests carry no reply handler, since nothing is left here to take an answer.
I3HotKeys::~I3HotKeys() {
    for (const auto& [ref, bound] : bound_) {
        connection_->request(i3ipc::runCommand, "unbindsym --no-repeat " + bound.combination);
    }
    connection_->flush();
}

void I3HotKeys::readConfiguration(bool bindAgain) {
    connection_->request(i3ipc::getConfig, "",
                         [this, bindAgain, alive = std::weak_ptr<bool>(alive_)](const nlohmann::json* reply) {
                             if (alive.expired()) return;
                             // When the connection ended or the answer has no config text, this
                             // stays empty. configuration_ is set all the same, so a wait for
                             // configurationRead() comes to its end.
                             std::string text;
                             if (reply && reply->is_object() && reply->contains("config") &&
                                 (*reply)["config"].is_string()) {
                                 text = (*reply)["config"].get<std::string>();
                             }
                             configuration_ = configuredCombinations(text);
                             // Keys registered before the first answer have already sent their
                             // bindsym; only a reload needs them sent again.
                             if (!bindAgain) return;
                             for (const auto& [ref, bound] : bound_) bind(bound);
                         });
}

// Numbers count up and are not used again, so the map's order, in which pressed() asks the
// handlers, is the order of installation.
std::optional<HotKeyService::HandlerRef> I3HotKeys::installHandler(Handler handler) {
    const auto ref = nextHandler_++;
    handlers_.emplace(ref, std::move(handler));
    return ref;
}

void I3HotKeys::removeHandler(HandlerRef handler) { handlers_.erase(handler); }

// noErr means that the request was made, not that the desktop agreed: a refusal comes later, in
// bind()'s reply, and is only reported through say_. The entry stays in bound_ until it is
// unregistered.
HotKeyService::Registration I3HotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID hotKey) {
    const auto binding = keyBinding(keyCode, modifiers);
    if (!binding) return {eventHotKeyInvalidErr, std::nullopt};
    if (!connection_->isConnected()) return {eventHotKeyInvalidErr, std::nullopt};
    Bound bound;
    bound.combination = bindsymCombination(*binding);
    // A combination without a normal form is compared by its plain text.
    bound.normal = normalCombination(bound.combination).value_or(bound.combination);
    bound.id = hotKey;
    if (configuration_ && configuration_->contains(bound.normal)) return {eventHotKeyExistsErr, std::nullopt};
    for (const auto& [ref, other] : bound_) {
        if (other.normal == bound.normal) return {eventHotKeyExistsErr, std::nullopt};
    }
    const auto ref = nextBound_++;
    // The process id keeps apart the bindings of an earlier run that ended without unbinding.
    bound.command = "nop corvane-hotkey-" + std::to_string(::getpid()) + "-" + std::to_string(ref);
    // bind() needs the texts of `bound`, so it comes before the move into the map.
    bind(bound);
    bound_.emplace(ref, std::move(bound));
    return {noErr, ref};
}

// For a new registration the caller has made this test already; it matters after a reload, when
// the configuration may have gained the same combination.
void I3HotKeys::bind(const Bound& bound) {
    if (configuration_ && configuration_->contains(bound.normal)) {
        sayOnce("taken", "Hot keys: " + bound.combination +
                             " is bound by the configuration now, which keeps it for its own command");
        return;
    }
    connection_->request(i3ipc::runCommand, "bindsym --no-repeat " + bound.combination + " " + bound.command,
                         [this, combination = bound.combination,
                          alive = std::weak_ptr<bool>(alive_)](const nlohmann::json* reply) {
                             if (alive.expired()) return;
                             if (auto refusal = I3Connection::commandRefusal(reply)) {
                                 sayOnce("bind", "Hot keys: " + combination +
                                                     " could not be bound: " + printableText(*refusal, 200));
                             }
                         });
}

std::int32_t I3HotKeys::unregisterHotKey(HotKeyRef hotKey) {
    const auto found = bound_.find(hotKey);
    if (found == bound_.end()) return eventHotKeyInvalidErr;
    // The command is built from the entry, so it has to come before the erase.
    connection_->request(i3ipc::runCommand, "unbindsym --no-repeat " + found->second.combination);
    bound_.erase(found);
    return noErr;
}

void I3HotKeys::pressed(const nlohmann::json& event) {
    const auto& binding = event["binding"];
    if (!binding.is_object()) return;
    const auto command = binding.find("command");
    if (command == binding.end() || !command->is_string()) return;
    // The whole command text must match: "nop corvane-hotkey-4711-2" belongs to entry 2 of process
    // 4711. Events of the user's own bindings match no entry and are passed over.
    for (const auto& [ref, bound] : bound_) {
        if (bound.command != command->get<std::string>()) continue;
        const HotKeyID id = bound.id;
        // Copies: a handler may remove handlers and hot keys.
        auto handlers = handlers_;
        // The first handler that answers noErr has taken the key, and later ones are not asked.
        for (const auto& [handlerRef, handler] : handlers) {
            if (handler(id) == noErr) break;
        }
        return;
    }
}

// One line for each kind in this object's lifetime: after a first "bind" line, a refusal of
// another combination is not reported.
void I3HotKeys::sayOnce(const std::string& kind, const std::string& line) {
    if (!said_.insert(kind).second) return;
    if (say_) say_(line);
}

} // namespace platform::host

} // namespace corvane
