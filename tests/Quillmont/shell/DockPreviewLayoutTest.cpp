/*
 * Checks two pure helpers of the Dock preview with literal numbers: the layout that sizes and
 * places the panel, and the text exchanged with browsers to list their tabs. Layout cases give the
 * visible width, icon rectangle and screen, and compare whole results. The browser half covers
 * both ends of one exchange: the AppleScript joins titles with character 31, and the parser splits
 * its output at that same character.
 */
#include "Quillmont/shell/BrowserTabs.h"
#include "Quillmont/shell/DockPreviewLayout.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

// The placement calls take no Dock side, so the gap between these two rectangles is what tells a
// bottom, left or right Dock apart.
platform::Screen screen(Rect frame, Rect visible) { return platform::Screen{frame, visible, 1, ""}; }

} // namespace

TEST(DockPreviewLayoutTest, ThumbnailAndPanelSizesForTheVisibleWidth) {
    struct Case {
        double visibleWidth;
        std::size_t windows;
        DockPreviewLayout::Sizes sizes;
    };
    // Three thumbnails need 40 points around and between them, two need 32: 3 × 200 + 40 = 640. At
    // width 400 the panel is held to 400 - 20 = 380, leaving (380 - 32) / 2 = 174 each. At 300 the
    // share would be 80, so the minimum of 100 applies and the panel outgrows the screen. Heights
    // are 9/16 of the width.
    const std::vector<Case> cases = {
        {1440, 3, {200, 112.5, 640}}, {400, 2, {174, 97.875, 380}}, {300, 3, {100, 56.25, 340}},
        {1440, 0, {0, 0, 280}},       {250, 0, {0, 0, 230}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DockPreviewLayout::sizes(c.visibleWidth, c.windows), c.sizes) << c.visibleWidth << " " << c.windows;
    }
}

TEST(DockPreviewLayoutTest, AboveABottomDockCentredOnTheIconAndKeptInside) {
    // Y grows upwards here. The icon's top is 70, plus 12 gives 82; its centre 730 minus half of
    // 640 gives x = 410.
    auto bottom = screen(Rect(0, 0, 1440, 900), Rect(0, 40, 1440, 835));
    // The icon reaches above the visible frame's bottom: 12 points above its top edge.
    EXPECT_EQ(DockPreviewLayout::placement(Rect(700, 10, 60, 60), bottom, 640, 200), Rect(410, 82, 640, 200));
    // An icon at the far left moves the panel right, 8 points inside.
    EXPECT_EQ(DockPreviewLayout::placement(Rect(20, 10, 60, 60), bottom, 640, 200), Rect(8, 82, 640, 200));
    // Wider than the visible frame: 8 points inside its right edge, past its left edge.
    auto narrow = screen(Rect(0, 0, 300, 900), Rect(0, 40, 300, 835));
    EXPECT_EQ(DockPreviewLayout::placement(Rect(120, 10, 60, 60), narrow, 340, 200), Rect(300 - 340 - 8, 82, 340, 200));
}

TEST(DockPreviewLayoutTest, BesideADockOnTheLeftOrRight) {
    auto left = screen(Rect(0, 0, 1440, 900), Rect(60, 0, 1380, 875));
    // The icon ends at x = 65, past the visible edge at 60, so the gap starts there: 65 + 12 = 77.
    // Vertically, 430 - 80 = 350.
    EXPECT_EQ(DockPreviewLayout::placement(Rect(5, 400, 60, 60), left, 300, 160), Rect(77, 350, 300, 160));
    auto right = screen(Rect(0, 0, 1440, 900), Rect(0, 0, 1380, 875));
    // Mirrored: 1375 - 12 - 300 = 1063, measured from the icon because it starts before the
    // visible edge at 1380.
    EXPECT_EQ(DockPreviewLayout::placement(Rect(1375, 400, 60, 60), right, 300, 160), Rect(1063, 350, 300, 160));
}

TEST(BrowserTabsTest, TheScriptIsTheFixedTextAroundTheIdentifier) {
    // The count is tested twice because "exit repeat" leaves just the innermost loop.
    EXPECT_EQ(BrowserTabs::script("com.apple.Safari"),
              "with timeout of 3 seconds\n"
              "    tell application id \"com.apple.Safari\"\n"
              "        set tabTitles to {}\n"
              "        repeat with browserWindow in windows\n"
              "            repeat with browserTab in tabs of browserWindow\n"
              "                set end of tabTitles to title of browserTab\n"
              "                if (count of tabTitles) is 8 then exit repeat\n"
              "            end repeat\n"
              "            if (count of tabTitles) is 8 then exit repeat\n"
              "        end repeat\n"
              "    end tell\n"
              "    set AppleScript's text item delimiters to ASCII character 31\n"
              "    return tabTitles as text\n"
              "end timeout");
    for (auto id : {"com.brave.Browser", "com.google.Chrome", "com.apple.Safari", "com.microsoft.edgemac"}) {
        EXPECT_TRUE(BrowserTabs::isSupported(id)) << id;
    }
    // The whole identifier must match; a supported one as prefix is not enough.
    EXPECT_FALSE(BrowserTabs::isSupported("com.google.Chrome.canary"));
    EXPECT_FALSE(BrowserTabs::isSupported("org.mozilla.firefox"));
}

TEST(BrowserTabsTest, OutputSplitsAtTheUnitSeparatorAndDropsBlankTitles) {
    using Titles = std::vector<std::string>;
    EXPECT_EQ(BrowserTabs::parse(""), Titles{});
    // The script's output ends in a newline, so titles are trimmed before the blank ones are
    // dropped.
    EXPECT_EQ(BrowserTabs::parse("One\x1f Two \x1f   \x1f\x1fThree\n"), (Titles{"One", "Two", "Three"}));
    // Invalid UTF-8 is replaced, not dropped.
    EXPECT_EQ(BrowserTabs::parse("Caf\xe9"), (Titles{"Caf\xEF\xBF\xBD"}));
    // Never more than eight.
    EXPECT_EQ(BrowserTabs::parse("1\x1f"
                                 "2\x1f"
                                 "3\x1f"
                                 "4\x1f"
                                 "5\x1f"
                                 "6\x1f"
                                 "7\x1f"
                                 "8\x1f"
                                 "9")
                  .size(),
              8u);
}

} // namespace corvane
