#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace corvane {

namespace {

constexpr std::string_view usage = "usage: corvane-replay [--config FILE] RECORDING\n";

// The whole file, or none with the reason in `error`.
std::optional<std::string> readFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "read failed";
        return std::nullopt;
    }
    return std::move(text).str();
}

int fail(const std::string& message) {
    std::cerr << "corvane-replay: " << message << '\n';
    return 1;
}

} // namespace

} // namespace corvane

// Runs a recorded session through the whole program on a fresh simulated desktop and prints
// what the program did: its own diagnostic lines and one "effect: " line per effect on the
// desktop, in the order they happened.
int main(int argc, char* argv[]) {
    using namespace corvane;
    std::optional<std::string> configPath;
    std::optional<std::string> recordingPath;
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return 0;
        }
        if (argument == "--config" && index + 1 < argc && !configPath) {
            configPath = argv[++index];
        } else if (!recordingPath && !(argument.size() > 1 && argument.front() == '-')) {
            recordingPath = std::string(argument);
        } else {
            std::cerr << usage;
            return 2;
        }
    }
    if (!recordingPath) {
        std::cerr << usage;
        return 2;
    }

    std::string error;
    auto text = readFile(*recordingPath, error);
    if (!text) return fail("cannot read " + *recordingPath + ": " + error);
    auto recording = Recording::parse(*text);
    if (!recording) return fail(*recordingPath + ": " + recording.error().description);

    ReplaySession::Options options;
    if (configPath) {
        options.configuration = readFile(*configPath, error);
        if (!options.configuration) return fail("cannot read " + *configPath + ": " + error);
    }

    // Each line is written as soon as it ends, like the program's own standard output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto session = ReplaySession::create(*recording, options, [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    });
    if (!session) return fail(session.error().description);
    (*session)->run();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
