/*
 * Matches windows to desktop entries, and starts, activates and kills the applications behind
 * them. The entry list is cached and shared by the lookups, so a pointer into it lasts until the
 * next reload. openApplication() records a PendingLaunch, which a new window, a failed exit or the
 * timeout settles through finishLaunch(). Completions run on a thread of their own, and work left
 * on the main queue checks alive_ before it touches the object.
 */
#include "platform/DesktopApplications.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace corvane {

namespace platform {

namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    // std::tolower is undefined for negative values, which a plain char holding a non-ASCII byte
    // can have, hence the cast to unsigned char.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// An empty name matches nothing, not even another empty one; otherwise an entry without a program
// name would match a window whose executable is unknown.
bool sameIgnoringCase(std::string_view a, std::string_view b) { return !a.empty() && lowered(a) == lowered(b); }

// The program an entry's Exec line starts, by its file name ("/usr/bin/gedit %U" is "gedit").
std::string programName(const DesktopEntry& entry) {
    auto line = entry.commandLine({});
    // An entry whose command line cannot be built gets an empty name, which sameIgnoringCase()
    // never matches.
    if (!line) return {};
    return std::filesystem::path(line->front()).filename().string();
}

std::string curlyQuoted(const std::string& name) { return "\u201c" + name + "\u201d"; }

} // namespace

// Runs the open-application completions, one after the other, off the main thread.
class DesktopApplications::Completions {
public:
    Completions() : thread_([this] { run(); }) {}
    // Setting the flag under the lock keeps the worker from missing the wake between its test and
    // its sleep. The join waits for all queued work, so this must not run on the completion
    // thread, which cannot join itself.
    ~Completions() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void add(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            // Nothing queued after the wait means stopping_ is set. Work comes first: with two
            // completions queued at shutdown, both run before the thread ends.
            if (work_.empty()) return;
            auto next = std::move(work_.front());
            work_.pop_front();
            // A completion runs without the lock, so it may itself cause another add() without
            // deadlocking.
            lock.unlock();
            next();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    // Declared last, so that the mutex, queue and flag are initialised before the thread starts to
    // use them.
    std::thread thread_;
};

// A started program that has not shown a window yet. It stays in launches_ until finishLaunch()
// removes it, and its completion is handed on at that moment.
struct DesktopApplications::PendingLaunch {
    std::string identifier;
    std::string name;
    std::int32_t pid = 0;
    // Window numbers seen just before the start; a window outside this set counts as new.
    std::set<std::uint32_t> windowsBefore;
    Workspace::OpenApplicationCompletion completion;
    WorkItem timeout;
};

DesktopApplications::DesktopApplications(Options options, Owner owner)
    : options_(std::move(options)), owner_(std::move(owner)), completions_(std::make_unique<Completions>()) {}

DesktopApplications::~DesktopApplications() {
    // The timeouts go first, so none is left to report on a launch that ends with this object.
    for (auto& [id, launch] : launches_) launch->timeout.cancel();
    // The completions still queued run before the thread ends.
    completions_.reset();
}

// Returns the cache itself, and a reload replaces its contents, so callers that keep an entry
// across calls must copy it. A negative entriesLoaded_ forces a read whatever `refresh` says.
// Loaded at 100 s, a refresh at 104 s still gets the cached list, and one at 106 s reads the
// folders again.
const std::vector<DesktopEntry>& DesktopApplications::entries(bool refresh) {
    double now = options_.mainQueue->uptime();
    // A lookup that found nothing reads the folders again, at most every few seconds: an
    // application installed meanwhile is then known.
    if (entriesLoaded_ < 0 || (refresh && now - entriesLoaded_ > 5)) {
        entries_ = DesktopEntries(*options_.files, options_.entries).all();
        std::erase_if(entries_, [](const DesktopEntry& entry) { return !entry.isApplication(); });
        entriesLoaded_ = now;
    }
    return entries_;
}

const DesktopEntry* DesktopApplications::entryFor(const std::string& exactId, const std::string& instance,
                                                  const std::string& className, std::optional<std::int32_t> pid) {
    std::string executable;
    if (pid && *pid > 0) {
        std::error_code error;
        auto target = std::filesystem::read_symlink("/proc/" + std::to_string(*pid) + "/exe", error);
        // A link that cannot be read, as for a process that has ended, leaves the name empty, and
        // the program rule below then relies on the window's instance and class.
        if (!error) executable = target.filename().string();
    }
    // All rules are tried on the cached list before the folders may be read again, so a weaker
    // match there ends the search without a reload.
    for (bool refresh : {false, true}) {
        const auto& all = entries(refresh);
        auto find = [&](auto&& matches) -> const DesktopEntry* {
            auto found = std::find_if(all.begin(), all.end(), matches);
            return found == all.end() ? nullptr : &*found;
        };
        // The entry the desktop names wins ("org.gnome.TextEditor" is "org.gnome.TextEditor.desktop").
        if (!exactId.empty()) {
            if (auto* entry = find([&](const DesktopEntry& e) { return e.id == exactId; })) return entry;
        }
        // Then the entry that names the window's class, then one whose ID is the class (or ends
        // with it: "org.gnome.gedit" for "Gedit"), then one that runs the same program.
        if (auto* entry = find([&](const DesktopEntry& e) {
                // This comparison respects case, unlike the rules below.
                return e.startupWMClass && (*e.startupWMClass == className || *e.startupWMClass == instance);
            })) {
            return entry;
        }
        if (auto* entry = find([&](const DesktopEntry& e) {
                // The part after the last dot: in "org.gnome.gedit" the dot is at 9, so the text
                // from 10 on is "gedit". An ID without a dot is taken whole.
                std::string last = e.id.substr(e.id.rfind('.') == std::string::npos ? 0 : e.id.rfind('.') + 1);
                return sameIgnoringCase(e.id, className) || sameIgnoringCase(e.id, instance) ||
                       sameIgnoringCase(last, className) || sameIgnoringCase(last, instance);
            })) {
            return entry;
        }
        if (auto* entry = find([&](const DesktopEntry& e) {
                std::string program = programName(e);
                return sameIgnoringCase(program, instance) || sameIgnoringCase(program, className) ||
                       sameIgnoringCase(program, executable);
            })) {
            return entry;
        }
    }
    return nullptr;
}

std::optional<DesktopApplications::Identity> DesktopApplications::identify(const std::string& exactId,
                                                                           const std::string& instance,
                                                                           const std::string& className,
                                                                           std::optional<std::int32_t> pid) {
    Identity identity;
    if (const DesktopEntry* entry = entryFor(exactId, instance, className, pid)) {
        identity.identifier = entry->id;
        identity.name = entry->name;
        identity.path = entry->file;
    } else {
        // With no entry, the window's own names stand in: instance "xterm" and class "XTerm" give
        // the identifier "xterm" and the name "XTerm". Each falls back to the other when empty, so
        // the identifier is empty below just when both are.
        identity.identifier = !instance.empty() ? instance : className;
        identity.name = !className.empty() ? className : instance;
    }
    if (identity.identifier.empty()) return std::nullopt;
    return identity;
}

// Adds a window to its application, creating that on its first window. Process and identifier must
// both agree, so one process whose windows carry two identifiers is listed as two applications.
void DesktopApplications::addWindow(std::vector<Application>& applications, std::int32_t pid, const Identity& identity,
                                    std::uint32_t window, bool minimized) {
    auto found = std::find_if(applications.begin(), applications.end(), [&](const Application& app) {
        return app.info.processIdentifier == pid && app.info.bundleIdentifier == identity.identifier;
    });
    if (found == applications.end()) {
        Application app;
        app.info.processIdentifier = pid;
        app.info.bundleIdentifier = identity.identifier;
        app.info.name = identity.name;
        app.info.bundlePath = identity.path;
        app.info.activationPolicy = ActivationPolicy::regular;
        // Starts as hidden, and the first window that is not minimised clears it for good:
        // minimised, open, minimised ends as not hidden.
        app.info.isHidden = true;
        applications.push_back(std::move(app));
        // push_back() may move the elements, so the iterator is taken anew.
        found = std::prev(applications.end());
    }
    found->windows.push_back(window);
    // An application counts as hidden while every window of it is minimised.
    if (!minimized) found->info.isHidden = false;
}

std::int32_t DesktopApplications::currentProcessIdentifier() { return static_cast<std::int32_t>(::getpid()); }

Subscription DesktopApplications::observeActivation(std::function<void(const RunningApplication&)> observer) {
    std::uint64_t id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    // The subscription may outlive this object; the weak pointer then makes ending it do nothing.
    return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) observers_.erase(id);
    });
}

void DesktopApplications::frontmostMayHaveChanged(const std::optional<RunningApplication>& front, bool tell) {
    // Having no front application leaves lastActive_ alone, so the same application coming back
    // after such a gap is not announced again.
    if (!front) return;
    std::pair<std::int32_t, std::string> key{front->processIdentifier, front->bundleIdentifier.value_or("")};
    if (lastActive_ == key) return;
    // Recorded even when nobody is to be told, so a later call for the same application stays
    // silent.
    lastActive_ = key;
    if (!tell) return;
    // The observers hear it on the main queue, after the news's own handling.
    options_.mainQueue->post([this, alive = std::weak_ptr<bool>(alive_), front = *front] {
        if (!alive.lock()) return;
        // An observer may add or end subscriptions while it runs. The identifiers are therefore
        // collected first, and each is looked up again, which skips an observer that an earlier
        // one removed.
        std::vector<std::uint64_t> ids;
        for (const auto& [id, observer] : observers_) ids.push_back(id);
        for (std::uint64_t id : ids) {
            if (auto found = observers_.find(id); found != observers_.end()) {
                // Called through a copy, because an observer that ends its own subscription would
                // otherwise destroy the function being run.
                auto observer = found->second;
                observer(front);
            }
        }
    });
}

std::set<std::uint32_t> DesktopApplications::windowsNow() {
    auto windows = owner_.windows();
    return std::set<std::uint32_t>(windows.begin(), windows.end());
}

// Settles the launches whose application now has a new window. Finished ones are collected first,
// since finishLaunch() erases from launches_ and would break the loop over it.
void DesktopApplications::windowsChanged() {
    if (launches_.empty()) return;
    auto apps = owner_.applications();
    std::vector<std::uint64_t> done;
    for (const auto& entry : launches_) {
        const PendingLaunch& launch = *entry.second;
        for (const auto& app : apps) {
            // The identifier covers a program whose window belongs to another process than the one
            // started; the process number covers one whose window was identified under another
            // name.
            bool mine = app.info.bundleIdentifier == launch.identifier ||
                        (launch.pid > 0 && app.info.processIdentifier == launch.pid);
            // Needed when the application was already running: with windows 5 and 7 before the
            // start, seeing 5, 7 and 9 makes 9 the new one.
            bool fresh = std::any_of(app.windows.begin(), app.windows.end(),
                                     [&](std::uint32_t w) { return !launch.windowsBefore.contains(w); });
            if (mine && fresh) {
                done.push_back(entry.first);
                break;
            }
        }
    }
    for (std::uint64_t id : done) {
        auto& launch = *launches_.at(id);
        // The same match on the same list as above, so this always finds an application.
        auto found = std::find_if(apps.begin(), apps.end(), [&](const Application& app) {
            return app.info.bundleIdentifier == launch.identifier ||
                   (launch.pid > 0 && app.info.processIdentifier == launch.pid);
        });
        finishLaunch(id, found->info);
    }
}

// The first outcome wins. The launch leaves launches_ here, so a timeout or exit report that comes
// later finds nothing and changes nothing.
void DesktopApplications::finishLaunch(std::uint64_t id, Result<RunningApplication> outcome) {
    auto found = launches_.find(id);
    if (found == launches_.end()) return;
    auto launch = std::move(found->second);
    launches_.erase(found);
    launch->timeout.cancel();
    if (launch->completion) {
        completions_->add(
            [completion = std::move(launch->completion), outcome = std::move(outcome)] { completion(outcome); });
    }
}

std::optional<std::string> DesktopApplications::bundleIdentifier(const std::filesystem::path& bundlePath) {
    if (bundlePath.extension() != ".desktop") return std::nullopt;
    // Paths are compared as written, so another spelling of the same file, such as one through a
    // link, gives none.
    for (const auto& entry : entries(true)) {
        if (entry.file == bundlePath) return entry.id;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> DesktopApplications::applicationPath(const std::string& bundleIdentifier) {
    for (bool refresh : {false, true}) {
        for (const auto& entry : entries(refresh)) {
            if (entry.id == bundleIdentifier) return entry.file;
        }
    }
    return std::nullopt;
}

// Resolves a program to an absolute path. A name with a slash must already be absolute, so
// "bin/tool" gives none; a bare name is looked for in the search path, where the first folder that
// has it wins.
std::optional<std::filesystem::path> DesktopApplications::findProgram(const std::string& name) {
    auto runnable = [](const std::filesystem::path& path) {
        struct stat info {};
        // The regular-file test is needed because folders can carry the execute permission too.
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        std::filesystem::path path(name);
        return path.is_absolute() && runnable(path) ? std::optional(path) : std::nullopt;
    }
    std::string_view search = options_.executableSearchPath;
    // For "/usr/local/bin:/usr/bin" the colon is at 14: the first 14 characters are tried, 15 are
    // dropped, and "/usr/bin" is tried last. An empty part, as in "::", is not absolute and is
    // passed over.
    while (!search.empty()) {
        std::size_t colon = search.find(':');
        std::filesystem::path folder(search.substr(0, colon));
        // Only absolute folders: a relative one would depend on where the program was started.
        if (folder.is_absolute() && runnable(folder / name)) return folder / name;
        if (colon == std::string_view::npos) break;
        search.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// Starts a program without watching it: true means that it started, not that it succeeded, and
// `why` is written just when the result is false. The command line must not be empty.
bool DesktopApplications::launchDetached(const std::vector<std::string>& commandLine,
                                         const std::optional<std::string>& workingDirectory, std::string& why) {
    auto program = findProgram(commandLine.front());
    if (!program) {
        why = ChildProcesses::missingProgramDescription(commandLine.front());
        return false;
    }
    ProcessLaunch launch;
    launch.executable = *program;
    launch.arguments.assign(commandLine.begin() + 1, commandLine.end());
    launch.workingDirectory = workingDirectory;
    launch.newSession = true;
    auto started = options_.processes->launch(launch, nullptr);
    if (!started) {
        why = started.error().description;
        return false;
    }
    // Remembered for forceTerminate(), which as root accepts no other processes.
    started_.insert(*started);
    return true;
}

// Finds the entry, hands back a running instance unless a new one is asked for, and otherwise
// starts the program and waits for its window. Every outcome, even an immediate failure, goes
// through completions_, so the completion never runs inside this call.
void DesktopApplications::openApplication(const std::filesystem::path& bundlePath,
                                          const OpenConfiguration& configuration,
                                          Workspace::OpenApplicationCompletion completion) {
    // Moves the completion away, so each use must be followed by a return.
    auto fail = [&](std::string description) {
        if (completion) {
            completions_->add(
                [completion = std::move(completion), error = Error{std::move(description)}] { completion(error); });
        }
    };
    // A copy, not a pointer into the cache, as it is needed for the rest of the call and may also
    // come from a file outside the cached folders.
    std::optional<DesktopEntry> entry;
    if (bundlePath.extension() == ".desktop") {
        for (const auto& candidate : entries(true)) {
            if (candidate.file == bundlePath) entry = candidate;
        }
        if (!entry) {
            // An entry outside the applications folders, read the same careful way.
            auto text = options_.files->read(bundlePath);
            if (text) {
                entry = parseDesktopEntry(*text, options_.entries.locale);
                // The file's name supplies the ID, so "/opt/tool/tool.desktop" becomes "tool".
                entry->id = bundlePath.stem().string();
                entry->file = bundlePath;
            }
        }
    }
    if (!entry || !entry->isApplication()) {
        fail("The application " + curlyQuoted(bundlePath.filename().string()) + " can\u2019t be opened.");
        return;
    }
    if (!configuration.createsNewApplicationInstance) {
        // A running instance is reused and reported at once; the configuration's arguments play no
        // part on this path.
        for (auto& app : owner_.applications()) {
            if (app.info.bundleIdentifier != entry->id) continue;
            if (configuration.activates) (void)owner_.activate(app.info.processIdentifier);
            if (completion) {
                completions_->add([completion = std::move(completion), info = app.info] { completion(info); });
            }
            return;
        }
    }
    auto commandLine = entry->commandLine({});
    if (!commandLine) {
        fail(commandLine.error().description);
        return;
    }
    // The caller's arguments follow those of the entry itself.
    commandLine->insert(commandLine->end(), configuration.arguments.begin(), configuration.arguments.end());
    auto program = findProgram(commandLine->front());
    if (!program) {
        fail("The application " + curlyQuoted(entry->name) +
             " can\u2019t be opened: " + ChildProcesses::missingProgramDescription(commandLine->front()));
        return;
    }
    ProcessLaunch launch;
    launch.executable = *program;
    launch.arguments.assign(commandLine->begin() + 1, commandLine->end());
    launch.workingDirectory = entry->workingDirectory;
    launch.newSession = true;
    auto pending = std::make_unique<PendingLaunch>();
    pending->identifier = entry->id;
    pending->name = entry->name;
    // Must come before the start: a window that opened quickly would otherwise count as old, and
    // the launch would run into its timeout.
    pending->windowsBefore = windowsNow();
    std::uint64_t id = nextLaunch_++;
    std::weak_ptr<bool> alive = alive_;
    // Called off the main thread, so it just posts, through its own copy of mainQueue, and leaves
    // this object alone until alive_ has been checked there. Posting also means that a child that
    // dies at once is reported after this method has added the launch to launches_.
    auto started = options_.processes->launch(launch, [this, id, alive, mainQueue = options_.mainQueue](
                                                          const ProcessTermination& ended) {
        // A clean exit is no failure: a starter may hand over to another process and end. The
        // launch then waits on for its window or the timeout.
        if (ended.reason == ProcessTermination::Reason::exit && ended.status == 0) return;
        // A program that failed before it showed a window will not show one.
        mainQueue->post([this, id, alive, ended] {
            if (!alive.lock()) return;
            auto found = launches_.find(id);
            if (found == launches_.end()) return;
            std::string how = ended.reason == ProcessTermination::Reason::exit
                                  ? "exit " + std::to_string(ended.status)
                                  : "signal " + std::to_string(ended.status);
            finishLaunch(id, Error{"The application " + curlyQuoted(found->second->name) +
                                   " quit before it showed a window (" + how + ")."});
        });
    });
    if (!started) {
        fail("The application " + curlyQuoted(entry->name) + " can\u2019t be opened: " + started.error().description);
        return;
    }
    pending->pid = *started;
    started_.insert(*started);
    // Moved only once the start has succeeded, because fail() above still needs it.
    pending->completion = std::move(completion);
    pending->timeout = options_.mainQueue->after(options_.launchTimeout, [this, id, alive] {
        if (!alive.lock()) return;
        auto found = launches_.find(id);
        if (found == launches_.end()) return;
        finishLaunch(id, Error{"The application " + curlyQuoted(found->second->name) + " showed no window within " +
                               std::to_string(static_cast<int>(options_.launchTimeout)) + " seconds."});
    });
    launches_.emplace(id, std::move(pending));
}

std::optional<std::vector<std::string>> DesktopApplications::settingsCommand(
    std::string_view url, const std::function<bool(const std::string&)>& installed) {
    // The touchpad's settings stand for macOS's trackpad and pointer-control panes; the privacy
    // panes (Accessibility, Input Monitoring, Screen Recording) have no counterpart on X11.
    bool touchpad = url.find("Trackpad-Settings") != std::string_view::npos ||
                    url.find("PointerControl") != std::string_view::npos;
    if (!touchpad) return std::nullopt;
    const std::vector<std::vector<std::string>> candidates{
        {"gnome-control-center", "mouse"}, {"systemsettings", "kcm_touchpad"},
        {"kcmshell6", "kcm_touchpad"},     {"kcmshell5", "kcm_touchpad"},
        {"xfce4-mouse-settings"},          {"cinnamon-settings", "mouse"},
        {"mate-mouse-properties"},         {"lxqt-config-input"},
    };
    // The list is in order of preference: with both "systemsettings" and "kcmshell6" installed,
    // the former is chosen. With none installed there is no command, and openURL() returns false.
    for (const auto& candidate : candidates) {
        if (installed(candidate.front())) return candidate;
    }
    return std::nullopt;
}

bool DesktopApplications::open(const std::filesystem::path& path) {
    if (!options_.files->exists(path)) return false;
    // An entry from the applications folders is started as an application. One from elsewhere, or
    // a folder with that ending, goes to xdg-open like any other path.
    if (path.extension() == ".desktop" && !options_.files->isDirectory(path)) {
        bool known = false;
        for (const auto& entry : entries(true)) known = known || entry.file == path;
        if (known) {
            // With no completion given, true says that the opening was attempted; a later failure
            // is not reported.
            openApplication(path, OpenConfiguration{}, nullptr);
            return true;
        }
    }
    std::string why;
    return launchDetached({"xdg-open", path.string()}, std::nullopt, why);
}

bool DesktopApplications::openURL(std::string_view url) {
    std::string why;
    if (url.starts_with("x-apple.systempreferences:")) {
        auto command = settingsCommand(url, [this](const std::string& name) { return findProgram(name).has_value(); });
        return command && launchDetached(*command, std::nullopt, why);
    }
    std::string_view scheme = url.substr(0, url.find(':'));
    // Without a colon the "scheme" is the whole text, so equal sizes mean there is none; ":x" has
    // an empty one. Both are refused, while "mailto:x" gives "mailto" and goes on.
    if (scheme.size() == url.size() || scheme.empty()) return false;
    return launchDetached({"xdg-open", std::string(url)}, std::nullopt, why);
}

// Kills a process once every check has passed. True means that the signal was sent, not that the
// process has already gone.
bool DesktopApplications::forceTerminate(std::int32_t processIdentifier, bool vouched) {
    // 0 and negative numbers name process groups to kill(), 1 is init: never.
    if (processIdentifier <= 1 || processIdentifier == currentProcessIdentifier()) return false;
    // A window whose process the desktop does not vouch for may be another program's windows
    // relayed (ssh, a nested server): its number is not its process.
    if (!vouched) return false;
    // Root may signal any process, so ownership would narrow nothing down; the record of started
    // processes does instead.
    if (::geteuid() == 0) {
        // Run as root, only what this program started.
        if (!started_.contains(processIdentifier)) return false;
    } else {
        struct stat info {};
        // No such folder means that the process has already ended; otherwise the folder's owner
        // tells whose process it is.
        if (::stat(("/proc/" + std::to_string(processIdentifier)).c_str(), &info) != 0) return false;
        // Only a process of this user.
        if (info.st_uid != ::getuid()) return false;
    }
    return ::kill(processIdentifier, SIGKILL) == 0;
}

} // namespace platform

} // namespace corvane
