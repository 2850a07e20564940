#pragma once

#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplayDesktop.h"
#include "ZadizezIved/Result.h"
#include "ZadizezIved/Units.h"
#include "platform/Services.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class AppComposition;
class AppDelegate;
class DragSnapper;
class GestureInput;
class HeadlessAppView;
class Store;
class TouchExplainer;

// One recorded session run through the whole program on a fresh simulated desktop: what
// corvane-replay does, and what the end-to-end tests run.
//
// The program is the one the corvane application runs: its gesture pipeline with the frame
// callback, the store, the window manager and the application delegate with its controllers,
// here without a visible user interface. It launches at time 0. Before each line of the
// recording the clock moves on to the line's time, running the main-queue work due on the way;
// after the last line it runs on for 3 s, so that held taps, loops and delayed work finish. The
// recording's set-up lines (screens, user defaults) are in place before the program is made.
//
// Output hears, in the order they happened, the program's diagnostic lines as it writes them
// ("gesture: 3-swipe-left") and one "effect: " line for each effect on the desktop; last, one
// "window: " line for each window the recording opened, telling where it ended.
//
// Sessions are independent of each other. Main thread.
class ReplaySession {
public:
    struct Options {
        // The configuration file's text; none: the default, written as on a first launch.
        std::optional<std::string> configuration = std::nullopt;
        // Services of the host that stand in for the desktop's (not owned; they outlive the
        // session): trackpads that come from elsewhere than the recording, and event posting
        // that reaches a real display.
        platform::MultitouchFramework* multitouch = nullptr;
        platform::EventServices* events = nullptr;
        // The registry the program finds those trackpads in, as they come and go.
        platform::IORegistry* registry = nullptr;
        // The desktop's applications and windows of a real display.
        platform::Workspace* workspace = nullptr;
        platform::WindowServer* windowServer = nullptr;
        platform::Accessibility* accessibility = nullptr;
        platform::Screens* screens = nullptr;
        platform::Pointer* pointer = nullptr;
        platform::WindowCapture* windowCapture = nullptr;
        platform::ScreenRecordingAccess* screenRecordingAccess = nullptr;
        // The watching of a real keyboard (the typing pause) and mouse.
        platform::InputMonitoring* inputMonitoring = nullptr;
        // Whether the desktop keeps its diagnostic lines and effects once they are out, for
        // tests to read. The tool does not, so that memory stays flat however long the
        // recording.
        bool keepLog = true;
        // Asked before each line: true ends the run there (the tool's SIGINT and SIGTERM).
        std::function<bool()> interrupted = nullptr;
        // One "touch: " line for each touch as it ends: when, how many fingers, its largest
        // contact, and the gesture it made or why it made none (see TouchExplainer).
        bool explain = false;
    };
    using Output = std::function<void(std::string_view line)>;

    static constexpr Seconds runOn = 3;

    // Checks the whole recording and sets up the desktop and the program (not launched yet);
    // fails at the recording's first fault or when the configuration cannot be put in place.
    // The source is read again by run() and must outlive the session.
    static Result<std::unique_ptr<ReplaySession>> create(Recording::Source& source, const Options& options,
                                                         Output output);
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Launches the program (once); run() does it when it has not happened yet.
    void launch();
    // Launches the program and plays the recording to its end, entry by entry. Output ends
    // with it. An error when the recording cannot be read again as it was checked (it changed
    // in between).
    Status run();

    // For tests: the desktop, the program's store and its gesture input, after the run.
    platform::sim::SimulatedDesktop& desktop() { return replay_->desktop(); }
    Store& store();
    GestureInput& input();

private:
    ReplaySession(Recording::Source& source, const Options& options, std::unique_ptr<ReplayDesktop> replay,
                  Output output);

    void emit(std::string_view line);
    // The explanations of the touches that ended.
    void emitExplanations();
    // Drops what the desktop logged and the output has printed, unless the log is kept.
    void forgetPrinted();
    void stopOutput();

    Recording::Source& source_;
    bool keepLog_;
    std::function<bool()> interrupted_;
    std::unique_ptr<ReplayDesktop> replay_;
    Output output_;
    std::mutex outputMutex_;
    bool launched_ = false;
    bool ran_ = false;

    platform::Services services_;
    std::unique_ptr<AppComposition> parts_;
    std::unique_ptr<DragSnapper> dragSnapper_;
    std::unique_ptr<HeadlessAppView> view_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<TouchExplainer> explainer_;
};

} // namespace corvane
