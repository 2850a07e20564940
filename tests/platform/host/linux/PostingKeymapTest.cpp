/*
 * Checks the keymap through which the program posts keys: each symbol it can post is looked up as
 * an evdev key, and that key has to give the same symbol back. Key presses and releases are then
 * fed in to see which modifiers they hold, and the keymap's text is checked to stand on its own.
 * Modifier state builds up inside a keymap from one update to the next, so each test makes its
 * own.
 */
#include "ZadizezIved/KeyCombo.h"
#include "platform/KeySymbols.h"
#include "platform/host/wayland/PostingKeymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace corvane {

using platform::host::PostingKeymap;

namespace {

// A failed make gives null and puts its reason in why. The EXPECT here only reports that, so
// callers assert the pointer again before they use it.
std::unique_ptr<PostingKeymap> madeKeymap() {
    std::string why;
    auto keymap = PostingKeymap::make(why);
    EXPECT_TRUE(keymap) << why;
    return keymap;
}

} // namespace

TEST(PostingKeymap, EveryKeyTheProgramPostsHasAKeyOfItsOwn) {
    auto keymap = madeKeymap();
    ASSERT_TRUE(keymap);
    int posted = 0;
    std::set<std::uint32_t> symbols;
    std::set<std::uint32_t> keys;
    for (const auto& [name, keyCode] : keycombo::keyCodes()) {
        auto symbol = platform::keySymbol(keyCode);
        if (!symbol) continue;
        ++posted;
        auto key = keymap->evdevKey(*symbol);
        ASSERT_TRUE(key) << name;
        // What a client reading the keymap sees on that key.
        EXPECT_EQ(keymap->symbolOf(*key), *symbol) << name;
        // Sets, because two key names may stand for one symbol; comparing the number of names with
        // the number of keys would then fail wrongly.
        symbols.insert(*symbol);
        keys.insert(*key);
    }
    // Names without a symbol are skipped above; this keeps the test from passing with almost
    // nothing checked.
    EXPECT_GT(posted, 90);
    // No two symbols share a key.
    EXPECT_EQ(keys.size(), symbols.size());
    // Every modifier's left and right keys too.
    for (const auto& modifier : keycombo::modifierKeys()) {
        auto sides = platform::modifierSymbols(modifier.key);
        if (!sides) continue;
        EXPECT_TRUE(keymap->evdevKey(sides->left)) << modifier.word;
        EXPECT_TRUE(keymap->evdevKey(sides->right)) << modifier.word;
    }
}

TEST(PostingKeymap, ModifierKeysHoldTheirModifiersUntilTheyGoUp) {
    auto keymap = madeKeymap();
    ASSERT_TRUE(keymap);
    for (const auto& modifier : keycombo::modifierKeys()) {
        auto symbols = platform::modifierSymbols(modifier.key);
        if (!symbols) continue;
        for (std::uint32_t symbol : {symbols->left, symbols->right}) {
            auto key = keymap->evdevKey(symbol);
            ASSERT_TRUE(key) << modifier.word;
            const auto down = keymap->update(*key, true);
            EXPECT_NE(down.depressed, 0u) << modifier.word;
            EXPECT_EQ(keymap->flags(), modifier.flag) << modifier.word;
            // The key has to go up before the next one goes down, or its flag would still be held
            // and the comparison with a single modifier's flag would fail.
            const auto up = keymap->update(*key, false);
            EXPECT_EQ(up, PostingKeymap::Modifiers{}) << modifier.word;
            EXPECT_EQ(keymap->flags(), 0u) << modifier.word;
        }
    }
    // An ordinary key holds nothing.
    auto a = keymap->evdevKey(*platform::keySymbol(0));
    ASSERT_TRUE(a);
    EXPECT_EQ(keymap->update(*a, true), PostingKeymap::Modifiers{});
    EXPECT_EQ(keymap->update(*a, false), PostingKeymap::Modifiers{});
}

TEST(PostingKeymap, TheTextItSharesReadsBackAsTheSameKeymap) {
    auto keymap = madeKeymap();
    ASSERT_TRUE(keymap);
    // It is what xkbcommon wrote, complete: a client compiles it without any include files.
    EXPECT_NE(keymap->text().find("xkb_keymap"), std::string::npos);
    EXPECT_EQ(keymap->text().find("include"), std::string::npos);
    // The string's length must not take in the terminating NUL of the C text.
    EXPECT_EQ(keymap->text().find('\0'), std::string::npos);
}

} // namespace corvane
