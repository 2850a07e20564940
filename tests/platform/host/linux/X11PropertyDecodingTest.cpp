// Window properties other X clients wrote, decoded from a reply's bytes: text that is not UTF-8,
// values cut short, and the layouts the window managers' conventions give.
#include "platform/host/x11/X11PropertyDecoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace corvane {

namespace {

using namespace platform::host;

std::vector<std::uint8_t> octets(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> words(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint8_t> result(values.size() * 4);
    if (!values.empty()) std::memcpy(result.data(), values.data(), result.size());
    return result;
}

TEST(X11PropertyDecoding, TextAndClassNamesComeOutAsValidUtf8UpToTheirEnd) {
    struct Case {
        std::string bytes;
        std::string title;
        WindowClass names;
    };
    const Case cases[] = {
        {std::string("xterm\0XTerm\0", 12), "xterm", {"xterm", "XTerm"}},
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         "Gr\xc3\xbc\xc3\x9f"
         "e",
         {"Gr\xc3\xbc\xc3\x9f"
          "e",
          ""}},
        {std::string("\xff\xfe"
                     "app\0App",
                     9),
         "\xef\xbf\xbd\xef\xbf\xbd"
         "app",
         {"\xef\xbf\xbd\xef\xbf\xbd"
          "app",
          "App"}},
        {std::string("\0Only\xc3", 6), "", {"", "Only\xef\xbf\xbd"}},
        {"", "", {"", ""}},
    };
    for (const auto& c : cases) {
        auto value = octets(c.bytes);
        EXPECT_EQ(decodeText(value), c.title) << c.bytes;
        EXPECT_EQ(decodeWindowClass(value), c.names) << c.bytes;
    }
}

TEST(X11PropertyDecoding, NumbersNeedTheirWholeValues) {
    EXPECT_EQ(decodePid(words({4242})), 4242);
    EXPECT_EQ(decodePid(words({0})), std::nullopt);
    EXPECT_EQ(decodePid(words({0x80000000u})), std::nullopt);
    EXPECT_EQ(decodePid(octets("\x01\x02\x03")), std::nullopt);

    EXPECT_EQ(decodeWorkArea(words({0, 30, 1280, 770, 10, 0, 1270, 800}), 1), Rect(10, 0, 1270, 800));
    EXPECT_EQ(decodeWorkArea(words({0, 30, 1280, 770}), 3), Rect(0, 30, 1280, 770));
    EXPECT_EQ(decodeWorkArea(words({0, 30, 1280}), 0), std::nullopt);

    // Flags: minimum, maximum, increment and base size.
    std::vector<std::uint32_t> hints{0x170, 0, 0, 0, 0, 200, 100, 800, 600, 10, 20, 0, 0, 0, 0, 4, 6, 0};
    SizeHints decoded = decodeSizeHints(words(hints));
    EXPECT_EQ(decoded.minimum, (Size{200, 100}));
    EXPECT_EQ(decoded.maximum, (Size{800, 600}));
    EXPECT_EQ(decoded.increment, (Size{10, 20}));
    EXPECT_EQ(decoded.base, (Size{4, 6}));
    EXPECT_EQ(decoded.gravity, 1u);
    // The window's gravity (static, 10) counts only with its flag, and only when it names one.
    hints[0] |= 0x200;
    hints[17] = 10;
    EXPECT_EQ(decodeSizeHints(words(hints)).gravity, 10u);
    hints[17] = 11;
    EXPECT_EQ(decodeSizeHints(words(hints)).gravity, 1u);
    hints[17] = 0;
    // A client of before ICCCM 1.0 writes 15 values and no base size; fewer are no hints.
    hints.resize(15);
    EXPECT_EQ(decodeSizeHints(words(hints)).base, std::nullopt);
    EXPECT_EQ(decodeSizeHints(words(hints)).minimum, (Size{200, 100}));
    hints.resize(14);
    EXPECT_EQ(decodeSizeHints(words(hints)), SizeHints{});

    auto partial = decodeStrut(words({0, 0, 30, 0, 0, 0, 0, 0, 0, 1279, 0, 0}), {}, Size{1280, 800});
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->top, 30);
    EXPECT_EQ(partial->topEndX, 1279);
    auto plain = decodeStrut(words({0, 0, 30}), words({0, 0, 24, 0}), Size{1280, 800});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->top, 24);
    EXPECT_EQ(plain->topEndX, 1279);
    EXPECT_EQ(decodeStrut({}, words({1, 2, 3}), Size{1280, 800}), std::nullopt);
}

} // namespace

} // namespace corvane
