#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// Texts that come from outside (window classes and titles, desktop entries, device names, files)
// can hold any bytes; everything the program keeps, shows or writes as JSON is valid UTF-8.

// Whether `text` is valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD; valid text comes back unchanged.
std::string validUtf8(std::string_view text);

// `text` as one line of a log or a diagnostic may show it: valid UTF-8 in which every control
// character (a line break included, which would forge a line of its own) becomes U+FFFD, cut
// after `maximumCharacters` code points with "…" (0: no limit).
std::string printableText(std::string_view text, std::size_t maximumCharacters = 0);

} // namespace corvane
