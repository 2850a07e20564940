// What a user records in the settings window is what an X client receives: the configuration
// file the recorder writes, played by the program with its keys posted through XTest.
#include "Quillmont/model/ConfigurationFile.h"
#include "Quillmont/replay/ReplaySession.h"
#include "Quillmont/settings/qt/SettingsWidgetFixture.h"
#include "Quillmont/settings/qt/ShortcutRecorderWidget.h"
#include "platform/host/x11/TestXClient.h"
#include "platform/host/x11/XTestEvents.h"
#include "support/ProjectFiles.h"

#include <QTest>

#include <string>
#include <vector>

namespace corvane {

namespace {

class RecordedShortcutTest : public SettingsWidgetFixture {
protected:
    void SetUp() override {
        std::string why;
        client = TestXClient::connect(why);
        if (!client) GTEST_SKIP() << why;
    }

    // Records the key press into the 3-swipe-left row and returns the configuration file then.
    std::string record(Qt::Key key, Qt::KeyboardModifiers held) {
        if (!root) showRoot();
        ActionRowWidget* swipe = page()->row("3-swipe-left");
        EXPECT_NE(swipe, nullptr);
        if (!swipe) return {};
        root->activateWindow();
        if (swipe->row().kind() != ActionKind::keys) pick(*swipe, ActionKind::keys);
        if (!swipe->row().recorder().recording()) swipe->recorder()->mainButton()->click();
        QTest::keyClick(root.get(), key, held);
        return contents(store->configURL());
    }

    // Plays a three-finger swipe left (and right, which nothing is assigned to) with that
    // configuration file, the keys going to the X display; what the X client received.
    std::vector<std::string> swipeLeftWith(const std::string& configuration, std::size_t lines) {
        Recording::TextSource recording(readFile(projectFolder() / "examples/three-finger-swipes.jsonl"));
        platform::host::XTestEvents events([](std::string_view) {});
        client->clear();
        auto session = ReplaySession::create(recording, {.configuration = configuration, .events = &events},
                                             [](std::string_view) {});
        EXPECT_TRUE(session.ok());
        if (!session.ok()) return {};
        EXPECT_TRUE((*session)->run().ok());
        return client->take(lines);
    }

    std::unique_ptr<TestXClient> client;
};

} // namespace

TEST_F(RecordedShortcutTest, CtrlShiftKRecordedInTheSettingsWindowReachesAnXClientAsControlShiftK) {
    const std::string configuration = record(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    auto file = ConfigurationFile::decode(configuration);
    ASSERT_TRUE(file.ok()) << configuration;
    EXPECT_EQ(file->at("3-swipe-left").keys, "ctrl+shift+k");
    EXPECT_EQ(swipeLeftWith(configuration, 6),
              (std::vector<std::string>{"press Control_L", "press Shift_L Control", "press K Control+Shift",
                                        "release K Control+Shift", "release Shift_L Control+Shift",
                                        "release Control_L Control"}));
}

TEST_F(RecordedShortcutTest, SuperAndAltRecordedReachAnXClientAsSuperAndAlt) {
    const std::string configuration = record(Qt::Key_Left, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(ConfigurationFile::decode(configuration)->at("3-swipe-left").keys, "opt+cmd+left");
    EXPECT_EQ(swipeLeftWith(configuration, 6),
              (std::vector<std::string>{"press Alt_L", "press Super_L Alt", "press Left Alt+Super",
                                        "release Left Alt+Super", "release Super_L Alt+Super", "release Alt_L Alt"}));
}

} // namespace corvane
