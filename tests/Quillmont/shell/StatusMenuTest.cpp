/*
 * Checks the status menu as StatusMenu::items builds it from a Store and a Context, and the
 * application menus from MainMenu::items. A test sets store fields or context values, builds the
 * list and reads entries through StatusMenu's index constants, so positions matter as much as
 * titles. A built list is a snapshot: after a store change it has to be built again before the
 * change can be seen. Store fields carry settings and running state, while the context brings in
 * what depends on the desktop, such as a pinned window or hot keys held elsewhere.
 */
#include "Quillmont/shell/MainMenu.h"
#include "Quillmont/shell/StatusMenu.h"
#include "support/StoreFieldChanges.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane {

namespace {

class StatusMenuTest : public StoreFixture {
protected:
    std::vector<MenuItem> items(StatusMenu::Context context = {}) { return StatusMenu::items(store, context); }
    // Returns a reference into the caller's menu, so that vector must be a named variable that
    // outlives the result. A missing title throws with the title in the message, because a
    // reference has no empty value to return.
    const MenuItem& layoutItem(const std::vector<MenuItem>& menu, std::string_view title) {
        for (const auto& item : menu[StatusMenu::layouts].submenu) {
            if (item.title == title) return item;
        }
        throw std::runtime_error("no item " + std::string(title));
    }

    Store store{desktop.services(), pipeline};
};

// A separator becomes "-" whatever its own title holds, so one vector comparison checks both the
// titles and the grouping.
std::vector<std::string> titles(const std::vector<MenuItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item.kind == MenuItem::Kind::separator ? "-" : item.title);
    return result;
}

} // namespace

TEST_F(StatusMenuTest, InfoLinePrefersTheConfigurationErrorThenTheSleepReport) {
    struct Case {
        std::optional<std::string> error, sleep, last;
        std::int64_t devices;
        std::string expected;
    };
    // The rows add one source at a time. The last has all of them set and shows the error, the one
    // before it lacks only the error and shows the sleep report. A gesture id with a known title
    // is shown by that title ("3-swipe-left"), another id appears as it stands ("finger-snap-2").
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 0, "0 trackpad(s) \u00b7 last: none yet"},
        {std::nullopt, std::nullopt, "3-swipe-left", 2, "2 trackpad(s) \u00b7 last: 3-Finger Swipe Left"},
        {std::nullopt, std::nullopt, "finger-snap-2", 1, "1 trackpad(s) \u00b7 last: finger-snap-2"},
        {std::nullopt, "Sleep failed", "3-swipe-left", 2, "Sleep failed"},
        {"Config error: bad JSON", "Sleep failed", "3-swipe-left", 2, "Config error: bad JSON"},
    };
    // All four fields are written on each pass, with nullopt clearing the optional ones, so no row
    // inherits a value from the row before.
    for (const auto& c : cases) {
        store.setConfigError(c.error);
        store.setSleepStatus(c.sleep);
        store.setLastGesture(c.last);
        store.setDeviceCount(c.devices);
        EXPECT_EQ(StatusMenu::infoLine(store), c.expected);
        EXPECT_EQ(items()[StatusMenu::info].title, c.expected);
    }
    // The info line is inert.
    EXPECT_FALSE(items()[StatusMenu::info].enabled);
    EXPECT_FALSE(items()[StatusMenu::info].action);
}

TEST_F(StatusMenuTest, ItemsFollowTheStoreInOrder) {
    auto menu = items();
    // An assertion that stops the test, since the lines below index the menu by constants up to
    // the last entry.
    ASSERT_EQ(menu.size(), std::size_t{StatusMenu::count});
    // Hidden entries are listed too: the empty second title is the line for held hot keys, and
    // "Stop Shortcut Loop" is there although no loop runs. They keep their places so that the
    // index constants hold in every state.
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"0 trackpad(s) \u00b7 last: none yet", "", "Pause Gestures",
                                                      "Stop Shortcut Loop", "Start Auto Scroll", "Freeze Window", "-",
                                                      "Show Trackpad Overlay", "Move Trackpad Overlay", "Demo Mode",
                                                      "Lentora Layouts", "Settings\u2026", "-", "Quit Corvane"}));
    EXPECT_FALSE(menu[StatusMenu::takenHotkeys].visible);
    EXPECT_FALSE(menu[StatusMenu::stopShortcutLoop].visible);
    EXPECT_FALSE(menu[StatusMenu::overlay].checked);
    EXPECT_FALSE(menu[StatusMenu::moveOverlay].enabled);
    EXPECT_EQ(menu[StatusMenu::settings].keyEquivalent, ",");
    EXPECT_EQ(menu[StatusMenu::quit].keyEquivalent, "q");
    EXPECT_EQ(menu[StatusMenu::quit].action, MenuAction::terminate);

    store.setGesturesPaused(true);
    store.setIsShortcutLoopRunning(true);
    store.setIsAutoScrolling(true);
    store.setShowTrackpadOverlay(true); // also makes the overlay movable
    store.setShowDemoOverlay(true);
    // The pinned window comes from the context, not from the store, so it has to be passed for
    // "Freeze Window" to turn into "Unfreeze Window".
    menu = items({.focusedWindowPinned = true});
    EXPECT_EQ(menu[StatusMenu::pauseGestures].title, "Resume Gestures");
    EXPECT_TRUE(menu[StatusMenu::stopShortcutLoop].visible);
    EXPECT_EQ(menu[StatusMenu::autoScroll].title, "Stop Auto Scroll");
    EXPECT_EQ(menu[StatusMenu::pin].title, "Unfreeze Window");
    EXPECT_TRUE(menu[StatusMenu::overlay].checked);
    EXPECT_TRUE(menu[StatusMenu::moveOverlay].enabled);
    EXPECT_TRUE(menu[StatusMenu::moveOverlay].checked);
    EXPECT_TRUE(menu[StatusMenu::demo].checked);
}

TEST_F(StatusMenuTest, HotKeysAnotherProgramHoldsStandUnderTheFirstLine) {
    struct Case {
        std::vector<LentoraAction> taken;
        std::string title;
    };
    // Keys come before the action's name, entries are joined by a comma, and the order is that of
    // the given list. With nothing held the title is empty and the line is hidden.
    const std::vector<Case> cases{
        {{}, ""},
        {{LentoraAction::left}, "Held by another program: \u2303\u2325\u2190 Left"},
        {{LentoraAction::top, LentoraAction::quitAll},
         "Held by another program: \u2303\u2325\u2191 Top, \u21e7\u2318Q Quit All Apps"},
    };
    for (const Case& c : cases) {
        const auto menu = items({.takenHotkeys = c.taken});
        const MenuItem& taken = menu[StatusMenu::takenHotkeys];
        EXPECT_EQ(taken.title, c.title);
        EXPECT_EQ(taken.visible, !c.taken.empty()) << c.title;
        // Inert, like the first line.
        EXPECT_FALSE(taken.enabled) << c.title;
        EXPECT_FALSE(taken.action) << c.title;
    }
}

TEST_F(StatusMenuTest, ChangesWithItsStoreFieldsOnly) {
    // The delegate refreshes the menu only after a change of these fields, and after the others
    // of the first line only that line.
    ASSERT_TRUE(desktop.files().createDirectories(store.configURL().parent_path()));
    const auto changes = storeFieldChanges();
    // The set drops repeated fields, so its size equals fieldCount only if each store field has at
    // least one change in the list. A new field without one stops the test here.
    std::set<StoreField> fields;
    for (const auto& change : changes) fields.insert(change.field);
    ASSERT_EQ(fields.size(), Store::fieldCount);
    // The store is not reset between changes, so the menu before is taken afresh on each pass. A
    // change to a menu field must therefore make a difference from whatever state the earlier ones
    // left.
    for (const auto& change : changes) {
        const auto before = items();
        change.make(store);
        auto after = items();
        // Comparing the two booleans checks both directions: a listed field must alter the menu,
        // and an unlisted one must leave it equal.
        EXPECT_EQ(after != before, StatusMenu::storeFields.contains(change.field)) << Store::name(change.field);
        if (StatusMenu::infoLineFields.contains(change.field)) {
            EXPECT_TRUE(StatusMenu::storeFields.contains(change.field)) << Store::name(change.field);
            // With the old first line put back, the menus can be equal only if nothing but that
            // line had changed.
            after[StatusMenu::info] = before[StatusMenu::info];
            EXPECT_EQ(after, before) << Store::name(change.field);
        }
    }
}

TEST_F(StatusMenuTest, LayoutItemsNeedTheIntegrationAndAutoTiling) {
    // Set while the integration is off, to show below that the check mark follows the setting even
    // when the item is disabled.
    store.setLentoraAutoTileSecondary(true);
    auto inactive = items({.lentoraActive = false, .autoTilingOn = false});
    for (auto title : {"Quit All Apps", "Auto-Tile Primary Display", "Auto-Tile Secondary Displays",
                       "Promote Focused Window", "Toggle Float for Focused Window", "Repopulate Tiles"}) {
        EXPECT_FALSE(layoutItem(inactive, title).enabled) << title;
    }
    EXPECT_TRUE(layoutItem(inactive, "Auto-Tile Secondary Displays").checked);
    EXPECT_FALSE(layoutItem(inactive, "Auto-Tile Primary Display").checked);
    EXPECT_EQ(layoutItem(inactive, "Quit All Apps").representedObject, "quitAll");

    // The integration alone enables quitting and the two auto-tile switches, but not the actions
    // on tiles.
    auto active = items({.lentoraActive = true, .autoTilingOn = false});
    EXPECT_TRUE(layoutItem(active, "Quit All Apps").enabled);
    EXPECT_TRUE(layoutItem(active, "Auto-Tile Primary Display").enabled);
    EXPECT_FALSE(layoutItem(active, "Repopulate Tiles").enabled);
    // The tile actions depend on auto tiling alone: they are enabled here with the integration
    // reported as inactive.
    auto tiling = items({.lentoraActive = false, .autoTilingOn = true});
    EXPECT_TRUE(layoutItem(tiling, "Promote Focused Window").enabled);
    EXPECT_TRUE(layoutItem(tiling, "Toggle Float for Focused Window").enabled);
    EXPECT_TRUE(layoutItem(tiling, "Repopulate Tiles").enabled);

    // The panel's window actions stand first, under their section titles.
    EXPECT_EQ(titles(std::vector<MenuItem>(inactive[StatusMenu::layouts].submenu.begin(),
                                           inactive[StatusMenu::layouts].submenu.begin() + 13)),
              (std::vector<std::string>{"Arrange windows", "Split", "Stacked", "2 \u00d7 2", "2 \u00d7 3",
                                        "Focused window", "Left", "Right", "Top", "Bottom", "Maximize", "Full Screen",
                                        "Quit All Apps"}));
    // The layout panel stands for those twelve, where the menu can hold it.
    const auto& submenu = inactive[StatusMenu::layouts].submenu;
    // Tests both sides of the limit: entries 0 to 11 must carry the panel flag, and from 12 on
    // none may.
    for (std::size_t i = 0; i < submenu.size(); ++i) EXPECT_EQ(submenu[i].layoutPanel, i < 12) << submenu[i].title;
    EXPECT_EQ(layoutItem(inactive, "2 \u00d7 3").representedObject, "grid2x3");
    EXPECT_EQ(layoutItem(inactive, "2 \u00d7 3").action, MenuAction::pickLayout);
}

TEST(MainMenuTest, CorvaneAndEditMenus) {
    auto menu = MainMenu::items();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].title, "Corvane");
    EXPECT_EQ(titles(menu[0].submenu), (std::vector<std::string>{"Settings\u2026", "-", "Quit Corvane"}));
    EXPECT_EQ(menu[1].title, "Edit");
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& item : menu[1].submenu) keys.emplace_back(item.title, item.keyEquivalent);
    // Undo and Redo differ only in the case of their letter, so key equivalents must not be folded
    // to lower case.
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>>{{"Undo", "z"},
                                                                      {"Redo", "Z"},
                                                                      {"Cut", "x"},
                                                                      {"Copy", "c"},
                                                                      {"Paste", "v"},
                                                                      {"Select All", "a"},
                                                                      {"Close Window", "w"}}));
}

TEST_F(StatusMenuTest, ALinuxDesktopReadsTheHeldHotKeysInItsWords) {
    const auto menu = items(
        {.takenHotkeys = {LentoraAction::left, LentoraAction::quitAll}, .keyStyle = KeyComboStyle::words});
    EXPECT_EQ(menu[StatusMenu::takenHotkeys].title,
              "Held by another program: Left (Ctrl+Alt+Left), Quit All Apps (Shift+Super+Q)");
}

} // namespace corvane
