/*
 * Checks that a key code and a set of modifier flags become a binding with the key's symbol, its
 * name and one boolean per modifier, and that a key code without a symbol yields no binding.
 */
#include "platform/HotKeyService.h"
#include "platform/KeySymbols.h"

#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

struct BindingCase {
    std::uint16_t keyCode;
    std::uint32_t modifiers;
    std::string name;
    bool control, alt, shift, super;
};

TEST(KeyBindingTest, NamesTheKeyAndItsModifiersAsDesktopsWriteThem) {
    // Option is expected as alt and command as super: key code 0 with command and shift gives "a"
    // with shift and super set, control and alt clear.
    const std::vector<BindingCase> cases{
        {123, HotKeyService::controlKey | HotKeyService::optionKey, "Left", true, true, false, false},
        {36, HotKeyService::controlKey | HotKeyService::optionKey, "Return", true, true, false, false},
        {0, HotKeyService::cmdKey | HotKeyService::shiftKey, "a", false, false, true, true},
        {18, 0, "1", false, false, false, false},
    };
    for (const auto& c : cases) {
        auto binding = keyBinding(c.keyCode, c.modifiers);
        ASSERT_TRUE(binding) << c.keyCode;
        EXPECT_EQ(binding->symbolName, c.name);
        EXPECT_EQ(binding->symbol, keySymbol(c.keyCode));
        EXPECT_EQ(binding->control, c.control) << c.name;
        EXPECT_EQ(binding->alt, c.alt) << c.name;
        EXPECT_EQ(binding->shift, c.shift) << c.name;
        EXPECT_EQ(binding->super, c.super) << c.name;
    }
}

TEST(KeyBindingTest, KeyWithoutSymbolHasNoBinding) { EXPECT_FALSE(keyBinding(0xFFFF, HotKeyService::controlKey)); }

} // namespace
} // namespace corvane::platform
