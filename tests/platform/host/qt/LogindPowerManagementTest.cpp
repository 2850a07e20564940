#include "platform/host/LogindPowerManagement.h"

#include <gtest/gtest.h>

namespace corvane {

using Inhibitor = platform::host::LogindPowerManagement::Inhibitor;

TEST(LogindPowerManagement, OnlyInhibitorsThatBlockSleepAreBlockers) {
    auto byProcess = platform::host::LogindPowerManagement::sleepAssertions({
        {"sleep", "GNOME Shell", "Ongoing transfer", "block", 1000, 1201},
        {"shutdown:sleep", "Backup", "Backing up", "block", 1000, 1202},
        {"sleep", "NetworkManager", "Let it disconnect", "delay", 0, 900},
        {"idle:handle-lid-switch", "Video", "Playing", "block", 1000, 1203},
        {"sleeping", "Odd", "Not the word sleep", "block", 1000, 1204},
    });
    ASSERT_EQ(byProcess.size(), 2u);
    const auto& shell = byProcess.at(1201);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell.front().at("AssertType"), platform::PreferenceValue("PreventSystemSleep"));
    EXPECT_EQ(shell.front().at("AssertLevel"), platform::PreferenceValue(1));
    EXPECT_EQ(shell.front().at("AssertName"), platform::PreferenceValue("GNOME Shell"));
    EXPECT_EQ(byProcess.at(1202).front().at("AssertName"), platform::PreferenceValue("Backup"));
}

} // namespace corvane
