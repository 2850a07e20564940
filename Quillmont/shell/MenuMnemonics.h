#pragma once

#include <string>
#include <vector>

namespace corvane {

// Access keys for the titles of one menu level, written as Qt menus read them: a title gets an
// "&" before the first of its letters or digits that no earlier title of the level took (the
// first letter of a word before the others), and a literal "&" is doubled. A title that takes no
// key (`takesKey` false: a heading, a separator) or has no free letter gets none. Letters count
// alike in either case; only ASCII letters and digits become keys.
std::vector<std::string> mnemonicTitles(const std::vector<std::string>& titles, const std::vector<bool>& takesKey);

} // namespace corvane
