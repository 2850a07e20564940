/*
 * Turns freedesktop desktop entry files into records, decides which of them a desktop shows, and
 * builds the command line that starts one. A scan walks the application folders in order, gives
 * each file an ID from its relative path and hands its text to the parser, which undoes escapes
 * and picks the best translated name. The list of shown applications and the lookup by ID both
 * filter a fresh scan, so they see the disk as it is now and cost a full read of the folders per
 * call. Exec is stored unsplit when parsed; splitting and filling field codes, with their errors,
 * happen only when a command line is asked for.
 */
#include "platform/DesktopEntries.h"

#include "ZadizezIved/Utf8.h"

#include <algorithm>
#include <map>
#include <set>

namespace corvane {

namespace platform {

namespace {

// Returns a view into the caller's text, so the result lives no longer than that text. Only spaces
// and tabs are cut.
std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A string value with its escapes (\s, \n, \t, \r, \\) resolved.
// A value with its escapes resolved, as valid UTF-8: an entry is meant to be UTF-8 text, and what
// it names (an application ID, a name, a window class) ends up in settings files and on screen.
std::string unescaped(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        default:
            // An unknown escape loses its backslash and keeps its character. This also serves the
            // doubled backslash, and "\;" in list values, which reaches here whole and becomes
            // ";".
            result += value[i];
            break;
        }
    }
    // Checked once the escapes are resolved, so the whole result is covered whatever they
    // produced.
    return validUtf8(result);
}

// The locale's names to look for in "Name[...]", most specific first: lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang.
std::vector<std::string> localeKeys(std::string_view locale) {
    // The parts are cut from the back: modifier, then character set, then country.
    // "sr_RS.UTF-8@latin" loses "latin", then ".UTF-8", then splits into "sr" and "RS", giving the
    // keys sr_RS@latin, sr_RS, sr@latin, sr. Cutting at the dot before the underscore keeps the
    // character set out of the country.
    std::string_view modifier, country, lang = locale;
    if (auto at = lang.find('@'); at != std::string_view::npos) {
        modifier = lang.substr(at + 1);
        lang = lang.substr(0, at);
    }
    if (auto dot = lang.find('.'); dot != std::string_view::npos) lang = lang.substr(0, dot);
    if (auto underscore = lang.find('_'); underscore != std::string_view::npos) {
        country = lang.substr(underscore + 1);
        lang = lang.substr(0, underscore);
    }
    std::vector<std::string> keys;
    // These locales ask for no translation ("C.UTF-8" too, its character set being cut by now).
    // With no keys, the parser can match no "Name[...]" and the plain Name stays.
    if (lang.empty() || lang == "C" || lang == "POSIX") return keys;
    auto join = [](std::string_view a, char separator, std::string_view b) {
        std::string text(a);
        text += separator;
        text.append(b);
        return text;
    };
    if (!country.empty() && !modifier.empty()) keys.push_back(join(join(lang, '_', country), '@', modifier));
    if (!country.empty()) keys.push_back(join(lang, '_', country));
    if (!modifier.empty()) keys.push_back(join(lang, '@', modifier));
    keys.emplace_back(lang);
    return keys;
}

// The first occurrence of a key wins, even when its value is empty; later duplicates are ignored.
void setOnce(std::optional<std::string>& field, std::string_view value) {
    if (!field) field = unescaped(value);
}

// A list value ("GNOME;KDE;"): the parts between semicolons, "\;" standing for a semicolon inside
// one; empty parts are left out.
void setOnce(std::optional<std::vector<std::string>>& field, std::string_view value) {
    if (field) return;
    // The field is set before any part is found, so a key with an empty value gives an empty list
    // rather than none. shownIn tells these apart: an empty OnlyShowIn still restricts the entry.
    field.emplace();
    std::size_t start = 0;
    // Runs one step past the end so that a last part without a closing semicolon is stored too.
    // For "GNOME;KDE;" the parts end at 5 and 9, and the extra step at 10 finds nothing between
    // start and end.
    for (std::size_t i = 0; i <= value.size(); ++i) {
        // Skips the escaped character so that it cannot end the part; the backslash stays in for
        // unescaped to resolve. "A\;B;C" gives "A;B" and "C".
        if (i + 1 < value.size() && value[i] == '\\') {
            ++i;
        } else if (i == value.size() || value[i] == ';') {
            if (i > start) field->push_back(unescaped(value.substr(start, i - start)));
            start = i + 1;
        }
    }
}

// Splits an Exec value (escapes already resolved) into arguments: blanks separate them, double
// quotes group them, and inside quotes a backslash keeps the next ", `, $ or \ as it is.
// Each argument is paired with whether it was quoted (field codes count only outside quotes).
Result<std::vector<std::pair<std::string, bool>>> splitExec(std::string_view exec) {
    std::vector<std::pair<std::string, bool>> arguments;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ' || exec[i] == '\t' || exec[i] == '\n') {
            ++i;
            continue;
        }
        std::string argument;
        bool quoted = false;
        // Quotes may open and close in the middle of an argument: a"b c"d is the single argument
        // "ab cd". One quoted stretch marks the whole argument as quoted, and a bare "" gives an
        // empty argument instead of vanishing.
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t' && exec[i] != '\n') {
            if (exec[i] != '"') {
                argument += exec[i++];
                continue;
            }
            quoted = true;
            ++i;
            bool closed = false;
            while (i < exec.size()) {
                char c = exec[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Any other backslash stays in the argument. As the value's own escapes were
                // resolved first, a file has to write \\$ inside quotes to get a plain $ here.
                if (c == '\\' && i < exec.size() &&
                    (exec[i] == '"' || exec[i] == '`' || exec[i] == '$' || exec[i] == '\\')) {
                    c = exec[i++];
                }
                argument += c;
            }
            if (!closed) return Error{"The Exec line has an unclosed quote."};
        }
        arguments.emplace_back(std::move(argument), quoted);
    }
    return arguments;
}

} // namespace

// Never fails: lines it cannot use are skipped and absent keys leave their fields at the defaults,
// so the caller has to check what it needs.
DesktopEntry parseDesktopEntry(std::string_view text, std::string_view locale) {
    DesktopEntry entry;
    const std::vector<std::string> wanted = localeKeys(locale);
    // Starting at the list's size means "none found". A tag that is not wanted gets that same
    // index from the search below, so it can never count as better.
    std::size_t bestLocalised = wanted.size(); // index into `wanted` of the name found so far
    std::string localisedName;
    bool haveName = false, haveType = false;
    bool inEntry = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            // Any other group header switches reading off, so the Name and Exec of an additional
            // action do not mix with those of the entry itself.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inEntry || line.starts_with('#') || equals == std::string_view::npos) continue;
        // Blanks around "=" do not count; "Name[de]" is another key than "Name".
        std::string_view key = trimmedSpaces(line.substr(0, equals));
        std::string_view value = trimmedSpaces(line.substr(equals + 1));
        if (key == "Name") {
            // A flag, not an empty name, records that the key was seen, so an empty first Name
            // still wins over a later one.
            if (!haveName) entry.name = unescaped(value);
            haveName = true;
        } else if (key.starts_with("Name[") && key.ends_with(']')) {
            // Drops the five characters of "Name[" and the closing bracket: "Name[de]" has 8
            // characters, and 2 from position 5 are "de".
            std::string_view tag = key.substr(5, key.size() - 6);
            auto found = std::find(wanted.begin(), wanted.end(), tag);
            auto index = static_cast<std::size_t>(found - wanted.begin());
            // The order of lines in the file does not matter. For de_DE, Name[de] (index 1) gives
            // way to a later Name[de_DE] (index 0), but not the other way round; of two equal tags
            // the first stays.
            if (index < bestLocalised) {
                bestLocalised = index;
                localisedName = unescaped(value);
            }
        } else if (key == "Type") {
            if (!haveType) entry.type = unescaped(value);
            haveType = true;
        } else if (key == "Exec") {
            setOnce(entry.exec, value);
        } else if (key == "TryExec") {
            setOnce(entry.tryExec, value);
        } else if (key == "Path") {
            setOnce(entry.workingDirectory, value);
        } else if (key == "StartupWMClass") {
            setOnce(entry.startupWMClass, value);
        } else if (key == "Icon") {
            setOnce(entry.icon, value);
        } else if (key == "OnlyShowIn") {
            setOnce(entry.onlyShowIn, value);
        } else if (key == "NotShowIn") {
            setOnce(entry.notShowIn, value);
        } else if (key == "Hidden") {
            // Unlike the other keys, one "true" anywhere is enough, and a later "false" does not
            // take it back.
            entry.hidden = entry.hidden || value == "true";
        } else if (key == "NoDisplay") {
            entry.noDisplay = entry.noDisplay || value == "true";
        }
    }
    // An empty translation does not replace the plain name.
    if (bestLocalised < wanted.size() && !localisedName.empty()) entry.name = localisedName;
    return entry;
}

// The order of `desktops` matters: the first one that either list names decides, and OnlyShowIn is
// asked before NotShowIn. When none is named, the entry is shown only if it has no OnlyShowIn
// list.
bool DesktopEntry::shownIn(const std::vector<std::string>& desktops) const {
    auto names = [](const std::optional<std::vector<std::string>>& list, const std::string& desktop) {
        return list && std::find(list->begin(), list->end(), desktop) != list->end();
    };
    for (const auto& desktop : desktops) {
        if (names(onlyShowIn, desktop)) return true;
        if (names(notShowIn, desktop)) return false;
    }
    return !onlyShowIn;
}

Result<std::vector<std::string>> DesktopEntry::commandLine(const std::vector<std::string>& files) const {
    if (!exec || exec->empty()) return Error{"The desktop entry " + id + " has no Exec line."};
    // Splitting comes before the field codes are filled, so blanks or quotes in a file name cannot
    // break it into more arguments.
    auto split = splitExec(*exec);
    if (!split) return Error{"The desktop entry " + id + " has a broken Exec line: " + split.error().description};
    // The program comes from the entry itself, never from a file handed to it.
    if (split->empty() || (!split->front().second && split->front().first.find('%') != std::string::npos)) {
        return Error{"The desktop entry " + id + " has no program in its Exec line."};
    }
    std::vector<std::string> arguments;
    for (const auto& [argument, quoted] : *split) {
        // Quoted arguments pass through untouched, percent signs included, and stay even when
        // empty.
        if (quoted) {
            arguments.push_back(argument);
            continue;
        }
        // A list code standing alone becomes as many arguments as there are files (or none).
        if (argument == "%F" || argument == "%U") {
            arguments.insert(arguments.end(), files.begin(), files.end());
            continue;
        }
        if (argument == "%i") {
            if (icon && !icon->empty()) {
                arguments.emplace_back("--icon");
                arguments.push_back(*icon);
            }
            continue;
        }
        // With the file /a, "--file=%f" becomes "--file=/a". Without files it becomes "--file="
        // and stays, while "%f" alone fills nothing and is left out.
        std::string filled;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] != '%') {
                filled += argument[i];
                continue;
            }
            if (i + 1 == argument.size()) {
                return Error{"The desktop entry " + id + " has a broken Exec line: a lone \u201c%\u201d."};
            }
            char code = argument[++i];
            switch (code) {
            case '%':
                filled += '%';
                break;
            case 'f':
            case 'u':
            case 'F':
            case 'U':
                // Inside a longer argument a list code takes one file, like %f.
                if (!files.empty()) filled += files.front();
                break;
            case 'c':
                filled += name;
                break;
            case 'k':
                filled += file.string();
                break;
            // These are accepted but fill nothing: %i has a meaning only as an argument of its
            // own, and the others are deprecated codes that old entries may still carry.
            case 'i':
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break;
            default:
                return Error{"The desktop entry " + id + " has a broken Exec line: the field code \u201c%" +
                             std::string(1, code) + "\u201d is unknown."};
            }
        }
        // An argument made only of field codes that filled nothing goes away.
        if (!filled.empty() || argument.find('%') == std::string::npos) arguments.push_back(std::move(filled));
    }
    // Catches an Exec that begins with "": being quoted, it passes the earlier check on the
    // program although it is empty.
    if (arguments.empty() || arguments.front().empty()) {
        return Error{"The desktop entry " + id + " has no program in its Exec line."};
    }
    return arguments;
}

DesktopEntries::DesktopEntries(Files& files, Options options) : files_(files), options_(std::move(options)) {}

// Returns hidden entries as well, ordered by ID; callers filter them. The order of the folders
// sets which entry wins.
std::vector<DesktopEntry> DesktopEntries::all() {
    std::map<std::string, DesktopEntry> byID;
    for (const auto& folder : options_.folders) {
        // The files below the folder and its subfolders; links to folders are followed, a few
        // levels deep at most, so a link to a parent cannot loop.
        std::vector<std::filesystem::path> files;
        std::vector<std::pair<std::filesystem::path, int>> pending{{folder, 0}};
        while (!pending.empty()) {
            auto [current, depth] = pending.back();
            pending.pop_back();
            // A folder that is absent or cannot be listed is passed over and the scan goes on.
            auto listed = files_.entries(current);
            if (!listed) continue;
            for (const auto& path : *listed) {
                if (path.extension() == ".desktop") {
                    files.push_back(path);
                } else if (depth < 8 && files_.isDirectory(path)) {
                    pending.emplace_back(path, depth + 1);
                }
            }
        }
        // Two files in one folder can give the same ID, as kde/konsole.desktop and
        // kde-konsole.desktop do. Sorting makes the winner independent of the order in which the
        // folder was listed.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The path below the folder without its extension, its slashes turned into dashes:
            // kde/konsole.desktop becomes "kde-konsole".
            std::string identifier = file.lexically_relative(folder).replace_extension().generic_string();
            std::replace(identifier.begin(), identifier.end(), '/', '-');
            // A file name is any bytes; the ID is stored and shown as text.
            identifier = validUtf8(identifier);
            // An earlier folder's entry of the same ID wins, a deleted one too.
            if (identifier.empty() || byID.contains(identifier)) continue;
            auto text = files_.read(file);
            // An unreadable file does not claim its ID, so a later folder's entry can still take
            // it.
            if (!text) continue;
            DesktopEntry entry = parseDesktopEntry(*text, options_.locale);
            entry.id = identifier;
            entry.file = file;
            byID.emplace(identifier, std::move(entry));
        }
    }
    std::vector<DesktopEntry> entries;
    entries.reserve(byID.size());
    for (auto& [identifier, entry] : byID) entries.push_back(std::move(entry));
    return entries;
}

std::vector<DesktopEntry> DesktopEntries::shownApplications() {
    std::vector<DesktopEntry> shown;
    for (auto& entry : all()) {
        // The file system is asked last, only for entries that passed the other tests.
        if (entry.isApplication() && !entry.noDisplay && entry.shownIn(options_.currentDesktops) &&
            tryExecFound(entry)) {
            shown.push_back(std::move(entry));
        }
    }
    // Names compare byte by byte. Entries of the same name keep the ID order they had from all().
    std::stable_sort(shown.begin(), shown.end(),
                     [](const DesktopEntry& a, const DesktopEntry& b) { return a.name < b.name; });
    return shown;
}

// Takes the ID with or without ".desktop" (8 characters). A hidden entry counts as absent, but
// NoDisplay, the desktop lists and TryExec are not looked at here.
std::optional<DesktopEntry> DesktopEntries::entry(std::string_view id) {
    std::string wanted(id);
    if (wanted.ends_with(".desktop")) wanted.resize(wanted.size() - 8);
    for (auto& entry : all()) {
        if (entry.id == wanted) {
            if (entry.hidden) return std::nullopt;
            // `entry` is a reference into the temporary list, so without the move the whole record
            // would be copied.
            return std::move(entry);
        }
    }
    return std::nullopt;
}

// True also when there is nothing to check. An empty search path turns the check off altogether,
// even for an absolute TryExec.
bool DesktopEntries::tryExecFound(const DesktopEntry& entry) {
    if (!entry.tryExec || entry.tryExec->empty() || options_.executableSearchPath.empty()) return true;
    const std::filesystem::path program(*entry.tryExec);
    if (program.is_absolute()) return files_.isExecutable(program);
    // A relative path with a slash is not searched for, so it counts as not found.
    if (entry.tryExec->find('/') != std::string::npos) return false;
    std::string_view search = options_.executableSearchPath;
    while (true) {
        std::size_t colon = search.find(':');
        std::filesystem::path folder(search.substr(0, colon));
        // Empty and relative parts of the search path are skipped, so the result does not depend
        // on the current folder: "/usr/bin::bin:/opt/bin" looks in /usr/bin and /opt/bin only.
        if (folder.is_absolute()) {
            std::filesystem::path candidate = folder / program;
            if (files_.isExecutable(candidate)) return true;
        }
        if (colon == std::string_view::npos) return false;
        search.remove_prefix(colon + 1);
    }
}

// The user's folder comes first, and all() lets the earlier folder win, so in this order a user's
// entry overrides a shared one of the same ID. Relative paths are left out.
std::vector<std::filesystem::path> DesktopEntries::applicationFolders(
    const std::filesystem::path& dataHome, const std::vector<std::filesystem::path>& dataDirs) {
    std::vector<std::filesystem::path> result;
    // Without a home there is no user data folder, only the shared ones.
    if (dataHome.is_absolute()) result.push_back(dataHome / "applications");
    for (const auto& dir : dataDirs) {
        if (dir.is_absolute()) result.push_back(dir / "applications");
    }
    return result;
}

// The first value that is set and not empty wins, in the usual POSIX order. With none the result
// is empty, for which localeKeys returns no keys.
std::string DesktopEntries::messagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value && *value) return value;
    }
    return {};
}

} // namespace platform

} // namespace corvane
