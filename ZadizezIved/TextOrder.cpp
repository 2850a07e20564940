#include "ZadizezIved/TextOrder.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace corvane {

namespace {

// Canonically decomposed and case-folded, so that "É" and "é" (in either form) compare equal.
icu::UnicodeString orderKey(std::string_view text) {
    auto key = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_SUCCESS(status)) key = nfd->normalize(key, status);
    key.foldCase();
    if (U_SUCCESS(status)) key = nfd->normalize(key, status);
    return key;
}

} // namespace

int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    return orderKey(a).compareCodePointOrder(orderKey(b));
}

} // namespace corvane
