/*
 * Checks where MirrorStacking puts the copies in a simulated window stack: above other
 * applications' windows and, where one of our own windows is above those too, below it. A table of
 * scenes calls restack() directly and compares the resulting order and the log of moves. The two
 * tests after it let changes in the stack post passes on a manual scheduler, which run only when
 * the test calls runPending(). They cover several changes sharing one pass, a failed snapshot and
 * the end of the object's life.
 */
#include "Quillmont/windows/interaction/MirrorStacking.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimulatedWindowStacking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::sim::SimulatedWindowStacking;

// Numbers of the scene's windows: other programs' frames, a dock, a pop-up nobody manages, our
// own windows (a frame holding each) and the copies.
constexpr std::uint32_t editorFrame = 1, browserFrame = 2, dockWindow = 3, popupWindow = 4;
// Frame 10 holds window 11 and frame 12 holds window 13. MirrorStacking is told the inner numbers,
// but the stack's order and its moves name the frames.
constexpr std::uint32_t settingsFrame = 10, settingsWindow = 11, checklistFrame = 12, checklistWindow = 13;
// These numbers recur inside the expected restack strings, such as "20 below 12", so changing a
// constant means changing those strings too.
constexpr std::uint32_t firstCopy = 20, secondCopy = 21;

// One scene: the stack before a pass, the windows reported to MirrorStacking, and the order and
// moves expected afterwards.
struct StackingCase {
    const char* what;
    // Bottom to top; our own windows are shown in their frames.
    std::vector<std::uint32_t> before;
    // Holds the inner windows (11, 13), not their frames, so the pass has to find the frame around
    // each one.
    std::vector<std::uint32_t> own;
    // Top to bottom, the reverse of before and after: {21, 20} asks for 20 below 21.
    std::vector<std::uint32_t> copies;
    std::vector<std::uint32_t> after;
    // The moves in the order they are made; empty means the pass must leave a correct stack alone.
    std::vector<std::string> restacks;
};

class MirrorStackingCases : public testing::TestWithParam<StackingCase> {};

// Shows the windows from the bottom up, each landing above the previous one. Only the four
// application frames are passed true, and ours also name the window they hold.
void showScene(SimulatedWindowStacking& stacking, const std::vector<std::uint32_t>& order) {
    for (std::uint32_t window : order) {
        switch (window) {
        case settingsFrame:
            stacking.show(window, true, {settingsWindow});
            break;
        case checklistFrame:
            stacking.show(window, true, {checklistWindow});
            break;
        case editorFrame:
        case browserFrame:
            stacking.show(window, true);
            break;
        // The dock, the pop-up and the copies: with false they do not count as another
        // application's window that a copy must stay above.
        default:
            stacking.show(window, false);
            break;
        }
    }
}

TEST_P(MirrorStackingCases, PutsTheCopiesBelowOurWindowsAndAboveEveryOtherApplication) {
    const StackingCase& scene = GetParam();
    SimulatedWindowStacking stacking;
    showScene(stacking, scene.before);
    platform::ManualScheduler scheduler;
    // The windows come from a callback, not as fixed lists, so a pass can see what is current when
    // it runs. restack() works at once; this scheduler is never run.
    MirrorStacking mirrors(stacking, scheduler, [&] { return MirrorStacking::Windows{scene.own, scene.copies}; });
    mirrors.restack();
    EXPECT_EQ(stacking.order(), scene.after) << scene.what;
    EXPECT_EQ(stacking.restacks(), scene.restacks) << scene.what;
    // A second pass finds everything in place.
    mirrors.restack();
    // The log keeps growing over both passes, so an unchanged list proves that the second one
    // moved nothing.
    EXPECT_EQ(stacking.restacks(), scene.restacks) << scene.what;
}

// The deciding point is the topmost frame of another application. If windows of ours lie above it,
// the copies go below the lowest of those: with 1, 10, 12, 20 from the bottom, that is "20 below
// 10". If none does, the copies belong above that frame. Several copies are moved starting with
// the lowest, so each later one lands over the earlier ones. Tests are named by index, since the
// descriptions contain spaces and punctuation that test names do not allow.
INSTANTIATE_TEST_SUITE_P(
    Scenes, MirrorStackingCases,
    testing::Values(StackingCase{"the copy floats over our dialog",
                                 {editorFrame, checklistFrame, firstCopy},
                                 {checklistWindow},
                                 {firstCopy},
                                 {editorFrame, firstCopy, checklistFrame},
                                 {"20 below 12"}},
                    StackingCase{"no window of ours: the copy stays on top",
                                 {editorFrame, firstCopy},
                                 {},
                                 {firstCopy},
                                 {editorFrame, firstCopy},
                                 {}},
                    StackingCase{"already below our dialog and above the others",
                                 {editorFrame, firstCopy, checklistFrame},
                                 {checklistWindow},
                                 {firstCopy},
                                 {editorFrame, firstCopy, checklistFrame},
                                 {}},
                    StackingCase{"two windows of ours on top: below the lower one",
                                 {editorFrame, settingsFrame, checklistFrame, firstCopy},
                                 {settingsWindow, checklistWindow},
                                 {firstCopy},
                                 {editorFrame, firstCopy, settingsFrame, checklistFrame},
                                 {"20 below 10"}},
                    StackingCase{"a dock and a pop-up above our dialog do not count as applications",
                                 {editorFrame, checklistFrame, dockWindow, firstCopy, popupWindow},
                                 {checklistWindow},
                                 {firstCopy},
                                 {editorFrame, firstCopy, checklistFrame, dockWindow, popupWindow},
                                 {"20 below 12"}},
                    StackingCase{"another application came above our settings window: the copy goes above it",
                                 {settingsFrame, firstCopy, browserFrame},
                                 {settingsWindow},
                                 {firstCopy},
                                 {settingsFrame, browserFrame, firstCopy},
                                 {"20 to top"}},
                    StackingCase{"our settings window lies under another application: the copy stays over both",
                                 {settingsFrame, browserFrame, firstCopy},
                                 {settingsWindow},
                                 {firstCopy},
                                 {settingsFrame, browserFrame, firstCopy},
                                 {}},
                    StackingCase{"two copies keep their order",
                                 {editorFrame, checklistFrame, firstCopy, secondCopy},
                                 {checklistWindow},
                                 {secondCopy, firstCopy},
                                 {editorFrame, firstCopy, secondCopy, checklistFrame},
                                 {"20 below 12", "21 below 12"}},
                    StackingCase{"one copy under another application: both go on top in their order",
                                 {secondCopy, editorFrame, firstCopy},
                                 {},
                                 {firstCopy, secondCopy},
                                 {editorFrame, secondCopy, firstCopy},
                                 {"21 to top", "20 to top"}},
                    StackingCase{"without a window manager our windows are their own top-level windows",
                                 {popupWindow, settingsFrame, firstCopy},
                                 {settingsWindow},
                                 {firstCopy},
                                 {popupWindow, firstCopy, settingsFrame},
                                 {"20 below 10"}}),
    [](const testing::TestParamInfo<StackingCase>& info) { return "Scene" + std::to_string(info.index); });

TEST(MirrorStacking, FollowsTheWindowManagersRestacksOncePerBurst) {
    SimulatedWindowStacking stacking;
    // Shown before mirrors exists, so building the scene is not part of the burst counted below.
    showScene(stacking, {editorFrame, browserFrame, firstCopy});
    platform::ManualScheduler scheduler;
    MirrorStacking::Windows windows{{}, {firstCopy}};
    int passes = 0;
    // Captures by reference: changes made to windows later in the test reach the next pass, and
    // passes counts how often the callback is asked.
    MirrorStacking mirrors(stacking, scheduler, [&] {
        ++passes;
        return windows;
    });

    // Our dialog opens: the window manager maps its frame on top, then places and raises it.
    windows.own = {checklistWindow};
    stacking.show(checklistFrame, true, {checklistWindow});
    stacking.raise(checklistFrame);
    // The two changes have only posted a pass; the order checked next is still the window
    // manager's own work.
    EXPECT_TRUE(mirrors.isPending());
    EXPECT_EQ(stacking.order(), (std::vector<std::uint32_t>{editorFrame, browserFrame, firstCopy, checklistFrame}));
    scheduler.runPending();
    EXPECT_EQ(passes, 1) << "one pass for the burst";
    // Copy 20 is already over frame 2 and under frame 12, so the pass runs but asks for no move.
    EXPECT_EQ(stacking.order(), (std::vector<std::uint32_t>{editorFrame, browserFrame, firstCopy, checklistFrame}));
    EXPECT_EQ(stacking.restacks(), std::vector<std::string>{});

    // The firstCopy is raised again (it was hidden and comes back while the dialog stays open).
    stacking.raise(firstCopy);
    // Before this pass the order is 1, 2, 12, 20, with the copy covering the dialog; one move
    // below 12 mends it.
    scheduler.runPending();
    EXPECT_EQ(stacking.order(), (std::vector<std::uint32_t>{editorFrame, browserFrame, firstCopy, checklistFrame}));
    EXPECT_EQ(stacking.restacks(), std::vector<std::string>{"20 below 12"});

    // The user brings the editorFrame forward: the window manager puts it at the top of the normal
    // windows, directly below our dialog kept above them, which puts it over the firstCopy.
    stacking.raise(editorFrame, checklistFrame);
    // The raise left 2, 20, 1, 12 from the bottom. Moving 20 below 12 again also lifts it over
    // frame 1.
    scheduler.runPending();
    EXPECT_EQ(stacking.order(), (std::vector<std::uint32_t>{browserFrame, editorFrame, firstCopy, checklistFrame}));

    // The dialog closes: the firstCopy is above every other application's window already.
    windows.own.clear();
    // The list of our windows is emptied first, so the posted pass already works without the
    // dialog. The log checked below still holds just the two earlier moves.
    stacking.hide(checklistFrame);
    scheduler.runPending();
    EXPECT_EQ(stacking.order(), (std::vector<std::uint32_t>{browserFrame, editorFrame, firstCopy}));
    EXPECT_EQ(stacking.restacks(), (std::vector<std::string>{"20 below 12", "20 below 12"}));
}

TEST(MirrorStacking, AsksNothingWithoutCopiesAndStopsWithItsOwner) {
    SimulatedWindowStacking stacking;
    showScene(stacking, {editorFrame, checklistFrame});
    platform::ManualScheduler scheduler;
    // Declared outside the inner block, as are the stack and the scheduler, because mirrors and
    // its callback refer to them.
    MirrorStacking::Windows windows{{checklistWindow}, {}};
    {
        MirrorStacking mirrors(stacking, scheduler, [&] { return windows; });
        // No firstCopy: no snapshot is taken, so the failure waits for the next one.
        stacking.failNextSnapshot();
        // With no copies the pass must return before taking a snapshot; otherwise it would use up
        // the failure armed above, and the pass further down would succeed and move the copy.
        mirrors.restack();
        windows.copies = {firstCopy};
        stacking.show(firstCopy, false);
        // The new copy lies over the dialog, which would normally give "20 below 12", so the empty
        // log shows that the failed snapshot stopped the pass.
        scheduler.runPending();
        EXPECT_EQ(stacking.restacks(), std::vector<std::string>{}) << "the snapshot failed: nothing is moved";
        stacking.raise(firstCopy);
        // Snapshots work again by now, so this pass would move the copy if it ran while mirrors
        // existed; the block ends first.
        EXPECT_TRUE(mirrors.isPending());
    }
    // The pass posted before the owner went does nothing.
    scheduler.runPending();
    EXPECT_EQ(stacking.restacks(), std::vector<std::string>{});
    stacking.raise(firstCopy);
    // runPending() has emptied the queue, so a count of zero shows that raising a window no longer
    // posts a pass once mirrors is destroyed.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

} // namespace

} // namespace corvane
