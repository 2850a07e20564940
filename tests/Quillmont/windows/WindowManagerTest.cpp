/*
 * Checks the parts of the window manager around snapping: the log file, the search for the focused
 * window, the gap setting, floating and pinned windows, typed attribute reads and the way to the
 * privacy settings. The tests start from an empty simulated desktop and add applications, windows
 * and screens as needed. The manager and separately built logs write to one file in the desktop's
 * home folder, which the line helper reads back. Starting the manager is left to the tests, since
 * some of them depend on how it behaves before that.
 */
#include "Quillmont/model/Log.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/Permissions.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/Accessibility.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/WindowManagerLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvane {

using platform::AXError;
using platform::AXValue;
using Sim = platform::sim::SimulatedDesktop;

namespace {

class WindowManagerTest : public testing::Test {
protected:
    // Stamps are kept here. A stamp with its trailing space takes 13 characters, which is why
    // tests that care only about the message compare from position 13.
    std::vector<std::string> logLines() { return windowManagerLogLines(desktop, /*withStamps*/ true); }

    Sim desktop;
    WindowManager manager{desktop.services()};
};

} // namespace

TEST_F(WindowManagerTest, LogLinesAreTimeStampedAndAppended) {
    EXPECT_EQ(Log::stamp(0), "00:00:00.000");
    EXPECT_EQ(Log::stamp(13 * 3600 + 5 * 60 + 9.0421), "13:05:09.042");
    // The fraction is cut off, not rounded: rounding 59.9999 up would carry into an hour 24 that
    // no clock shows.
    EXPECT_EQ(Log::stamp(86399.9999), "23:59:59.999");

    Log log(desktop.files(), desktop.scheduler());
    desktop.scheduler().setLocalTimeOfDay(9 * 3600 + 30 * 60);
    log.write("first");
    desktop.scheduler().advance(1.25);
    log.write("second");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"09:30:00.000 first", "09:30:01.250 second"}));
}

TEST_F(WindowManagerTest, PerformLogsTheRequestAndOnlyPromptsWithoutTrust) {
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    desktop.makeFrontmost(notes);
    desktop.setTrusted(false);

    // The manager has not been started, so it has seen no application change and logs lastApp=nil
    // although Notes is in front.
    manager.perform(LentoraAction::left);
    EXPECT_EQ(desktop.trustPromptCount(), 1);
    manager.perform(LentoraAction::quitAll);
    // Quitting all applications goes ahead without trust, so the prompt count stays at one.
    EXPECT_EQ(desktop.trustPromptCount(), 1);

    desktop.setTrusted(true);
    manager.start();
    // Notes is brought forward again because only a change after the start is remembered. This
    // program then takes the front, and the pending work delivers both changes.
    desktop.makeFrontmost(notes);
    desktop.makeFrontmost(desktop.thisApplication());
    desktop.scheduler().runPending();
    manager.perform(LentoraAction::grid2);
    EXPECT_EQ(desktop.trustPromptCount(), 1);
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(13), "action=left trusted=false frontmost=Notes lastApp=nil");
    EXPECT_EQ(lines[1].substr(13), "action=quitAll trusted=false frontmost=Notes lastApp=nil");
    EXPECT_EQ(lines[2].substr(13), "action=grid2 trusted=true frontmost=Corvane lastApp=Notes");
    // Notes has no window, and no screen exists to lay anything out on.
    EXPECT_EQ(lines[3].substr(13), "focusedWindow: none for Notes (AXError -25212)");
    // The beep comes from the grid action. Neither the prompt nor quitting all applications made a
    // sound.
    EXPECT_EQ(desktop.sound().beepCount(), 1);
}

TEST_F(WindowManagerTest, StartSetsTheGlobalTimeoutAndRemembersTheLastOtherApplication) {
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    auto& noteWindow = notes.addWindow(Rect(0, 0, 400, 300));
    manager.start();
    // A timeout set on the system-wide element applies to the whole process, so an application
    // that hangs holds a call up for a second at most unless its element has a timeout of its own.
    EXPECT_EQ(desktop.systemWideElement().messagingTimeout(), 1.0);

    desktop.makeFrontmost(notes);
    desktop.scheduler().runPending();
    EXPECT_EQ(manager.focusedWindow(), LentoraWindow{noteWindow.elementHandle()});

    // This program frontmost: the window of the application active before it.
    desktop.makeFrontmost(desktop.thisApplication());
    desktop.scheduler().runPending();
    EXPECT_EQ(manager.focusedWindow(), LentoraWindow{noteWindow.elementHandle()});

    // The main window stands in for a focused window that cannot be read.
    desktop.makeFrontmost(notes);
    // Only this one attribute of the application fails; its main window can still be read.
    desktop.refuseAttribute(notes.element().handle(), "AXFocusedWindow", AXError::cannotComplete);
    EXPECT_EQ(manager.focusedWindow(), LentoraWindow{noteWindow.elementHandle()});
}

TEST_F(WindowManagerTest, NoFocusedWindowIsLogged) {
    EXPECT_EQ(manager.focusedWindow(), std::nullopt); // nothing frontmost
    auto& empty = desktop.addApplication({"com.example.Empty", "Empty"});
    // The manager is not started and no pending work is run, so the frontmost application must be
    // read at the moment of the call.
    desktop.makeFrontmost(empty);
    EXPECT_EQ(manager.focusedWindow(), std::nullopt);
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(13), "focusedWindow: no app");
    EXPECT_EQ(lines[1].substr(13), "focusedWindow: none for Empty (AXError -25212)");
}

TEST_F(WindowManagerTest, GapComesFromTheLentoraSuite) {
    // Passing through an optional preference value lets one helper store integers, fractions and
    // text.
    auto set = [&](std::optional<platform::PreferenceValue> value) {
        desktop.preferences().setValue(LentoraIntegration::bundleIdentifier, "gap", std::move(value));
    };
    EXPECT_EQ(manager.gap(), 8.0);
    set(12);
    EXPECT_EQ(manager.gap(), 12.0);
    set(0.5);
    EXPECT_EQ(manager.gap(), 0.5);
    set("12");
    // Text is not converted, even when it spells a number, so the default of 8 applies.
    EXPECT_EQ(manager.gap(), 8.0);

    // A hand-edited value is held to the settings page's range, 0 to 40; one that is no finite
    // number reads as the default.
    const std::vector<std::pair<double, double>> edited = {
        {1000, 40},
        {-50, 0},
        {40, 40},
        {1e308, 40},
        {-1e308, 0},
        {std::numeric_limits<double>::infinity(), 8},
        {-std::numeric_limits<double>::infinity(), 8},
        {std::numeric_limits<double>::quiet_NaN(), 8},
    };
    // Finite values are clamped, so 1e308 reads as 40 and -50 as 0. Infinities and NaN are sorted
    // out before clamping; otherwise positive infinity would also read as 40.
    for (const auto& [stored, read] : edited) {
        set(stored);
        EXPECT_EQ(manager.gap(), read) << stored;
        // The static form reads the same preferences without a manager and must give the same
        // answer.
        EXPECT_EQ(WindowManager::gap(desktop.preferences()), read) << stored;
    }

    // Without the suite the standard user defaults hold the setting.
    Sim refusing;
    refusing.preferences().refuseSuite(LentoraIntegration::bundleIdentifier);
    refusing.preferences().setValue(platform::Preferences::standardDomain, "gap", 20);
    EXPECT_EQ(WindowManager(refusing.services()).gap(), 20.0);
}

TEST_F(WindowManagerTest, FloatingNeedsAutoTilingAndAWindowNumber) {
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    auto& first = notes.addWindow(Rect(0, 0, 400, 300));
    auto& second = notes.addWindow(Rect(0, 0, 400, 300));
    second.setNumberReadable(false);
    LentoraWindow a{first.elementHandle()};

    manager.floatWindow(a);
    // With tiling off there is nothing to float out of, so the request leaves no trace.
    EXPECT_TRUE(manager.floatingWindows().empty());

    manager.configureAutoTiling({.secondary = true});
    EXPECT_TRUE(manager.autoTiling().isOn());
    manager.floatWindow(a);
    manager.floatWindow(LentoraWindow{second.elementHandle()});
    // The set holds window numbers, not elements. The second window's number cannot be read, so
    // its request is dropped without disturbing the first.
    EXPECT_EQ(manager.floatingWindows(), std::set<std::uint32_t>{first.number()});

    // Joining a tiled display takes it out of the floating set, except a full-screen window. Only
    // secondary tiling is on, so the main display takes no window.
    auto main = desktop.addScreen(Rect(0, 0, 1440, 900));
    manager.joinTiling(a, main, 0);
    EXPECT_EQ(manager.floatingWindows().size(), 1u);
    auto screen = desktop.addScreen(Rect(1440, 0, 1440, 900));
    // The same window and screen are used before and after leaving full screen, so that state
    // alone decides whether the window leaves the floating set.
    first.setFullScreen(true);
    manager.joinTiling(a, screen, 0);
    EXPECT_EQ(manager.floatingWindows().size(), 1u);
    first.setFullScreen(false);
    manager.joinTiling(a, screen, 0);
    EXPECT_TRUE(manager.floatingWindows().empty());
}

TEST_F(WindowManagerTest, AccessibilityReadersTellKindsApart) {
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    auto& window = notes.addWindow(Rect(0, 0, 400, 300), "Groceries");
    auto& element = window.element();
    // One attribute of each kind, so that every reader can be pointed at values that are not its
    // own.
    element.set("AXFlag", true).set("AXCount", 3).set("AXOther", window.elementHandle());
    AXReader ax(desktop.accessibility());
    auto w = window.elementHandle();

    EXPECT_EQ(ax.string(w, "AXTitle"), "Groceries");
    EXPECT_EQ(ax.string(w, "AXFlag"), std::nullopt);
    EXPECT_EQ(ax.boolean(w, "AXFlag"), true);
    EXPECT_EQ(ax.boolean(w, "AXMinimized"), false);
    // A number is not taken for a flag, even a nonzero one. A wrong kind and a missing attribute
    // both read as no value.
    EXPECT_EQ(ax.boolean(w, "AXCount"), std::nullopt);
    EXPECT_EQ(ax.boolean(w, "AXMissing"), std::nullopt);
    EXPECT_EQ(ax.element(w, "AXOther"), w);
    EXPECT_EQ(ax.element(w, "AXTitle"), std::nullopt);
    EXPECT_EQ(ax.elements(notes.element().handle(), "AXWindows"), std::vector{w});
    // The list reader reports a wrong kind as an empty list, so callers cannot tell it from a list
    // without entries.
    EXPECT_TRUE(ax.elements(w, "AXOther").empty());
    EXPECT_EQ(ax.windowNumber(w), window.number());

    // Naming no element makes the refusal apply to the attribute wherever it is read. The failure
    // looks to the caller just like a missing title.
    desktop.refuseAttribute(std::nullopt, "AXTitle", AXError::cannotComplete);
    EXPECT_EQ(ax.string(w, "AXTitle"), std::nullopt);
    window.setNumberReadable(false);
    EXPECT_EQ(ax.windowNumber(w), std::nullopt);
}

TEST_F(WindowManagerTest, FreezingTheFocusedWindowTogglesIt) {
    PinOnTop pins(desktop.accessibility(), manager);
    // Three answers are possible: true for pinned, false for released, and none when there was
    // nothing to toggle. An empty optional does not equal false, so the checks below do tell the
    // last two apart.
    EXPECT_EQ(pins.toggleFocused(), std::nullopt); // no focused window
    EXPECT_FALSE(pins.isFocusedPinned());

    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    auto& window = notes.addWindow(Rect(0, 0, 400, 300));
    desktop.makeFrontmost(notes);
    EXPECT_EQ(pins.toggleFocused(), true);
    EXPECT_TRUE(pins.isFocusedPinned());
    EXPECT_EQ(pins.toggleFocused(), false);
    EXPECT_FALSE(pins.isFocusedPinned());

    window.setNumberReadable(false);
    // A window without a readable number cannot be pinned, and the call says so by returning no
    // value.
    EXPECT_EQ(pins.toggleFocused(), std::nullopt);
    EXPECT_FALSE(pins.isFocusedPinned());
}

TEST_F(WindowManagerTest, LogKeepsWhatTheFileHeldAndCreatesItsFolder) {
    Log log(desktop.files(), desktop.scheduler());
    EXPECT_EQ(log.url(), desktop.home() / "Library/Logs/Corvane-Lentora.log");
    desktop.scheduler().setLocalTimeOfDay(0);
    // Building the log touches no files; the folder appears with the first write.
    EXPECT_FALSE(desktop.files().exists(log.url().parent_path()));
    log.write("first");
    EXPECT_EQ(logLines(), std::vector<std::string>{"00:00:00.000 first"});

    // Replacing the file between two writes shows that the log appends to whatever is there at
    // that moment instead of rewriting what it remembers.
    ASSERT_TRUE(desktop.files().writeAtomically(log.url(), "earlier line\n"));
    log.write("second");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"earlier line", "00:00:00.000 second"}));

    // A line that cannot be written is lost, and nothing else is.
    desktop.files().injectFailure(platform::sim::SimulatedFiles::Operation::append, log.url(), "disk full");
    log.write("lost");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"earlier line", "00:00:00.000 second"}));
}

// Application names and window titles are other programs' texts: a line break in one must not
// forge a line of its own, and bytes that are not UTF-8 come out as U+FFFD.
TEST_F(WindowManagerTest, LogWritesEveryMessageAsOnePrintableLine) {
    Log log(desktop.files(), desktop.scheduler());
    desktop.scheduler().setLocalTimeOfDay(0);
    // Five bytes are replaced here, one mark for each: the line feed, the carriage return, the
    // tab, the escape character and the stray 0xff. The printable rest of the escape sequence
    // stays.
    log.write("focusedWindow: none for Evil\n00:00:00.000 quit all: quit 9 apps\r\t\x1b[2J\xff");
    // Ten characters too many: the message is cut at the maximum, and the ellipsis comes on top of
    // it.
    log.write(std::string(Log::maximumMessageCharacters + 10, 'x'));
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"00:00:00.000 focusedWindow: none for Evil\ufffd00:00:00.000 quit all: quit 9 "
                                        "apps\ufffd\ufffd\ufffd[2J\ufffd",
                                        "00:00:00.000 " + std::string(Log::maximumMessageCharacters, 'x') + "\u2026"}));
}

// The log never grows past its limit: the line that would take it past moves it aside as
// NAME.log.1, replacing the older one there, and starts the file again. Both are the user's own.
TEST_F(WindowManagerTest, LogStaysBelowItsLimitKeepingOneOlderFile) {
    Log log(desktop.files(), desktop.scheduler());
    EXPECT_EQ(log.olderURL(), desktop.home() / "Library/Logs/Corvane-Lentora.log.1");
    desktop.scheduler().setLocalTimeOfDay(0);
    ASSERT_TRUE(desktop.files().createDirectories(log.url().parent_path()));
    // The line as it will stand in the file: 13 characters of stamp, 100 letters and the line
    // feed, 114 bytes in all.
    const std::string line = "00:00:00.000 " + std::string(100, 'a') + "\n";
    // The filler is the maximum less 114 bytes, its own line feed included, so the next line fits
    // with nothing to spare.
    ASSERT_TRUE(
        desktop.files().writeAtomically(log.url(), std::string(Log::maximumSize - line.size() - 1, 'e') + "\n"));
    log.write(std::string(100, 'a')); // takes it to the limit exactly
    EXPECT_EQ(*desktop.files().fileSize(log.url()), Log::maximumSize);
    EXPECT_FALSE(desktop.files().exists(log.olderURL()));

    // The first round moves the full file aside; the second moves the refilled one and so replaces
    // what the first round had set aside.
    for (char name : {'b', 'c'}) {
        const std::string whole = *desktop.files().read(log.url());
        log.write(std::string(100, name));
        EXPECT_EQ(*desktop.files().read(log.olderURL()), whole);
        EXPECT_EQ(*desktop.files().read(log.url()), "00:00:00.000 " + std::string(100, name) + "\n");
        // Filled again for the next round.
        ASSERT_TRUE(desktop.files().writeAtomically(log.url(), std::string(Log::maximumSize - 50, name)));
    }
    // What the second round moved aside was the filler of the first, hence the letter b.
    EXPECT_EQ(desktop.files().read(log.olderURL())->substr(0, 10), std::string(10, 'b'));

    // Many lines later, neither file is past the limit.
    for (int i = 0; i < 30; ++i) log.write(std::string(Log::maximumMessageCharacters, 'd'));
    for (int i = 0; i < 300; ++i) log.write(std::string(Log::maximumMessageCharacters, 'f'));
    EXPECT_LE(*desktop.files().fileSize(log.url()), Log::maximumSize);
    EXPECT_LE(*desktop.files().fileSize(log.olderURL()), Log::maximumSize);
    // A file is moved aside only when the next line does not fit, so the older one is short of the
    // limit by less than one line.
    EXPECT_GT(*desktop.files().fileSize(log.olderURL()), Log::maximumSize - 4200);
}

// A log lists window titles: a new one, and the folder made for it, only the user may read.
TEST(LogFiles, ANewLogAndItsFolderAreTheUsersOwn) {
    // With this mask an ordinary new file would get mode 0644 and a folder 0755, so the stricter
    // modes below must come from the log itself. The mask belongs to the whole process and is put
    // back at the end.
    const mode_t previous = ::umask(022);
    {
        // The inner block ends the desktop and the log while the mask is still in place. The
        // simulated files lie in a real folder, which is why stat can examine them.
        Sim desktop;
        Log log(desktop.files(), desktop.scheduler());
        log.write("first");
        struct stat file {
        }, folder{};
        EXPECT_EQ(::stat(log.url().c_str(), &file), 0);
        EXPECT_EQ(::stat(log.url().parent_path().c_str(), &folder), 0);
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
    }
    ::umask(previous);
}

TEST_F(WindowManagerTest, PermissionsOpenTheAccessibilityPane) {
    // The address needs an installed application to open it; that application then comes to the
    // front.
    desktop.installApplication("/System/Applications/System Settings.app", "com.apple.systempreferences");
    Permissions::openSettings(desktop.workspace());
    auto opened = desktop.effects().of<platform::sim::OpenedURLEffect>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    EXPECT_EQ(desktop.workspace().frontmostApplication()->bundleIdentifier, "com.apple.systempreferences");
}

TEST(LogThreaded, LinesFromSeveralThreadsAndLogsNeitherInterleaveNorGetLost) {
    // Two log objects share one file, and one of them is used by two threads. Appending must
    // therefore be guarded across objects as well as within one.
    Sim desktop;
    Log first(desktop.files(), desktop.scheduler());
    Log second(desktop.files(), desktop.scheduler());
    constexpr int perThread = 40;
    auto writer = [](Log& log, char name) {
        for (int i = 0; i < perThread; ++i) log.write(std::string(30, name) + std::to_string(i));
    };
    // Thread arguments are copied by default, so the reference wrapper is needed to hand over the
    // log itself.
    std::thread a(writer, std::ref(first), 'a');
    std::thread b(writer, std::ref(second), 'b');
    std::thread c(writer, std::ref(first), 'c');
    a.join();
    b.join();
    c.join();
    auto text = desktop.files().read(first.url());
    ASSERT_TRUE(text);
    std::map<char, int> counts;
    std::size_t start = 0;
    for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text->substr(start, end - start);
        // Checked before the character at position 13 is read. Thirty equal letters after the
        // stamp show that no other thread's text was mixed in.
        ASSERT_GE(line.size(), 13u + 30u) << line;
        char name = line[13];
        EXPECT_EQ(line.substr(13, 30), std::string(30, name)) << line;
        ++counts[name];
    }
    // Comparing the whole map catches lost lines as well as lines that begin with an unexpected
    // letter; 120 lines are expected in total.
    EXPECT_EQ(counts, (std::map<char, int>{{'a', perThread}, {'b', perThread}, {'c', perThread}}));
}

} // namespace corvane
