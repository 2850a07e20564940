#pragma once

#include "ProjectFiles.h"
#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"
#include "ZadizezIved/Touch.h"
#include "platform/host/evdev/ContactFrameAssembler.h"
#include "platform/host/evdev/EventRecording.h"
#include "platform/host/evdev/TouchpadRecording.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane {

// The touchpad event recordings under tests/data/evdev, and the frames they make. Header only:
// only the host test binaries (and the benchmark) link the evdev side.
inline std::filesystem::path evdevRecordingPath(const std::string& name) {
    return projectFolder() / "tests/data/evdev" / name;
}

// The file's text; empty when there is no such file.
inline std::string evdevRecordingText(const std::string& name) {
    std::ifstream in(evdevRecordingPath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the whole program prints for a touchpad recording's frames, on a fresh simulated desktop
// with the default configuration. Empty when the session fails (a test then fails on it).
inline std::vector<std::string> printedForFrames(const platform::host::TouchpadRecording::Played& played) {
    std::string lines;
    for (const auto& frame : played.frames)
        lines += Recording::touchesLine(frame.time, frame.device, frame.touches) + "\n";
    Recording::TextSource source(lines);
    std::vector<std::string> printed;
    auto session = ReplaySession::create(source, {}, [&printed](std::string_view line) { printed.emplace_back(line); });
    if (!session.ok() || !(*session)->run().ok()) return {};
    return printed;
}

// Throws when the file does not read (a test then fails with the message).
inline platform::host::EventRecording loadEvdevRecording(const std::string& name) {
    std::ifstream in(evdevRecordingPath(name), std::ios::binary);
    if (!in) throw std::runtime_error("no recording " + evdevRecordingPath(name).string());
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = platform::host::EventRecording::parse(text.str());
    if (!parsed.ok()) throw std::runtime_error(name + ": " + parsed.error().description);
    return std::move(parsed).value();
}

struct EvdevFrame {
    std::vector<Touch> touches;
    double time = 0;
};

// Every frame the recording's events make, in order.
inline std::vector<EvdevFrame> evdevFrames(const platform::host::EventRecording& recording) {
    platform::host::ContactFrameAssembler assembler(platform::host::touchpadGeometry(recording.device));
    std::vector<EvdevFrame> frames;
    for (const auto& event : recording.events) {
        if (assembler.feed(event)) frames.push_back({assembler.touches(), assembler.timestamp()});
    }
    return frames;
}

} // namespace corvane
