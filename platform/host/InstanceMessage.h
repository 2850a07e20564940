#pragma once

#include "ZadizezIved/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// What a later start sends the running instance: its command line (program name first) as one
// line of JSON, an array of strings, ending in "\n". The running instance answers
// `instanceAnswer`. Plain C++ without Qt, so that the reader can be fuzzed on its own.
inline constexpr std::size_t instanceMessageLimit = 64 * 1024;
inline constexpr std::string_view instanceAnswer = "ok\n";

// The message for a command line.
std::string instanceMessage(const std::vector<std::string>& arguments);

// Reads the bytes a connection has sent so far, which come from any process of the user: none
// while the line is not complete yet, the command line once it is, or an error when the bytes
// cannot become one (the line is too long, not JSON, not a non-empty array of strings, or an
// argument holds a NUL, which no real command line can). Bytes after the line are not read.
std::optional<Result<std::vector<std::string>>> readInstanceMessage(std::string_view received);

} // namespace platform::host

} // namespace corvane
