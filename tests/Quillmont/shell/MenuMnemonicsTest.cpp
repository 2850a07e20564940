#include "Quillmont/shell/MenuMnemonics.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(MenuMnemonics, EachItemOfALevelGetsAKeyOfItsOwnWordStartsFirst) {
    struct Case {
        std::vector<std::string> titles;
        std::vector<bool> takesKey;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        // First letters while they are free, then a later word's first letter, then any letter.
        {{"File", "Edit", "Finder", "Fit"}, {true, true, true, true}, {"&File", "&Edit", "F&inder", "Fi&t"}},
        {{"Settings…", "Show Overlay"}, {true, true}, {"&Settings…", "Show &Overlay"}},
        // A literal ampersand stays one; a heading takes no key and keeps none from the others.
        {{"Cut & Paste", "Config & more", "Copy"}, {true, false, true}, {"&Cut && Paste", "Config && more", "C&opy"}},
        // Letters count in either case; a title without a free letter has none.
        {{"a", "A", "2 × 2", "2"}, {true, true, true, true}, {"&a", "A", "&2 × 2", "2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(mnemonicTitles(c.titles, c.takesKey), c.shown);
}
