/*
 * Checks how stored assignments turn into what the recognizers are told. A refresh takes an
 * application's profile, or none, and a flag for restoring the desktop; it sorts the assigned
 * gestures into sets and publishes them in the pipeline state. The tests save assignments,
 * refresh, and read that state back under its lock. They also cover what else a refresh does: held
 * taps cancelled when the profile changes, the Dock pinch probe asked, and the preview cleared
 * when its setting is off.
 */
#include "Quillmont/input/GestureOptions.h"

#include "support/RecordingPreview.h"
#include "support/StoreFieldChanges.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace corvane {

namespace {

using Names = std::vector<std::string>;
using Kinds = std::map<std::string, ActionKind, std::less<>>;

// Copies in the set's own order, so the expected lists must be written in that order, which is
// alphabetical in these tests.
Names names(const GestureNameSet& set) { return Names(set.begin(), set.end()); }

class GestureOptionsTest : public StoreFixture {
protected:
    // Version 27 is the starting point, so for a test that sets no version of its own the version
    // does not rule out continuous Dock pinches.
    void SetUp() override {
        store = launch();
        desktop.systemInfo().setOperatingSystemVersion({27, 0, 0});
    }

    // Options made one after another publish into the same pipeline, so a test can read the result
    // after the options object is gone. The probe counts its calls and answers with probeResult,
    // both of which a test may set first.
    GestureOptions makeOptions() {
        return GestureOptions({.store = *store,
                               .pipeline = pipeline,
                               .preview = preview,
                               .system = desktop.systemInfo(),
                               .accessibility = desktop.accessibility(),
                               .events = desktop.events(),
                               .dockPinchProbeSucceeded = [this] {
                                   ++probes;
                                   return probeResult;
                               }});
    }

    // Saves without refreshing: the pipeline keeps its old sets until the test calls refresh()
    // with the profile it wants.
    void assign(Store::ActionMap actions) {
        ASSERT_TRUE(desktop.files().createDirectories(store->configURL().parent_path()));
        ASSERT_TRUE(store->save(std::move(actions)));
    }

    std::unique_ptr<Store> store;
    RecordingPreview preview;
    int probes = 0;
    bool probeResult = true;
};

// A recognizer of the pipeline that holds back a single tap until `deadline`.
std::shared_ptr<Recognizer> recognizerHoldingATap(GesturePipeline& pipeline, int key) {
    // The addresses of these elements serve as device handles: distinct, and valid for the whole
    // run. The key must be from 0 to 3.
    static int devices[4];
    auto recognizer = std::make_shared<Recognizer>();
    // With a double tap possible, a single tap has to wait. The finger goes down at 1.0 and lifts
    // at 1.05, and as no later frame follows, the tap stays held.
    recognizer->options.oneFingerActions = {"1-tap", "1-double-tap"};
    recognizer->feed(std::vector<Touch>{{0.5f, 0.5f, 1.0f}}, 1.0);
    recognizer->feed({}, 1.05);
    // Registered because a refresh reaches the recognizers through this map. The caller keeps a
    // share to look at the held tap afterwards.
    pipeline.lock()->recognizers[&devices[key]] = recognizer;
    return recognizer;
}

} // namespace

TEST_F(GestureOptionsTest, WithoutAssignmentsEverySetIsEmpty) {
    for (bool restoresDesktop : {false, true}) {
        SCOPED_TRACE(restoresDesktop);
        auto options = makeOptions();
        options.refresh(std::nullopt, restoresDesktop);
        auto state = pipeline.lock();
        EXPECT_TRUE(state->recognizerOptions().oneFingerActions.empty());
        EXPECT_TRUE(state->recognizerOptions().twoFingerActions.empty());
        EXPECT_TRUE(state->recognizerOptions().flickActions.empty());
        EXPECT_TRUE(state->recognizerOptions().quadrantActions.empty());
        EXPECT_TRUE(state->recognizerOptions().previewedThreeFingerSwipes.empty());
        EXPECT_TRUE(state->interactivePinches.empty());
        EXPECT_TRUE(state->interactivePinchNames().empty());
        // Restoring the desktop adds 5-pinch-in by itself, with nothing assigned; without the flag
        // this set is empty like the others.
        EXPECT_EQ(names(state->recognizerOptions().discretePinches), restoresDesktop ? Names{"5-pinch-in"} : Names{});
    }
}

TEST_F(GestureOptionsTest, AssignedGesturesOfTheProfileEnterTheirSets) {
    // A flick goes into the flick set whatever its finger count, so 2-flick-left does not enter
    // the two-finger set. 3-swipe-up enters none of the four sets checked here.
    assign({
        {"1-double-tap", Action{.keys = "cmd+c"}},
        {"1-circle-clockwise", Action{.preset = ActionKind::missionControl}},
        {"1-hold", Action{}}, // assigned nothing: kind none
        {"2-tap", Action{.preset = ActionKind::lockScreen}},
        {"2-edge-swipe-up", Action{.preset = ActionKind::missionControl}},
        {"2-rotate-clockwise", Action{.preset = ActionKind::appExpose}},
        {"5-flick-down", Action{.preset = ActionKind::missionControl}},
        {"3-quadrant-drag-upper-left", Action{.keys = "ctrl+opt+u"}},
        {"3-swipe-up", Action{.preset = ActionKind::missionControl}},
        // Only in Safari.
        {"app-gesture:com.apple.Safari:1-tap", Action{.keys = "cmd+t"}},
        {"app-gesture:com.apple.Safari:2-flick-left", Action{.keys = "cmd+["}},
    });
    auto options = makeOptions();

    // Without a profile the two Safari entries are left out, and the global ones count whether
    // they hold keys or a preset.
    options.refresh(std::nullopt, false);
    {
        auto state = pipeline.lock();
        EXPECT_EQ(names(state->recognizerOptions().oneFingerActions), (Names{"1-circle-clockwise", "1-double-tap"}));
        EXPECT_EQ(names(state->recognizerOptions().twoFingerActions),
                  (Names{"2-edge-swipe-up", "2-rotate-clockwise", "2-tap"}));
        EXPECT_EQ(names(state->recognizerOptions().flickActions), Names{"5-flick-down"});
        EXPECT_EQ(names(state->recognizerOptions().quadrantActions), Names{"3-quadrant-drag-upper-left"});
    }

    // Safari has a profile: its own gestures, plus the global system kinds.
    options.refresh("com.apple.Safari", false);
    auto state = pipeline.lock();
    // 1-double-tap holds a key shortcut and drops out, while 1-circle-clockwise holds a system
    // kind and stays beside Safari's own 1-tap. The quadrant set empties for the same reason: its
    // one entry is a key shortcut.
    EXPECT_EQ(names(state->recognizerOptions().oneFingerActions), (Names{"1-circle-clockwise", "1-tap"}));
    EXPECT_EQ(names(state->recognizerOptions().twoFingerActions),
              (Names{"2-edge-swipe-up", "2-rotate-clockwise", "2-tap"}));
    EXPECT_EQ(names(state->recognizerOptions().flickActions), (Names{"2-flick-left", "5-flick-down"}));
    EXPECT_EQ(names(state->recognizerOptions().quadrantActions), Names{});
}

TEST_F(GestureOptionsTest, PinchesSplitIntoInteractiveAndDiscreteByTheirKind) {
    // One assignment map with the two results expected of it. Interactive pinches carry their
    // kind, discrete ones are names alone, and a gesture may be in both, in one or in neither.
    struct Case {
        std::string label;
        Store::ActionMap actions;
        bool restoresDesktop;
        Kinds interactive;
        Names discrete;
    };
    // Keys are compared by meaning: cmd+space and "Space + Cmd" both count as the search shortcut,
    // cmd+shift+space does not. Of the kinds, showApps is interactive, searchOrAsk discrete,
    // showHideDesktop both and missionControl neither. The restore flag moves 5-pinch-in from
    // interactive to discrete.
    const std::vector<Case> cases = {
        {"search shortcut is discrete only", {{"4-pinch-in", Action{.keys = "cmd+space"}}}, false, {}, {"4-pinch-in"}},
        {"same keys in another order", {{"4-pinch-in", Action{.keys = "Space + Cmd"}}}, false, {}, {"4-pinch-in"}},
        {"another shortcut is neither", {{"4-pinch-in", Action{.keys = "cmd+shift+space"}}}, false, {}, {}},
        {"apps are interactive only",
         {{"5-pinch-in", Action{.preset = ActionKind::showApps}}},
         false,
         {{"5-pinch-in", ActionKind::showApps}},
         {}},
        {"a desktop-restoring 5-pinch-in is discrete only",
         {{"5-pinch-in", Action{.preset = ActionKind::showApps}}},
         true,
         {},
         {"5-pinch-in"}},
        {"desktop is both",
         {{"2-spread", Action{.preset = ActionKind::showHideDesktop}},
          {"5-spread", Action{.preset = ActionKind::searchOrAsk}},
          {"4-spread", Action{.preset = ActionKind::missionControl}}},
         false,
         {{"2-spread", ActionKind::showHideDesktop}},
         {"2-spread", "5-spread"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Saving replaces the whole map, so no pinch of an earlier case remains; otherwise the
        // last case would also find 5-pinch-in.
        assign(c.actions);
        makeOptions().refresh(std::nullopt, c.restoresDesktop);
        auto state = pipeline.lock();
        EXPECT_EQ(state->interactivePinches, c.interactive);
        Names interactiveNames;
        for (const auto& [name, kind] : c.interactive) interactiveNames.push_back(name);
        // The names are read separately from the table, so they are checked against the table's
        // keys as well.
        EXPECT_EQ(names(state->interactivePinchNames()), interactiveNames);
        EXPECT_EQ(names(state->recognizerOptions().discretePinches), c.discrete);
    }
}

TEST_F(GestureOptionsTest, ContinuousDockPinchesNeedEveryConditionAskedInOrder) {
    // The defaults meet every condition, so a case names just the one it breaks.
    struct Case {
        std::string label;
        bool animate = true;
        platform::OperatingSystemVersion version{27, 0, 0};
        bool trusted = true;
        bool probe = true;
        bool allowed;
        int probesAsked;
    };
    // probesAsked shows the order: the probe comes last, so animation off, an older system or no
    // trust leaves it at 0. The version goes by its major number: 26.9.9 fails, while 28.1.0
    // passes despite its lower minor number.
    const std::vector<Case> cases = {
        {.label = "all hold", .allowed = true, .probesAsked = 1},
        {.label = "animation off", .animate = false, .allowed = false, .probesAsked = 0},
        {.label = "macOS 26", .version = {26, 9, 9}, .allowed = false, .probesAsked = 0},
        {.label = "not trusted (no event posting either)", .trusted = false, .allowed = false, .probesAsked = 0},
        {.label = "probe fails", .probe = false, .allowed = false, .probesAsked = 1},
        {.label = "a later major version", .version = {28, 1, 0}, .allowed = true, .probesAsked = 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        store->setAnimateSystemPinches(c.animate);
        desktop.systemInfo().setOperatingSystemVersion(c.version);
        desktop.setTrusted(c.trusted);
        probeResult = c.probe;
        // Set back so that the count covers this case's single refresh.
        probes = 0;
        makeOptions().refresh(std::nullopt, false);
        EXPECT_EQ(pipeline.lock()->recognizerOptions().continuousDockPinches, c.allowed);
        EXPECT_EQ(probes, c.probesAsked);
    }
}

TEST_F(GestureOptionsTest, AnotherProfileCancelsHeldTapsTheSameProfileKeepsThem) {
    auto options = makeOptions();
    options.refresh("com.apple.Safari", false);
    auto first = recognizerHoldingATap(pipeline, 0);
    auto second = recognizerHoldingATap(pipeline, 1);
    ASSERT_TRUE(first->pendingSingleTapDeadline());

    // The flag changes from false to true but the profile does not, so neither a refresh as such
    // nor a new flag is a reason to drop held taps.
    options.refresh("com.apple.Safari", true);
    {
        auto state = pipeline.lock();
        EXPECT_TRUE(first->pendingSingleTapDeadline());
        EXPECT_TRUE(second->pendingSingleTapDeadline());
        EXPECT_EQ(state->gestureBundleID, "com.apple.Safari");
    }

    options.refresh("com.apple.Notes", false);
    {
        auto state = pipeline.lock();
        EXPECT_FALSE(first->pendingSingleTapDeadline());
        EXPECT_FALSE(second->pendingSingleTapDeadline());
        EXPECT_EQ(state->gestureBundleID, "com.apple.Notes");
    }

    // From a profile to the desktop counts as a change too.
    auto third = recognizerHoldingATap(pipeline, 2);
    // The third recognizer is there because the first two lost their taps in the step before and
    // could show nothing more.
    options.refresh(std::nullopt, false);
    auto state = pipeline.lock();
    EXPECT_FALSE(third->pendingSingleTapDeadline());
    EXPECT_EQ(state->gestureBundleID, std::nullopt);
}

TEST_F(GestureOptionsTest, TheSetsChangeWithTheirStoreFieldsOnly) {
    // The delegate derives them again only after a change of these fields.
    assign({});
    auto options = makeOptions();
    for (const auto& change : storeFieldChanges()) {
        // Taken anew for each field, because the changes pile up in the one store and the
        // comparison must see just the latest.
        const auto before = options.derive(std::nullopt, false);
        change.make(*store);
        const auto after = options.derive(std::nullopt, false);
        bool changed = after.recognizer != before.recognizer || after.pinchTable != before.pinchTable ||
                       after.previewEnabled != before.previewEnabled;
        // Checked both ways: a field that alters the result but is not listed would leave old
        // options in use, and a listed field that alters nothing would cause needless derivations.
        EXPECT_EQ(changed, GestureOptions::storeFields.contains(change.field)) << Store::name(change.field);
    }
}

TEST_F(GestureOptionsTest, CachesTheArgumentsOfTheLastRefresh) {
    auto options = makeOptions();
    // Before the first refresh the cache reads as no profile and no restore.
    EXPECT_EQ(options.cachedGestureProfileID(), std::nullopt);
    EXPECT_FALSE(options.cachedDesktopRestore());
    options.refresh("com.apple.Safari", true);
    EXPECT_EQ(options.cachedGestureProfileID(), "com.apple.Safari");
    EXPECT_TRUE(options.cachedDesktopRestore());
}

TEST_F(GestureOptionsTest, PreviewedSwipesFollowThePreviewSetting) {
    // The entries with ctrl+opt shortcuts are the ones previewed; missionControl and cmd+w are
    // not. In Safari the profile's own 3-swipe-right takes the place of the global 3-swipe-left.
    assign({
        {"3-swipe-left", Action{.keys = "ctrl+opt+left"}},
        {"3-swipe-up", Action{.preset = ActionKind::missionControl}},
        {"3-swipe-down", Action{.keys = "cmd+w"}},
        {"app-gesture:com.apple.Safari:3-swipe-right", Action{.keys = "ctrl+opt+return"}},
    });
    // Opposite values, so that mixing up the two settings on their way to the recognizer would
    // show.
    store->setEdgeDetection(true);
    store->setPalmDetection(false);
    auto options = makeOptions();

    options.refresh("com.apple.Safari", false);
    {
        auto state = pipeline.lock();
        EXPECT_EQ(names(state->recognizerOptions().previewedThreeFingerSwipes), Names{"3-swipe-right"});
        EXPECT_TRUE(state->previewEnabled);
        EXPECT_TRUE(state->recognizerOptions().edgeDetection);
        EXPECT_FALSE(state->recognizerOptions().palmDetection);
    }
    EXPECT_TRUE(preview.updates.empty());

    options.refresh(std::nullopt, false);
    EXPECT_EQ(names(pipeline.lock()->recognizerOptions().previewedThreeFingerSwipes), Names{"3-swipe-left"});

    // With the setting off, the refresh empties the previewed set even though 3-swipe-left is
    // still assigned, and the preview ends up with a single none.
    store->setShowQuadrantWindowPreview(false);
    options.refresh(std::nullopt, false);
    {
        auto state = pipeline.lock();
        EXPECT_TRUE(state->recognizerOptions().previewedThreeFingerSwipes.empty());
        EXPECT_FALSE(state->previewEnabled);
    }
    EXPECT_EQ(preview.updates, Names{"none"});
}

} // namespace corvane
