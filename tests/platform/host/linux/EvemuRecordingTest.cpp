// Recordings as users attach them to touchpad bug reports: evemu-record files, and captures
// stopped in the middle of a report.
#include "platform/host/evdev/EvemuRecording.h"
#include "platform/host/evdev/TouchpadRecording.h"

#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"
#include "support/EvdevRecordings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::EvemuRecording;
using platform::host::TouchpadRecording;

// A touchpad recording told by its content and played, as corvane-replay plays it.
TouchpadRecording::Played playedFile(const std::string& name) {
    const std::string text = evdevRecordingText(name);
    auto kind = TouchpadRecording::kindOf(text);
    EXPECT_TRUE(kind.has_value()) << name;
    auto played = TouchpadRecording::play(text, kind.value_or(TouchpadRecording::Kind::eventText));
    EXPECT_TRUE(played.ok()) << name << ": " << (played.ok() ? "" : played.error().description);
    return played.ok() ? std::move(played).value() : TouchpadRecording::Played{};
}

std::size_t linesSaying(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

} // namespace

TEST(EvemuRecording, ReadsTheDeviceAndEventsTheProjectTextHolds) {
    // Written here, and two as evemu wrote real touchpads (one in the format of evemu 1.2, with
    // its header and a comment after each event, one as older evemu wrote a description and its
    // events, with axes that give no resolution).
    const std::pair<std::string, std::string> pairs[] = {
        {"i2c-three-finger-swipe-left.evemu", "i2c-three-finger-swipe-left.events"},
        {"real-synaptics-ps2-2f-vert-scroll.evemu", "real-synaptics-ps2-2f-vert-scroll.events"},
        {"real-alps-glidepoint-2f-tap.evemu", "real-alps-glidepoint-2f-tap.events"},
    };
    for (const auto& [evemu, events] : pairs) {
        auto read = EvemuRecording::parse(evdevRecordingText(evemu));
        ASSERT_TRUE(read.ok()) << evemu << ": " << read.error().description;
        const auto text = loadEvdevRecording(events);
        EXPECT_EQ(read->device, text.device) << evemu;
        ASSERT_EQ(read->events.size(), text.events.size()) << evemu;
        ASSERT_FALSE(text.events.empty());
        // The file written here counts from 0, the text from 100 s.
        const double offset = text.events.front().time - read->events.front().time;
        for (std::size_t i = 0; i < text.events.size(); ++i) {
            auto event = text.events[i];
            EXPECT_NEAR(read->events[i].time + offset, event.time, 1e-6) << evemu << " event " << i;
            event.time = read->events[i].time;
            EXPECT_EQ(read->events[i], event) << evemu << " event " << i;
        }
    }
}

TEST(EvemuRecording, AnEvemuFilePlaysTheGestureOfTheSameEvents) {
    const auto fromEvemu = playedFile("i2c-three-finger-swipe-left.evemu");
    const auto fromText = playedFile("i2c-three-finger-swipe-left.events");
    EXPECT_EQ(fromEvemu.touchpads, 1);
    ASSERT_EQ(fromEvemu.frames.size(), fromText.frames.size());
    for (std::size_t i = 0; i < fromText.frames.size(); ++i) {
        EXPECT_EQ(fromEvemu.frames[i].touches, fromText.frames[i].touches) << i;
        EXPECT_NEAR(fromEvemu.frames[i].time, fromText.frames[i].time, 1e-6) << i;
    }
    EXPECT_EQ(linesSaying(printedForFrames(fromEvemu), "gesture: 3-swipe-left"), 1u);
}

TEST(EvemuRecording, WhatDoesNotReadNamesItsLine) {
    const std::string head = "# EVEMU 1.2\nN: Pad\nI: 0018 04f3 3195 0100\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {head + "E: 0.000000 0003 0039\n", "line 4: an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE"},
        {head + "E: 0.000000 0003 0039 7 8\n", "line 4: an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE"},
        {head + "E: 0.0000001 0003 0039 7\n", "line 4: an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE"},
        {head + "E: -1.000000 0003 0039 7\n", "line 4: an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE"},
        {head + "E: 1 0003 0039 7\n", "line 4: an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE"},
        {head + "E: 0.000000 10000 0039 7\n", "line 4: an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE"},
        {head + "E: 0.000000 0003 0039 2147483648\n", "line 4: an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE"},
        {head + "\n\nA: 35 0 100 0 0 1 2\n", "line 6: an axis is A: CODE MINIMUM MAXIMUM FUZZ FLAT RESOLUTION"},
        {head + "A: 40 0 100 0 0\n", "line 4: an axis is A: CODE MINIMUM MAXIMUM FUZZ FLAT RESOLUTION"},
        {head + "A: 35 0 x 0 0\n", "line 4: an axis is A: CODE MINIMUM MAXIMUM FUZZ FLAT RESOLUTION"},
        {"N: Pad\nI: 0018 04f3 3195\n", "line 2: an id is I: BUS VENDOR PRODUCT VERSION"},
        {"N: Pad\nI: 0018 04f3 13195 0100\n", "line 2: an id is I: BUS VENDOR PRODUCT VERSION"},
        {head + "P: 05 100\n", "line 4: properties are P: and their bits as bytes in hexadecimal"},
        {head + "B: 01 00 0g\n", "line 4: event codes are B:, their type and their bits as bytes in hexadecimal"},
        {head + "B: 20 00\n", "line 4: event codes are B:, their type and their bits as bytes in hexadecimal"},
        {head + "name Pad\n", "line 4: not a line of an evemu recording (N:, I:, P:, B:, A: or E:)"},
        {"# EVEMU 1.2\nE: 0.000000 0003 0039 7\n",
         "no device: an evemu recording describes its device (N:, I:, P:, B: and A: lines) first"},
    };
    for (const Case& c : cases) {
        auto parsed = EvemuRecording::parse(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error().description, c.error) << c.text;
    }
}

TEST(EvemuRecording, IsToldByItsHeaderOrItsFirstLine) {
    using Kind = TouchpadRecording::Kind;
    const std::pair<std::string, std::optional<Kind>> cases[] = {
        {"# EVEMU 1.2\n# Input device name: \"Pad\"\n", Kind::evemuRecord},
        {"# from a bug report\nN: SynPS/2 Synaptics TouchPad\n", Kind::evemuRecord},
        {"E: 1358202763.187458 0003 0039 17\n", Kind::evemuRecord},
        {"  I: 0011 0002 0007 01b1\n", Kind::evemuRecord},
        {"# EVEMU\n", Kind::evemuRecord},
        {"# a comment naming # EVEMU\n{\"t\": 0}\n", std::nullopt},
        {"N:Pad\n", std::nullopt},
    };
    for (const auto& [text, kind] : cases) EXPECT_EQ(TouchpadRecording::kindOf(text), kind) << text;
}

TEST(TouchpadRecording, AReportLeftOpenAtTheEndIsClosedAndItsFingersLift) {
    // Three fingers rest on the pad when the capture stops, inside a report: the report is
    // applied, and the tap their lift makes still comes out.
    const auto played = playedFile("i2c-three-finger-tap-unclosed.events");
    ASSERT_GE(played.frames.size(), 2u);
    const auto& last = played.frames.back();
    const auto& closed = played.frames[played.frames.size() - 2];
    EXPECT_TRUE(last.touches.empty());
    ASSERT_EQ(closed.touches.size(), 3u);
    EXPECT_EQ(last.time, closed.time);
    // The open report's change (the first finger moved down by 2 units) is in the closed frame.
    const auto recording = loadEvdevRecording("i2c-three-finger-tap-unclosed.events");
    const auto frames = evdevFrames(recording);
    ASSERT_EQ(frames.size() + 2, played.frames.size());
    EXPECT_NE(closed.touches, frames.back().touches);
    EXPECT_EQ(linesSaying(printedForFrames(played), "gesture: 3-tap"), 1u);

    // A recording that ends with its report gains nothing: its fingers lifted in it, or the
    // recording says they stay.
    std::string text = evdevRecordingText("i2c-three-finger-tap-unclosed.events");
    text += "600.100000 EV_SYN SYN_REPORT 0\n";
    auto closedRecording = TouchpadRecording::play(text, TouchpadRecording::Kind::eventText);
    ASSERT_TRUE(closedRecording.ok());
    EXPECT_EQ(closedRecording->frames.size(), frames.size() + 1);
    EXPECT_FALSE(closedRecording->frames.back().touches.empty());
}

} // namespace corvane
