/*
 * Exercises the shortcut recorder without a window, by passing key codes and modifier flags
 * straight to handleKeyDown. A recording begins with start() or a click and ends with a named key,
 * which is reported as text, or with a cancel. Typing a shortcut by hand is the other way to the
 * same callback. The fixture collects the reported texts and counts cancels and beeps, and
 * recorders that share a group take turns, because only one of them records at a time.
 */
#include "Quillmont/settings/ShortcutRecorder.h"

#include "ZadizezIved/KeyCombo.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Code 0 is a real key, the letter A, so a zero key code must not be taken to mean that no key was
// pressed.
constexpr std::uint16_t keyA = 0, keyQ = 12, keyLeft = 123, escape = 53;
constexpr std::uint64_t shift = KeyCombo::maskShift, control = KeyCombo::maskControl, option = KeyCombo::maskAlternate,
                        command = KeyCombo::maskCommand;
constexpr std::uint64_t capsLock = 0x10000, numericPad = KeyCombo::maskNumericPad, function = KeyCombo::maskSecondaryFn;

class ShortcutRecorderTest : public testing::Test {
protected:
    // Joins the fixture's group unless another is given. All recorders made here report to the
    // same list and counters, so a count does not tell which recorder raised it.
    std::unique_ptr<ShortcutRecorder> make(ShortcutRecorder::Group* in = nullptr) {
        return std::make_unique<ShortcutRecorder>(
            in ? *in : group, ShortcutRecorder::Callbacks{[this](const std::string& text) { recorded.push_back(text); },
                                                          [this] { ++cancels; }, [this] { ++beeps; }});
    }

    ShortcutRecorder::Group group;
    std::vector<std::string> recorded;
    int cancels = 0;
    int beeps = 0;
    // Must stay the last member: its initializer calls make(), which uses the group above, and it
    // has to be destroyed before the group and the counters its callbacks write to.
    std::unique_ptr<ShortcutRecorder> recorder = make();
};

} // namespace

TEST_F(ShortcutRecorderTest, TheButtonShowsTheStoredShortcutOrAsksForOne) {
    EXPECT_EQ(recorder->buttonTitle(), "Record Shortcut");
    recorder->setText("cmd+space");
    EXPECT_EQ(recorder->buttonTitle(), *displayKeyCombo("cmd+space"));
    // A stored text that names no known key has no display form, so the button falls back to
    // asking for a shortcut.
    recorder->setText("cmd+nothing");
    EXPECT_EQ(recorder->buttonTitle(), "Record Shortcut");
    recorder->start();
    EXPECT_EQ(recorder->buttonTitle(), "Press a shortcut\u2026");
}

TEST_F(ShortcutRecorderTest, AKeyPressIsRecordedWithOnlyItsModifiers) {
    struct Case {
        std::uint16_t key;
        std::uint64_t flags;
        const char* text;
    };
    const Case cases[] = {
        {keyLeft, control | option, "ctrl+opt+left"},
        {keyQ, command, "cmd+q"},
        // Caps Lock, Function and the numeric pad never appear.
        {keyA, capsLock | command | shift, "shift+cmd+a"},
        {keyLeft, function | numericPad | control, "ctrl+left"},
        // Escape with a modifier is a shortcut like any other.
        {escape, shift, "shift+escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        recorded.clear();
        // Each recorded key ends the recording, so every case has to start a new one. The list is
        // cleared as well, since the comparison below demands exactly one text per press.
        recorder->start();
        recorder->handleKeyDown(c.key, c.flags);
        EXPECT_EQ(recorded, std::vector<std::string>{c.text});
        EXPECT_FALSE(recorder->recording());
    }
    EXPECT_EQ(cancels, 0);
}

TEST_F(ShortcutRecorderTest, EscapeAloneCancels) {
    recorder->start();
    // Caps Lock is dropped before Escape is judged, so this press counts as Escape alone. Shift
    // would have made it the shortcut "shift+escape".
    recorder->handleKeyDown(escape, capsLock);
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(recorded.empty());
    // So does a click on the button while recording; a click while idle starts recording.
    recorder->click();
    EXPECT_TRUE(recorder->recording());
    recorder->click();
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(cancels, 2);
}

TEST_F(ShortcutRecorderTest, AKeyWithoutANameBeepsAndKeepsRecording) {
    recorder->start();
    recorder->handleKeyDown(0xFFFF, command);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(recorder->recording());
    EXPECT_TRUE(recorded.empty());
    // Keys while idle are ignored.
    recorder->stop();
    recorder->handleKeyDown(keyA, command);
    EXPECT_TRUE(recorded.empty());
}

TEST_F(ShortcutRecorderTest, StartingTwiceChangesNothingAndOnlyOneRecorderRecords) {
    int redraws = 0;
    auto connection = recorder->observe([&] { ++redraws; });
    recorder->start();
    recorder->start();
    // The second start() on a running recorder announces nothing, so observers redraw once and not
    // twice.
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(group.active(), recorder.get());
    // Another recorder of the group starting cancels this one's recording.
    auto other = make();
    other->start();
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(group.active(), other.get());
    // Destroying the active recorder must clear the group's pointer to it, or the group would go
    // on pointing at a destroyed object.
    other.reset();
    EXPECT_EQ(group.active(), nullptr);
}

TEST_F(ShortcutRecorderTest, RecordersOfAnotherGroupRecordOnTheirOwn) {
    ShortcutRecorder::Group otherWindow;
    auto other = make(&otherWindow);
    recorder->start();
    other->start();
    EXPECT_TRUE(recorder->recording());
    EXPECT_TRUE(other->recording());
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(group.active(), recorder.get());
    EXPECT_EQ(otherWindow.active(), other.get());
}

TEST_F(ShortcutRecorderTest, EnteringManuallyEndsTheRecordingWithoutCancelling) {
    recorder->setText("cmd+space");
    recorder->start();
    // The manual field starts with the stored text. Recording ends here without the cancel
    // callback, since the user goes on entering a shortcut in another way.
    recorder->enterManually();
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(recorder->enteringManually());
    EXPECT_EQ(recorder->manualShortcut(), "cmd+space");
    // Dismissing stores nothing.
    recorder->dismissManualEntry();
    EXPECT_FALSE(recorder->enteringManually());
    EXPECT_TRUE(recorded.empty());
}

TEST_F(ShortcutRecorderTest, TypedTextIsSavedInItsNormalForm) {
    recorder->enterManually();
    EXPECT_EQ(recorder->manualShortcut(), "");
    // Refused are modifiers without a key, an unknown key name, an empty text and two keys at
    // once. Saving any of them leaves the entry open and records nothing, which the exact list
    // after the first valid save confirms.
    for (const char* refused : {"cmd+shift", "cmd+banana", "", "a+b"}) {
        recorder->setManualShortcut(refused);
        EXPECT_FALSE(recorder->canSaveManualShortcut()) << refused;
        recorder->saveManualShortcut();
        EXPECT_TRUE(recorder->enteringManually());
    }
    recorder->setManualShortcut("Cmd + Shift + K");
    EXPECT_TRUE(recorder->canSaveManualShortcut());
    recorder->saveManualShortcut();
    EXPECT_EQ(recorded, std::vector<std::string>{"shift+cmd+k"});
    EXPECT_FALSE(recorder->enteringManually());
    recorder->enterManually();
    // The key may come first and case and blanks do not matter. The modifiers are put in their
    // fixed order and the key last, giving "ctrl+opt+space".
    recorder->setManualShortcut("space + OPT + ctrl");
    recorder->saveManualShortcut();
    EXPECT_EQ(recorded.back(), "ctrl+opt+space");
}
