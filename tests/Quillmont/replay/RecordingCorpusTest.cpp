#include "Quillmont/replay/ReplaySession.h"

#include "support/ProjectFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {
namespace {

// The corpus: recordings of harder input (contact sizes that vary, tremor, uneven frames,
// built-in and external trackpads) written by scripts/make-recording.py. Each NAME.jsonl runs
// through the whole program with corpus.config.json, and what the replay prints must be
// NAME.expected line by line, the temporary home folder written as "~".
const std::filesystem::path corpus = projectFolder() / "tests" / "data";

using Lines = std::vector<std::string>;

std::vector<std::string> recordingNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(corpus, error)) {
        if (entry.path().extension() == ".jsonl") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

Lines linesOf(std::string_view text) {
    Lines lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// What the replay prints for the recording, with the home folder as "~".
Lines replay(const std::string& name) {
    Recording::TextSource recording(readFile(corpus / (name + ".jsonl")));
    ReplaySession::Options options;
    options.configuration = readFile(corpus / "corpus.config.json");
    Lines printed;
    auto session = ReplaySession::create(recording, options,
                                         [&printed](std::string_view line) { printed.emplace_back(line); });
    EXPECT_TRUE(session.ok()) << (session.ok() ? "" : session.error().description);
    if (!session) return {};
    auto ran = (*session)->run();
    EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.error().description);
    const std::string home = (*session)->desktop().home().string() + "/";
    for (auto& line : printed) {
        for (auto at = line.find(home); at != std::string::npos; at = line.find(home, at + 2)) {
            line.replace(at, home.size(), "~/");
        }
    }
    return printed;
}

// "swipe-jitter" runs as Corpus/RecordingCorpusTest.PrintsTheExpectedLines/swipe_jitter.
std::string testName(const testing::TestParamInfo<std::string>& recording) {
    std::string name = recording.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class RecordingCorpusTest : public testing::TestWithParam<std::string> {};

} // namespace

TEST_P(RecordingCorpusTest, PrintsTheExpectedLines) {
    const std::string& name = GetParam();
    const auto expected = corpus / (name + ".expected");
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected << " is missing";
    EXPECT_EQ(replay(name), linesOf(readFile(expected)));
}

INSTANTIATE_TEST_SUITE_P(Corpus, RecordingCorpusTest, testing::ValuesIn(recordingNames()), testName);

// Guards against a corpus that went missing, which would leave the table above empty.
TEST(RecordingCorpus, HoldsRecordingsOfEachKind) {
    const auto names = recordingNames();
    EXPECT_GE(names.size(), 9u);
    EXPECT_TRUE(std::filesystem::exists(corpus / "corpus.config.json"));
}

} // namespace corvane
