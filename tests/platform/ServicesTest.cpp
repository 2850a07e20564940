/*
 * Checks that service installations nest by scope and that a simulated desktop removes its home
 * directory. Leaving a ScopedServices block brings back what was installed before it.
 */
#include "platform/Services.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

TEST(Services, ScopedInstallationReplacesAndRestores) {
    // Both desktops are declared ahead of the scopes, so their services outlive each installation.
    platform::sim::SimulatedDesktop outer;
    platform::sim::SimulatedDesktop inner;
    {
        platform::ScopedServices installOuter(outer.services());
        EXPECT_EQ(&platform::Services::installed().requireScheduler(), &outer.scheduler());
        {
            platform::ScopedServices installInner(inner.services());
            EXPECT_EQ(&platform::Services::installed().requireFiles(), &inner.files());
            EXPECT_EQ(&platform::Services::installed().requirePreferences(), &inner.preferences());
            EXPECT_EQ(&platform::Services::installed().requireDiagnostics(), &inner.diagnostics());
        }
        EXPECT_EQ(&platform::Services::installed().requireScheduler(), &outer.scheduler());
    }
    // Nothing was installed before the outer scope, so restoring leaves nothing.
    EXPECT_FALSE(platform::Services::isInstalled());
}

TEST(ServicesDeathTest, MissingServiceStopsWithItsName) {
    platform::Services empty;
    // The call runs in a child process, so its death does not end this test run.
    EXPECT_DEATH(empty.requireScheduler(), "the scheduler is not installed");
}

TEST(SimulatedDesktop, OwnsATemporaryHomeAndCapturesDiagnostics) {
    // Declared outside the block because the path is checked after the desktop is destroyed.
    std::filesystem::path home;
    {
        platform::sim::SimulatedDesktop desktop;
        home = desktop.home();
        EXPECT_TRUE(std::filesystem::is_directory(home));
        EXPECT_EQ(desktop.files().homeDirectory(), home);
        desktop.services().requireDiagnostics().line("gesture: 3-swipe-left");
        EXPECT_EQ(desktop.diagnostics().lines(), std::vector<std::string>{"gesture: 3-swipe-left"});
    }
    EXPECT_FALSE(std::filesystem::exists(home));
}
