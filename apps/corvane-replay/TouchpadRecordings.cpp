#include "apps/corvane-replay/TouchpadRecordings.h"

#include "platform/host/evdev/TouchpadRecording.h"

#include <array>
#include <string>

namespace corvane {

namespace {

using platform::host::TouchpadRecording;

// Appends what the file holds from where it stands, up to its end or past `limit` bytes.
Status readOn(Recording::Source& file, std::string& text, std::size_t limit) {
    std::array<char, 65536> buffer{};
    while (text.size() <= limit) {
        auto got = file.read(buffer.data(), buffer.size());
        if (!got) return got.error();
        if (*got == 0) return Ok{};
        text.append(buffer.data(), *got);
    }
    return Ok{};
}

} // namespace

Result<std::unique_ptr<Recording::Source>> touchpadRecording(Recording::Source& file,
                                                             const std::function<void(std::string_view)>& say) {
    // The kind shows in the first lines; the tool's own recordings are streamed, never read whole.
    std::string text;
    if (auto read = readOn(file, text, 0); !read) return read.error();
    auto kind = TouchpadRecording::kindOf(text);
    if (!kind) {
        if (auto rewound = file.rewind(); !rewound) return rewound.error();
        return std::unique_ptr<Recording::Source>();
    }
    if (auto read = readOn(file, text, maximumTouchpadRecordingSize); !read) return read.error();
    if (text.size() > maximumTouchpadRecordingSize) return Error{"larger than 64 MiB"};

    // The installed quirks, as the host reads its touchpads with them.
    const auto quirks = platform::host::LibinputQuirks::installed();
    auto played = TouchpadRecording::play(text, *kind, &quirks);
    if (!played) return played.error();
    for (const std::string& line : played->diagnostics) say(line);
    if (played->touchpads == 0) return Error{"no touchpad to play"};
    if (!played->frames.empty() && played->frames.back().time > Recording::maximumTime) {
        return Error{"the touchpad recording lasts longer than a day"};
    }
    std::string lines;
    for (const auto& frame : played->frames) {
        lines += Recording::touchesLine(frame.time, frame.device, frame.touches);
        lines += '\n';
    }
    return std::unique_ptr<Recording::Source>(std::make_unique<Recording::TextSource>(std::move(lines)));
}

} // namespace corvane
