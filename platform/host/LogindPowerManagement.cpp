#include "platform/host/LogindPowerManagement.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QObject>

#include <string_view>

namespace corvane {

namespace platform::host {

namespace {

constexpr const char* service = "org.freedesktop.login1";
constexpr const char* path = "/org/freedesktop/login1";
constexpr const char* manager = "org.freedesktop.login1.Manager";
// logind answers at once; a bus that hangs must not hold the program up for long.
constexpr int timeoutMilliseconds = 2000;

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

std::optional<PowerAssertionsByProcess> LogindPowerManagement::assertionsByProcess() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusInterface logind(service, path, manager, bus);
    logind.setTimeout(timeoutMilliseconds);
    QDBusMessage reply = logind.call("ListInhibitors");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    const QVariant first = reply.arguments().first();
    if (!first.canConvert<QDBusArgument>()) return std::nullopt;
    const auto argument = first.value<QDBusArgument>();
    if (argument.currentSignature() != "a(ssssuu)") return std::nullopt;
    std::vector<Inhibitor> inhibitors;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        argument.beginStructure();
        argument >> what >> who >> why >> mode >> uid >> pid;
        argument.endStructure();
        inhibitors.push_back({what.toStdString(), who.toStdString(), why.toStdString(), mode.toStdString(), uid, pid});
    }
    argument.endArray();
    return sleepAssertions(inhibitors);
}

Status LogindPowerManagement::requestSleep(SleepCompletion completion) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return Error{"The system bus cannot be reached."};
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, "Suspend");
    // Not interactive: no password prompt; a refusal comes back as an error.
    call << false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [completion = std::move(completion)](QDBusPendingCallWatcher* finished) {
                         QDBusPendingReply<> reply = *finished;
                         finished->deleteLater();
                         if (!completion) return;
                         if (reply.isError()) {
                             completion(reply.error().message().toStdString());
                         } else {
                             completion(std::nullopt);
                         }
                     });
    return Ok{};
}

} // namespace platform::host

} // namespace corvane
