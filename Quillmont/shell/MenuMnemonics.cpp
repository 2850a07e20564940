/*
 * Chooses access keys greedily, title by title, so earlier titles get first pick and the order of
 * the list affects the result. After "Copy" has taken c, "Cut" finds no free word start and
 * becomes "C&ut".
 */
#include "Quillmont/shell/MenuMnemonics.h"

#include <set>

namespace corvane {

namespace {

bool keyCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the marker at keyAt stays single: "Q&A" with keyAt 0 becomes "&Q&&A". With npos no position
// matches, so nothing is marked.
std::string escaped(const std::string& title, std::size_t keyAt) {
    std::string result;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (i == keyAt) result += '&';
        result += title[i];
        if (title[i] == '&') result += '&';
    }
    return result;
}

} // namespace

std::vector<std::string> mnemonicTitles(const std::vector<std::string>& titles, const std::vector<bool>& takesKey) {
    std::set<char> taken;
    std::vector<std::string> result;
    result.reserve(titles.size());
    for (std::size_t index = 0; index < titles.size(); ++index) {
        const std::string& title = titles[index];
        std::size_t keyAt = std::string::npos;
        // A takesKey list shorter than the titles leaves the remaining titles without a key.
        if (index < takesKey.size() && takesKey[index]) {
            // Word starts first, then any other letter.
            for (int pass = 0; pass < 2 && keyAt == std::string::npos; ++pass) {
                for (std::size_t i = 0; i < title.size(); ++i) {
                    const bool wordStart = i == 0 || title[i - 1] == ' ';
                    if (!keyCharacter(title[i]) || (pass == 0 && !wordStart) || taken.contains(folded(title[i])))
                        continue;
                    keyAt = i;
                    break;
                }
            }
            // Stored in lower case, so "S" also blocks "s" for later titles.
            if (keyAt != std::string::npos) taken.insert(folded(title[keyAt]));
        }
        result.push_back(escaped(title, keyAt));
    }
    return result;
}

} // namespace corvane
