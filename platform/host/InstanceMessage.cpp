/*
 * Packs a command line into one line of JSON and reads it back from a buffer that may still be
 * filling; the reader keeps no state, so it must be given the bytes from the start each time.
 */
#include "platform/host/InstanceMessage.h"

#include <nlohmann/json.hpp>

namespace corvane {

namespace platform::host {

// JSON escapes a newline inside an argument and indent -1 adds no line breaks, so the one raw
// newline is the final one, where readInstanceMessage stops.
std::string instanceMessage(const std::vector<std::string>& arguments) {
    // Replaced, not thrown on: an argument that is not UTF-8 is still handed over.
    return nlohmann::json(arguments).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<Result<std::vector<std::string>>> readInstanceMessage(std::string_view received) {
    const std::size_t end = received.find('\n');
    // Exactly 65536 bytes without a newline still wait, as the newline may come next; 65537 cannot
    // fit any more.
    if (end == std::string_view::npos) {
        if (received.size() > instanceMessageLimit) return Error{"The command line is longer than the limit."};
        return std::nullopt;
    }
    if (end > instanceMessageLimit) return Error{"The command line is longer than the limit."};
    // With exceptions off, malformed JSON gives a discarded value, which is no array and fails the
    // next check.
    const auto message = nlohmann::json::parse(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(end),
                                               nullptr, false);
    if (!message.is_array() || message.empty()) return Error{"The message is not a command line."};
    std::vector<std::string> arguments;
    arguments.reserve(message.size());
    for (const auto& argument : message) {
        if (!argument.is_string()) return Error{"The message is not a command line."};
        const auto& text = argument.get_ref<const std::string&>();
        // Checked after parsing, because JSON can carry a NUL as an escape that the raw bytes do
        // not show.
        if (text.find('\0') != std::string::npos) return Error{"An argument holds a NUL."};
        arguments.push_back(text);
    }
    return arguments;
}

} // namespace platform::host

} // namespace corvane
