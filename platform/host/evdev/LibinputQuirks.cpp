/*
 * Reads quirk files into a list of sections, each with its Match lines and the touchpad thresholds
 * it sets, and works out which thresholds apply to a device. The installed function gathers the
 * files in order and feeds each to add, which appends the sections that read well to sections_ and
 * notes the rest in problems_. Later, forDevice goes through sections_ in that same order and lets
 * holds test each Match line. Order therefore carries meaning: where two matching sections set the
 * same threshold, the later one wins.
 */
#include "platform/host/evdev/LibinputQuirks.h"

#include <linux/input.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

namespace corvane {

namespace platform::host {

namespace {

// The carriage return is among the blanks, so lines that end in "\r\n" read like those that end in
// "\n".
constexpr std::string_view blanks = " \t\r\n\v\f";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole number 0…2³¹-1 in the given base (with "0x" when hexadecimal); none for anything else.
std::optional<std::int32_t> wholeNumber(std::string_view text, int base) {
    if (base == 16) {
        // The prefix is required and then removed, since from_chars does not take it in base 16. A
        // bare "0x" leaves an empty text, which is turned down below.
        if (!text.starts_with("0x") && !text.starts_with("0X")) return std::nullopt;
        text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// "down:up" with down at least up.
std::optional<TouchThresholds> thresholds(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Neither half is trimmed, so "10:8" reads as down 10 and up 8, while "10: 8" gives none.
    auto down = wholeNumber(text.substr(0, colon), 10);
    auto up = wholeNumber(text.substr(colon + 1), 10);
    if (!down || !up || *down < *up) return std::nullopt;
    return TouchThresholds{*down, *up};
}

// A shell pattern of "*" (any run of characters) and "?" (any one byte); every other character
// stands for itself. The files use no more. Linear in the text for each "*", never exponential.
bool globMatches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and where its run begins; at first the run is empty.
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star takes in one more character and matching resumes
            // behind it. With "*ab" against "aab", the "b" fails on the second "a", the star then
            // takes the first "a", and "ab" fits. Earlier stars need no retry, as the latest can
            // absorb whatever they would.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up here, so the pattern must be as well, apart from trailing stars, which
    // may stand for nothing: "abc*" matches "abc".
    return p == pattern.size();
}

std::optional<std::uint16_t> busByName(std::string_view name) {
    const std::pair<std::string_view, std::uint16_t> buses[] = {{"usb", BUS_USB}, {"bluetooth", BUS_BLUETOOTH},
                                                                {"i2c", BUS_I2C}, {"ps2", BUS_I8042},
                                                                {"rmi", BUS_RMI}, {"spi", BUS_SPI}};
    for (auto [known, bus] : buses) {
        if (known == name) return bus;
    }
    return std::nullopt;
}

// The list is separated by semicolons, as in "0x04F3;0x06CB". An entry that does not read as
// hexadecimal is passed over, and the comparison is made at full width, so 0x104F3 does not pass
// for 0x04F3.
bool numberListHolds(std::string_view list, std::uint16_t value) {
    while (!list.empty()) {
        const auto end = std::min(list.find(';'), list.size());
        if (auto number = wholeNumber(trimmed(list.substr(0, end)), 16); number && *number == value) return true;
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return false;
}

} // namespace

// The three variables below are the parser's state: the open section, whether a problem has
// spoiled it, and whether its attributes have begun. A problem costs the whole section it occurs
// in, but reading goes on, so one call can report several.
void LibinputQuirks::add(std::string_view text, std::string_view file) {
    std::optional<Section> section;
    bool broken = false;
    bool attributes = false;
    std::size_t lineNumber = 0;
    const auto problem = [&](std::string_view what) {
        problems_.push_back(std::string(file) + ":" + std::to_string(lineNumber) + ": " + std::string(what));
        broken = true;
    };
    const auto finish = [&] {
        if (section && !broken) {
            // A section without conditions would match each device, because all_of is true for an
            // empty list in forDevice.
            if (section->matches.empty()) {
                // The line number noted is that of the line which closed the section: the next
                // header, or the last line of the text.
                problem("a section without Match lines");
            } else {
                sections_.push_back(std::move(*section));
            }
        }
        section.reset();
        broken = false;
        attributes = false;
    };
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++lineNumber;
        if (raw.size() > maximumLineLength) {
            problem("a line longer than " + std::to_string(maximumLineLength) + " bytes");
            continue;
        }
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Must come before the check of the bracket: finish clears the broken flag, so a
            // problem noted earlier would be charged to the previous section. Noted afterwards, it
            // stays set for the section opened below.
            finish();
            if (line.back() != ']') {
                problem("a section name without \"]\"");
            }
            section.emplace();
            continue;
        }
        if (!section) {
            problems_.push_back(std::string(file) + ":" + std::to_string(lineNumber) + ": a line outside a section");
            continue;
        }
        // The first "=" divides the line, so a value may itself contain one.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem("a line without \"=\"");
            continue;
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key.starts_with("Match")) {
            if (attributes) problem("a Match line after the section's attributes");
            if (value.empty()) problem("a Match line without a value");
            section->matches.emplace_back(key, value);
        } else if (key.starts_with("Attr") || key.starts_with("Model")) {
            // Set for attributes this program does not use as well; those are otherwise ignored
            // without a problem and leave the section valid.
            attributes = true;
            TouchpadQuirks& quirks = section->attributes;
            if (key == "AttrTouchSizeRange" || key == "AttrPressureRange") {
                auto range = thresholds(value);
                if (!range) problem(std::string(key) + " is not \"down:up\" with down at least up");
                (key == "AttrTouchSizeRange" ? quirks.touchSize : quirks.pressure) = range;
            } else if (key == "AttrPalmSizeThreshold" || key == "AttrPalmPressureThreshold") {
                auto threshold = wholeNumber(value, 10);
                if (!threshold) problem(std::string(key) + " is not a whole number");
                const bool size = key == "AttrPalmSizeThreshold";
                (size ? quirks.palmSize : quirks.palmPressure) = threshold && *threshold > 0 ? threshold : std::nullopt;
                (size ? section->palmSizeOff : section->palmPressureOff) = threshold == 0;
            }
        } else {
            problem("a line that is no Match, Model or Attr line");
        }
    }
    // No header follows the last section, so it is closed here.
    finish();
}

bool LibinputQuirks::holds(const std::pair<std::string, std::string>& match, const DeviceDescription& device,
                           std::string_view dmiModalias) {
    const auto& [key, value] = match;
    if (key == "MatchName") return globMatches(value, device.name);
    // An unknown bus name gives an empty optional, which equals no bus number, so the match fails.
    if (key == "MatchBus") return busByName(value) == device.bus;
    if (key == "MatchVendor") return numberListHolds(value, device.vendor);
    if (key == "MatchProduct") return numberListHolds(value, device.product);
    // The device is not consulted: it is taken to be a touchpad, and sections for other types do
    // not apply.
    if (key == "MatchUdevType") return value == "touchpad";
    // Without a modalias the match fails even for the pattern "*".
    if (key == "MatchDMIModalias") return !dmiModalias.empty() && globMatches(value, dmiModalias);
    // A Match key not handled above keeps its whole section from applying, rather than being
    // ignored.
    return false;
}

TouchpadQuirks LibinputQuirks::forDevice(const DeviceDescription& device, std::string_view dmiModalias) const {
    TouchpadQuirks quirks;
    for (const Section& section : sections_) {
        if (!std::all_of(section.matches.begin(), section.matches.end(),
                         [&](const auto& match) { return holds(match, device, dmiModalias); }))
            continue;
        const TouchpadQuirks& given = section.attributes;
        if (given.touchSize) quirks.touchSize = given.touchSize;
        if (given.pressure) quirks.pressure = given.pressure;
        // Merged field by field. If one section gives 800 and a later one says 0, the flag lets
        // the empty value replace the 800; a section that says neither leaves it alone.
        if (given.palmSize || section.palmSizeOff) quirks.palmSize = given.palmSize;
        if (given.palmPressure || section.palmPressureOff) quirks.palmPressure = given.palmPressure;
    }
    return quirks;
}

namespace {

std::optional<std::string> fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

LibinputQuirks LibinputQuirks::installed(const std::filesystem::path& folder, const std::filesystem::path& overrides) {
    std::vector<std::filesystem::path> files;
    std::error_code failed;
    // With the error code given, a folder that cannot be opened yields an empty iteration instead
    // of an exception, and the overrides are still read.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        if (entry.path().extension() == ".quirks") files.push_back(entry.path());
    }
    // Directory order is unspecified, so the paths are sorted: "10-a.quirks" is read before
    // "50-b.quirks". The overrides are added after sorting so that they come last and win.
    std::sort(files.begin(), files.end());
    files.push_back(overrides);
    LibinputQuirks quirks;
    for (const auto& file : files) {
        // A file that cannot be opened, such as an absent overrides file, is skipped without a
        // problem being noted.
        if (auto text = fileText(file)) quirks.add(*text, file.string());
    }
    return quirks;
}

std::string LibinputQuirks::dmiModalias(const std::filesystem::path& file) {
    auto text = fileText(file);
    // Trimming removes a trailing newline, which would keep a pattern without a final "*" from
    // matching. An unreadable file gives an empty text, with which holds fails each
    // MatchDMIModalias line.
    return text ? std::string(trimmed(*text)) : std::string();
}

} // namespace platform::host

} // namespace corvane
