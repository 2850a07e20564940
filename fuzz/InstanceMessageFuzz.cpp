// The single-instance message reader, fed any bytes a local process could send: it never fails
// other than by saying so, a line it accepts is a command line that the writer gives back
// unchanged, and bytes after the line change nothing.
#include "FuzzCheck.h"
#include "platform/host/InstanceMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    using platform::host::instanceMessage;
    using platform::host::readInstanceMessage;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto read = readInstanceMessage(bytes);
    const std::size_t end = bytes.find('\n');
    if (!read) {
        FUZZ_CHECK(end == std::string_view::npos && size <= platform::host::instanceMessageLimit);
        return 0;
    }
    if (end != std::string_view::npos) {
        auto lineOnly = readInstanceMessage(bytes.substr(0, end + 1));
        FUZZ_CHECK(lineOnly && lineOnly->ok() == read->ok());
        if (read->ok()) FUZZ_CHECK(lineOnly->value() == read->value());
    }
    if (!*read) return 0;
    const auto& arguments = read->value();
    FUZZ_CHECK(!arguments.empty());
    for (const auto& argument : arguments) FUZZ_CHECK(argument.find('\0') == std::string::npos);
    const std::string written = instanceMessage(arguments);
    FUZZ_CHECK(written.find('\n') == written.size() - 1);
    auto again = readInstanceMessage(written);
    FUZZ_CHECK(again && *again && again->value() == arguments);
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
