#pragma once

#include <string_view>

namespace corvane {

namespace platform {

// One-line diagnostics on standard output. Any thread.
class Diagnostics {
public:
    virtual ~Diagnostics() = default;
    // Writes the text followed by a line feed, as one write.
    virtual void line(std::string_view text) = 0;
};

} // namespace platform

} // namespace corvane
