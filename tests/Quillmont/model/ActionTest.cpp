/*
 * Checks the JSON form of an action record in both directions, its equality, and how it finds its
 * app. A sample record for each kind is written, turned into text, parsed and read back, and must
 * come out equal. Further tables fix which odd inputs are accepted and the exact message for those
 * that are not. Throughout, an absent field differs from one that is present but false or empty.
 */
#include "Quillmont/model/Action.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace corvane {

using nlohmann::json;

namespace {

// Built once before the tests run and used on both sides, so the upper-case and lower-case
// spellings in the tables must read as this same value.
const Uuid layout = *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The stored form of every kind, as the settings editor writes it.
Action storedForm(ActionKind kind) {
    // Some kinds are told by a field of their own, some need a preset with further fields, and the
    // rest are a preset alone. A new kind falls to the default, so it needs its own case if it
    // stores more than that.
    switch (kind) {
    case ActionKind::inherit:
        return Action{.inheritDefault = true};
    case ActionKind::none:
        return Action{};
    case ActionKind::keys:
        return Action{.keys = "ctrl+shift+v"};
    case ActionKind::shortcutLoop:
        // The preset marks this as a loop; the keys alone would read as a plain shortcut. The
        // false is stored on purpose and must come back as false, not as absent.
        return Action{.keys = "cmd+tab", .preset = kind, .repeatMilliseconds = 250, .repeatWhileTouching = false};
    case ActionKind::globalHotkey:
    case ActionKind::claudeMic:
    case ActionKind::notificationCenter:
        return Action{.keys = "fn+n", .preset = kind};
    case ActionKind::closeApps:
        return Action{.closeApps = true};
    case ActionKind::previousDesktop:
        return Action{.desktop = DesktopDirection::previous};
    case ActionKind::nextDesktop:
        return Action{.desktop = DesktopDirection::next};
    case ActionKind::app:
        return Action{.app = "/Applications/Mail.app", .appBundleID = "com.apple.mail"};
    case ActionKind::shell:
        // The quotes need escaping in JSON and the last letter is outside ASCII, so this sample
        // tests the text step as well.
        return Action{.shell = "say \"hi\" && echo \u00E9"};
    case ActionKind::restoreLayout:
        return Action{.preset = kind, .layoutID = layout};
    default:
        return Action{.preset = kind};
    }
}

} // namespace

TEST(Action, EveryKindRoundTripsThroughJson) {
    for (ActionKind kind : ActionKind::allCases()) {
        const Action action = storedForm(kind);
        const json written = action.toJson();
        // Through text as well, as the configuration file does.
        Result<Action> read = Action::fromJson(json::parse(written.dump()));
        // Stops before the dereference below, since a failed result holds no action. The error in
        // the message is evaluated only when the check fails.
        ASSERT_TRUE(read.ok()) << kind.rawValue() << ": " << read.error().description;
        EXPECT_EQ(*read, action) << kind.rawValue();
        // An inherit record has no field that names a kind, so of() reports none for it and the
        // comparison would fail.
        if (kind != ActionKind::inherit) {
            EXPECT_EQ(ActionKind::of(*read), kind) << kind.rawValue();
        }
    }
}

TEST(Action, WritesOnlyPresentFields) {
    EXPECT_EQ(Action{}.toJson(), json::object());
    EXPECT_EQ(Action{.keys = "cmd+space"}.toJson(), json({{"keys", "cmd+space"}}));

    // All eleven fields are set, some to false or to a negative number, because those must be
    // written too. Designated initializers have to follow the order in which the fields are
    // declared.
    const Action full{.keys = "cmd+a",
                      .shell = "ls",
                      .app = "/A.app",
                      .closeApps = false,
                      .desktop = DesktopDirection::previous,
                      .preset = ActionKind::shortcutLoop,
                      .appBundleID = "a.b",
                      .inheritDefault = false,
                      .repeatMilliseconds = -5,
                      .repeatWhileTouching = true,
                      .layoutID = layout};
    const json expected = json::parse(R"({
        "keys": "cmd+a", "shell": "ls", "app": "/A.app", "closeApps": false,
        "desktop": "previous", "preset": "shortcutLoop", "appBundleID": "a.b",
        "inheritDefault": false, "repeatMilliseconds": -5, "repeatWhileTouching": true,
        "layoutID": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
    // Both sides are JSON values, so the order of keys and the spacing of the expected text do not
    // matter.
    EXPECT_EQ(full.toJson(), expected);
    EXPECT_EQ(*Action::fromJson(expected), full);
}

TEST(Action, ReadsNullAsAbsentAndIgnoresUnknownKeys) {
    // Key names are case-sensitive: "Preset" with the number 5 is an unknown key and is skipped,
    // while "preset" with a number fails. 250.0 counts as whole and reads as 250, and the largest
    // 64-bit integer still fits. An empty shell text stays present, unlike null.
    const std::vector<std::pair<const char*, Action>> cases = {
        {R"({"keys": null})", Action{}},
        {R"({"keys": "cmd+c", "extra": [1, 2], "Preset": 5})", Action{.keys = "cmd+c"}},
        {R"({"layoutID": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "preset": "restoreLayout"})",
         Action{.preset = ActionKind::restoreLayout, .layoutID = layout}},
        {R"({"repeatMilliseconds": 250.0})", Action{.repeatMilliseconds = 250}},
        {R"({"repeatMilliseconds": 9223372036854775807})", Action{.repeatMilliseconds = INT64_MAX}},
        {R"({"shell": "", "closeApps": null, "desktop": null, "preset": null, "layoutID": null})", Action{.shell = ""}},
    };
    for (const auto& [text, expected] : cases) {
        Result<Action> read = Action::fromJson(json::parse(text));
        ASSERT_TRUE(read.ok()) << text << ": " << read.error().description;
        EXPECT_EQ(*read, expected) << text;
    }
}

TEST(Action, RecordsThatFailToRead) {
    // The messages are compared in full, so a change of wording must be made here as well. Types
    // are not converted: 1 is no boolean and "100" no number. 1.5 is refused as not whole, while
    // 9223372036854775808, one above the 64-bit maximum, gets the message that speaks of the
    // range. A layoutID of the wrong type and one with bad text share one message.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"("cmd+space")", "An action must be a JSON object."},
        {R"([])", "An action must be a JSON object."},
        {R"({"preset": "teleport"})", "\u201Cteleport\u201D is not a known kind of action."},
        {R"({"preset": "Sleep"})", "\u201CSleep\u201D is not a known kind of action."},
        {R"({"preset": 17})", "The value of \u201Cpreset\u201D must be a string."},
        {R"({"desktop": "left"})",
         "The value of \u201Cdesktop\u201D must be \u201Cprevious\u201D or \u201Cnext\u201D."},
        {R"({"layoutID": "not-a-uuid"})", "The value of \u201ClayoutID\u201D must be a UUID."},
        {R"({"layoutID": 7})", "The value of \u201ClayoutID\u201D must be a UUID."},
        {R"({"keys": 5})", "The value of \u201Ckeys\u201D must be a string."},
        {R"({"appBundleID": ["a"]})", "The value of \u201CappBundleID\u201D must be a string."},
        {R"({"closeApps": 1})", "The value of \u201CcloseApps\u201D must be true or false."},
        {R"({"inheritDefault": "true"})", "The value of \u201CinheritDefault\u201D must be true or false."},
        {R"({"repeatMilliseconds": "100"})", "The value of \u201CrepeatMilliseconds\u201D must be a whole number."},
        {R"({"repeatMilliseconds": 1.5})", "The value of \u201CrepeatMilliseconds\u201D must be a whole number."},
        {R"({"repeatMilliseconds": 9223372036854775808})",
         "The value of \u201CrepeatMilliseconds\u201D must be a whole number in range."},
        // One bad member fails the record even when the others are fine.
        {R"({"keys": "cmd+c", "repeatWhileTouching": "yes"})",
         "The value of \u201CrepeatWhileTouching\u201D must be true or false."},
    };
    for (const auto& [text, message] : cases) {
        Result<Action> read = Action::fromJson(json::parse(text));
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error().description, message) << text;
    }
}

// Fields are compared as stored: "cmd+space" and "Cmd + Space" mean the same combination but make
// unequal records, and an absent flag is not equal to false.
TEST(Action, EqualityComparesEveryField) {
    EXPECT_EQ(Action{}, Action{});
    EXPECT_NE(Action{.repeatWhileTouching = false}, Action{});
    EXPECT_NE(Action{.repeatWhileTouching = false}, Action{.repeatWhileTouching = true});
    EXPECT_NE(Action{.keys = "cmd+space"}, Action{.keys = "Cmd + Space"});
    EXPECT_NE(Action{.preset = ActionKind::sleep}, Action{.preset = ActionKind::lockScreen});
    EXPECT_NE(Action{.layoutID = layout}, Action{.layoutID = Uuid()});
}

TEST(Action, AppURLPrefersTheBundleFoundForItsIdentifier) {
    std::vector<std::string> asked;
    // The lookup notes each identifier it is asked for in a local list held by reference, which
    // lets the test see when it was called.
    Action::BundleLookup lookup = [&](const std::string& bundleID) -> std::optional<std::string> {
        asked.push_back(bundleID);
        if (bundleID == "com.apple.mail") return "/System/Applications/Mail.app";
        return std::nullopt;
    };
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The path found for the identifier wins over the stored one.
    EXPECT_EQ((Action{.app = "/Old/Mail.app", .appBundleID = "com.apple.mail"}.appURL(lookup)),
              "/System/Applications/Mail.app");
    // When the lookup finds nothing, the stored path is returned, whether or not an app still
    // exists there.
    EXPECT_EQ((Action{.app = "/Gone/Thing.app", .appBundleID = "com.example.gone"}.appURL(lookup)), "/Gone/Thing.app");
    EXPECT_EQ((Action{.appBundleID = "com.example.gone"}.appURL(lookup)), std::nullopt);
    EXPECT_EQ((Action{.shell = "ls"}.appURL(lookup)), std::nullopt);
    // Three entries for four calls: the record with only a shell command has no identifier, so the
    // lookup was not asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"com.apple.mail", "com.example.gone", "com.example.gone"}));
    // Without a lookup only the path is left.
    EXPECT_EQ((Action{.app = "/A.app", .appBundleID = "a"}.appURL({})), "/A.app");
}

} // namespace corvane
