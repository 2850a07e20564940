/*
 * Checks how the page scrolls to a gesture and highlights it for a while. A reveal waits for the
 * next scheduler turn, then scrolls and highlights together, and the highlight is cleared 1.5 s
 * later.
 */
#include "Quillmont/settings/GesturePage.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class GestureRevealTest : public SettingsFixture {
protected:
    // Declared before the two connections, because their initializers already call it.
    GestureReveal reveal{desktop.scheduler()};
    std::vector<std::string> scrolled;
    std::vector<std::optional<std::string>> highlights;
    Connection scrolling = reveal.observeScroll([this](const std::string& gesture) { scrolled.push_back(gesture); });
    // Records the highlight at each notification, so the list shows the order of changes and any
    // surplus one.
    Connection highlighting = reveal.observe([this] { highlights.push_back(reveal.highlighted()); });
};

} // namespace

TEST_F(GestureRevealTest, ScrollsAfterTheCurrentUpdateAndHighlightsForOneAndAHalfSeconds) {
    reveal.reveal(std::nullopt);
    settle();
    EXPECT_TRUE(scrolled.empty());
    EXPECT_TRUE(highlights.empty());

    reveal.reveal("2-region-tap-center");
    // Nothing happens inside the update that asked for it.
    EXPECT_TRUE(scrolled.empty());
    EXPECT_EQ(reveal.highlighted(), std::nullopt);
    settle();
    EXPECT_EQ(scrolled, std::vector<std::string>{"2-region-tap-center"});
    EXPECT_EQ(reveal.highlighted(), "2-region-tap-center");
    desktop.scheduler().advance(1.49);
    EXPECT_EQ(reveal.highlighted(), "2-region-tap-center");
    desktop.scheduler().advance(0.01);
    EXPECT_EQ(reveal.highlighted(), std::nullopt);
    // Just one set and one clear: the empty reveal at the start added nothing.
    EXPECT_EQ(highlights, (std::vector<std::optional<std::string>>{"2-region-tap-center", std::nullopt}));
}

TEST_F(GestureRevealTest, EachRevealClearsOnItsOwnClock) {
    reveal.reveal("3-tap");
    settle();
    desktop.scheduler().advance(1.0);
    // Comes 1.0 s into the first highlight, whose clearing is still due and isn't cancelled.
    reveal.reveal("3-flick-up");
    settle();
    EXPECT_EQ(reveal.highlighted(), "3-flick-up");
    // The first reveal's clearing takes the second highlight away 0.5 s after it appeared.
    desktop.scheduler().advance(0.5);
    EXPECT_EQ(reveal.highlighted(), std::nullopt);
    EXPECT_EQ(scrolled, (std::vector<std::string>{"3-tap", "3-flick-up"}));
}

TEST_F(GestureRevealTest, WorkDueAfterTheRevealIsGoneDoesNothing) {
    auto gone = std::make_unique<GestureReveal>(desktop.scheduler());
    int calls = 0;
    Connection observed = gone->observeScroll([&](const std::string&) { ++calls; });
    gone->reveal("3-tap");
    gone.reset();
    // Long enough for both the scroll and the 1.5 s clearing to have come due.
    desktop.scheduler().advance(2);
    EXPECT_EQ(calls, 0);
}
