// What the KWin route believes of its script's reports (the script's word is checked like any
// client's) and how hot keys are written for KGlobalAccel, without KWin: the route runs on a
// private bus where nothing owns org.kde.KWin.
#include "platform/host/HostScheduler.h"
#include "platform/host/dbus/AsyncBus.h"
#include "platform/host/kwin/KGlobalAccelHotKeys.h"
#include "platform/host/kwin/KWinSession.h"
#include "platform/host/kwin/KWinWindows.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/PrivateDBusDaemon.h"

#include "ZadizezIved/KeyCombo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace corvane {

namespace {

using platform::host::AsyncBus;
using platform::host::KWinWindows;

// Gives each test a route of its own, with a script path that does not exist. Tests pass
// takeReport the JSON text a script would send and read the outcome from windows() and outputs().
class KWinReportTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test meets a null
        // windows pointer.
        ASSERT_TRUE(daemon.started());
        windows = std::make_unique<KWinWindows>(std::make_shared<AsyncBus>(daemon.address()), scheduler,
                                                KWinWindows::Options{"/nowhere/corvane-windows.js"});
    }

    // Builds one well-formed window with id {a}. Extra members go last, and the comma is added
    // only when there are some, because a trailing comma is not JSON.
    std::string windowText(const std::string& members) {
        return R"({"id":"{a}","desktopFileName":"org.example.App","resourceClass":"app","caption":"Title",)"
               R"("pid":42,"x":10,"y":20,"width":300,"height":200,"normalWindow":true)" +
               (members.empty() ? "" : "," + members) + "}";
    }
    // Wraps windows in a whole list report. The text may be empty, for a desktop without windows,
    // or hold several objects joined by commas. The active id may name a window that is not in the
    // list; the report is still taken.
    std::string listText(const std::string& windowsText, const std::string& active = "{a}") {
        return R"({"kind":"windows","windows":[)" + windowsText + R"(],"active":")" + active +
               R"(","outputs":[{"name":"Virtual-1","frame":[0,0,1280,800],"usable":[0,0,1280,770]}]})";
    }

    // Members are destroyed in reverse order, so the route goes before the scheduler and the bus
    // daemon it was built on.
    PrivateDBusDaemon daemon{"session"};
    platform::host::HostScheduler scheduler;
    std::unique_ptr<KWinWindows> windows;
};

} // namespace

TEST_F(KWinReportTest, AWellFormedListGivesTheWindowsTheirAppIdProcessFrameAndFocus) {
    ASSERT_TRUE(windows->takeReport(listText(windowText(""))));
    ASSERT_EQ(windows->windows().size(), 1u);
    const auto window = windows->windows().front();
    EXPECT_EQ(window.appId, "org.example.App");
    EXPECT_EQ(window.title, "Title");
    EXPECT_EQ(window.pid, 42);
    // No x11 member is given, and the pid counts as confirmed; the next test sets x11 to true and
    // gets the opposite.
    EXPECT_TRUE(window.processConfirmed);
    EXPECT_EQ(window.frame, (Rect{10, 20, 300, 200}));
    EXPECT_TRUE(window.focused);
    EXPECT_NE(window.id, 0u);
    ASSERT_EQ(windows->outputs().size(), 1u);
    EXPECT_EQ(windows->outputs()[0].name, "Virtual-1");
    // The four numbers are x, y, width and height, so 770 of 800 leaves 30 rows outside the usable
    // area.
    EXPECT_EQ(windows->outputs()[0].usable, (Rect{0, 0, 1280, 770}));
    EXPECT_TRUE(windows->available());
}

TEST_F(KWinReportTest, WithoutADesktopFileNameTheResourceClassNamesTheApplication) {
    // An empty desktopFileName counts as missing. Caption and normalWindow are left out here,
    // which does not get the window refused.
    ASSERT_TRUE(windows->takeReport(listText(
        R"({"id":"{a}","desktopFileName":"","resourceClass":"xterm","pid":7,"x":0,"y":0,"width":1,"height":1,"x11":true})")));
    ASSERT_EQ(windows->windows().size(), 1u);
    EXPECT_EQ(windows->windows()[0].appId, "xterm");
    // An X11 window's process is its own word.
    EXPECT_FALSE(windows->windows()[0].processConfirmed);
}

TEST_F(KWinReportTest, AWindowKeepsItsNumberAcrossReportsAndAGoneOneIsNotReused) {
    ASSERT_TRUE(windows->takeReport(listText(windowText(""))));
    const auto first = windows->windows().front().id;
    // A report of kind "window" updates one window in place. The extra member caption2 has no
    // counterpart in the well-formed text and does not spoil the report.
    ASSERT_TRUE(windows->takeReport(R"({"kind":"window","window":)" + windowText(R"("caption2":1)") + "}"));
    EXPECT_EQ(windows->windows().front().id, first);
    ASSERT_TRUE(windows->takeReport(listText("")));
    EXPECT_TRUE(windows->windows().empty());
    ASSERT_TRUE(windows->takeReport(listText(windowText(""))));
    // The same {a} returns after a report without it and gets a new number, so a request that
    // still holds the old number cannot reach the returned window by mistake.
    EXPECT_NE(windows->windows().front().id, first);
}

TEST_F(KWinReportTest, WindowsComeFrontToBackByKWinsStackingOrder) {
    const std::string bottom = R"({"id":"{b}","desktopFileName":"bottom","stackingOrder":1})";
    const std::string top = R"({"id":"{t}","desktopFileName":"top","stackingOrder":5})";
    const std::string middle = R"({"id":"{m}","desktopFileName":"middle","stackingOrder":3})";
    // The windows arrive with stacking orders 1, 5 and 3, so neither the order of arrival nor its
    // reverse gives the expected 5, 3, 1. Focus goes to the middle window, which shows that it
    // follows the active id and not the front position.
    ASSERT_TRUE(windows->takeReport(listText(bottom + "," + top + "," + middle, "{m}")));
    const auto list = windows->windows();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].appId, "top");
    EXPECT_EQ(list[1].appId, "middle");
    EXPECT_EQ(list[2].appId, "bottom");
    EXPECT_TRUE(list[1].focused);
}

TEST_F(KWinReportTest, NumbersOutOfRangeAreNotBelieved) {
    struct Case {
        const char* members;
        bool frame;
        std::int32_t pid;
    };
    // A bad geometry member drops the whole frame but keeps pid 42; a bad pid becomes 0 but keeps
    // the frame. The report itself is taken either way. Nothing is converted or rounded: "200" in
    // quotes is not a height and 1.5 is not pid 1. The value -1000001 would fit an integer and is
    // still refused, so the accepted range is narrower than the type's.
    const Case cases[] = {
        {R"("x":1e300)", false, 42}, {R"("width":-5)", false, 42},   {R"("height":"200")", false, 42},
        {R"("pid":-1)", true, 0},    {R"("pid":1.5)", true, 0},      {R"("pid":4294967296)", true, 0},
        {R"("pid":"42")", true, 0},  {R"("y":-1000001)", false, 42},
    };
    for (const auto& entry : cases) {
        // Later members win in nlohmann's parser, so each case overrides the well-formed value.
        ASSERT_TRUE(windows->takeReport(listText(windowText(entry.members)))) << entry.members;
        const auto window = windows->windows().front();
        EXPECT_EQ(window.frame.has_value(), entry.frame) << entry.members;
        EXPECT_EQ(window.pid, entry.pid) << entry.members;
    }
}

TEST_F(KWinReportTest, LongTextsLoseWholeCharactersOnly) {
    // The two bytes of the accented letter straddle the limit: maximum - 1 letters fit, then only
    // the first byte would. The whole character is dropped, which leaves the title one byte short
    // of the limit.
    const std::string longTitle = std::string(KWinWindows::maximumTextBytes - 1, 'a') + "\xC3\xA9 and more";
    ASSERT_TRUE(windows->takeReport(listText(windowText(R"("caption":")" + longTitle + R"(")"))));
    EXPECT_EQ(windows->windows().front().title, std::string(KWinWindows::maximumTextBytes - 1, 'a'));
    ASSERT_TRUE(windows->takeReport(listText(windowText(R"("caption":")" + std::string(5000, 'b') + R"(")"))));
    // With one-byte letters there is no character to split, so the cut falls exactly on the limit.
    EXPECT_EQ(windows->windows().front().title.size(), KWinWindows::maximumTextBytes);
}

TEST_F(KWinReportTest, MalformedOrOversizedReportsAreRefusedAndChangeNothing) {
    ASSERT_TRUE(windows->takeReport(listText(windowText(""))));
    std::string many;
    // Running up to and including the maximum makes one window too many.
    for (std::size_t index = 0; index <= KWinWindows::maximumWindows; ++index) {
        many += (index ? "," : "") + std::string(R"({"id":"{w)") + std::to_string(index) + R"(}"})";
    }
    // The cases cover text that is not JSON, a wrong shape or kind, too many windows, ids that are
    // empty, 65 characters long or not text, outputs with a missing or short rectangle, and a
    // report over the byte limit. Unlike a bad pid or frame, each of these refuses the report as a
    // whole.
    const std::string refused[] = {
        "not json",
        "[]",
        R"({"kind":"unknown"})",
        R"({"kind":"windows","windows":{}})",
        listText(many),
        listText(R"({"id":""})"),
        listText(R"({"id":")" + std::string(65, 'x') + R"("})"),
        listText(R"({"id":42})"),
        R"({"kind":"windows","windows":[],"outputs":[{"frame":[0,0,1,1]}]})",
        R"({"kind":"windows","windows":[],"outputs":[{"frame":[0,0,1],"usable":[0,0,1,1]}]})",
        R"({"kind":"window","window":{"caption":"no id"}})",
        // Neither ill-formed UTF-8 nor a lone surrogate is JSON.
        listText(windowText("\"caption\":\"a\xFF\"")),
        listText(windowText(R"("caption":"a\ud800b")")),
        std::string(R"({"kind":"active","active":")") + std::string(KWinWindows::maximumReportBytes, 'x') + "\"}",
    };
    for (const auto& text : refused) {
        EXPECT_FALSE(windows->takeReport(text)) << text.substr(0, 120);
        // The two output cases carry an empty window list, so taking the windows before the
        // outputs are checked would show up here as zero windows. Asserted because front() on an
        // empty list is undefined.
        ASSERT_EQ(windows->windows().size(), 1u) << text.substr(0, 120);
        EXPECT_EQ(windows->windows().front().appId, "org.example.App");
    }
}

TEST_F(KWinReportTest, RequestsNeedAKnownWindowAndASaneFrame) {
    ASSERT_TRUE(windows->takeReport(listText(windowText(""))));
    const auto id = windows->windows().front().id;
    EXPECT_TRUE(windows->setFrame(id, Rect{0, 0, 640, 800}));
    // Only one window was reported, so the next number belongs to none.
    EXPECT_FALSE(windows->setFrame(id + 1, Rect{0, 0, 640, 800}));
    EXPECT_FALSE(windows->setFrame(id, Rect{0, 0, 0, 800}));
    // NaN compares false with both ends of a range, so a check that only looks for values too
    // small or too large would let it through.
    EXPECT_FALSE(windows->setFrame(id, Rect{std::numeric_limits<double>::quiet_NaN(), 0, 10, 10}));
    EXPECT_FALSE(windows->setFrame(id, Rect{0, 0, 1e9, 10}));
    EXPECT_TRUE(windows->close(id));
    // The queue waits for the script's next call, and is bounded.
    std::size_t taken = 2;
    while (windows->activate(id)) ++taken;
    // The count starts at 2 for the setFrame and the close that were accepted; the refused
    // requests took no place. Closing is only a request: the window stays known until a report
    // drops it, so activate keeps succeeding until the queue is full.
    EXPECT_EQ(taken, KWinWindows::maximumQueuedRequests);
}

TEST(KWinQtKeyCodes, KeyBindingsBecomeQtKeyCodesWithQtModifiers) {
    using platform::HotKeyService;
    const auto& codes = keycombo::keyCodes();
    struct Case {
        const char* key;
        std::uint32_t modifiers;
        std::int32_t qt;
    };
    // A code is the modifier bits joined with the key. Control, option and k give 0x04000000 |
    // 0x08000000 | 0x4B = 0x0C00004B; the letter is lower case in the binding and upper case in
    // Qt's code. Without modifiers the key's code stands alone, as for 1 and escape.
    const Case cases[] = {
        {"k", HotKeyService::controlKey | HotKeyService::optionKey, 0x04000000 | 0x08000000 | 'K'},
        {"left", HotKeyService::controlKey | HotKeyService::optionKey, 0x04000000 | 0x08000000 | 0x01000012},
        {"f4", HotKeyService::optionKey, 0x08000000 | 0x01000033},
        {"return", HotKeyService::cmdKey | HotKeyService::shiftKey, 0x10000000 | 0x02000000 | 0x01000004},
        {"1", 0, '1'},
        {"escape", 0, 0x01000000},
    };
    for (const auto& entry : cases) {
        auto code = codes.find(entry.key);
        ASSERT_NE(code, codes.end()) << entry.key;
        EXPECT_EQ(platform::host::qtKeyCode(code->second, entry.modifiers), entry.qt) << entry.key;
    }
}

TEST(KWinSessionChoice, TheScriptIsFoundBesideTheProgramElseWhereItIsInstalled) {
    platform::sim::TemporaryFolder prefix;
    const auto program = prefix.path() / "bin" / "corvane";
    std::filesystem::create_directories(program.parent_path());
    // Neither candidate exists yet. The program file is never created either: only its path is
    // used to find the script.
    EXPECT_EQ(platform::host::kwinScriptOf(program), std::nullopt);
    const auto installed = prefix.path() / "share/corvane/resources/kwin/corvane-windows.js";
    std::filesystem::create_directories(installed.parent_path());
    std::ofstream(installed) << "//";
    // From bin the lookup goes up to the prefix and down into share/corvane.
    EXPECT_EQ(platform::host::kwinScriptOf(program), installed);
    const auto built = prefix.path() / "bin/resources/kwin/corvane-windows.js";
    std::filesystem::create_directories(built.parent_path());
    std::ofstream(built) << "//";
    // Both scripts exist now, and the one beside the program wins, so a build tree uses its own
    // script even when another lies under share.
    EXPECT_EQ(platform::host::kwinScriptOf(program), built);
}

} // namespace corvane
