#pragma once

#include <string_view>

namespace corvane {

// The word matching of the settings search: true when the query has at least one word and every
// word (split at any Unicode white space) occurs somewhere in the text, ignoring case and
// diacritics ("e" finds "É", "strasse" finds "Straße"). Word order and overlap do not matter.
bool searchMatches(std::string_view text, std::string_view query);

} // namespace corvane
