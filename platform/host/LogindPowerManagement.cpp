/*
 * Lists what blocks sleep, and asks for sleep or a screen lock, through calls to logind's manager
 * object on one shared bus. A listing reply is unpacked into inhibitors, filtered down to those
 * that block sleep and grouped by process before it reaches the caller's completion. Sleep and
 * lock share one helper, whose completion gets either an error text or nothing. The reply handlers
 * hold only the completion, not the object itself.
 */
#include "platform/host/LogindPowerManagement.h"

#include "platform/host/dbus/AsyncBus.h"

#include <systemd/sd-bus.h>

#include <string_view>

namespace corvane {

namespace platform::host {

namespace {

constexpr const char* service = "org.freedesktop.login1";
constexpr const char* path = "/org/freedesktop/login1";
constexpr const char* manager = "org.freedesktop.login1.Manager";

// Compares whole entries, not substrings. For "idle:sleep" the first pass sees "idle" and drops
// five characters, the second sees "sleep" and matches. The last entry has no colon, so substr
// takes the rest and the loop ends there.
bool blocksSleep(const LogindPowerManagement::Inhibitor& inhibitor) {
    if (inhibitor.mode != "block") return false;
    std::string_view what = inhibitor.what;
    while (!what.empty()) {
        std::size_t colon = what.find(':');
        if (what.substr(0, colon) == "sleep") return true;
        if (colon == std::string_view::npos) break;
        what.remove_prefix(colon + 1);
    }
    return false;
}

} // namespace

// A process holding two blocking inhibitors gets one key with two assertions, in the order listed.
// One with an empty `who` is still reported, just without an "AssertName".
PowerAssertionsByProcess LogindPowerManagement::sleepAssertions(const std::vector<Inhibitor>& inhibitors) {
    PowerAssertionsByProcess byProcess;
    for (const auto& inhibitor : inhibitors) {
        if (!blocksSleep(inhibitor)) continue;
        PreferenceDictionary assertion{{"AssertType", PreferenceValue("PreventSystemSleep")},
                                       {"AssertLevel", PreferenceValue(1)}};
        if (!inhibitor.who.empty()) assertion.emplace("AssertName", PreferenceValue(inhibitor.who));
        byProcess[static_cast<std::int32_t>(inhibitor.pid)].push_back(std::move(assertion));
    }
    return byProcess;
}

LogindPowerManagement::LogindPowerManagement(std::optional<std::string> busAddress)
    : bus_(std::make_unique<AsyncBus>(std::move(busAddress))) {}

// Defined here, where AsyncBus is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
LogindPowerManagement::~LogindPowerManagement() = default;

namespace {

// logind's inhibitors from its ListInhibitors reply, none when the reply has another shape.
std::optional<std::vector<LogindPowerManagement::Inhibitor>> inhibitorsFrom(sd_bus_message* reply) {
    // An empty array can still be entered: the first read then returns 0 and the result is an
    // empty list, which differs from none.
    if (sd_bus_message_enter_container(reply, 'a', "(ssssuu)") <= 0) return std::nullopt;
    std::vector<LogindPowerManagement::Inhibitor> inhibitors;
    for (;;) {
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        std::uint32_t uid = 0, pid = 0;
        int read = sd_bus_message_read(reply, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid);
        if (read < 0) return std::nullopt;
        if (read == 0) break;
        // The pointers read belong to the message; building the Inhibitor copies their text, so
        // the list can outlive the reply.
        inhibitors.push_back({what, who, why, mode, uid, pid});
    }
    if (sd_bus_message_exit_container(reply) < 0) return std::nullopt;
    return inhibitors;
}

} // namespace

// A failed call or an unreadable reply gives `done` no value, while an empty map means that logind
// answered and nothing blocks sleep.
void LogindPowerManagement::assertionsByProcess(AssertionsCompletion done) {
    bus_->call({service, path, manager, "ListInhibitors"}, nullptr, callTimeout,
               [done = std::move(done)](Result<sd_bus_message*> reply) {
                   if (!done) return;
                   auto inhibitors = reply ? inhibitorsFrom(*reply) : std::nullopt;
                   if (!inhibitors) return done(std::nullopt);
                   done(sleepAssertions(*inhibitors));
               });
}

namespace {

// Sends one of the manager's requests whose answer says only whether logind refused it.
void request(AsyncBus& bus, const char* member, const AsyncBus::Arguments& arguments,
             PowerManagement::SleepCompletion completion) {
    bus.call({service, path, manager, member}, arguments, LogindPowerManagement::callTimeout,
             [completion = std::move(completion)](Result<sd_bus_message*> reply) {
                 if (!completion) return;
                 if (!reply) return completion(reply.error().description);
                 completion(std::nullopt);
             });
}

} // namespace

Status LogindPowerManagement::requestSleep(SleepCompletion completion) {
    // Not interactive: no password prompt; a refusal comes back as an error.
    request(
        *bus_, "Suspend", [](sd_bus_message* call) { return sd_bus_message_append(call, "b", 0); },
        std::move(completion));
    // Says only that the request was made; logind's refusal or a failed call reaches the caller
    // through `completion` alone.
    return Ok{};
}

Status LogindPowerManagement::lockSession(SleepCompletion completion) {
    // "auto": the caller's session, or the user's graphical one when the caller runs outside any
    // session (started by the user's service manager, say).
    request(
        *bus_, "LockSession", [](sd_bus_message* call) { return sd_bus_message_append(call, "s", "auto"); },
        std::move(completion));
    return Ok{};
}

} // namespace platform::host

} // namespace corvane
