/*
 * Drives whole replays: recording text goes in, and the printed lines, the simulated desktop's
 * effects and the store's state are checked afterwards. SessionText turns scripted finger frames
 * into recording lines, and the fixture parses the text, creates a session on it and runs it.
 * Settings that a test changes in the store must be set between prepare() and run(). Printed lines
 * gather in one list that outlasts a session, so a test that replays twice through the fixture
 * clears the list in between. A few tests create their sessions directly, to look at faults,
 * interruption or two sessions at once.
 */
#include "Quillmont/replay/ReplaySession.h"

#include "Quillmont/actions/Store.h"
#include "support/FrameScript.h"
#include "support/ProjectFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace corvane {

namespace {

using Lines = std::vector<std::string>;

// Read when the tests run, so an edit to an example recording or configuration changes what
// several tests below see.
const std::filesystem::path examples = projectFolder() / "examples";

// A recording written as a test goes: fingers moved by a frame script (at 100 Hz from t = 1),
// with the other kinds of line placed between its frames.
class SessionText {
public:
    // Tests script the fingers here directly. The frames stay in the script until frames(), at()
    // or text() writes them out, so the order of those calls decides the order of the lines.
    FrameScript fingers{nullptr, 1.0};

    // The frames the script made since the last call, on the device.
    SessionText& frames(int device = 1) {
        // Continues where the last call stopped, so a frame is written once and belongs to the
        // device named by the first call after it was made. Frames meant for device 2 therefore
        // need frames(2) before the next at() or text().
        for (; written_ < fingers.frames.size(); ++written_) {
            const auto& frame = fingers.frames[written_];
            nlohmann::json touches = nlohmann::json::array();
            // Three numbers in braces become a JSON array, so a finger is written as [x, y, size].
            for (const Touch& touch : frame.touches) touches.push_back({touch.x, touch.y, touch.size});
            nlohmann::json line{{"t", frame.time}, {"touches", touches}};
            // Device 1 is left out of the line, as in a recording written by hand for a single
            // trackpad.
            if (device != 1) line["device"] = device;
            text_ += line.dump() + "\n";
        }
        return *this;
    }
    // A line of another kind at `t`; the frames made before it come first.
    SessionText& at(double t, const std::string& member, nlohmann::json value) {
        // Pending frames go out as device 1 here; those of another device must have been written
        // before this call.
        frames();
        // A braced list whose elements are pairs starting with a string becomes a JSON object,
        // here {"t": ..., member: value}. The time is written as given, so the caller keeps the
        // lines in order.
        text_ += nlohmann::json{{"t", t}, {member, value}}.dump() + "\n";
        return *this;
    }
    // The time of the latest frame.
    double now() const { return fingers.now; }

    // Writes the frames still pending, as device 1, and returns the whole recording so far. A
    // second call without new frames returns the same text, since nothing is written twice.
    std::string text() {
        frames();
        return text_;
    }

private:
    std::string text_;
    // Index of the first script frame that is not yet in text_.
    std::size_t written_ = 0;
};

// Runs recordings through the replay and keeps what it printed.
class ReplaySessionTest : public testing::Test {
protected:
    // Sets the session up (tests may change settings before it runs).
    ReplaySession& prepare(const std::string& text, std::optional<std::string> configuration = std::nullopt) {
        // The old session goes first, because it was created on the source that is replaced below.
        session.reset();
        auto recording = Recording::parse(text);
        EXPECT_TRUE(recording.ok()) << (recording.ok() ? "" : recording.error().description);
        // Kept for run(), which expects the launch line to give this number. The text is parsed
        // separately here just for that and for a clear message on a faulty recording.
        trackpads = recording->devices().size();
        source = std::make_unique<Recording::TextSource>(text);
        ReplaySession::Options options;
        options.configuration = std::move(configuration);
        // Lines are appended to whatever `printed` already holds; nothing here empties it.
        auto made = ReplaySession::create(*source, options,
                                          [this](std::string_view line) { printed.emplace_back(line); });
        EXPECT_TRUE(made.ok());
        session = std::move(made).value();
        return *session;
    }
    // Runs it; the printed lines after the launch line.
    Lines run() {
        // Needs a prepared session. A failed run is reported but its lines are still returned, so
        // the caller's comparison shows how far it got.
        auto ran = session->run();
        EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.error().description);
        EXPECT_FALSE(printed.empty());
        if (printed.empty()) return {};
        // The launch line counts the recording's trackpads.
        EXPECT_EQ(printed[0], "Corvane: " + std::to_string(trackpads) + " multitouch device(s), config at " +
                                  session->store().configURL().string());
        // Leaves out the launch line, which holds the session's own config path. This counts on
        // `printed` having been empty before the session started: with lines left from an earlier
        // replay, the first one would be the old launch line and the rest would be mixed into the
        // result.
        return Lines(printed.begin() + 1, printed.end());
    }
    // For tests that change no settings in between. It does not clear `printed`, so a second
    // replay in the same test must do that first.
    Lines replay(const std::string& text, std::optional<std::string> configuration = std::nullopt) {
        prepare(text, std::move(configuration));
        return run();
    }

    // The process identifier of the running application.
    std::int32_t application(const std::string& bundleIdentifier) {
        // Looks the identifier up in the current session's desktop, so expected lines need not fix
        // a number. If no application matches, the test fails and 0 is returned just to let it go
        // on.
        for (auto* app : session->desktop().applications()) {
            if (app->bundleIdentifier() == bundleIdentifier) return app->processIdentifier();
        }
        ADD_FAILURE() << "no application " << bundleIdentifier;
        return 0;
    }
    // When the effect with this line happened.
    double timeOf(const std::string& line) {
        // Compares the text that effectLine() gives, so a line expected in the output can be used
        // here unchanged. The first match wins, which matters when the same key is sent more than
        // once; without a match the test fails and -1 is returned.
        for (const auto& effect : session->desktop().effects().effects()) {
            if (platform::sim::effectLine(effect) == line) return effect.uptime;
        }
        ADD_FAILURE() << "no effect " << line;
        return -1;
    }

    // Members are destroyed in reverse order, so the session goes first, while its source and the
    // list its callback writes to still exist. Keep the session declared last.
    Lines printed;
    std::size_t trackpads = 0;
    std::unique_ptr<Recording::TextSource> source;
    std::unique_ptr<ReplaySession> session;
};

// Shared by the tests in which a swipe to the left sends cmd+[ without a target application.
const std::string cmdBracketDown = "effect: key down cmd+[ (0x21 flags 0x100000) tag CRVN \u2192 hid";
const std::string cmdBracketUp = "effect: key up cmd+[ (0x21 flags 0x100000) tag CRVN \u2192 hid";

} // namespace

// Compares the complete output after the launch line, so an extra effect fails a case as surely as
// a missing one.
TEST_F(ReplaySessionTest, TheExamplesDoWhatTheirReadmeSays) {
    struct Case {
        std::string recording;
        std::optional<std::string> configuration;
        Lines expected;
    };
    // In window-snap.jsonl the window first takes the left half with gaps of 8: 1440 less three
    // gaps is 1416, half of that is 708, and 875 less two gaps is 859, placed at (0 + 8, 25 + 8).
    // It then fills the visible area of 1440 × 875 at (0, 25). The closing window line gives where
    // it ended.
    const std::vector<Case> cases{
        {"three-finger-swipes.jsonl",
         {},
         {"gesture: 3-swipe-left", cmdBracketDown, cmdBracketUp, "gesture: 3-swipe-right",
          "effect: key down cmd+] (0x1e flags 0x100000) tag CRVN \u2192 hid",
          "effect: key up cmd+] (0x1e flags 0x100000) tag CRVN \u2192 hid"}},
        {"four-finger-tap.jsonl",
         {},
         {"gesture: 4-tap", R"(effect: launch /bin/zsh -c 'open -a '\''Mission Control'\''')"}},
        {"region-tap.jsonl",
         "region-tap.config.json",
         {"gesture: 1-region-tap-top-left", "effect: key down cmd+t (0x11 flags 0x100000) tag CRVN \u2192 hid",
          "effect: key up cmd+t (0x11 flags 0x100000) tag CRVN \u2192 hid"}},
        // Without its configuration nothing is assigned to a one-finger tap.
        {"region-tap.jsonl", {}, {}},
        {"window-snap.jsonl",
         "window-snap.config.json",
         {"gesture: 3-swipe-left", "effect: set AXSize of window 100 \u201cDraft\u201d (pid 501) to (708 \u00d7 859)",
          "effect: set AXPosition of window 100 \u201cDraft\u201d (pid 501) to (8, 33)",
          "effect: set AXSize of window 100 \u201cDraft\u201d (pid 501) to (1440 \u00d7 875)",
          "effect: set AXPosition of window 100 \u201cDraft\u201d (pid 501) to (0, 25)",
          "window: com.example.Editor \u201cDraft\u201d (0, 25, 1440 \u00d7 875)"}},
        {"window-drag-snap.jsonl",
         {},
         {"effect: set AXSize of window 100 \u201cDraft\u201d (pid 501) to (720 \u00d7 875)",
          "effect: set AXPosition of window 100 \u201cDraft\u201d (pid 501) to (0, 25)",
          "window: com.example.Editor \u201cDraft\u201d (0, 25, 720 \u00d7 875)"}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, and replay() appends to what is there.
        printed.clear();
        std::optional<std::string> configuration;
        // A case without a configuration passes none at all, which is not the same as passing an
        // empty text.
        if (c.configuration) configuration = readFile(examples / *c.configuration);
        EXPECT_EQ(replay(readFile(examples / c.recording), configuration), c.expected) << c.recording;
        session.reset();
    }
}

TEST_F(ReplaySessionTest, AProfilesAssignmentWinsWhileItsApplicationIsFrontmost) {
    // The empty app-profile entry gives the editor a profile, and the app-gesture entry assigns
    // the swipe within it. The viewer has neither.
    const std::string configuration = R"({
        "3-swipe-left": {"keys": "cmd+["},
        "app-profile:com.example.Editor": {},
        "app-gesture:com.example.Editor:3-swipe-left": {"keys": "cmd+shift+z"}
    })";
    SessionText text;
    // The same swipe is made three times; what differs is the application in front.
    text.fingers.down(3, 0.6f, 0.5f).move(-0.3f, 0, 20).lift().wait(0.5);
    text.at(text.now(), "frontmost", "com.example.Editor");
    text.fingers.wait(0.5).down(3, 0.6f, 0.5f).move(-0.3f, 0, 20).lift().wait(0.5);
    text.at(text.now(), "frontmost", "org.example.Viewer");
    text.fingers.wait(0.5).down(3, 0.6f, 0.5f).move(-0.3f, 0, 20).lift();

    auto lines = replay(text.text(), configuration);
    // Looked up after the replay, since the editor appears in the desktop through the recording.
    const std::string editor = "pid " + std::to_string(application("com.example.Editor")) + " (com.example.Editor)";
    EXPECT_EQ(lines, (Lines{
                         // On the desktop: the global assignment.
                         "gesture: 3-swipe-left",
                         cmdBracketDown,
                         cmdBracketUp,
                         // In the editor: its profile's own, sent to the editor.
                         "gesture: 3-swipe-left",
                         "effect: key down shift+cmd+z (0x6 flags 0x120000) from hid state tag CRVN \u2192 " + editor,
                         "effect: key up shift+cmd+z (0x6 flags 0x120000) from hid state tag CRVN \u2192 " + editor,
                         // In an application without a profile a global shortcut does not apply.
                         "gesture: 3-swipe-left",
                     }));
}

TEST_F(ReplaySessionTest, AShortcutThatIsAWindowManagerHotKeyReachesTheWindowManagerWhileItIsActive) {
    // A global hot key also applies inside applications without a profile.
    const std::string configuration = R"({"4-swipe-left": {"preset": "globalHotkey", "keys": "ctrl+opt+left"}})";
    SessionText text;
    // Before the script's first frame, which comes at about t = 1, so the editor is in front for
    // the whole swipe.
    text.at(0.5, "frontmost", "com.example.Editor");
    text.fingers.down(4, 0.6f, 0.5f).move(-0.3f, 0, 20).lift();
    const auto recording = text.text();
    // Reads the log in the home of whichever session is current when it is called, so the same
    // lambda serves both replays below. A log that cannot be read gives an empty string; the first
    // check then fails, while the last one accepts it.
    const auto logLine = [this] {
        auto log = session->desktop().files().read(session->desktop().home() / "Library/Logs/Corvane-Lentora.log");
        return log.ok() ? *log : std::string();
    };

    // The window action runs in place of the keys: the editor's window goes to the left half.
    const std::string window = "window 100 \u201cEditor\u201d (pid 501)";
    // No key effect may appear here: the shortcut is taken by the window manager. The size is the
    // left half with gaps of 8, (1440 - 24) / 2 = 708 wide and 875 - 16 = 859 high.
    EXPECT_EQ(replay(recording, configuration),
              (Lines{"gesture: 4-swipe-left", "effect: set AXSize of " + window + " to (708 \u00d7 859)",
                     "effect: set AXPosition of " + window + " to (8, 33)"}));
    EXPECT_NE(logLine().find("action=left trusted=true frontmost=Editor"), std::string::npos) << logLine();

    printed.clear();
    // The switch is set after the session is created and before it runs, so it holds for the whole
    // recording. The expected flags build up and come down again: ctrl gives 0x40000, opt adds
    // 0x80000 to make 0xc0000, and the releases go back through 0x40000 to 0, so no modifier stays
    // pressed.
    prepare(recording, configuration).store().setLentoraEnabled(false);
    // With the window manager switched off the hot key goes out, its modifiers pressed around it.
    EXPECT_EQ(run(), (Lines{"gesture: 4-swipe-left",
                            "effect: key down ctrl key (0x3b flags 0x40000) from hid state tag CRVN \u2192 hid",
                            "effect: key down opt key (0x3a flags 0xc0000) from hid state tag CRVN \u2192 hid",
                            "effect: key down ctrl+opt+left (0x7b flags 0xac0000) from hid state tag CRVN \u2192 hid",
                            "effect: key up ctrl+opt+left (0x7b flags 0xac0000) from hid state tag CRVN \u2192 hid",
                            "effect: key up opt key (0x3a flags 0x40000) from hid state tag CRVN \u2192 hid",
                            "effect: key up ctrl key (0x3b flags 0) from hid state tag CRVN \u2192 hid"}));
    // The keys going out is not enough: the window manager must not have acted on them as well.
    EXPECT_EQ(logLine().find("action=left"), std::string::npos);
}

TEST_F(ReplaySessionTest, ARepeatWhileTouchingLoopRepeatsUntilTheFingersLift) {
    // One key down is repeated at intervals of 100 ms for as long as the fingers stay on the pad.
    const std::string configuration = R"({
        "app-gesture:com.example.Editor:4-swipe-up":
            {"preset": "shortcutLoop", "keys": "down", "repeatMilliseconds": 100, "repeatWhileTouching": true}
    })";
    SessionText text;
    text.at(0.5, "frontmost", "com.example.Editor");
    text.fingers.down(4, 0.5f, 0.3f).move(0, 0.3f, 15).hold(0.5);
    // Worked out before lift() moves the script's clock on: the lifting frame comes one interval
    // after the latest one, 0.01 s at 100 Hz.
    const double lift = text.now() + text.fingers.interval;
    text.fingers.lift();

    auto lines = replay(text.text(), configuration);
    // Stops here on empty output, because the first and last lines are read below.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "gesture: 4-swipe-up");
    auto downs = std::count_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.starts_with("effect: key down down"); });
    // The hold of 0.5 s has room for about five repeats of 100 ms. Asking for at least four leaves
    // some play for the moment at which the swipe is recognized.
    EXPECT_GE(downs, 4);
    // The 21 characters are the length of "effect: key up down (", so the last line must be the
    // release and the key is not left pressed.
    EXPECT_EQ(lines.back().substr(0, 21), "effect: key up down (");
    // Nothing after the lift: the loop ended with it.
    auto effects = session->desktop().effects().effects();
    ASSERT_FALSE(effects.empty());
    // The release carries the time of the lifting frame itself, not that of the next repeat.
    EXPECT_NEAR(effects.back().uptime, lift, 1e-9);
    EXPECT_FALSE(session->store().isShortcutLoopRunning());
}

TEST_F(ReplaySessionTest, AHeldSingleTapWaitsForASecondTapAndIsDroppedWhenTheProfileChanges) {
    // The single and the double tap are both assigned, so the first tap alone does not yet settle
    // which is meant. The editor's empty profile is there for the switch in the second half.
    const std::string configuration = R"({
        "1-tap": {"keys": "cmd+t"},
        "1-double-tap": {"keys": "cmd+w"},
        "app-profile:com.example.Editor": {}
    })";
    const std::string cmdT = "effect: key down cmd+t (0x11 flags 0x100000) tag CRVN \u2192 hid";

    SessionText alone;
    alone.fingers.tap(0.5f, 0.5f, 1, 0.08);
    // Taken right after the tap, so it is the time at which the finger left the pad.
    const double lifted = alone.fingers.now;
    EXPECT_EQ(replay(alone.text(), configuration),
              (Lines{"gesture: 1-tap", cmdT, "effect: key up cmd+t (0x11 flags 0x100000) tag CRVN \u2192 hid"}));
    // The key goes out 0.28 s after the lift, once the wait for a second tap is over.
    EXPECT_NEAR(timeOf(cmdT), lifted + 0.28, 1e-6);

    SessionText switched;
    switched.fingers.tap(0.5f, 0.5f, 1, 0.08);
    // The switch comes 0.1 s after the lift, inside the 0.28 s wait, so the tap is still held when
    // the profile changes.
    switched.at(switched.now() + 0.1, "frontmost", "com.example.Editor");
    printed.clear();
    // Not even a gesture line: the tap is dropped rather than recognized without effect.
    EXPECT_EQ(replay(switched.text(), configuration), Lines{});
}

TEST_F(ReplaySessionTest, APausedStorePrintsNothing) {
    SessionText text;
    // A swipe of three fingers and a tap of four, both of which act in the examples above without
    // a configuration.
    text.fingers.down(3, 0.6f, 0.5f).move(-0.3f, 0, 20).lift().wait(0.5).tap(0.5f, 0.5f, 4, 0.08);
    prepare(text.text()).store().setGesturesPaused(true);
    EXPECT_EQ(run(), Lines{});
    // The effects are counted in the desktop too, so an action that was carried out without being
    // printed would also fail.
    EXPECT_EQ(session->desktop().effects().size(), 0u);
}

TEST_F(ReplaySessionTest, ExternalTrackpadsForceClicksAndSnapsReachTheProgram) {
    const std::string configuration = R"({
        "3-swipe-left": {"keys": "cmd+["},
        "1-force-touch-top-right": {"keys": "cmd+l"},
        "finger-snap-1": {"keys": "cmd+space"}
    })";
    SessionText text;
    text.fingers.down(3, 0.6f, 0.5f).move(-0.3f, 0, 20).lift().wait(0.5);
    // Writes the swipe as device 2 now; left to the next at(), it would go out as device 1.
    text.frames(2);
    // A finger at (0.9, 0.9) is in the top right, as y grows away from the near edge.
    text.fingers.down(1, 0.9f, 0.9f).hold(0.1);
    // at() first writes the frames of the resting finger, so the press has a touch to belong to.
    // Both pressure lines carry the same time, and their order in the text is what puts 1 before
    // 2.
    text.at(text.now(), "pressure", 1);
    text.at(text.now(), "pressure", 2);
    text.fingers.hold(0.1).lift();
    text.at(text.now() + 0.5, "snap", 0.95);
    // Listening for snaps is a setting of the store, so it is switched on before the run reads the
    // recording.
    prepare(text.text(), configuration).store().setListenForSnaps(true);

    auto lines = run();
    EXPECT_EQ(lines, (Lines{
                         "gesture: 3-swipe-left",
                         cmdBracketDown,
                         cmdBracketUp,
                         "gesture: 1-force-touch-top-right",
                         "effect: key down cmd+l (0x25 flags 0x100000) tag CRVN \u2192 hid",
                         "effect: key up cmd+l (0x25 flags 0x100000) tag CRVN \u2192 hid",
                         // A snap is global: its keys go out with the system's state.
                         "gesture: finger-snap-1",
                         "effect: key down cmd key (0x37 flags 0x100000) from hid state tag CRVN \u2192 hid",
                         "effect: key down cmd+space (0x31 flags 0x100000) from hid state tag CRVN \u2192 hid",
                         "effect: key up cmd+space (0x31 flags 0x100000) from hid state tag CRVN \u2192 hid",
                         "effect: key up cmd key (0x37 flags 0) from hid state tag CRVN \u2192 hid",
                     }));
}

// Each program's trackpads feed its own pipeline: a second session made meanwhile takes nothing
// from the first.
TEST_F(ReplaySessionTest, SessionsSideBySideKeepTheirOwnGestures) {
    SessionText left;
    left.fingers.down(3, 0.6f, 0.5f).move(-0.3f, 0, 20).lift();
    SessionText right;
    right.fingers.down(3, 0.3f, 0.5f).move(0.3f, 0, 20).lift();
    // Sources and lists are declared before the sessions that use them and so outlive them.
    Recording::TextSource leftSource(left.text());
    Recording::TextSource rightSource(right.text());
    Lines leftLines;
    Lines rightLines;
    // Makes a callback for a list. `into` is itself a reference, so the callback it returns refers
    // to the caller's list and stays valid after this lambda has ended. Other lines are dropped,
    // as the two launch lines would differ.
    auto gestures = [](Lines& into) {
        return [&into](std::string_view line) {
            if (line.starts_with("gesture: ")) into.emplace_back(line);
        };
    };
    auto first = ReplaySession::create(leftSource, {}, gestures(leftLines));
    auto second = ReplaySession::create(rightSource, {}, gestures(rightLines));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    (*first)->launch();
    (*second)->launch();

    // Both sessions are launched by now, so the second one's trackpads already exist while the
    // first runs. Elsewhere launching is left to run().
    ASSERT_TRUE((*first)->run().ok());
    EXPECT_EQ(leftLines, Lines{"gesture: 3-swipe-left"});
    // The left swipe must not reach the second session, even though that one is waiting for input.
    EXPECT_TRUE(rightLines.empty());
    ASSERT_TRUE((*second)->run().ok());
    EXPECT_EQ(rightLines, Lines{"gesture: 3-swipe-right"});
    // Checked again after the second run, which must add nothing to the first list.
    EXPECT_EQ(leftLines, Lines{"gesture: 3-swipe-left"});
}

TEST_F(ReplaySessionTest, ChecksTheWholeRecordingBeforeAnythingRuns) {
    // The first two lines are valid. In the third, 1e400 is beyond the largest double, about
    // 1.8e308, so it cannot be read as a time.
    Recording::TextSource recording(R"({"t": 0.5, "touches": [[0.5, 0.5, 1]]})"
                                    "\n"
                                    R"({"t": 0.6, "touches": []})"
                                    "\n"
                                    R"({"t":1e400})");
    auto made = ReplaySession::create(recording, {}, [this](std::string_view line) { printed.emplace_back(line); });
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().description, R"(line 3: "t" is not a number)");
    // create() fails before the launch line, so a faulty recording leaves no partial output.
    EXPECT_TRUE(printed.empty());
}

// A recording that reads differently the second time (changed while it was checked).
class ChangingSource final : public Recording::Source {
public:
    // Hands out the current pass's text in pieces of at most `size` bytes and moves on by what it
    // copied. At the end of the text the count is 0, which tells the reader to stop.
    Result<std::size_t> read(char* buffer, std::size_t size) override {
        const std::string& text = pass_ == 1 ? first_ : second_;
        std::size_t count = std::min(size, text.size() - at_);
        text.copy(buffer, count, at_);
        at_ += count;
        return count;
    }
    // Starts the next pass from the first byte. From the second pass on, read() takes the other
    // text.
    Status rewind() override {
        ++pass_;
        at_ = 0;
        return Ok{};
    }

private:
    std::string first_ = "{\"t\": 1, \"touches\": []}\n";
    // Begins with the same line and adds one that is valid JSON but has a member the replay does
    // not know.
    std::string second_ = "{\"t\": 1, \"touches\": []}\n{\"t\": 2, \"finger\": 1}\n";
    int pass_ = 1;
    std::size_t at_ = 0;
};

// create() reads the harmless first text to its end and succeeds; run() reads again after a rewind
// and meets the new line. The fault must come back as an error with its line number, though the
// check had passed.
TEST_F(ReplaySessionTest, ARecordingThatChangesBetweenCheckAndRunStopsTheRunAtItsFault) {
    ChangingSource recording;
    auto made = ReplaySession::create(recording, {}, [this](std::string_view line) { printed.emplace_back(line); });
    ASSERT_TRUE(made.ok());
    auto ran = (*made)->run();
    ASSERT_FALSE(ran.ok());
    EXPECT_EQ(ran.error().description, R"(line 2: unknown member "finger")");
}

TEST_F(ReplaySessionTest, LongRunsNeedNotKeepWhatTheyPrintAndStopWhenInterrupted) {
    std::string text;
    // Twenty lines, one second apart, bring a different application to the front, so the number of
    // applications shows how many lines were carried out.
    for (int i = 0; i < 20; ++i) {
        text += "{\"t\": " + std::to_string(1 + i) + ", \"frontmost\": \"com.example.App" + std::to_string(i) + "\"}\n";
    }
    Recording::TextSource recording(text);
    ReplaySession::Options options;
    options.keepLog = false;
    int asked = 0;
    // Stops before the eleventh line.
    options.interrupted = [&asked] { return ++asked > 10; };
    auto made = ReplaySession::create(recording, options,
                                      [this](std::string_view line) { printed.emplace_back(line); });
    ASSERT_TRUE(made.ok());
    // An interruption is an ordinary end of the run, not an error.
    ASSERT_TRUE((*made)->run().ok());
    // The question is put once before a line: ten times the answer is no, and the eleventh stops
    // the run.
    EXPECT_EQ(asked, 11);
    EXPECT_FALSE(printed.empty());
    // With keepLog off neither the effects nor the diagnostics pile up in memory, yet the lines
    // were still handed to the callback.
    EXPECT_EQ((*made)->desktop().effects().size(), 0u);
    EXPECT_TRUE((*made)->desktop().diagnostics().lines().empty());
    std::size_t applications = 0;
    for (auto* app : (*made)->desktop().applications()) {
        // An application may have no bundle identifier, hence the fallback. The prefix leaves out
        // applications that the desktop has without the recording.
        if (app->bundleIdentifier().value_or("").starts_with("com.example.App")) ++applications;
    }
    EXPECT_EQ(applications, 10u);
}

TEST_F(ReplaySessionTest, WindowsKeysScreensAndTheWindowManagersSettingsComeFromTheRecording) {
    // Two screens, the second 1280 × 800 to the right with its top 100 points lower; no gap.
    const std::string text =
        R"({"t": 0, "screens": [[0, 0, 1440, 900], [1440, 100, 1280, 800]]})"
        "\n"
        R"({"t": 0, "defaults": {"gap": 0}, "suite": "app.lentora.Lentora"})"
        "\n"
        R"({"t": 0.5, "window": {"app": "com.example.Editor", "title": "Draft", "frame": [1500, 200, 600, 400]}})"
        "\n"
        R"({"t": 0.6, "window": {"app": "org.example.Viewer", "title": "Photo", "frame": [100, 100, 500, 400], "resizable": false}})"
        "\n"
        R"({"t": 1, "key": "ctrl+opt+k"})"
        "\n"
        R"({"t": 1.2, "frontmost": "com.example.Editor"})"
        "\n"
        R"({"t": 1.5, "key": "ctrl+opt+right"})";
    auto lines = replay(text);
    // Makes sure that stepping back two lines from the end stays within the list.
    ASSERT_GE(lines.size(), 2u);
    // The effects come before these lines and are not compared. The right half of the second
    // screen starts at 1440 + 1280 / 2 = 2080 and is 640 wide. The photo keeps 500 × 400 and ends
    // at the first screen's corner: 940 + 500 = 1440 and 500 + 400 = 900.
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{// On the second screen's visible frame (1440, 125, 1280, 775): its right half.
                     "window: com.example.Editor \u201cDraft\u201d (2080, 125, 640 \u00d7 775)",
                     // A window that keeps its size sits in the bottom-right corner of its cell.
                     "window: org.example.Viewer \u201cPhoto\u201d (940, 500, 500 \u00d7 400)"}));
}

// The swipe of window-snap.jsonl held until the fingers lift at 2.49 s, where the placement
// preview's fade-out starts: the fade ends, and so does the replay.
TEST_F(ReplaySessionTest, APreviewThatFadesOutFromAnyMomentEnds) {
    std::string held;
    std::istringstream example(readFile(examples / "window-snap.jsonl"));
    for (std::string line; std::getline(example, line);) {
        // Matches parts of the text, so the spacing in the example file matters: `"t": 1.25` must
        // stay written with one space. Lines with a key are dropped as well.
        bool after = line.find("\"t\": 1.25") != std::string::npos || line.find("\"t\": 1.26") != std::string::npos ||
                     line.find("\"key\"") != std::string::npos;
        // std::getline takes the newline away, and a recording needs it back between lines.
        if (!after) held += line + "\n";
    }
    held += R"({"t": 2.49, "touches": []})"
            "\n";
    // Without the key line the window stays in the left half, 708 × 859, where the full example
    // goes on to 1440 × 875. A fade that did not end would show as a replay that does not return.
    EXPECT_EQ(replay(held, readFile(examples / "window-snap.config.json")),
              (Lines{"gesture: 3-swipe-left",
                     "effect: set AXSize of window 100 \u201cDraft\u201d (pid 501) to (708 \u00d7 859)",
                     "effect: set AXPosition of window 100 \u201cDraft\u201d (pid 501) to (8, 33)",
                     "window: com.example.Editor \u201cDraft\u201d (8, 33, 708 \u00d7 859)"}));
}

TEST_F(ReplaySessionTest, AutoTilingSwitchedOnByTheDefaultsTilesNewWindowsAsMainAndStack) {
    auto lines = replay(readFile(examples / "auto-tiling.jsonl"));
    ASSERT_GE(lines.size(), 3u);
    // The main window takes 0.6 of the width, 1440 × 0.6 = 864, and the stack the other 576. The
    // height of 875 is odd, so the stack splits into 437 and 438: 25 + 437 = 462 starts the lower
    // window, and 462 + 438 = 900 ends at the screen's edge.
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
              (Lines{"window: com.example.Editor \u201cDraft\u201d (0, 25, 864 \u00d7 875)",
                     "window: com.example.Browser \u201cNews\u201d (864, 25, 576 \u00d7 437)",
                     "window: com.example.Terminal \u201cShell\u201d (864, 462, 576 \u00d7 438)"}));
}

TEST_F(ReplaySessionTest, ADroppedWindowSnapsOnlyWhileDragSnappingIsOn) {
    const std::string drag = readFile(examples / "window-drag-snap.jsonl");
    // The user's switch off: the window stays where the drag left it.
    const std::string off = R"({"t": 0, "defaults": {"dragSnap": false}, "suite": "app.lentora.Lentora"})"
                            "\n";
    // The setting is put in front of the example, at t = 0, so it is in force before the window is
    // dragged. No effect line may appear, just the window's final place.
    EXPECT_EQ(replay(off + drag), (Lines{"window: com.example.Editor \u201cDraft\u201d (-297, 440, 700 \u00d7 500)"}));

    // Released away from the edges: no zone, no snap.
    printed.clear();
    // The mouse takes the window 300 right and 10 below its corner, (500, 160) against (200, 150).
    // Released at (200, 300), it leaves the corner at (-100, 290). The window reaches past the
    // left edge but the pointer does not come near it, and no snap follows.
    const std::string away =
        R"({"t": 0.5, "window": {"app": "com.example.Editor", "title": "Draft", "frame": [200, 150, 700, 500]}})"
        "\n"
        R"({"t": 1, "mouse": "down", "at": [500, 160]})"
        "\n"
        R"({"t": 1.02, "mouse": "drag", "at": [400, 300]})"
        "\n"
        R"({"t": 1.04, "mouse": "drag", "at": [200, 300]})"
        "\n"
        R"({"t": 1.3, "mouse": "up", "at": [200, 300]})";
    EXPECT_EQ(replay(away), (Lines{"window: com.example.Editor \u201cDraft\u201d (-100, 290, 700 \u00d7 500)"}));
}

} // namespace corvane
