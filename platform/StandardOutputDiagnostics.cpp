#include "platform/StandardOutputDiagnostics.h"

#include <cstdio>
#include <string>

namespace corvane {

namespace platform {

void StandardOutputDiagnostics::line(std::string_view text) {
    // One write per line so that lines from different threads never interleave.
    std::string out(text);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
}

} // namespace platform

} // namespace corvane
