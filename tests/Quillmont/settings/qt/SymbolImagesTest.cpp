/*
 * Gathers symbol names the settings window uses and checks that each has a resource and gives a
 * non-null tinted image. Names of the sidebar, the action kinds and the gestures of one to five
 * fingers are read from their own tables, so a new entry there is covered by itself; a name in the
 * literal list has to be added by hand.
 */
#include "Quillmont/model/ActionKind.h"
#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/GestureCatalog.h"
#include "Quillmont/settings/Page.h"
#include "Quillmont/shell/GestureGlyph.h"
#include "support/QtApplication.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(SymbolImagesTest, EverySymbolTheSettingsWindowShowsHasAnImage) {
    ensureQtApplication();
    std::vector<std::string> symbols = {"lock.shield",
                                        "exclamationmark.triangle",
                                        "exclamationmark.triangle.fill",
                                        "info.circle",
                                        "chevron.right",
                                        "magnifyingglass",
                                        "app.badge",
                                        "ellipsis.circle"};
    for (const auto& entry : sidebarEntries()) symbols.emplace_back(entry.symbol);
    for (ActionKind kind : ActionKind::allCases()) symbols.emplace_back(kind.symbol());
    for (std::int64_t fingers = 1; fingers <= 5; ++fingers) {
        for (const Gesture& gesture : allGestures(fingers, true))
            symbols.push_back(GestureGlyph{gesture, false}.symbol());
    }
    // EXPECT goes on after a failure, so one run names every symbol that lacks an image.
    for (const auto& symbol : symbols) {
        EXPECT_TRUE(SymbolIcons::resource(symbol)) << symbol;
        EXPECT_FALSE(SymbolIcons::tinted(symbol, Qt::black).isNull()) << symbol;
    }
}
