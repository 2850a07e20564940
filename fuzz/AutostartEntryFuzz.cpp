// The login item's autostart entry: whatever the program's path, the entry written for it is
// read back, by the desktop entry rules a session's autostart follows, as a command of exactly
// that one path, and counts as registered; a path that cannot be written (a control character)
// is refused.
#include "FuzzCheck.h"
#include "MemoryFiles.h"
#include "platform/LoginItem.h"
#include "platform/host/freedesktop/XdgAutostartLoginItem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {
namespace {

// A string value with its escapes (\s, \n, \t, \r, \\) resolved; other escapes are kept for the
// Exec key's own quoting rules, which come next. None for a backslash at the end.
std::optional<std::string> unescaped(std::string_view value) {
    constexpr std::pair<char, char> escapes[] = {{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            result += value[i];
        } else if (i + 1 == value.size()) {
            return std::nullopt;
        } else {
            const char escaped = value[++i];
            auto known = std::find_if(std::begin(escapes), std::end(escapes),
                                      [&](const auto& escape) { return escape.first == escaped; });
            result += known != std::end(escapes) ? std::string(1, known->second) : std::string{'\\', escaped};
        }
    }
    return result;
}

// The values of the key in the [Desktop Entry] group.
std::vector<std::string> valuesOf(const std::string& text, std::string_view key) {
    std::vector<std::string> values;
    std::istringstream lines(text);
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (line.starts_with('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        auto equals = line.find('=');
        if (!inEntry || line.starts_with('#') || equals == std::string::npos) continue;
        std::string_view name = std::string_view(line).substr(0, equals);
        while (name.ends_with(' ')) name.remove_suffix(1);
        std::string_view value = std::string_view(line).substr(equals + 1);
        while (value.starts_with(' ')) value.remove_prefix(1);
        if (name == key) values.emplace_back(value);
    }
    return values;
}

// The arguments of an Exec value (its string escapes resolved): field codes expanded ("%%" is
// "%"; the entry must hold no other), then split at blanks, a quoted argument taking "\"", "\`",
// "\$" and "\\" as those characters. None when the value breaks the rules (a reserved character
// outside quotes, an unknown escape, an unclosed quote).
std::optional<std::vector<std::string>> execArguments(std::string_view value) {
    std::string expanded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            expanded += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == '%') {
            expanded += '%';
            ++i;
        } else {
            return std::nullopt;
        }
    }
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < expanded.size()) {
        if (expanded[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (expanded[i] == '"') {
            for (++i;; ++i) {
                if (i == expanded.size()) return std::nullopt;
                char c = expanded[i];
                if (c == '"') break;
                if (c == '`' || c == '$') return std::nullopt;
                if (c == '\\') {
                    if (++i == expanded.size() ||
                        std::string_view("\"`$\\").find(expanded[i]) == std::string_view::npos) {
                        return std::nullopt;
                    }
                    c = expanded[i];
                }
                argument += c;
            }
            ++i;
            if (i < expanded.size() && expanded[i] != ' ') return std::nullopt;
        } else {
            for (; i < expanded.size() && expanded[i] != ' '; ++i) {
                if (reserved.find(expanded[i]) != std::string_view::npos) return std::nullopt;
                argument += expanded[i];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string program(reinterpret_cast<const char*>(data), size);
    // A path never holds a NUL byte.
    if (program.empty() || program.find('\0') != std::string::npos) return 0;
    const bool control = std::any_of(program.begin(), program.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    // Desktop entries are UTF-8 text: sessions refuse a value that is not.
    bool text = true;
    try {
        (void)nlohmann::json(program).dump();
    } catch (const nlohmann::json::type_error&) {
        text = false;
    }

    MemoryFiles files;
    files.contents[program] = "";
    platform::host::XdgAutostartLoginItem item(files, "/home/.config/autostart", program);
    auto registered = item.registerItem();
    FUZZ_CHECK(registered.ok() == (text && !control));
    if (!registered) {
        FUZZ_CHECK(item.status() == platform::LoginItemStatus::notRegistered);
        return 0;
    }
    FUZZ_CHECK(item.status() == platform::LoginItemStatus::enabled);
    auto entry = files.read(item.entryPath());
    FUZZ_CHECK(entry.ok());
    auto execs = valuesOf(*entry, "Exec");
    FUZZ_CHECK(execs.size() == 1);
    FUZZ_CHECK(valuesOf(*entry, "Type") == std::vector<std::string>{"Application"});
    FUZZ_CHECK(valuesOf(*entry, "Hidden").empty());
    auto value = unescaped(execs[0]);
    FUZZ_CHECK(value.has_value());
    auto arguments = execArguments(*value);
    FUZZ_CHECK(arguments.has_value());
    FUZZ_CHECK(*arguments == std::vector<std::string>{program});
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
