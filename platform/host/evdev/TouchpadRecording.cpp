/*
 * Tells a recording's format from its opening text, parses it into one event list per device and
 * replays the touchpads' lists into a single timeline of contact frames. A parse error ends the
 * work before anything is played; a device that is not read leaves only a diagnostic. The rest
 * share one start time and are numbered in recording order, and each has an assembler of its own,
 * so no contact state passes between them.
 */
#include "platform/host/evdev/TouchpadRecording.h"

#include "platform/host/evdev/ContactFrameAssembler.h"
#include "platform/host/evdev/EvemuRecording.h"
#include "platform/host/evdev/EventRecording.h"
#include "platform/host/evdev/LibinputRecording.h"
#include "platform/host/evdev/TextLines.h"

#include <linux/input.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

// The first line that is neither blank nor a comment, without its leading blanks.
std::string_view firstLine(std::string_view text) {
    // Each round cuts one line off the front. On a last line without a newline, find gives npos,
    // min clamps it to the length and the text becomes empty, which ends the loop.
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const auto first = line.find_first_not_of(blanks);
        if (first == std::string_view::npos || line[first] == '#') continue;
        return line.substr(first);
    }
    return {};
}

std::string_view firstWord(std::string_view line) {
    return line.substr(0, std::min(line.find_first_of(blanks), line.size()));
}

// The frames one touchpad's events make, as `number`, onto `frames`.
void playTouchpad(const EventRecording& recording, std::int32_t number, double start,
                  std::vector<TouchpadRecording::Frame>& frames) {
    ContactFrameAssembler assembler(touchpadGeometry(recording.device));
    bool touching = false;
    auto closed = [&] {
        frames.push_back({assembler.timestamp() - start, number, assembler.touches()});
        touching = !assembler.touches().empty();
    };
    for (const KernelEvent& event : recording.events) {
        if (assembler.feed(event)) closed();
    }
    const auto& events = recording.events;
    // A recording that ends on SYN_REPORT gets nothing added, even with fingers still down in its
    // last frame.
    const bool unclosed = !events.empty() && !(events.back().type == EV_SYN && events.back().code == SYN_REPORT);
    if (!unclosed) return;
    if (assembler.feed({events.back().time, EV_SYN, SYN_REPORT, 0})) closed();
    // Only closed() sets touching, right after it pushes a frame, so frames.back() exists and is
    // this touchpad's. The added frame has the same time and stays behind it because play() sorts
    // stably.
    if (touching) frames.push_back({frames.back().time, number, {}});
}

} // namespace

std::optional<TouchpadRecording::Kind> TouchpadRecording::kindOf(std::string_view text) {
    // Tested on the raw text, since firstLine() would skip this header as a comment.
    if (text.starts_with("# EVEMU")) return Kind::evemuRecord;
    const std::string_view line = firstLine(text);
    const std::string_view word = firstWord(line);
    if (word == "version:" || word.starts_with("%YAML") || word == "---") return Kind::libinputRecord;
    constexpr std::array<std::string_view, 8> evemuLines{"N:", "I:", "P:", "B:", "A:", "E:", "L:", "S:"};
    if (std::find(evemuLines.begin(), evemuLines.end(), word) != evemuLines.end()) return Kind::evemuRecord;
    constexpr std::array<std::string_view, 6> descriptionLines{"name", "bus", "id", "property", "axis", "key"};
    if (std::find(descriptionLines.begin(), descriptionLines.end(), word) != descriptionLines.end()) {
        return Kind::eventText;
    }
    // An event line: a time, then the event's type by name.
    const std::string_view rest = line.substr(word.size());
    // In "0.012 EV_ABS" the word is "0.012" and type is 1, the place of "EV_" in the rest. The
    // time is judged by its characters alone, so "1.2.3" passes here too.
    const auto type = rest.find_first_not_of(blanks);
    if (!word.empty() && word.find_first_not_of("0123456789.") == std::string_view::npos &&
        type != std::string_view::npos && rest.substr(type).starts_with("EV_"))
        return Kind::eventText;
    return std::nullopt;
}

Result<TouchpadRecording::Played> TouchpadRecording::play(std::string_view text, Kind kind,
                                                          const LibinputQuirks* quirks) {
    std::vector<EventRecording> recordings;
    if (kind == Kind::libinputRecord) {
        auto parsed = LibinputRecording::parse(text);
        if (!parsed) return parsed.error();
        recordings = std::move(parsed).value();
    } else if (kind == Kind::evemuRecord) {
        auto parsed = EvemuRecording::parse(text);
        if (!parsed) return parsed.error();
        recordings.push_back(std::move(parsed).value());
    } else {
        auto parsed = EventRecording::parse(text);
        if (!parsed) return parsed.error();
        recordings.push_back(std::move(parsed).value());
    }

    Played played;
    // These point into recordings, which must not grow or be moved from while they are in use.
    std::vector<const EventRecording*> touchpads;
    for (EventRecording& recording : recordings) {
        if (auto why = whyNotRead(recording.device)) {
            played.diagnostics.push_back(notReadLine(recording.device, *why));
            continue;
        }
        if (auto limit = readingLimitLine(recording.device)) played.diagnostics.push_back(*limit);
        // Set before playTouchpad() takes the geometry from the description.
        if (quirks) recording.device.quirks = quirks->forDevice(recording.device);
        touchpads.push_back(&recording);
    }
    played.touchpads = static_cast<int>(touchpads.size());
    // One clock for every touchpad: times count from the first event of any of them.
    double start = std::numeric_limits<double>::infinity();
    // With first events at 10.0 and 10.5, start is 10.0 and a frame at 10.5 gets time 0.5. With no
    // events at all start stays infinite, but then no frame is made from it.
    for (const EventRecording* recording : touchpads) {
        if (!recording->events.empty()) start = std::min(start, recording->events.front().time);
    }
    bool builtInTaken = false;
    std::int32_t nextExternal = 2;
    for (const EventRecording* recording : touchpads) {
        const DeviceDescription& device = recording->device;
        std::int32_t number = 1;
        // A second built-in touchpad is numbered along with the external ones: USB, I2C, PS/2 in
        // that order become 2, 1, 3.
        if (isBuiltInBus(device.bus) && !builtInTaken) {
            builtInTaken = true;
        } else {
            number = nextExternal++;
        }
        playTouchpad(*recording, number, start, played.frames);
    }
    // Each touchpad's frames are in order already; one list keeps the order between them.
    std::stable_sort(played.frames.begin(), played.frames.end(),
                     [](const Frame& a, const Frame& b) { return a.time < b.time; });
    return played;
}

} // namespace platform::host

} // namespace corvane
