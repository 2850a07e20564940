/*
 * Carries out actions that belong to the system rather than to a window: sleep, the notification
 * clock, the screen lock, a voice shortcut and Dock toggles. Several of these answer later on
 * another thread, so their callbacks take a weak handle and post to the scheduler before touching
 * this object. Sleep outcomes go to the settings model's sleep status, where the first message of
 * a request wins; the other failures become diagnostic lines. Opening an application and waiting
 * for it to come to the front is done by polling.
 */
#include "Quillmont/actions/SystemActions.h"

#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/model/SettingsModel.h"
#include "Quillmont/windows/AXReader.h"
#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Utf8.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/ChildProcesses.h"
#include "platform/Diagnostics.h"
#include "platform/PowerManagement.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <set>

namespace corvane {

namespace {

// The same six characters that trimmedText() skips at the front; change both together or the two
// ends are trimmed differently.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

SystemActions::SystemActions(SettingsModel& store, const platform::Services& services, KeyPoster& keys)
    : store_(store),
      workspace_(services.requireWorkspace()),
      accessibility_(services.requireAccessibility()),
      processes_(services.requireProcesses()),
      power_(services.requirePower()),
      dock_(services.requireDock()),
      diagnostics_(services.requireDiagnostics()),
      scheduler_(services.requireScheduler()),
      keys_(keys) {}

// ---- Sleep

std::vector<std::string> SystemActions::sleepBlockers(
    const std::optional<platform::PowerAssertionsByProcess>& byProcess) {
    // A set lists a name once even if several processes or assertions share it, and gives the
    // message a stable, sorted order.
    std::set<std::string> names;
    if (!byProcess) return {};
    for (const auto& [pid, assertions] : *byProcess) {
        for (const auto& assertion : assertions) {
            // Returns a pointer into the assertion itself, or null for an absent key, so nothing
            // is copied while the fields are checked.
            auto field = [&](const char* key) -> const platform::PreferenceValue* {
                auto found = assertion.find(key);
                return found == assertion.end() ? nullptr : &found->second;
            };
            const auto* type = field("AssertType");
            if (!type || !type->text() || *type->text() != "PreventSystemSleep") continue;
            const auto* level = field("AssertLevel");
            auto number = level ? level->number() : std::nullopt;
            // The level is cut to a whole number before the test, so a missing, zero or negative
            // level, or one below 1, does not count as blocking.
            if (!number || static_cast<std::int64_t>(*number) <= 0) continue;
            const auto* name = field("AssertName");
            // The process name stands in when the assertion has no readable name. With neither,
            // the assertion is left out of the message.
            if (!name || !name->text()) name = field("Process Name");
            if (name && name->text()) names.insert(*name->text());
        }
    }
    return {names.begin(), names.end()};
}

void SystemActions::requestSleep() {
    // The answer arrives through a callback, so this returns before sleep has been asked for;
    // sleepWith() does the rest.
    power_.assertionsByProcess(
        lifetime_.guard([](SystemActions& self, std::optional<platform::PowerAssertionsByProcess> byProcess) {
            self.sleepWith(sleepBlockers(byProcess));
        }));
}

// Blockers are reported but do not hold back the request. The status is written first because the
// failure paths below leave an existing one alone: clearing it lets this request's own failure
// show, and a named blocker keeps its place.
void SystemActions::sleepWith(const std::vector<std::string>& blockers) {
    if (blockers.empty()) {
        store_.setSleepStatus(std::nullopt);
    } else {
        std::string joined;
        for (const auto& name : blockers) joined += (joined.empty() ? "" : ", ") + name;
        store_.setSleepStatus("System sleep is blocked by " + joined + ".");
    }

    if (power_.sleepsThroughPowerManager()) {
        // The refusal comes on another thread and is handed to the main queue.
        auto sent = power_.requestSleep(
            [weak = lifetime_.weak(), &scheduler = scheduler_](std::optional<std::string> refusal) {
                if (!refusal) return;
                scheduler.post([weak, text = trimmedText(*refusal)] {
                    // There is no exit code on this path. The 1 appears in the message only if the
                    // refusal text is blank after trimming.
                    if (auto self = weak.lock()) (*self)->sleepRequestEnded(1, text);
                });
            });
        if (!sent && !store_.sleepStatus())
            store_.setSleepStatus("Could not request sleep: " + sent.error().description);
        return;
    }

    platform::ProcessLaunch launch{.executable = "/usr/bin/pmset",
                                   .arguments = {"sleepnow"},
                                   .captureStandardError = true};
    // The handler runs on another thread: it only decodes and hands the outcome to the main queue.
    auto ended = [weak = lifetime_.weak(), &scheduler = scheduler_](const platform::ProcessTermination& termination) {
        // Success leaves the status as sleepWith() set it.
        if (termination.status == 0) return;
        scheduler.post([weak, status = termination.status, text = trimmedText(termination.standardError)] {
            if (auto self = weak.lock()) (*self)->sleepRequestEnded(status, text);
        });
    };
    auto started = processes_.launch(launch, std::move(ended));
    // A named blocker says more than the launch failure.
    if (!started && !store_.sleepStatus())
        store_.setSleepStatus("Could not request sleep: " + started.error().description);
}

void SystemActions::sleepRequestEnded(int status, std::string errorText) {
    // Checked when the outcome arrives, so a message written since the request was sent also takes
    // precedence.
    if (store_.sleepStatus()) return;
    if (!errorText.empty()) {
        store_.setSleepStatus("Sleep request failed: " + errorText);
    } else {
        store_.setSleepStatus("macOS rejected the sleep request (exit " + std::to_string(status) + ").");
    }
}

// The bytes are made valid UTF-8 before trimming. For two spaces, "error" and a newline, first is
// 2 and last falls from 8 to 7, giving "error". Blank input gives an empty string, which sends
// sleepRequestEnded() to its exit-status message.
std::string SystemActions::trimmedText(const std::string& bytes) {
    std::string text = validUtf8(bytes);
    auto first = text.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string::npos) return {};
    auto last = text.size();
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// ---- Notifications

void SystemActions::showNotifications() {
    AXReader reader(accessibility_);
    for (const char* bundleID : {"com.apple.MenuBarAgent", "com.apple.controlcenter"}) {
        for (const auto& application : workspace_.applicationsWithBundleIdentifier(bundleID)) {
            auto element = accessibility_.applicationElement(application.processIdentifier);
            auto menuBar = reader.element(element, platform::AXAttribute::extrasMenuBar);
            if (!menuBar) continue;
            for (auto item : reader.elements(*menuBar, platform::AXAttribute::children)) {
                if (reader.string(item, platform::AXAttribute::identifier) != "com.apple.menuextra.clock") continue;
                // A press that fails does not end the search; the remaining items, processes and
                // the second bundle are still tried, and the line below is written only after all
                // of them.
                if (accessibility_.performAction(item, platform::AXAction::press) == platform::AXError::success) return;
            }
        }
    }
    diagnostics_.line("Show Notifications: menu bar clock unavailable");
}

// ---- Lock screen

void SystemActions::lockScreen() {
    if (!power_.locksThroughSessionManager()) {
        diagnostics_.line("Lock Screen: no session manager locks the screen on this system");
        return;
    }
    // The refusal comes on another thread and is handed to the main queue.
    auto sent = power_.lockSession(
        [weak = lifetime_.weak(), &scheduler = scheduler_](std::optional<std::string> refusal) {
            if (!refusal) return;
            // The text is trimmed before posting, and the weak handle is locked on the main queue,
            // where the object is then used.
            scheduler.post([weak, text = trimmedText(*refusal)] {
                if (auto self = weak.lock()) (*self)->diagnostics_.line("Lock Screen: " + text);
            });
        });
    if (!sent) diagnostics_.line("Lock Screen: " + sent.error().description);
}

// ---- ChatGPT voice

void SystemActions::startChatGPTVoice() {
    auto location = workspace_.applicationPath("com.openai.codex");
    if (!location) {
        diagnostics_.line("ChatGPT Voice: ChatGPT desktop app is unavailable");
        return;
    }
    // The completion runs on another thread: it writes its line or hands the opened application
    // to the main queue.
    auto opened = [weak = lifetime_.weak(), &scheduler = scheduler_,
                   &diagnostics = diagnostics_](Result<platform::RunningApplication> application) {
        // Uses the captured diagnostics reference, not this object, so a failure can be written
        // without locking the weak handle.
        if (!application) {
            const auto& description = application.error().description;
            diagnostics.line("ChatGPT Voice: " +
                             (description.empty() ? std::string("could not open ChatGPT") : description));
            return;
        }
        scheduler.post([weak, pid = application->processIdentifier] {
            if (auto self = weak.lock()) (*self)->sendVoiceShortcut(pid, 0);
        });
    };
    workspace_.openApplication(*location, platform::OpenConfiguration{}, std::move(opened));
}

// Looks first and waits afterwards, so an application already in front gets the shortcut without
// delay. The process is compared, not the name, so another application in front does not receive
// the keys.
void SystemActions::sendVoiceShortcut(std::int32_t processIdentifier, int attempt) {
    auto frontmost = workspace_.frontmostApplication();
    if (frontmost && frontmost->processIdentifier == processIdentifier) {
        // The voice shortcut goes untagged, straight to the application.
        if (auto combo = parseKeyCombo("ctrl+shift+v")) {
            keys_.postPress(std::nullopt, *combo, platform::EventTarget::process(processIdentifier), false);
        }
        return;
    }
    scheduler_.after(voicePollInterval, lifetime_.guard([processIdentifier, attempt](SystemActions& self) {
        // Attempts count from 0, so the limit is the number of looks: a limit of 3 would look at
        // attempts 0, 1 and 2, wait once more and then give up.
        if (attempt + 1 >= voicePollLimit) {
            self.diagnostics_.line("ChatGPT Voice: ChatGPT did not become frontmost");
            return;
        }
        self.sendVoiceShortcut(processIdentifier, attempt + 1);
    }));
}

// ---- The Dock

void SystemActions::toggleDockAction(const std::string& name, const std::string& launcher,
                                     const std::vector<std::string>& arguments) {
    // Looked up once and kept. The outer optional says whether the lookup was done and the inner
    // value whether a function was found, so a missing one is remembered too.
    if (!sendDockNotification_) sendDockNotification_ = dock_.notificationFunction();
    if (*sendDockNotification_) {
        (**sendDockNotification_)(name);
        return;
    }
    platform::OpenConfiguration configuration{.createsNewApplicationInstance = true, .arguments = arguments};
    // The completion can run after this call has returned, so it holds its own copy of the name.
    workspace_.openApplication(launcher, configuration,
                               [&diagnostics = diagnostics_, name](Result<platform::RunningApplication> application) {
                                   if (!application)
                                       diagnostics.line("Could not run Dock action " + name + ": " +
                                                        application.error().description);
                               });
}

} // namespace corvane
