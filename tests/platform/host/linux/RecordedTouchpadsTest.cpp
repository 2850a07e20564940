/*
 * Plays a recorded touchpad through the interface a real one has: load the file, list the
 * touchpads, open one and read its stream until it has no more for now. The events are compared
 * with the same file read by the test helper. What has been played is remembered by the loaded
 * object and not by the stream, so opening a touchpad a second time gives an idle stream.
 */
#include "platform/host/evdev/EventStream.h"
#include "platform/host/evdev/RecordedTouchpads.h"
#include "support/EvdevRecordings.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {

using platform::host::EventStream;
using platform::host::KernelEvent;
using platform::host::RecordedTouchpads;

namespace {

// Everything the stream has now, and how the last read ended.
std::vector<KernelEvent> readAll(EventStream& stream, EventStream::Outcome& outcome) {
    std::vector<KernelEvent> events;
    // Reads at least once, so outcome is set even for an idle stream. The same vector goes into
    // each read and gathers the batches; anything other than "more" ends the loop.
    do {
        outcome = stream.read(events);
    } while (outcome == EventStream::Outcome::more);
    return events;
}

} // namespace

TEST(RecordedTouchpads, PlayTheRecordingOnceAndStayAttached) {
    const auto path = evdevRecordingPath("i2c-three-finger-swipe-left.events");
    auto loaded = RecordedTouchpads::load(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error().description;
    // A reference into loaded, which therefore has to stay alive as long as the touchpads are
    // used.
    auto& touchpads = *loaded.value();
    const auto recording = loadEvdevRecording("i2c-three-finger-swipe-left.events");

    auto listed = touchpads.touchpads();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, recording.device.name);
    EXPECT_EQ(listed[0].node, path.string());
    EXPECT_EQ(listed[0].absoluteAxes, recording.device.absoluteAxes);

    auto first = touchpads.open(listed[0]);
    ASSERT_TRUE(first);
    EventStream::Outcome outcome{};
    const auto played = readAll(*first, outcome);
    // All of the recording, the times as recorded; then it waits for more, as an idle touchpad.
    ASSERT_EQ(played.size(), recording.events.size());
    // Times are doubles in seconds, so they are compared to within a microsecond; type, code and
    // value have to be equal.
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].type, recording.events[i].type) << i;
        EXPECT_EQ(played[i].code, recording.events[i].code) << i;
        EXPECT_EQ(played[i].value, recording.events[i].value) << i;
        EXPECT_NEAR(played[i].time, recording.events[i].time, 1e-6) << i;
    }
    EXPECT_EQ(outcome, EventStream::Outcome::drained);

    // Opened again (the program restarted its touchpads), it is still there, and idle.
    EXPECT_EQ(touchpads.touchpads().size(), 1u);
    // The first stream is still open here. No event comes twice, and the outcome is again
    // "drained", not an end that would make the touchpad look gone.
    auto second = touchpads.open(listed[0]);
    ASSERT_TRUE(second);
    EXPECT_TRUE(readAll(*second, outcome).empty());
    EXPECT_EQ(outcome, EventStream::Outcome::drained);
}

TEST(RecordedTouchpads, ARecordingThatDoesNotReadIsRefusedWithItsReason) {
    auto missing = RecordedTouchpads::load("/nonexistent/recording.events");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description, "the touchpad recording /nonexistent/recording.events cannot be read");
    // A replay recording is no touchpad recording.
    auto replay = RecordedTouchpads::load(projectFolder() / "examples/window-snap.jsonl");
    // A file that opens but does not parse is refused as well, with its path and the line in the
    // reason. Only the start is compared, as more may follow.
    ASSERT_FALSE(replay.ok());
    EXPECT_TRUE(replay.error().description.starts_with((projectFolder() / "examples/window-snap.jsonl").string() +
                                                       ": line 5 does not read"))
        << replay.error().description;
}

} // namespace corvane
