/*
 * Checks a simulated desktop that takes the place of the machine while a recording is replayed. A
 * test makes one from options, feeds it recorded inputs with apply(), moves its clock with
 * advanceTo(), and looks at what the simulated services then hold or report. The order of calls
 * matters: touch frames reach their callback inside apply(), while activations, pressure and mouse
 * events are queued and arrive when the clock next runs. Touch frames are gathered in a vector
 * shared by the whole file; the other observations live in the test that makes them.
 */
#include "Quillmont/replay/ReplayDesktop.h"

#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/input/SnapListener.h"
#include "Quillmont/model/ConfigurationFile.h"
#include "platform/Accessibility.h"
#include "platform/InputMonitoring.h"
#include "platform/Microphone.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace corvane {

using platform::sim::SimulatedDesktop;

namespace {

struct ReceivedFrame {
    platform::MultitouchDevice device;
    std::int32_t count;
    double timestamp;
};
// recordFrame makes no use of its context argument, so frames land in this shared vector. It
// outlives a test, and one that reads it has to clear it first.
std::vector<ReceivedFrame> receivedFrames;

std::int32_t recordFrame(void*, platform::MultitouchDevice device, const void*, std::int32_t count, double timestamp,
                         std::int32_t) {
    receivedFrames.push_back({device, count, timestamp});
    return 0;
}

std::unique_ptr<ReplayDesktop> made(ReplayDesktop::Options options = {}) {
    auto replay = ReplayDesktop::create(options);
    EXPECT_TRUE(replay.ok());
    return std::move(replay).value();
}

} // namespace

TEST(ReplayDesktop, IsAFreshDesktopWithOneScreenAndEveryPermission) {
    auto replay = made();
    auto& desktop = replay->desktop();
    auto screens = desktop.screens().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, ReplayDesktop::screenFrame);
    EXPECT_TRUE(desktop.accessibility().isTrusted());
    EXPECT_TRUE(desktop.inputMonitoring().preflightListenEventAccess());
    EXPECT_EQ(desktop.microphone().authorizationStatus(), platform::MicrophoneAuthorization::authorized);
    EXPECT_EQ(desktop.scheduler().uptime(), 0);
    // Without a configuration the program finds none and writes its default, as on a first launch.
    EXPECT_FALSE(desktop.files().exists(desktop.home() / "Library/Application Support/Quillmont/config.json"));
    EXPECT_TRUE(desktop.multitouch().calls().empty());
}

TEST(ReplayDesktop, PutsTheGivenConfigurationInItsHome) {
    const std::string text = R"({"1-tap-top-left": {"keys": "cmd+t"}})";
    auto replay = made({.configuration = text, .devices = {}, .screens = {}, .defaults = {}});
    auto& desktop = replay->desktop();
    auto read = desktop.files().read(desktop.home() / "Library/Application Support/Quillmont/config.json");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, text);
    // The second desktop lives until the end of this statement, so both exist at once. Their homes
    // must differ even with equal options, or one configuration would overwrite the other.
    EXPECT_NE(desktop.home(),
              made({.configuration = text, .devices = {}, .screens = {}, .defaults = {}})->desktop().home());
}

TEST(ReplayDesktop, AttachesTheBuiltInAndExternalTrackpadsTheRecordingNames) {
    // Number 1 becomes the built-in trackpad and 3 an external one; 2 is not in the list, so
    // asking for it gives null. The order given here, 3 before 1, is also the order in which the
    // binding lists the devices.
    auto replay = made({.configuration = {}, .devices = {3, 1}, .screens = {}, .defaults = {}});
    auto* external = replay->trackpad(3);
    auto* builtIn = replay->trackpad(1);
    ASSERT_NE(external, nullptr);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(replay->trackpad(2), nullptr);
    EXPECT_TRUE(builtIn->isBuiltIn());
    EXPECT_FALSE(external->isBuiltIn());

    auto& desktop = replay->desktop();
    Multitouch binding(desktop.multitouch());
    EXPECT_EQ(binding.start(recordFrame), 2);
    EXPECT_EQ(binding.devices(), (Multitouch::DeviceList{external->device(), builtIn->device()}));
    // The external one is connected over Bluetooth, as the program learns from the registry.
    auto services = desktop.registry().matchingServices(AutomaticTrackpadSwitching::multitouchDeviceClass);
    ASSERT_TRUE(services);
    // Two trackpads are attached but one service is found: the built-in one is not listed under
    // this class.
    ASSERT_EQ(services->size(), 1u);
    EXPECT_EQ((*services)[0].properties.at("Transport"), platform::PreferenceValue("Bluetooth"));
}

TEST(ReplayDesktop, DeliversFramesOfTheNamedDeviceWithTheirTimestamp) {
    auto replay = made({.configuration = {}, .devices = {1, 2}, .screens = {}, .defaults = {}});
    Multitouch binding(replay->desktop().multitouch());
    ASSERT_EQ(binding.start(recordFrame), 2);
    receivedFrames.clear();

    replay->advanceTo(1.5);
    replay->apply(Recording::Touches{2, {Touch{0.5f, 0.5f, 1}, Touch{0.6f, 0.5f, 1}}}, 1.5);
    replay->apply(Recording::Touches{1, {}}, 1.5);

    // No further advance is needed, as frames are delivered within apply(). They come in the order
    // applied, device 2 before 1, and the empty touch list arrives as a frame with count 0 instead
    // of being dropped.
    ASSERT_EQ(receivedFrames.size(), 2u);
    EXPECT_EQ(receivedFrames[0].device, replay->trackpad(2)->device());
    EXPECT_EQ(receivedFrames[0].count, 2);
    EXPECT_EQ(receivedFrames[0].timestamp, 1.5);
    EXPECT_EQ(receivedFrames[1].device, replay->trackpad(1)->device());
    EXPECT_EQ(receivedFrames[1].count, 0);
}

TEST(ReplayDesktop, BringsAnApplicationToTheFrontMakingItWithOneWindowOnce) {
    auto replay = made();
    auto& desktop = replay->desktop();
    std::vector<std::string> activated;
    auto observation = desktop.workspace().observeActivation(
        [&](const platform::RunningApplication& app) { activated.push_back(app.bundleIdentifier.value_or("?")); });

    replay->apply(Recording::Frontmost{"com.example.Editor"}, 0);
    auto* editor = desktop.frontmost();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->bundleIdentifier(), "com.example.Editor");
    EXPECT_EQ(editor->name(), "Editor");
    ASSERT_EQ(editor->windows().size(), 1u);
    EXPECT_EQ(editor->focusedWindow(), editor->windows()[0]);

    replay->apply(Recording::Frontmost{"org.example.Browser"}, 0);
    replay->apply(Recording::Frontmost{"com.example.Editor"}, 0);
    // Same pointer as before: the second line for the editor finds the existing application
    // instead of making another.
    EXPECT_EQ(desktop.frontmost(), editor);
    EXPECT_EQ(editor->windows().size(), 1u);
    EXPECT_EQ(desktop.applications().size(), 3u); // this program, the editor and the browser

    // Observers hear of it on the main queue, when the clock next runs.
    EXPECT_TRUE(activated.empty());
    // The clock is already at 0; advancing to the same time still runs what is queued. Repeated
    // activations are not merged, so the editor is heard twice.
    replay->advanceTo(0);
    EXPECT_EQ(activated, (std::vector<std::string>{"com.example.Editor", "org.example.Browser", "com.example.Editor"}));
}

TEST(ReplayDesktop, DeliversPressureAndSnapsToWhatListens) {
    auto replay = made();
    auto& desktop = replay->desktop();
    std::vector<std::int64_t> stages;
    auto monitor = desktop.inputMonitoring().addGlobalPressureMonitor(
        [&](const platform::PressureEvent& event) { stages.push_back(event.stage); });
    // The result callback and the checks below both take this lock, so the test does not depend on
    // which thread delivers the result.
    std::mutex mutex;
    std::vector<platform::SoundClassificationResult> results;
    auto session =
        desktop.microphone().startSoundClassification({}, {[&](const platform::SoundClassificationResult& result) {
                                                               std::lock_guard guard(mutex);
                                                               results.push_back(result);
                                                           },
                                                           nullptr});
    ASSERT_TRUE(session.ok());

    replay->apply(Recording::Pressure{1}, 0.2);
    replay->apply(Recording::Pressure{2}, 0.3);
    // Applied while the clock still stands at 0. The result's start of 2.25 comes from the time
    // argument, and the result is there after advancing to just 0.3, so a snap does not wait for
    // the clock to reach its time.
    replay->apply(Recording::Snap{0.875}, 2.25);

    // Pressure events reach the monitors on the main queue.
    EXPECT_TRUE(stages.empty());
    replay->advanceTo(0.3);
    EXPECT_EQ(stages, (std::vector<std::int64_t>{1, 2}));
    std::lock_guard guard(mutex);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].timeRangeStart, 2.25);
    EXPECT_EQ(results[0].classifications,
              (std::vector<platform::SoundClassification>{{std::string(SnapListener::snapLabel), 0.875}}));
}

TEST(ReplayDesktop, RunsDueWorkAtItsOwnTimeOnTheWayToTheNextLine) {
    auto replay = made();
    auto& clock = replay->desktop().scheduler();
    std::vector<double> ranAt;
    auto timer = clock.every(0.5, [&] { ranAt.push_back(clock.uptime()); });
    // The sign tells the posted task from the timer: run late, at 0.5, it would leave -0.5. Run at
    // once it leaves -0.0, which compares equal to 0.
    clock.post([&] { ranAt.push_back(-clock.uptime()); });

    replay->advanceTo(1.2);
    // The timer is due at 0.5, 1.0 and 1.5, so two runs fit before 1.2. Each sees its own due
    // time, not the target, and the clock ends at 1.2 although nothing is due there.
    EXPECT_EQ(ranAt, (std::vector<double>{-0.0, 0.5, 1.0}));
    EXPECT_EQ(clock.uptime(), 1.2);
}

TEST(ReplayDesktop, SetsUpTheRecordingsScreensAndUserDefaults) {
    auto replay = made(
        {.configuration = {},
         .devices = {},
         .screens = std::vector<Rect>{Rect(0, 0, 1440, 900), Rect(1440, -180, 1920, 1080)},
         .defaults = {{std::nullopt, {{"lentoraAutoTile", true}}}, {"app.lentora.Lentora", {{"gap", 12}}}}});
    auto& desktop = replay->desktop();
    auto screens = desktop.screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    // Screen coordinates: y up from the main screen's bottom; each leaves out a menu bar.
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1440, 900));
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 0, 1440, 875));
    // A recording counts y downwards from the main screen's top. This screen's bottom is at -180 +
    // 1080 = 900, level with the main screen's bottom, so its y becomes 900 - 900 = 0. The menu
    // bar takes 25 off the top: 1080 - 25 = 1055.
    EXPECT_EQ(screens[1].frame, Rect(1440, 0, 1920, 1080));
    EXPECT_EQ(screens[1].visibleFrame, Rect(1440, 0, 1920, 1055));
    EXPECT_EQ(desktop.preferences().value(platform::Preferences::standardDomain, "lentoraAutoTile"),
              platform::PreferenceValue(true));
    EXPECT_EQ(desktop.preferences().value("app.lentora.Lentora", "gap"), platform::PreferenceValue(12));
}

TEST(ReplayDesktop, OpensWindowsPressesKeysAndTellsWhereEachWindowEnded) {
    auto replay = made();
    auto& desktop = replay->desktop();
    replay->apply(Recording::Window{"com.example.Editor", "Draft", Rect(200, 150, 700, 500), Size{300, 200}, true}, 1);
    replay->apply(Recording::Window{"com.example.Editor", "Notes", Rect(10, 40, 300, 200), std::nullopt, false}, 1);
    replay->apply(Recording::Window{"org.example.Viewer", "\u201cQuoted\u201d", Rect(5, 30, 100.5, 80), std::nullopt,
                                    true},
                  1);
    ASSERT_EQ(desktop.applications().size(), 3u); // this program and the two
    auto* viewer = desktop.frontmost();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->bundleIdentifier(), "org.example.Viewer");
    // Applications are listed in the order made, this program first; windows have the newest
    // first, so Notes comes before Draft.
    auto* editor = desktop.applications()[1];
    ASSERT_EQ(editor->windows().size(), 2u);
    EXPECT_EQ(editor->focusedWindow()->title(), "Notes");
    auto& notes = *editor->windows()[0];
    auto& draft = *editor->windows()[1];
    EXPECT_EQ(draft.acceptedSize(Size{1, 1}), (Size{300, 200}));     // its minimum size
    EXPECT_EQ(notes.acceptedSize(Size{900, 900}), (Size{300, 200})); // not resizable

    int typed = 0;
    // Key code 0 is the A key on macOS. The comparison adds 1 for it and 0 for other keys.
    auto tap = desktop.inputMonitoring().createKeyDownListenTap(
        [&](platform::TapEventType, const platform::KeyboardEvent& event) { typed += event.keyCode == 0; });
    replay->apply(Recording::Key{"cmd+a", *parseKeyCombo("cmd+a")}, 2);
    desktop.scheduler().runPending();
    EXPECT_EQ(typed, 1);

    draft.setFrame(Rect(8, 33, 708, 859));
    notes.close();
    // The lines follow the order of opening, Draft before Notes, unlike windows(). A closed window
    // keeps its line. Frames use the recording's coordinates, whole numbers appear without
    // decimals, and a title's own quotation marks stay inside the added ones.
    EXPECT_EQ(replay->windowLines(),
              (std::vector<std::string>{
                  "window: com.example.Editor \u201cDraft\u201d (8, 33, 708 \u00d7 859)",
                  "window: com.example.Editor \u201cNotes\u201d closed",
                  "window: org.example.Viewer \u201c\u201cQuoted\u201d\u201d (5, 30, 100.5 \u00d7 80)",
              }));
}

TEST(ReplayDesktop, MovesAWindowDraggedByItsTitleStripAndTellsTheMouseMonitors) {
    using platform::MonitoredEventType;
    using Action = Recording::Mouse::Action;
    constexpr std::uint64_t opt = KeyCombo::maskAlternate;
    auto replay = made();
    auto& desktop = replay->desktop();
    replay->apply(Recording::Window{"org.example.Viewer", "Back", Rect(800, 100, 400, 400), std::nullopt, true}, 0);
    replay->apply(Recording::Window{"com.example.Editor", "Draft", Rect(200, 150, 700, 500), std::nullopt, true}, 0);
    auto& back = *desktop.applications()[1]->windows()[0];
    auto& draft = *desktop.applications()[2]->windows()[0];
    std::vector<platform::MonitoredMouseEvent> heard;
    auto monitor = desktop.inputMonitoring().addGlobalMouseMonitor(
        [&](const platform::MonitoredMouseEvent& event) { heard.push_back(event); });
    ASSERT_TRUE(monitor);

    // 27 points below the top edge: still the title strip.
    replay->apply(Recording::Mouse{Action::down, Point{400, 177}, 0}, 1);
    EXPECT_EQ(desktop.pointer().pressedButtons(), platform::Pointer::leftButton);
    // The mouse has moved by (-350, +23) since the press, so the window goes from (200, 150) to
    // (-150, 173); it may leave the screen sideways.
    replay->apply(Recording::Mouse{Action::drag, Point{50, 200}, opt}, 1);
    EXPECT_EQ(draft.frame(), Rect(-150, 173, 700, 500));
    // The title bar stays below the menu bar.
    replay->apply(Recording::Mouse{Action::drag, Point{50, 3}, opt}, 1);
    EXPECT_EQ(draft.frame(), Rect(-150, 25, 700, 500));
    EXPECT_EQ(desktop.pointer().location(), (Point{50, 897}));
    replay->apply(Recording::Mouse{Action::up, Point{50, 3}, 0}, 1);
    EXPECT_EQ(desktop.pointer().pressedButtons(), 0u);
    // With the button released a drag moves no window, though the monitors still hear it.
    replay->apply(Recording::Mouse{Action::drag, Point{300, 300}, 0}, 1);
    EXPECT_EQ(draft.frame(), Rect(-150, 25, 700, 500));

    // A press further down moves nothing; one on a window behind brings its application forward.
    replay->apply(Recording::Mouse{Action::down, Point{400, 200}, 0}, 2);
    replay->apply(Recording::Mouse{Action::drag, Point{500, 400}, 0}, 2);
    EXPECT_EQ(draft.frame(), Rect(-150, 25, 700, 500));
    replay->apply(Recording::Mouse{Action::up, Point{500, 400}, 0}, 2);
    // Draft ends at x = 550, so the point is on Back alone, 10 points below its top. The same
    // press brings the viewer forward and grabs the window, as the next drag by (+20, +20) shows.
    replay->apply(Recording::Mouse{Action::down, Point{900, 110}, 0}, 3);
    EXPECT_EQ(desktop.frontmost(), &back.application());
    replay->apply(Recording::Mouse{Action::drag, Point{920, 130}, 0}, 3);
    EXPECT_EQ(back.frame(), Rect(820, 120, 400, 400));

    // The monitors hear each event on the main queue, a change of the keys first.
    EXPECT_TRUE(heard.empty());
    replay->advanceTo(3);
    using Event = platform::MonitoredMouseEvent;
    // A flagsChanged appears only where the keys differ from the event before: ahead of the first
    // drag with opt and ahead of the release without it. The second drag with opt adds none.
    EXPECT_EQ(heard, (std::vector<Event>{
                         {MonitoredEventType::leftMouseDown, 0},
                         {MonitoredEventType::flagsChanged, opt},
                         {MonitoredEventType::leftMouseDragged, opt},
                         {MonitoredEventType::leftMouseDragged, opt},
                         {MonitoredEventType::flagsChanged, 0},
                         {MonitoredEventType::leftMouseUp, 0},
                         {MonitoredEventType::leftMouseDragged, 0},
                         {MonitoredEventType::leftMouseDown, 0},
                         {MonitoredEventType::leftMouseDragged, 0},
                         {MonitoredEventType::leftMouseUp, 0},
                         {MonitoredEventType::leftMouseDown, 0},
                         {MonitoredEventType::leftMouseDragged, 0},
                     }));

    // What goes to this program is not for a global monitor.
    heard.clear();
    // With the program itself in front, the release belongs to it. advanceTo(4) has to run before
    // the check, as an event still in the queue would leave the vector empty as well.
    desktop.makeFrontmost(desktop.thisApplication());
    desktop.mouse(SimulatedDesktop::MouseAction::up, Point{620, 130}, 0);
    replay->advanceTo(4);
    EXPECT_TRUE(heard.empty());
    monitor->cancel();
    EXPECT_EQ(desktop.inputMonitoring().mouseMonitorCount(), 0u);
}

} // namespace corvane
