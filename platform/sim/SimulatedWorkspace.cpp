/*
 * Carries out the program's open, quit, unhide and activate requests on the simulated desktop's
 * applications and bundles. Opening a bundle by path or through a URL ends in launch(), which
 * finds or adds the application and may make it frontmost. Paths are normalised by their text
 * before a table lookup, so different spellings of one path match. Open requests are logged before
 * their outcome is known, while quit requests are logged together with their answer.
 */
#include "platform/sim/SimulatedWorkspace.h"

#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/WorkerThread.h"

namespace corvane {

namespace platform::sim {

std::vector<RunningApplication> SimulatedWorkspace::runningApplications() {
    std::vector<RunningApplication> running;
    for (SimulatedApplication* application : desktop_.applications()) {
        running.push_back(application->info());
    }
    return running;
}

std::optional<RunningApplication> SimulatedWorkspace::frontmostApplication() {
    if (SimulatedApplication* application = desktop_.frontmost()) {
        return application->info();
    }
    return std::nullopt;
}

std::optional<RunningApplication> SimulatedWorkspace::runningApplication(std::int32_t processIdentifier) {
    SimulatedApplication* application = desktop_.application(processIdentifier);
    // The lookup may find an application that has stopped, so the pointer alone does not show that
    // it runs.
    if (application && application->isRunning()) {
        return application->info();
    }
    return std::nullopt;
}

std::int32_t SimulatedWorkspace::currentProcessIdentifier() { return desktop_.thisApplication().processIdentifier(); }

Subscription SimulatedWorkspace::observeActivation(std::function<void(const RunningApplication&)> observer) {
    std::uint64_t token = desktop_.addObserver(std::move(observer));
    // The observer table outlives neither the desktop nor the subscription's owner in tests;
    // hold it weakly so that a subscription ended after the desktop is harmless.
    std::weak_ptr observers = desktop_.observers_;
    // Captures the table and the token but not this object, so the subscription may also end after
    // the workspace is gone.
    return Subscription([observers, token] {
        if (auto table = observers.lock()) {
            table->erase(token);
        }
    });
}

std::optional<std::string> SimulatedWorkspace::bundleIdentifier(const std::filesystem::path& bundlePath) {
    auto found = desktop_.bundles_.find(bundlePath.lexically_normal());
    if (found == desktop_.bundles_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::filesystem::path> SimulatedWorkspace::applicationPath(const std::string& bundleIdentifier) {
    // The table is keyed by path, so finding an identifier takes a scan. If several bundles share
    // it, the first one reached wins.
    for (const auto& [path, identifier] : desktop_.bundles_) {
        if (identifier == bundleIdentifier) {
            return path;
        }
    }
    return std::nullopt;
}

Result<RunningApplication> SimulatedWorkspace::launch(const std::filesystem::path& bundlePath,
                                                      const OpenConfiguration& configuration) {
    std::filesystem::path bundle = bundlePath.lexically_normal();
    // Tested before the bundle lookup, so a failure set for a path applies with its own
    // description even when no bundle is known there.
    if (auto failure = openFailures_.find(bundle); failure != openFailures_.end()) {
        return Error{failure->second};
    }
    auto known = desktop_.bundles_.find(bundle);
    if (known == desktop_.bundles_.end()) {
        return Error{"The file \u201c" + bundle.filename().string() +
                     "\u201d couldn\u2019t be opened because there is no such file."};
    }
    SimulatedApplication* application = nullptr;
    // Asking for a new instance skips the search and so adds another application even if one from
    // this bundle is running. Otherwise the first match is reused; applications without a bundle
    // path cannot match.
    if (!configuration.createsNewApplicationInstance) {
        for (SimulatedApplication* running : desktop_.applications()) {
            auto runningBundle = running->info().bundlePath;
            if (runningBundle && runningBundle->lexically_normal() == bundle) {
                application = running;
                break;
            }
        }
    }
    if (!application) {
        SimulatedDesktop::ApplicationSpec spec;
        spec.bundleIdentifier = known->second;
        // The name is the last path component without its extension: "/Applications/Notes.app"
        // becomes "Notes".
        spec.name = bundle.stem().string();
        spec.bundlePath = bundle;
        application = &desktop_.addApplication(std::move(spec));
    }
    if (configuration.activates) {
        // Unhidden first, so the application is no longer hidden by the time it becomes frontmost.
        application->setHidden(false);
        desktop_.makeFrontmost(*application);
    }
    return application->info();
}

void SimulatedWorkspace::openApplication(const std::filesystem::path& bundlePath,
                                         const OpenConfiguration& configuration, OpenApplicationCompletion completion) {
    desktop_.recordEffect(OpenedApplicationEffect{bundlePath, configuration});
    Result<RunningApplication> outcome = launch(bundlePath, configuration);
    // The launch has already taken place here, so leaving out the completion gives up only the
    // answer, not the effect.
    if (!completion) {
        return;
    }
    // The outcome is fixed now and only its delivery waits for the queue. The posted lambda owns
    // both values because this call will have returned by then; the inner one may use references,
    // since the worker is joined.
    desktop_.mainQueue().post([completion = std::move(completion), outcome = std::move(outcome)] {
        runOnWorkerThread([&] { completion(outcome); });
    });
}

bool SimulatedWorkspace::open(const std::filesystem::path& path) {
    desktop_.recordEffect(OpenedFileEffect{path});
    std::filesystem::path normal = path.lexically_normal();
    // launch() has the same test, but a plain file or folder never gets that far, so the failure
    // must be looked up here too.
    if (openFailures_.contains(normal)) {
        return false;
    }
    if (desktop_.bundles_.contains(normal)) {
        return launch(normal, OpenConfiguration{}).ok();
    }
    return desktop_.files().exists(normal);
}

bool SimulatedWorkspace::openURL(std::string_view url) {
    desktop_.recordEffect(OpenedURLEffect{std::string(url)});
    std::string_view scheme = url.substr(0, url.find(':'));
    // Without a colon the scheme is the whole text, so equal sizes mean that there is no scheme:
    // "notes" is refused, while "notes:1" yields "notes". An empty URL is refused in the same way.
    if (scheme.size() == url.size() || refusedSchemes_.contains(scheme)) {
        return false;
    }
    auto handler = urlHandlers_.find(scheme);
    if (handler == urlHandlers_.end()) {
        return false;
    }
    auto bundle = applicationPath(handler->second);
    // A registered handler is not enough: its bundle must be known to the desktop and its launch
    // must succeed.
    return bundle && launch(*bundle, OpenConfiguration{}).ok();
}

bool SimulatedWorkspace::terminate(std::int32_t processIdentifier) {
    SimulatedApplication* application = desktop_.application(processIdentifier);
    bool running = application && application->isRunning();
    bool accepted = running && !refusingTermination_.contains(processIdentifier);
    // The bundle identifier is read only for a running application, which also keeps a null
    // pointer from being used. The entry is written before the application ends, so it precedes
    // any effects of the termination.
    desktop_.recordEffect(TerminationRequestEffect{processIdentifier,
                                                   running ? application->bundleIdentifier() : std::nullopt, accepted});
    // True means only that the request was accepted. An application set to keep running gives the
    // same answer and stays alive, so callers can't take it as proof of an exit.
    if (accepted && !keepingRunning_.contains(processIdentifier)) {
        application->terminate();
    }
    return accepted;
}

bool SimulatedWorkspace::forceTerminate(std::int32_t processIdentifier) {
    SimulatedApplication* application = desktop_.application(processIdentifier);
    bool running = application && application->isRunning();
    // Neither the refusing nor the keep-running set is consulted: a forced quit succeeds whenever
    // the application is running.
    desktop_.recordEffect(TerminationRequestEffect{processIdentifier,
                                                   running ? application->bundleIdentifier() : std::nullopt, running,
                                                   /*forced*/ true});
    if (running) {
        application->terminate();
    }
    return running;
}

bool SimulatedWorkspace::unhide(std::int32_t processIdentifier) {
    SimulatedApplication* application = desktop_.application(processIdentifier);
    // Unlike a quit request, a request to unhide a process that is not running leaves no effect in
    // the log.
    if (!application || !application->isRunning()) {
        return false;
    }
    desktop_.recordEffect(ApplicationRequestEffect{ApplicationRequestEffect::Kind::unhide, processIdentifier,
                                                   application->bundleIdentifier()});
    application->setHidden(false);
    return true;
}

bool SimulatedWorkspace::activate(std::int32_t processIdentifier, bool ignoringOtherApps) {
    SimulatedApplication* application = desktop_.application(processIdentifier);
    if (!application || !application->isRunning()) {
        return false;
    }
    // The flag changes only the kind that is logged; the application is unhidden and made
    // frontmost either way.
    desktop_.recordEffect(ApplicationRequestEffect{ignoringOtherApps
                                                       ? ApplicationRequestEffect::Kind::activateIgnoringOtherApps
                                                       : ApplicationRequestEffect::Kind::activate,
                                                   processIdentifier, application->bundleIdentifier()});
    application->setHidden(false);
    desktop_.makeFrontmost(*application);
    return true;
}

void SimulatedWorkspace::failOpening(const std::filesystem::path& path, std::string description) {
    openFailures_.insert_or_assign(path.lexically_normal(), std::move(description));
}

void SimulatedWorkspace::setURLHandler(std::string scheme, std::string bundleIdentifier) {
    urlHandlers_.insert_or_assign(std::move(scheme), std::move(bundleIdentifier));
}

// A refusal wins over a registered handler, because openURL() tests this set first.
void SimulatedWorkspace::refuseURLScheme(std::string scheme) { refusedSchemes_.insert(std::move(scheme)); }

void SimulatedWorkspace::refuseTermination(std::int32_t processIdentifier) {
    // Keyed by process, so another instance of the same application can still be asked to quit.
    refusingTermination_.insert(processIdentifier);
}

void SimulatedWorkspace::keepRunningWhenAsked(std::int32_t processIdentifier) {
    // Has no effect on a process that also refuses termination, since the refusal is decided
    // first.
    keepingRunning_.insert(processIdentifier);
}

} // namespace platform::sim

} // namespace corvane
