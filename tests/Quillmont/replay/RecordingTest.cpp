/*
 * Pins down how the text of a recording becomes timed entries and which message a malformed line
 * earns. The accepting tests pass text through parsed() and compare the whole list of entries, so
 * line number, time and input are checked together. The refusing tests run tables of text and
 * message through Recording::parse and compare word for word, which makes the wording part of the
 * tested behaviour. One test goes from touch frames to text with touchesLine and back.
 */
#include "Quillmont/replay/Recording.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// The ASSERT macros cannot be used in a function that returns a value, so a failed parse is
// recorded with EXPECT and an empty Recording comes back, which lets the calling test go on to its
// own comparison.
Recording parsed(std::string_view text) {
    auto recording = Recording::parse(text);
    EXPECT_TRUE(recording.ok()) << (recording.ok() ? "" : recording.error().description);
    return recording.ok() ? *recording : Recording{};
}

} // namespace

TEST(Recording, ReadsEveryKindOfLineWithItsLineNumber) {
    auto recording = parsed(
        "# three fingers, then the rest\n"
        "\n"
        R"({"t": 0.5, "touches": [[0.1, 0.2, 1.0], [0.3, 0.4, 1.5]]})"
        "\r\n"
        R"({"touches": [], "t": 0.51, "device": 2})"
        "\n"
        "   \t\n"
        R"({"t": 1, "frontmost": "com.example.Editor"})"
        "\n"
        "  # indented comment\n"
        R"({"t": 1, "pressure": 2})"
        "\n"
        R"({"t": 1.25, "snap": 0.9})");

    std::vector<Recording::Entry> expected{
        {3, 0.5, Recording::Touches{1, {Touch{0.1f, 0.2f, 1.0f}, Touch{0.3f, 0.4f, 1.5f}}}},
        {4, 0.51, Recording::Touches{2, {}}},
        {6, 1, Recording::Frontmost{"com.example.Editor"}},
        {8, 1, Recording::Pressure{2}},
        {9, 1.25, Recording::Snap{0.9}},
    };
    EXPECT_EQ(recording.entries(), expected);
}

TEST(Recording, AFrameWrittenAsALineReadsBackTheSame) {
    // 1.0f / 3 and 0.1f have no exact short decimal form, so a line written with too few digits
    // would read back as a neighbouring float and fail the comparison below.
    const std::vector<Touch> touches{{0.57189542f, 0.47761194f, 1}, {1.0f / 3, 0.1f, 2.25f}, {0, 1, 0.5f}};
    const std::string text = Recording::touchesLine(0.007000000000005, 1, touches) + "\n" +
                             Recording::touchesLine(1.0 / 3, 2, {}) + "\n";
    // A time rounded to fewer digits would come out as 0.007 and fail here, before the text is
    // even parsed.
    EXPECT_TRUE(text.starts_with(R"({"t": 0.007000000000005, "touches": [[)")) << text;
    EXPECT_EQ(parsed(text).entries(),
              (std::vector<Recording::Entry>{{1, 0.007000000000005, Recording::Touches{1, touches}},
                                             {2, 1.0 / 3, Recording::Touches{2, {}}}}));
}

TEST(Recording, ListsTheDevicesInTheOrderTheyAreFirstNamed) {
    // The first line gives 3, the frontmost line names no device, the third line has no "device"
    // and so counts as 1, and the last two repeat 3 and 1 without adding anything. The result
    // keeps that order and is not sorted.
    auto recording = parsed(R"({"t": 0, "touches": [], "device": 3})"
                            "\n"
                            R"({"t": 0, "frontmost": "a.b"})"
                            "\n"
                            R"({"t": 0.1, "touches": []})"
                            "\n"
                            R"({"t": 0.2, "touches": [], "device": 3})"
                            "\n"
                            R"({"t": 0.3, "touches": [], "device": 1})");
    EXPECT_EQ(recording.devices(), (std::vector<std::int32_t>{3, 1}));
    // Text without entries is a valid recording, not an error. The default device 1 belongs to a
    // touches line, so a recording without one lists no device.
    EXPECT_TRUE(parsed("").entries().empty());
    EXPECT_TRUE(parsed("# nothing but a comment\n\n").devices().empty());
}

TEST(Recording, RefusesInvalidLinesNamingTheFirstOne) {
    // Put before a bad line, this valid one shows that the count reaches 2, and it sets the time
    // to 1, which a later 0.5 then falls behind.
    const std::string good = R"({"t": 1, "touches": []})"
                             "\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases{
        {good + R"({"t": 2, "touches": [})", R"(line 2: not valid JSON (at byte 22))"},
        {good + "t = 2", "line 2: not valid JSON (at byte 2)"},
        {good + R"({"t": 2, "touches": []} {})", "line 2: not valid JSON (at byte 25)"},
        {"[1, 2]", "line 1: not a JSON object"},
        {R"({"t": 1, "touches": [], "finger": 1})", R"(line 1: unknown member "finger")"},
        {R"({"t": 1, "t": 2, "touches": []})", R"(line 1: member "t" appears twice)"},
        {R"({"touches": []})", R"(line 1: missing "t")"},
        {R"({"t": "1", "touches": []})", R"(line 1: "t" is not a number)"},
        {R"({"t": true, "touches": []})", R"(line 1: "t" is not a number)"},
        {good + R"({"t": 0.5, "touches": []})", R"(line 2: "t" goes back in time (from 1 to 0.5))"},
        {R"({"t": -0.1, "touches": []})", R"(line 1: "t" goes back in time (from 0 to -0.1))"},
        {R"({"t": 86401, "touches": []})", R"(line 1: "t" lies beyond 86400 s)"},
        {R"({"t": 1})",
         R"(line 1: needs exactly one of "touches", "frontmost", "pressure", "snap", "window", "key", "mouse", "screens" and "defaults")"},
        {R"({"t": 1, "snap": 1, "touches": []})",
         R"(line 1: has both "touches" and "snap"; needs exactly one of "touches", "frontmost", "pressure", "snap", "window", "key", "mouse", "screens" and "defaults")"},
        {R"({"t": 1, "frontmost": "a.b", "device": 2})", R"(line 1: "device" goes only with "touches")"},
        {R"({"t": 1, "touches": [], "device": 0})", R"(line 1: "device" must be a whole number of 1 or more)"},
        {R"({"t": 1, "touches": [], "device": 1.5})", R"(line 1: "device" must be a whole number of 1 or more)"},
        {R"({"t": 1, "touches": [], "device": "1"})", R"(line 1: "device" must be a whole number of 1 or more)"},
        {R"({"t": 1, "touches": [], "device": 3000000000})", R"(line 1: "device" must be a whole number of 1 or more)"},
        {R"({"t": 1, "touches": {}})", R"(line 1: "touches" must be a list of [x, y, size])"},
        {R"({"t": 1, "touches": [[0.5, 0.5, 1], [0.5, 0.5]]})",
         R"(line 1: contact 2 of "touches" is not [x, y, size] with three numbers)"},
        {R"({"t": 1, "touches": [[0.5, "0.5", 1]]})",
         R"(line 1: contact 1 of "touches" is not [x, y, size] with three numbers)"},
        {R"({"t": 1, "touches": [[0.5, 1e300, 1]]})",
         R"(line 1: contact 1 of "touches" is not [x, y, size] with three numbers)"},
        {R"({"t": 1, "frontmost": ""})", R"(line 1: "frontmost" must be a bundle identifier)"},
        {R"({"t": 1, "frontmost": 7})", R"(line 1: "frontmost" must be a bundle identifier)"},
        {R"({"t": 1, "pressure": 3})", R"(line 1: "pressure" must be a stage of 0, 1 or 2)"},
        {R"({"t": 1, "pressure": 1.0})", R"(line 1: "pressure" must be a stage of 0, 1 or 2)"},
        {R"({"t": 1, "snap": 1.5})", R"(line 1: "snap" must be a confidence from 0 to 1)"},
        {R"({"t": 1, "snap": null})", R"(line 1: "snap" must be a confidence from 0 to 1)"},
    };
    for (const auto& c : cases) {
        auto recording = Recording::parse(c.text);
        // ASSERT ends the test at the first text that parses after all, because the next line
        // reads an error that would not be there.
        ASSERT_FALSE(recording.ok()) << c.text;
        EXPECT_EQ(recording.error().description, c.error) << c.text;
    }
}

TEST(Recording, ReadsWindowAndKeyLinesAndLeadingSetUpLines) {
    auto recording = parsed(
        R"({"t": 0, "screens": [[0, 0, 1440, 900], [1440, -100, 1920, 1080]]})"
        "\n"
        R"({"t": 0, "defaults": {"lentoraEnabled": true, "lentoraPrimaryLimit": 3}})"
        "\n"
        R"({"t": 0, "defaults": {"gap": 12.5, "quitAllKeep": ["a.b"]}, "suite": "app.lentora.Lentora"})"
        "\n"
        R"({"t": 0.5, "window": {"app": "com.example.Editor", "title": "Notes \u2014 1", "frame": [100, 120, 800, 600]}})"
        "\n"
        R"({"t": 0.6, "window": {"app": "a.b", "title": "", "frame": [0, 25, 10.5, 20], "minSize": [5, 5], "resizable": false}})"
        "\n"
        R"({"t": 1, "key": "ctrl+opt+left"})");
    // Members left out get defaults: no suite and no minSize become nullopt, and resizable becomes
    // true. The key entry holds both the text as written and the combination parsed from it.
    std::vector<Recording::Entry> expected{
        {1, 0, Recording::Screens{{Rect(0, 0, 1440, 900), Rect(1440, -100, 1920, 1080)}}},
        {2, 0, Recording::Defaults{std::nullopt, {{"lentoraEnabled", true}, {"lentoraPrimaryLimit", 3}}}},
        {3, 0,
         Recording::Defaults{"app.lentora.Lentora", {{"gap", 12.5}, {"quitAllKeep", platform::PreferenceList{"a.b"}}}}},
        {4, 0.5,
         Recording::Window{"com.example.Editor", "Notes \u2014 1", Rect(100, 120, 800, 600), std::nullopt, true}},
        {5, 0.6, Recording::Window{"a.b", "", Rect(0, 25, 10.5, 20), Size{5, 5}, false}},
        {6, 1, Recording::Key{"ctrl+opt+left", *parseKeyCombo("ctrl+opt+left")}},
    };
    EXPECT_EQ(recording.entries(), expected);
    EXPECT_TRUE(Recording::isSetUp(recording.entries()[1].input));
    EXPECT_FALSE(Recording::isSetUp(recording.entries()[3].input));
}

TEST(Recording, RefusesInvalidWindowKeyAndSetUpLines) {
    const std::string window = R"({"t": 1, "window": {"app": "a.b", "title": "T", "frame": [0, 0, 10, 10]}})"
                               "\n";
    struct Case {
        std::string text;
        std::string error;
    };
    // A wrong type and a text that does not parse get different messages, as the key cases show
    // with 123 and "ctrl+opt", which has modifiers but no key. Limits are tested at their edge: a
    // frame of width 0 is refused, and so is a screen exactly 25 high. Screens are numbered from 1
    // in messages. A second screens line is refused even when it repeats the first.
    const std::vector<Case> cases{
        {R"({"t": 1, "key": "ctrl+opt+leftt"})", R"(line 1: "key" is not a key combination: "ctrl+opt+leftt")"},
        {R"({"t": 1, "key": "ctrl+opt"})", R"(line 1: "key" is not a key combination: "ctrl+opt")"},
        {R"({"t": 1, "key": 123})", R"(line 1: "key" must be a key combination such as "ctrl+opt+left")"},
        {R"({"t": 1, "window": []})", R"(line 1: "window" must be an object with "app", "title" and "frame")"},
        {R"({"t": 1, "window": {"app": "a.b", "title": "T", "frame": [0, 0, 10, 10], "size": 1}})",
         R"(line 1: unknown member "size" of "window")"},
        {R"({"t": 1, "window": {"title": "T", "frame": [0, 0, 10, 10]}})",
         R"(line 1: "window" needs "app", a bundle identifier)"},
        {R"({"t": 1, "window": {"app": "a.b", "frame": [0, 0, 10, 10]}})", R"(line 1: "window" needs "title", a text)"},
        {R"({"t": 1, "window": {"app": "a.b", "title": "T", "frame": [0, 0, 0, 10]}})",
         R"(line 1: "frame" of "window" must be [x, y, w, h] with a width and height above 0)"},
        {R"({"t": 1, "window": {"app": "a.b", "title": "T", "frame": [0, 0, 10]}})",
         R"(line 1: "frame" of "window" must be [x, y, w, h] with a width and height above 0)"},
        {R"({"t": 1, "window": {"app": "a.b", "title": "T", "frame": [0, 0, 10, 10], "minSize": [-1, 2]}})",
         R"(line 1: "minSize" of "window" must be [w, h] with two numbers of 0 or more)"},
        {R"({"t": 1, "window": {"app": "a.b", "title": "T", "frame": [0, 0, 10, 10], "resizable": 0}})",
         R"(line 1: "resizable" of "window" must be true or false)"},
        {R"({"t": 0, "screens": []})", R"(line 1: "screens" must be a list of [x, y, w, h], at least one)"},
        {R"({"t": 0, "screens": [[0, 0, 1440, 900], [0, 0, 100]]})",
         R"(line 1: screen 2 of "screens" is not [x, y, w, h])"},
        {R"({"t": 0, "screens": [[0, 0, 1440, 25]]})",
         R"(line 1: screen 1 of "screens" must be wider than 0 and taller than 25 points)"},
        {R"({"t": 0, "screens": [[10, 0, 1440, 900]]})",
         R"(line 1: the first screen of "screens" is the main screen and must start at [0, 0])"},
        {R"({"t": 0, "screens": [[0, 0, 1440, 900]]})"
         "\n"
         R"({"t": 0, "screens": [[0, 0, 1440, 900]]})",
         R"(line 2: only one "screens" line may stand in a recording)"},
        {window + R"({"t": 2, "screens": [[0, 0, 1440, 900]]})",
         R"(line 2: "screens" is a set-up line and must stand before every line of another kind)"},
        {window + R"({"t": 2, "defaults": {}})",
         R"(line 2: "defaults" is a set-up line and must stand before every line of another kind)"},
        {R"({"t": 0, "defaults": {"a": null}})", R"(line 1: the value of "a" in "defaults" cannot be stored)"},
        {R"({"t": 0, "defaults": [1]})", R"(line 1: "defaults" must be an object of keys and values)"},
        {R"({"t": 0, "defaults": {}, "suite": ""})", R"(line 1: "suite" must be the name of a user-defaults suite)"},
        {R"({"t": 0, "key": "cmd+a", "suite": "x"})", R"(line 1: "suite" goes only with "defaults")"},
    };
    for (const auto& c : cases) {
        auto recording = Recording::parse(c.text);
        ASSERT_FALSE(recording.ok()) << c.text;
        EXPECT_EQ(recording.error().description, c.error) << c.text;
    }
}

TEST(Recording, ReadsMouseLines) {
    // Members need not come in a fixed order, and names of modifier keys are read without regard
    // to case. The x of -3 shows that a point may lie left of the main screen.
    auto recording = parsed(R"({"t": 1, "mouse": "down", "at": [400, 132.5]})"
                            "\n"
                            R"({"keys": "opt", "t": 1.01, "mouse": "drag", "at": [-3, 140]})"
                            "\n"
                            R"({"t": 1.02, "mouse": "drag", "at": [2, 140], "keys": "Shift+CMD"})"
                            "\n"
                            R"({"t": 1.5, "mouse": "up", "at": [2, 140]})");
    using Action = Recording::Mouse::Action;
    // Without "keys" the modifiers are 0. Several keys are combined bit by bit, so "Shift+CMD"
    // must give exactly these two bits.
    std::vector<Recording::Entry> expected{
        {1, 1, Recording::Mouse{Action::down, Point{400, 132.5}, 0}},
        {2, 1.01, Recording::Mouse{Action::drag, Point{-3, 140}, KeyCombo::maskAlternate}},
        {3, 1.02, Recording::Mouse{Action::drag, Point{2, 140}, KeyCombo::maskShift | KeyCombo::maskCommand}},
        {4, 1.5, Recording::Mouse{Action::up, Point{2, 140}, 0}},
    };
    EXPECT_EQ(recording.entries(), expected);
}

TEST(Recording, RefusesInvalidMouseLines) {
    // "at" has to be a list of exactly two finite numbers; 1e400 is refused because it is beyond
    // the range of a double. Leaving "keys" out means no modifiers, but an empty text is an error,
    // as is "opt+a", since a is no modifier. The rules on repeated members and on time going back
    // hold for mouse lines too.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"t": 1, "mouse": "click", "at": [1, 2]})", R"(line 1: "mouse" must be "down", "drag" or "up")"},
        {R"({"t": 1, "mouse": 1, "at": [1, 2]})", R"(line 1: "mouse" must be "down", "drag" or "up")"},
        {R"({"t": 1, "mouse": "down"})", R"(line 1: "mouse" needs "at", a point [x, y])"},
        {R"({"t": 1, "mouse": "down", "at": [1]})", R"(line 1: "mouse" needs "at", a point [x, y])"},
        {R"({"t": 1, "mouse": "down", "at": [1, 2, 3]})", R"(line 1: "mouse" needs "at", a point [x, y])"},
        {R"({"t": 1, "mouse": "down", "at": [1, "2"]})", R"(line 1: "mouse" needs "at", a point [x, y])"},
        {R"({"t": 1, "mouse": "down", "at": [1, 1e400]})", R"(line 1: "mouse" needs "at", a point [x, y])"},
        {R"({"t": 1, "mouse": "down", "at": {"x": 1}})", R"(line 1: "mouse" needs "at", a point [x, y])"},
        {R"({"t": 1, "mouse": "up", "at": [1, 2], "keys": "opt+a"})",
         R"(line 1: "keys" are not modifier keys: "opt+a")"},
        {R"({"t": 1, "mouse": "up", "at": [1, 2], "keys": ""})", R"(line 1: "keys" are not modifier keys: "")"},
        {R"({"t": 1, "mouse": "up", "at": [1, 2], "keys": 8})",
         R"(line 1: "keys" must be modifier keys such as "opt" or "shift+cmd")"},
        {R"({"t": 1, "key": "cmd+a", "at": [1, 2]})", R"(line 1: "at" goes only with "mouse")"},
        {R"({"t": 1, "snap": 0.5, "keys": "opt"})", R"(line 1: "keys" goes only with "mouse")"},
        {R"({"t": 1, "mouse": "up", "at": [1, 2], "at": [3, 4]})", R"(line 1: member "at" appears twice)"},
        {R"({"t": 1, "mouse": "up", "at": [1, 2]})"
         "\n"
         R"({"t": 0.5, "mouse": "down", "at": [1, 2]})",
         R"(line 2: "t" goes back in time (from 1 to 0.5))"},
    };
    for (const auto& [text, error] : cases) {
        auto recording = Recording::parse(text);
        ASSERT_FALSE(recording.ok()) << text;
        EXPECT_EQ(recording.error().description, error) << text;
    }
}

} // namespace corvane
