/*
 * Runs a table of text, query and expected answer through searchMatches and prints the pair that
 * disagrees. Query words may sit inside longer words and come in any order, and a query without
 * words matches nothing.
 */
#include "ZadizezIved/SearchMatch.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace corvane {

TEST(SearchMatch, EveryWordMustOccurIgnoringCaseAndDiacritics) {
    // Punctuation is not dropped: "hide/ desk" fails because "hide/" is a word of its own, and the
    // text has its slash before "Hide".
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"Keyboard Shortcut", "short key", true},
        {"Keyboard Shortcut", "shortcut loop", false},
        {"Keyboard Shortcut", "", false},
        {"Keyboard Shortcut", "   \t ", false},
        {"Keyboard Shortcut", "KEYBOARD", true},
        {"Keyboard Shortcut", "board\u2003\nshort", true}, // any Unicode white space splits
        {"App Expos\u00E9", "expose", true},
        {"App Expose", "expos\u00E9", true},
        {"App Expose\u0301", "EXPOS\u00C9", true}, // decomposed and composed forms meet
        {"Stra\u00DFe", "strasse", true},
        {"\u00C5ngstr\u00F6m", "angstrom", true},
        {"Show/Hide Desktop", "hide/ desk", false},
        {"Show/Hide Desktop", "\u0301", false}, // a lone combining mark finds nothing
    };
    for (const auto& [text, query, expected] : cases) {
        EXPECT_EQ(searchMatches(text, query), expected) << text << " / " << query;
    }
}

} // namespace corvane
