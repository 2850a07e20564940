/*
 * Plays a checked recording through the application's own parts on a simulated desktop and turns
 * what happens into lines of text. The constructor connects the desktop's listeners and then
 * builds the parts; run() launches them and, for each entry, advances the clock, applies the input
 * and collects explanations. Diagnostics, effects, explanations and window lines all leave through
 * emit(), which shares outputMutex_ with stopOutput(). Teardown follows a fixed order, because the
 * parts hold plain pointers to the drag snapper and the explainer.
 */
#include "Quillmont/replay/ReplaySession.h"

#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/TouchExplainer.h"
#include "Quillmont/replay/HeadlessAppView.h"
#include "Quillmont/shell/AppComposition.h"
#include "Quillmont/shell/AppDelegate.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/DragSnapper.h"

namespace corvane {

// The check reads the source once to its end and yields the devices, screens and defaults that the
// desktop needs before the first entry is played.
Result<std::unique_ptr<ReplaySession>> ReplaySession::create(Recording::Source& source, const Options& options,
                                                             Output output) {
    auto summary = Recording::check(source);
    if (!summary) return summary.error();
    // Set-up lines lead the recording and are in place before the program starts.
    auto replay = ReplayDesktop::create({options.configuration, summary->devices, summary->screens, summary->defaults});
    if (!replay) return Error{"cannot set up the desktop: " + replay.error().description};
    return std::unique_ptr<ReplaySession>(
        new ReplaySession(source, options, std::move(replay).value(), std::move(output)));
}

namespace {

// A service given in the options replaces the desktop's; a null one leaves the simulated service
// in place.
platform::Services withHostServices(platform::Services services, const ReplaySession::Options& options) {
    if (options.multitouch) services.multitouch = options.multitouch;
    if (options.events) services.events = options.events;
    if (options.registry) services.registry = options.registry;
    if (options.workspace) services.workspace = options.workspace;
    if (options.windowServer) services.windowServer = options.windowServer;
    if (options.accessibility) services.accessibility = options.accessibility;
    if (options.screens) services.screens = options.screens;
    if (options.pointer) services.pointer = options.pointer;
    if (options.windowCapture) services.windowCapture = options.windowCapture;
    if (options.screenRecordingAccess) services.screenRecordingAccess = options.screenRecordingAccess;
    if (options.inputMonitoring) services.inputMonitoring = options.inputMonitoring;
    return services;
}

} // namespace

// Members are initialised in the order of their declaration, whatever the order written here.
// replay_ must stay declared before services_, which is computed from it.
ReplaySession::ReplaySession(Recording::Source& source, const Options& options, std::unique_ptr<ReplayDesktop> replay,
                             Output output)
    : source_(source),
      keepLog_(options.keepLog),
      interrupted_(options.interrupted),
      replay_(std::move(replay)),
      output_(std::move(output)),
      services_(withHostServices(replay_->desktop().services(), options)) {
    auto& desktop = replay_->desktop();

    // Everything the program says and does to the desktop, in one stream.
    desktop.diagnostics().setListener([this](std::string_view line) { emit(line); });
    desktop.effects().setListener(
        [this](const platform::sim::Effect& effect) { emit(platform::sim::effectLine(effect)); });

    // Made after the listeners are set, so that lines written during construction are heard too.
    parts_ = std::make_unique<AppComposition>(services_);
    dragSnapper_ = std::make_unique<DragSnapper>(services_, parts_->windowManager(), parts_->input().pipeline(),
                                                 parts_->input().multitouch());
    parts_->windowManager().setDragSnapper(dragSnapper_.get());
    view_ = std::make_unique<HeadlessAppView>();
    delegate_ = std::make_unique<AppDelegate>(parts_->context({"corvane"}), *view_);
    if (options.explain) {
        explainer_ = std::make_unique<TouchExplainer>();
        // Set under the pipeline's lock, since the frame callback uses this state. It is a plain
        // pointer that the destructor has to take back.
        parts_->input().pipeline().lock()->frameObserver = explainer_.get();
    }
}

ReplaySession::~ReplaySession() {
    // What the program does while it shuts down is no part of the session.
    stopOutput();
    delegate_->terminate();
    // The trackpads stop before the program's parts go.
    parts_->input().shutdown();
    // The recognizers hold observer pointers of their own, so clearing the one for frames is not
    // enough. The lock ends with this block, before parts_, which contains the pipeline, is
    // destroyed.
    if (explainer_) {
        auto state = parts_->input().pipeline().lock();
        state->frameObserver = nullptr;
        for (auto& [device, recognizer] : state->recognizers) recognizer->setObserver(nullptr);
    }
    // The delegate and the snapper were built from the parts and go before them. The window
    // manager lets go of the snapper before it is freed.
    delegate_.reset();
    parts_->windowManager().setDragSnapper(nullptr);
    dragSnapper_.reset();
    parts_.reset();
}

Store& ReplaySession::store() { return parts_->store(); }
GestureInput& ReplaySession::input() { return parts_->input(); }

void ReplaySession::launch() {
    if (launched_) return;
    launched_ = true;
    delegate_->launch();
}

Status ReplaySession::run() {
    if (ran_) return Ok{};
    ran_ = true;
    // create() has already read the source to check it, so reading starts over from the beginning.
    if (auto rewound = source_.rewind(); !rewound) return rewound;
    launch();
    Recording::Reader reader(source_);
    for (;;) {
        // An interrupted run still counts as a success, but it skips the closing run-on and the
        // window lines.
        if (interrupted_ && interrupted_()) {
            stopOutput();
            return Ok{};
        }
        // There are three outcomes: an error, an empty entry at the end of the recording, or an
        // entry to play.
        auto entry = reader.next();
        if (!entry) {
            stopOutput();
            return entry.error();
        }
        if (!*entry) break;
        if (Recording::isSetUp((*entry)->input)) continue;
        replay_->advanceTo((*entry)->t);
        // Work that fell due while the clock moved may have produced explanations. Emitting them
        // here puts them before anything this entry causes.
        emitExplanations();
        replay_->apply((*entry)->input, (*entry)->t);
        emitExplanations();
        forgetPrinted();
    }
    // With a last entry at 12.5 s the clock stops at 15.5 s.
    replay_->desktop().scheduler().advance(runOn);
    if (explainer_) {
        {
            // The inner block releases the lock before emitExplanations() takes it again. finish()
            // runs first, so that call picks up the lines it leaves.
            auto state = parts_->input().pipeline().lock();
            explainer_->finish();
        }
        emitExplanations();
    }
    for (const auto& line : replay_->windowLines()) emit(line);
    stopOutput();
    return Ok{};
}

void ReplaySession::emitExplanations() {
    if (!explainer_) return;
    std::vector<std::string> lines;
    {
        // The explainer is the pipeline's, like everything the frame callback touches.
        auto state = parts_->input().pipeline().lock();
        // Lines are taken under the lock but printed after it is released, so the output callback
        // never runs while the pipeline is held.
        lines = explainer_->takeLines();
    }
    for (const auto& line : lines) emit(line);
}

void ReplaySession::forgetPrinted() {
    if (keepLog_) return;
    replay_->desktop().diagnostics().clear();
    replay_->desktop().effects().clear();
}

void ReplaySession::emit(std::string_view line) {
    // Held while the callback runs, so lines do not overlap and output_ cannot be cleared in the
    // middle of a call. The callback must not cause another line on the same thread, because a
    // std::mutex cannot be locked twice.
    std::lock_guard guard(outputMutex_);
    if (output_) output_(line);
}

// Can be called repeatedly: run() ends with it and the destructor calls it again. Once the lock is
// obtained no line is still being printed, and later calls of emit() do nothing.
void ReplaySession::stopOutput() {
    forgetPrinted();
    replay_->desktop().diagnostics().setListener(nullptr);
    replay_->desktop().effects().setListener(nullptr);
    std::lock_guard guard(outputMutex_);
    output_ = nullptr;
}

} // namespace corvane
