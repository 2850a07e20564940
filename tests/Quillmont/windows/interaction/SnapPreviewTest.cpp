/*
 * Checks how the snap preview fades and moves by running a manual clock and reading what its panel
 * was told. SnapPreview owns a SnapPreviewTrace, which writes the calls it gets into a
 * SnapPreviewRecord held by the test. Showing animates frame and alpha together, hiding fades the
 * alpha and then orders the panel out, and a new show takes over from the animation in progress.
 * The record must outlive the preview, as the trace refers to it.
 */
#include "Quillmont/windows/interaction/SnapPreview.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane {

namespace {

// Every frame and alpha a preview panel was given, kept by the test.
struct SnapPreviewRecord {
    std::vector<Rect> frames;
    std::vector<double> alphas;
    bool visible = false;
    int ordersFront = 0;
    int ordersOut = 0;
};

class SnapPreviewTrace final : public SnapPreviewView {
public:
    explicit SnapPreviewTrace(SnapPreviewRecord& record) : record_(record) {}

    // Follows the order calls only. An alpha of 0 leaves it true, so tests can tell a faded panel
    // from one ordered out.
    bool isVisible() const override { return record_.visible; }
    void setFrame(const Rect& frame) override { record_.frames.push_back(frame); }
    void setAlpha(double alpha) override { record_.alphas.push_back(alpha); }
    void orderFrontRegardless() override {
        record_.visible = true;
        ++record_.ordersFront;
    }
    void orderOut() override {
        record_.visible = false;
        ++record_.ordersOut;
    }

private:
    SnapPreviewRecord& record_;
};

// The halves meet at x 720 and have the same size, so a glide from one to the other shows in minX.
const Rect previewLeftHalf(0, 0, 720, 875);
const Rect previewRightHalf(720, 0, 720, 875);

class SnapPreviewTest : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the preview goes before the record and the
    // scheduler it uses.
    platform::ManualScheduler scheduler;
    SnapPreviewRecord view;
    SnapPreview preview{scheduler, std::make_unique<SnapPreviewTrace>(view)};
};

} // namespace

TEST_F(SnapPreviewTest, AFreshPreviewGrowsFromInsideItsTargetWhileFadingIn) {
    preview.show(previewLeftHalf);
    ASSERT_TRUE(view.visible);
    // 12 points in on each side: 720 − 24 = 696 and 875 − 24 = 851.
    EXPECT_EQ(view.frames.front(), Rect(12, 12, 696, 851));
    EXPECT_EQ(view.alphas.front(), 0);

    // Half the time in (the last step came at 5/12 of it), an ease-out curve is past half the way.
    scheduler.advance(SnapPreview::showDuration / 2);
    EXPECT_GT(preview.alpha(), 0.5);
    EXPECT_LT(preview.alpha(), 1);
    EXPECT_GT(preview.frame().minX(), 0);
    EXPECT_LT(preview.frame().minX(), 12 * 0.5);

    scheduler.advance(SnapPreview::showDuration / 2);
    EXPECT_EQ(view.frames.back(), previewLeftHalf);
    EXPECT_EQ(view.alphas.back(), 1);
    EXPECT_EQ(view.ordersFront, 1);
    // Done: nothing keeps stepping.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(SnapPreviewTest, ASecondShowGlidesOnWithoutFading) {
    preview.show(previewLeftHalf);
    scheduler.advance(0.05);
    Rect reached = preview.frame();
    double alpha = preview.alpha();
    // Drops the first run's entries, so the checks below see the second run alone.
    view.frames.clear();
    view.alphas.clear();

    preview.show(previewRightHalf);
    scheduler.advance(0.02);
    // It starts from where the first run had got to, not from inside the new target.
    EXPECT_GT(preview.frame().minX(), reached.minX());
    EXPECT_LT(preview.frame().minX(), previewRightHalf.minX());
    scheduler.advance(SnapPreview::showDuration);
    // The alpha rises from the value already reached instead of falling back to 0.
    for (double each : view.alphas) EXPECT_GE(each, alpha);
    for (const Rect& each : view.frames) EXPECT_NE(each, SnapPreview::startFrame(previewRightHalf));
    EXPECT_EQ(view.frames.back(), previewRightHalf);
    EXPECT_EQ(view.alphas.back(), 1);
    EXPECT_EQ(view.ordersFront, 1);
    EXPECT_EQ(preview.generation(), 2u);
}

TEST_F(SnapPreviewTest, HidingFadesOutAndThenOrdersOut) {
    preview.show(previewLeftHalf);
    scheduler.advance(1);
    preview.hide();
    EXPECT_EQ(preview.generation(), 2u);
    scheduler.advance(SnapPreview::hideDuration / 2);
    EXPECT_TRUE(view.visible);
    // The fade is linear, so half the time gives about 0.5; the tolerance allows for the time
    // since the last step.
    EXPECT_NEAR(preview.alpha(), 0.5, 0.1);
    scheduler.advance(SnapPreview::hideDuration / 2);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(preview.alpha(), 0);
    EXPECT_EQ(preview.frame(), previewLeftHalf);

    // Hiding a preview that is not on the screen changes nothing.
    preview.hide();
    EXPECT_EQ(preview.generation(), 2u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // The next show starts afresh from inside its target.
    preview.show(previewRightHalf);
    EXPECT_EQ(view.frames.back(), SnapPreview::startFrame(previewRightHalf));
    EXPECT_EQ(view.ordersFront, 2);
}

TEST_F(SnapPreviewTest, AShowDuringTheFadeKeepsThePreviewOnTheScreen) {
    preview.show(previewLeftHalf);
    scheduler.advance(1);
    preview.hide();
    scheduler.advance(0.06);
    preview.show(previewRightHalf);
    // Half faded is still visible enough to glide from where it is.
    EXPECT_EQ(view.ordersFront, 1);
    // Runs past the end of the replaced fade. Were that still live, it would order out the preview
    // just shown.
    scheduler.advance(1);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.ordersOut, 0);
    EXPECT_EQ(preview.frame(), previewRightHalf);
    EXPECT_EQ(preview.alpha(), 1);
}

TEST_F(SnapPreviewTest, ANearlyFadedPreviewStartsAfresh) {
    preview.show(previewLeftHalf);
    scheduler.advance(1);
    preview.hide();
    // Linear fade: 0.98 of the way is alpha 0.02, below the visible threshold.
    scheduler.advance(SnapPreview::hideDuration * 0.98);
    // The panel is still ordered in here, so it is the alpha threshold that makes the next show
    // start afresh.
    ASSERT_LT(preview.alpha(), SnapPreview::visibleAlpha);
    preview.show(previewRightHalf);
    EXPECT_EQ(view.frames.back(), SnapPreview::startFrame(previewRightHalf));
    EXPECT_EQ(view.alphas.back(), 0);
    scheduler.advance(1);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(preview.frame(), previewRightHalf);
}

TEST(SnapPreviewGeometryTest, ASmallTargetStartsAtItsCentreInsteadOfTurningInsideOut) {
    // Taking 12 from each side of a width of 10 would give −14, so the width becomes 0 at the
    // centre, 100 + 5 = 105. The height has room: 40 − 24 = 16, starting at 112.
    EXPECT_EQ(SnapPreview::startFrame(Rect(100, 100, 10, 40)), Rect(105, 112, 0, 16));
    EXPECT_EQ(SnapPreview::startFrame(Rect(0, 0, 100, 100)), Rect(12, 12, 76, 76));
}

TEST(SnapPreviewLifetimeTest, AFadeThatEndsAfterThePreviewIsGoneDoesNothing) {
    platform::ManualScheduler scheduler;
    SnapPreviewRecord view;
    auto preview = std::make_unique<SnapPreview>(scheduler, std::make_unique<SnapPreviewTrace>(view));
    preview->show(previewLeftHalf);
    scheduler.advance(1);
    preview->hide();
    preview.reset();
    scheduler.advance(1);
    // Still true because nothing ordered the panel out. The trace went with the preview, so a late
    // step would have reached a destroyed panel.
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.ordersOut, 0);
}

} // namespace corvane
