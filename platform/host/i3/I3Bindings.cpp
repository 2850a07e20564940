/*
 * Reads an i3 configuration and collects the key combinations its default mode binds with bindsym,
 * each in one normal spelling, so that different ways to write a combination compare equal. The
 * text passes through logicalLines(), has its variables replaced and is split into words; a stack
 * of open blocks then decides whether a line counts as a binding. normalCombination() gives the
 * common spelling, and bindsymCombination() writes a binding in i3's own form.
 */
#include "platform/host/i3/I3Bindings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace corvane {

namespace platform::host {

namespace {

std::string lower(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// The result is a view into text, so it is valid only as long as the caller's text.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Quotes have no meaning here: a quoted text with a space in it becomes two words.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        const auto end = line.find_first_of(" \t", start);
        found.emplace_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return found;
}

// The configuration's logical lines: a line that ends with a backslash goes on in the next one.
std::vector<std::string> logicalLines(std::string_view configuration) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t at = 0;
    // Runs up to and including the size, so the last line is taken even without a newline; at then
    // becomes size + 1 and ends the loop.
    while (at <= configuration.size()) {
        const auto end = configuration.find('\n', at);
        std::string_view line = configuration.substr(at,
                                                     end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? configuration.size() + 1 : end + 1;
        // Removed before the backslash is looked for, so that lines ending in CR LF can continue
        // too.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\\') {
            current.append(line.substr(0, line.size() - 1));
            continue;
        }
        current.append(line);
        lines.push_back(std::move(current));
        // A moved-from string has no specified content, so it is emptied before the next line is
        // gathered.
        current.clear();
    }
    // Reached when the last line ends with a backslash and nothing follows it.
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

// The variables' values in a line, the longest names first ($mode before $mod).
std::string substituted(std::string line, const std::map<std::string, std::string, std::greater<>>& variables) {
    if (line.find('$') == std::string::npos) return line;
    std::vector<std::pair<std::string, std::string>> byLength(variables.begin(), variables.end());
    // If $mod, set to Mod4, were replaced first, $mode would turn into Mod4e.
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, value] : byLength) {
        // The search goes on behind the inserted value, so a value that contains its own name does
        // not loop forever.
        for (auto at = line.find(name); at != std::string::npos; at = line.find(name, at + value.size())) {
            line.replace(at, name.size(), value);
        }
    }
    return line;
}

// The combination of a binding's words (flags first, then the combination, then the command).
std::optional<std::string> boundCombination(const std::vector<std::string>& words, std::size_t from) {
    for (std::size_t index = from; index < words.size(); ++index) {
        // "--release Mod4+d exec x" skips the flag and gives "super+d"; the command is not looked
        // at.
        if (words[index].starts_with("--")) continue;
        return normalCombination(words[index]);
    }
    return std::nullopt;
}

} // namespace

// Control and super with the symbol Left give "Ctrl+Mod4+Left", which normalCombination() turns
// into "ctrl+super+left".
std::string bindsymCombination(const KeyBinding& binding) {
    std::string combination;
    if (binding.control) combination += "Ctrl+";
    if (binding.alt) combination += "Mod1+";
    if (binding.shift) combination += "Shift+";
    if (binding.super) combination += "Mod4+";
    return combination + binding.symbolName;
}

// The last part is the key and those before it are modifiers. "Mod4+Shift+Q" is split into mod4,
// shift and q and becomes "shift+super+q".
std::optional<std::string> normalCombination(std::string_view combination) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const auto plus = combination.find('+', at);
        parts.push_back(
            lower(combination.substr(at, plus == std::string_view::npos ? std::string_view::npos : plus - at)));
        if (plus == std::string_view::npos) break;
        at = plus + 1;
    }
    const std::string key = parts.back();
    parts.pop_back();
    // An empty text or one that ends in a plus, such as "Mod4+", names no key.
    if (key.empty()) return std::nullopt;
    static const std::map<std::string, std::string> synonyms{{"control", "ctrl"},
                                                             {"mod1", "alt"},
                                                             {"mod4", "super"},
                                                             {"logo", "super"}};
    // The set sorts the modifiers and drops repeats, so neither their order nor a doubled one
    // affects the result. Unknown modifiers are kept as written, in lower case.
    std::set<std::string> modifiers;
    for (auto& part : parts) {
        if (part.empty()) return std::nullopt;
        auto synonym = synonyms.find(part);
        modifiers.insert(synonym != synonyms.end() ? synonym->second : part);
    }
    std::string normal;
    for (const auto& modifier : modifiers) normal += modifier + "+";
    return normal + key;
}

std::set<std::string> configuredCombinations(std::string_view configuration) {
    enum class Block { bindings, defaultMode, otherMode, other };
    std::set<std::string> combinations;
    std::map<std::string, std::string, std::greater<>> variables;
    std::vector<Block> blocks;
    for (const auto& raw : logicalLines(configuration)) {
        const std::string_view plain = trimmed(raw);
        if (plain.empty() || plain.front() == '#') continue;
        // Tested before any replacement, or the name being set would itself be replaced by an
        // earlier value.
        if (const auto written = words(plain);
            written.size() >= 3 && written[0] == "set" && written[1].starts_with("$") && blocks.empty()) {
            // Takes everything from the third word on, so a value of several words keeps its
            // spacing. Variables inside it are replaced now, with the values known so far.
            const auto value = plain.find(written[2], plain.find(written[1]) + written[1].size());
            variables[written[1]] = substituted(std::string(plain.substr(value)), variables);
            continue;
        }
        const std::string line = substituted(std::string(plain), variables);
        const auto said = words(line);
        if (said.empty()) continue;
        if (said.front() == "}") {
            // A closing brace without an open block is ignored.
            if (!blocks.empty()) blocks.pop_back();
            continue;
        }
        // Only the default mode's bindings, outside any other block.
        const bool inDefaultMode = std::all_of(blocks.begin(), blocks.end(), [](Block block) {
            return block == Block::bindings || block == Block::defaultMode;
        });
        // Any line ending in a brace is pushed, even of an unknown kind, so that its closing brace
        // removes the right block.
        if (said.back() == "{") {
            Block block = Block::other;
            if (said.front() == "bindsym") {
                block = Block::bindings;
            } else if (said.front() == "mode" && said.size() >= 2) {
                // The name is the word before the brace, so options between mode and the name do
                // not matter.
                std::string name = said[said.size() - 2];
                std::erase(name, '"');
                block = name == "default" ? Block::defaultMode : Block::otherMode;
            }
            blocks.push_back(block);
            continue;
        }
        if (!inDefaultMode) continue;
        const bool insideBindings = !blocks.empty() && blocks.back() == Block::bindings;
        std::optional<std::string> combination;
        if (said.front() == "bindsym") {
            combination = boundCombination(said, 1);
        } else if (insideBindings) {
            // A bindsym { … } block holds bindings without the word.
            combination = boundCombination(said, 0);
        }
        // Words that form no combination add nothing, and the set keeps a repeated one once.
        if (combination) combinations.insert(*combination);
    }
    return combinations;
}

} // namespace platform::host

} // namespace corvane
