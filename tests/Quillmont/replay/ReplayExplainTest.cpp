// corvane-replay --explain: one line for each touch, saying what it made or why it made nothing,
// and nothing else of the replay changed by it.
#include "Quillmont/replay/ReplaySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace {

// Runs the recording text through a new session and collects what the callback receives, minus the
// first printed line, so that two runs can be compared line for line. A recording that create()
// refuses fails the test here and gives an empty list, because there is then no session to run.
std::vector<std::string> replayedLines(const std::string& recording, bool explain) {
    Recording::TextSource source(recording);
    ReplaySession::Options options;
    options.explain = explain;
    std::vector<std::string> printed;
    auto session = ReplaySession::create(source, options,
                                         [&printed](std::string_view line) { printed.emplace_back(line); });
    EXPECT_TRUE(session.ok()) << (session.ok() ? "" : session.error().description);
    if (!session.ok()) return printed;
    EXPECT_TRUE((*session)->run().ok());
    // The first line names the temporary home.
    if (!printed.empty()) printed.erase(printed.begin());
    return printed;
}

// Picks lines by their prefix and keeps the printed order, so the result can be compared as a
// whole.
std::vector<std::string> touchLines(const std::vector<std::string>& lines) {
    std::vector<std::string> touches;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(touches),
                 [](const std::string& line) { return line.starts_with("touch: "); });
    return touches;
}

// Three fingers in a row from x, with the middle one's size.
std::string threeFingers(double t, double x, double size = 1.0) {
    // std::to_string writes six decimals, so x = 0.4 puts the fingers at 0.400000, 0.500000 and
    // 0.600000. The newline ends the record, which lets calls be joined with + into one recording.
    return "{\"t\": " + std::to_string(t) + ", \"touches\": [[" + std::to_string(x) + ", 0.5, 1.0], [" +
           std::to_string(x + 0.1) + ", 0.5, " + std::to_string(size) + "], [" + std::to_string(x + 0.2) +
           ", 0.5, 1.0]]}\n";
}

// An empty touch list means no finger is left on the pad, which ends the touch begun by the frames
// before it.
std::string lifted(double t) { return "{\"t\": " + std::to_string(t) + ", \"touches\": []}\n"; }

} // namespace

TEST(ReplayExplain, EachTouchSaysWhatItMadeOrWhyItMadeNothing) {
    struct Case {
        const char* what;
        std::string recording;
        std::string line;
    };
    // The palm's frames have sizes 3.1 and 3.4, and its line gives the larger. The tap held too
    // long lasts 1.4 - 1 = 0.400 s. The one that moved too far goes 0.40, 0.41, 0.42, 0.44: 0.040
    // in total, but no single step exceeds 0.030, so no jump is named. The next covers 0.100
    // between two frames and gets both reasons. In the last case one frame is both start and end,
    // hence equal times.
    const Case cases[] = {
        {"a tap", threeFingers(1, 0.4) + threeFingers(1.05, 0.4) + lifted(1.1),
         "touch: 1.000\u20131.100 s on trackpad 1, 3 fingers, size 1.00: made 3-tap"},
        {"a palm", threeFingers(1, 0.4, 3.1) + threeFingers(1.05, 0.4, 3.4) + lifted(1.1),
         "touch: 1.000\u20131.100 s on trackpad 1, 3 fingers, size 3.40: left out: a palm (size 3.40, above 2.20)"},
        {"a tap held too long", threeFingers(1, 0.4) + threeFingers(1.2, 0.4) + lifted(1.4),
         "touch: 1.000\u20131.400 s on trackpad 1, 3 fingers, size 1.00: no tap: held 0.400 s, longer than a tap "
         "(0.250 s)"},
        {"a tap that moved too far",
         threeFingers(1, 0.4) + threeFingers(1.02, 0.41) + threeFingers(1.04, 0.42) + threeFingers(1.06, 0.44) +
             lifted(1.08),
         "touch: 1.000\u20131.080 s on trackpad 1, 3 fingers, size 1.00: no tap: moved 0.040 of the pad, further "
         "than a tap (0.030); no swipe: moved 0.040 of the pad, less than the swipe distance (0.120)"},
        {"a tap that jumped", threeFingers(1, 0.4) + threeFingers(1.02, 0.4) + threeFingers(1.04, 0.5) + lifted(1.06),
         "touch: 1.000\u20131.060 s on trackpad 1, 3 fingers, size 1.00: no tap: moved 0.100 of the pad, further "
         "than a tap (0.030); a jump of 0.100 within one frame at 1.040 s, more than a tap's limit (0.030); no "
         "swipe: moved 0.100 of the pad, less than the swipe distance (0.120)"},
        {"a thumb resting on the edge", "{\"t\": 1, \"touches\": [[0.5, 0.02, 1.0]]}\n" + lifted(1.1),
         "touch: 1.000\u20131.100 s on trackpad 1, 1 finger, size 1.00: left out: a contact resting on the near edge "
         "(y 0.020, below 0.050)"},
        {"fingers still down at the end", threeFingers(1, 0.4),
         "touch: 1.000\u20131.000 s on trackpad 1, 3 fingers, size 1.00: no gesture (still down when the recording "
         "ended)"},
    };
    for (const Case& c : cases) {
        // Comparing with a list of one also fails when a touch gives two lines or none.
        EXPECT_EQ(touchLines(replayedLines(c.recording, true)), std::vector<std::string>{c.line}) << c.what;
    }
}

TEST(ReplayExplain, WithoutItTheReplayPrintsWhatItPrintedAndWithItOnlyMore) {
    // Three touches: a tap, a swipe from 0.2 to 0.45, whose 0.25 is beyond the 0.120 a swipe
    // needs, and a palm of size 3, above the limit of 2.20.
    const std::string recording = threeFingers(1, 0.4) + threeFingers(1.05, 0.4) + lifted(1.1) + threeFingers(2, 0.2) +
                                  threeFingers(2.05, 0.3) + threeFingers(2.1, 0.45) + lifted(2.15) +
                                  threeFingers(3, 0.4, 3) + lifted(3.1);
    const auto plain = replayedLines(recording, false);
    const auto explained = replayedLines(recording, true);
    EXPECT_TRUE(touchLines(plain).empty());
    // The palm makes no gesture but still gets its line.
    EXPECT_EQ(touchLines(explained).size(), 3u);
    std::vector<std::string> rest;
    std::copy_if(explained.begin(), explained.end(), std::back_inserter(rest),
                 [](const std::string& line) { return !line.starts_with("touch: "); });
    EXPECT_EQ(rest, plain);
    // Two empty runs would also be equal, so the gestures themselves are counted.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "gesture: 3-tap"), 1);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "gesture: 3-swipe-right"), 1);
}

} // namespace corvane
