#include "ZadizezIved/SearchMatch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <vector>

namespace corvane {

namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The form both sides are compared in: canonically decomposed, case-folded, without combining
// marks. Decomposing again after folding catches folds that produce decomposable characters.
icu::UnicodeString searchKey(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return icu::UnicodeString(text).foldCase();
    icu::UnicodeString folded = nfd->normalize(text, status);
    folded.foldCase();
    folded = nfd->normalize(folded, status);
    if (U_FAILURE(status)) return icu::UnicodeString(text).foldCase();

    icu::UnicodeString key;
    for (int32_t i = 0; i < folded.length();) {
        UChar32 c = folded.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) key.append(c);
        i += U16_LENGTH(c);
    }
    return key;
}

std::vector<icu::UnicodeString> words(const icu::UnicodeString& query) {
    std::vector<icu::UnicodeString> result;
    icu::UnicodeString word;
    for (int32_t i = 0; i < query.length();) {
        UChar32 c = query.char32At(i);
        i += U16_LENGTH(c);
        if (u_isUWhiteSpace(c)) {
            if (!word.isEmpty()) result.push_back(word);
            word.remove();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty()) result.push_back(word);
    return result;
}

} // namespace

bool searchMatches(std::string_view text, std::string_view query) {
    std::vector<icu::UnicodeString> queryWords = words(fromUTF8(query));
    if (queryWords.empty()) return false;
    const icu::UnicodeString haystack = searchKey(fromUTF8(text));
    for (const auto& word : queryWords) {
        icu::UnicodeString needle = searchKey(word);
        // A word of combining marks alone folds to nothing; it finds nothing rather than
        // everything.
        if (needle.isEmpty() || haystack.indexOf(needle) < 0) return false;
    }
    return true;
}

} // namespace corvane
