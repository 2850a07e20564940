/*
 * Checks that StoreWatch answers a burst of store changes with one call, made later through the
 * scheduler and not inside the store's setters, so its observers read the final values.
 */
#include "Quillmont/settings/StoreWatch.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST_F(SettingsFixture, StoreWatchJoinsABurstOfChangesIntoOneCallAfterThem) {
    StoreWatch storeWatch(*store, desktop.scheduler());
    int calls = 0;
    bool sawNewValue = false;
    auto connection = storeWatch.observe([&] {
        ++calls;
        sawNewValue = store->edgeDetection() && store->actions().contains("3-tap");
    });
    store->setEdgeDetection(true);
    store->set(Action{.keys = "cmd+a"}, "3-tap");
    EXPECT_TRUE(storeWatch.pending());
    EXPECT_EQ(calls, 0);
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sawNewValue);
    EXPECT_FALSE(storeWatch.pending());
    // A change after the call has been made starts a new wait, so it brings a second call.
    store->setFlashing("3-tap");
    settle();
    EXPECT_EQ(calls, 2);
}

TEST_F(SettingsFixture, StoreWatchDoesNothingOnceGone) {
    int calls = 0;
    {
        StoreWatch storeWatch(*store, desktop.scheduler());
        auto connection = storeWatch.observe([&] { ++calls; });
        // Leaves a call waiting when the watch goes out of scope. The scheduler outlives the
        // watch, so settle() would run that call if it were not dropped.
        store->setEdgeDetection(true);
    }
    settle();
    EXPECT_EQ(calls, 0);
}
