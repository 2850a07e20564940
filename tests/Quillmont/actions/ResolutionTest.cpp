/*
 * Checks which action a gesture resolves to on the desktop and inside applications with and
 * without a profile. A configuration file written in SetUp is read by the store, and one table of
 * cases is then run twice: through single lookups and through a resolver made for each profile.
 * The remaining tests cover cleared defaults, the launcher lookup and the kinds that apply inside
 * applications.
 */
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane {

namespace {

class ResolutionTest : public StoreFixture {
protected:
    void SetUp() override {
        // Installed before the launch because the store looks for the launcher only once, and the
        // pinch defaults exist only when one is found.
        desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher");
        s = launch();
        // The assignments go through the file and reload, not through set, so entries such as an
        // empty object or inheritDefault are tested as the parser reads them.
        write(s->configURL(), R"({
            "3-swipe-left": {"keys": "cmd+["},
            "3-swipe-down": {"preset": "missionControl"},
            "3-swipe-up": {"app": "/Applications/Notes.app"},
            "3-tap": {"app": "/System/Applications/Apps.app"},
            "4-tap": {"preset": "sleep"},
            "4-swipe-left": {"keys": "cmd+space"},
            "4-swipe-right": {"keys": "cmd+shift+space"},
            "4-swipe-up": {"keys": "ctrl+opt+left", "preset": "globalHotkey"},
            "4-swipe-down": {"shell": "say hi"},
            "5-tap": {"preset": "nextPage"},
            "app-profile:com.apple.Notes": {},
            "app-gesture:com.apple.Safari:3-swipe-left": {"inheritDefault": true},
            "app-gesture:com.apple.Safari:3-swipe-down": {},
            "app-gesture:com.apple.Safari:5-tap": {"inheritDefault": true},
            "app-gesture:com.apple.Safari:4-pinch-in": {"keys": "cmd+w"}
        })");
        s->reload();
        // A file that does not parse ends the test here, before its cases fail one by one for the
        // same reason.
        ASSERT_EQ(s->configError(), std::nullopt);
    }

    std::unique_ptr<Store> s;
};

struct ResolutionCase {
    std::string gesture;
    // The bundle identifier of the application in front, or nothing for the desktop.
    std::optional<std::string> profile;
    // Nothing and an empty Action differ. Nothing means that no entry applies, while an empty
    // Action is an entry that blocks: Safari's 3-swipe-down gives Action{} and keeps out the
    // global Mission Control.
    std::optional<Action> resolves;
};

// What gestures resolve to with ResolutionTest's assignments.
std::vector<ResolutionCase> resolutionCases() {
    const Action back{.keys = "cmd+["};
    const Action missionControl{.preset = ActionKind::missionControl};
    const Action notes{.app = "/Applications/Notes.app"};
    // The built-in pinch default resolves to a preset, unlike 3-tap, whose stored path to the same
    // launcher comes back unchanged.
    const Action launcher{.preset = ActionKind::showApps};
    return {
        // The desktop: every global assignment, and the built-in defaults.
        {"3-swipe-left", std::nullopt, back},
        {"4-swipe-down", std::nullopt, Action{.shell = "say hi"}},
        {"4-pinch-in", std::nullopt, launcher},
        {"5-pinch-in", std::nullopt, launcher},
        {"2-tap", std::nullopt, std::nullopt},
        // An application without a profile: system kinds and opening applications.
        {"3-swipe-left", "com.apple.TextEdit", std::nullopt},
        {"4-swipe-down", "com.apple.TextEdit", std::nullopt},
        {"5-tap", "com.apple.TextEdit", std::nullopt},
        {"3-swipe-down", "com.apple.TextEdit", missionControl},
        {"4-swipe-up", "com.apple.TextEdit", Action{.keys = "ctrl+opt+left", .preset = ActionKind::globalHotkey}},
        {"3-swipe-up", "com.apple.TextEdit", notes},
        {"3-tap", "com.apple.TextEdit", Action{.app = "/System/Applications/Apps.app"}},
        {"4-swipe-left", "com.apple.TextEdit", Action{.keys = "cmd+space"}}, // runs as search
        {"4-swipe-right", "com.apple.TextEdit", std::nullopt},
        {"4-pinch-in", "com.apple.TextEdit", launcher},
        // An application with a profile (a marker only): no application opening either.
        {"3-swipe-left", "com.apple.Notes", std::nullopt},
        {"3-swipe-up", "com.apple.Notes", std::nullopt},
        {"4-tap", "com.apple.Notes", Action{.preset = ActionKind::sleep}},
        // Its own entries: linked, blocking, assigned.
        {"3-swipe-left", "com.apple.Safari", back},
        {"5-tap", "com.apple.Safari", Action{.preset = ActionKind::nextPage}},
        {"3-swipe-down", "com.apple.Safari", Action{}},
        {"4-pinch-in", "com.apple.Safari", Action{.keys = "cmd+w"}},
        {"3-swipe-up", "com.apple.Safari", std::nullopt},
        {"4-tap", "com.apple.Safari", Action{.preset = ActionKind::sleep}},
    };
}

} // namespace

TEST_F(ResolutionTest, GlobalProfileInheritedAndBlockedEntries) {
    const Action missionControl{.preset = ActionKind::missionControl};
    const auto cases = resolutionCases();
    for (const auto& c : cases) {
        EXPECT_EQ(s->activeGestureAction(c.gesture, c.profile), c.resolves)
            << c.gesture << " in " << c.profile.value_or("the desktop");
    }
    // The global meaning that the settings rows show.
    EXPECT_EQ(s->action("3-swipe-down"), missionControl);
    // A full application key can be looked up too, and returns that application's own entry with
    // no fallback to the global one.
    EXPECT_EQ(s->action("app-gesture:com.apple.Safari:3-swipe-down"), Action{});
    EXPECT_EQ(s->action("2-tap"), std::nullopt);
}

TEST_F(ResolutionTest, OneResolverPerProfileAnswersLikeSingleLookups) {
    // The keys are built in buffers kept from one gesture to the next: long names after short
    // ones and the other way round, by name and by gesture, must not mix.
    const auto cases = resolutionCases();
    for (const auto& profile : std::vector<std::optional<std::string>>{std::nullopt, "com.apple.TextEdit",
                                                                       "com.apple.Notes", "com.apple.Safari"}) {
        // One resolver serves all the lookups of a profile, so its buffers carry over from each
        // gesture to the next.
        const Store::Resolver resolver(*s, profile);
        std::vector<ResolutionCase> own;
        for (const auto& c : cases) {
            if (c.profile == profile) own.push_back(c);
        }
        // The second pass runs in reverse order. Every pair of neighbours is thus met both ways,
        // the longer name once after the shorter and once before it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& c : own) {
                auto gesture = Gesture::fromName(c.gesture);
                ASSERT_TRUE(gesture) << c.gesture;
                // A null pointer is the resolver's way of saying that no action applies.
                const Action* byName = resolver.activeAction(c.gesture);
                EXPECT_EQ(byName ? std::optional<Action>(*byName) : std::nullopt, c.resolves)
                    << c.gesture << " in " << profile.value_or("the desktop");
                // Compares pointers, not contents: both lookups must lead to the very same Action,
                // or both to none.
                EXPECT_EQ(resolver.activeAction(*gesture), byName) << c.gesture;
            }
            std::reverse(own.begin(), own.end());
        }
    }
}

TEST_F(ResolutionTest, AClearedDefaultStaysCleared) {
    // Clearing a gesture that has a built-in default stores an empty action, since merely removing
    // the entry would let the default return. On the desktop it resolves as Action{}; inside
    // TextEdit it gives nothing, because the kind none does not apply there.
    s->set(std::nullopt, "4-pinch-in");
    EXPECT_EQ(s->action("4-pinch-in"), Action{});
    EXPECT_EQ(s->activeGestureAction("4-pinch-in", std::nullopt), Action{});
    EXPECT_EQ(s->activeGestureAction("4-pinch-in", "com.apple.TextEdit"), std::nullopt);
}

TEST_F(ResolutionTest, TheLauncherIsTheFirstThatExistsAndIsLookedUpOnce) {
    EXPECT_EQ(s->appsLauncherPath(), "/System/Applications/Apps.app");

    // A second desktop without a launcher. The first lookup finds none and that answer is kept, so
    // the installation further down is seen only by a store created after it.
    platform::sim::SimulatedDesktop older;
    Store olderStore(older.services(), pipeline);
    EXPECT_EQ(olderStore.appsLauncherPath(), std::nullopt);
    // Without a launcher the pinch has no default at all.
    EXPECT_EQ(olderStore.action("5-pinch-in"), std::nullopt);
    older.installApplication("/System/Applications/Launchpad.app", "com.apple.launchpad.launcher");
    EXPECT_EQ(olderStore.appsLauncherPath(), std::nullopt); // not looked up again
    EXPECT_EQ(Store(older.services(), pipeline).appsLauncherPath(), "/System/Applications/Launchpad.app");
}

TEST(GlobalInAppKinds, AreTheSystemKinds) {
    std::vector<std::string> desktopOnly;
    for (auto kind : ActionKind::allCases()) {
        // Judges the kind alone, and the list follows the order of allCases. Single actions can
        // still differ: cmd+space is of the kind keys but resolves inside TextEdit, and opening an
        // application does so where there is no profile.
        if (!Store::appliesInsideApplications(kind)) desktopOnly.emplace_back(kind.rawValue());
    }
    EXPECT_EQ(desktopOnly, (std::vector<std::string>{"inherit", "none", "keys", "shortcutLoop", "app", "shell",
                                                     "previousPage", "nextPage"}));
}

} // namespace corvane
