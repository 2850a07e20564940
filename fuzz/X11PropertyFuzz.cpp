// Other X clients' window properties: whatever bytes a window's class, title, size hints, pid,
// strut or the root's work area hold, decoding them gives valid UTF-8 text without a NUL, a pid
// that is a process number, and sizes the window manager's rules can take; nothing reads past
// the value.
#include "FuzzCheck.h"
#include "ZadizezIved/Utf8.h"
#include "platform/host/x11/X11Geometry.h"
#include "platform/host/x11/X11PropertyDecoding.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {
namespace {

using namespace platform::host;

bool isCleanText(const std::string& text) { return isValidUtf8(text) && text.find('\0') == std::string::npos; }

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    // Each decoder gets a copy of its own, exactly as long as the value: the sanitizer sees
    // any read past it.
    const std::vector<std::uint8_t> value(data, data + size);
    const PropertyBytes all(value);

    FUZZ_CHECK(isCleanText(decodeText(all)));
    WindowClass names = decodeWindowClass(all);
    FUZZ_CHECK(isCleanText(names.instance) && isCleanText(names.className));

    if (auto pid = decodePid(all)) FUZZ_CHECK(*pid > 0);
    FUZZ_CHECK(propertyValues32(all).size() == size / 4);

    SizeHints hints = decodeSizeHints(all);
    Size granted = acceptedSize(Size{640, 480}, hints);
    FUZZ_CHECK(std::isfinite(granted.width) && std::isfinite(granted.height));
    FUZZ_CHECK(granted.width >= 1 && granted.height >= 1);

    const std::size_t desktop = size > 0 ? data[0] : 0;
    FUZZ_CHECK(decodeWorkArea(all, desktop).has_value() == (size >= 16));

    // The two struts from the two halves of the input.
    const std::vector<std::uint8_t> partial(value.begin(), value.begin() + static_cast<long>(size / 2));
    const std::vector<std::uint8_t> plain(value.begin() + static_cast<long>(size / 2), value.end());
    auto strut = decodeStrut(partial, plain, Size{1280, 800});
    FUZZ_CHECK(strut.has_value() == (partial.size() >= 48 || plain.size() >= 16));
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
