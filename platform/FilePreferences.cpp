/*
 * Keeps each domain's settings in memory, loaded from its JSON file on first use, and writes the
 * whole domain back on each change. Reading first sorts the file into missing, read, damaged or
 * unreadable; take() then turns that outcome into the domain's entries and its permission to
 * write. The flags in Domain carry this between calls: writable gates saving, unsaved marks a
 * failed write to retry, and keptDamaged stops a second backup of the same damage.
 */
#include "platform/FilePreferences.h"

#include <nlohmann/json.hpp>

namespace corvane {

namespace platform {

namespace {

std::string quoted(const std::filesystem::path& path) {
    std::string text = "\u201c";
    text.append(path.string());
    text.append("\u201d");
    return text;
}

} // namespace

FilePreferences::FilePreferences(Files& files, std::filesystem::path folder, Diagnostics& diagnostics)
    : files_(files), folder_(std::move(folder)), diagnostics_(diagnostics) {}

// Percent signs are encoded too, so two different domains never give the same name: "a/b" becomes
// "a%2Fb.json", while "a%2Fb" becomes "a%252Fb.json".
std::filesystem::path FilePreferences::fileFor(std::string_view domain) const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name;
    for (std::size_t i = 0; i < domain.size(); ++i) {
        // Unsigned, because a negative char would make c >> 4 a negative index into hex. Byte 0xC3
        // gives 12 and 3, written as "%C3".
        auto c = static_cast<unsigned char>(domain[i]);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || (c == '.' && i > 0);
        if (plain) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 15];
        }
    }
    return folder_ / (name + ".json");
}

std::filesystem::path FilePreferences::backupFor(std::string_view domain) const {
    auto path = fileFor(domain);
    path += ".bak";
    return path;
}

FilePreferences::FileContents FilePreferences::readFile(const std::string& domain) const {
    FileContents result;
    auto path = fileFor(domain);
    if (!files_.exists(path)) {
        return result;
    }
    auto text = files_.read(path);
    if (!text) {
        result.state = FileContents::State::unreadable;
        result.reason = text.error().description;
        return result;
    }
    // Damaged is assumed from here on; only passing all the checks below changes it to read.
    result.state = FileContents::State::damaged;
    // With exceptions turned off, bad input gives a discarded value instead of a throw. The depth
    // is checked before fromJson() converts the tree.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    std::optional<PreferenceValue> value;
    if (json.is_discarded()) {
        result.reason = "not valid JSON";
    } else if (PreferenceValue::nestsTooDeep(json)) {
        result.reason = "nested deeper than " + std::to_string(PreferenceValue::maximumDepth) + " levels";
    } else if (value = PreferenceValue::fromJson(json); !json.is_object() || !value || !value->dictionary()) {
        result.reason = "not a JSON object of settings";
    } else {
        result.state = FileContents::State::read;
        result.entries = *value->dictionary();
        return result;
    }
    // Kept so that the damaged file can be set aside as it is.
    result.text = std::move(*text);
    return result;
}

// A damaged or unreadable file leaves the entries untouched: empty on first load, the last known
// values on a later synchronize().
bool FilePreferences::take(const std::string& domain, Domain& state, FileContents contents) {
    switch (contents.state) {
    case FileContents::State::missing:
    case FileContents::State::read:
        state.entries = std::move(contents.entries);
        state.writable = true;
        state.keptDamaged = false;
        return true;
    case FileContents::State::damaged:
        if (!state.keptDamaged) {
            auto kept = files_.writeAtomically(backupFor(domain), contents.text);
            std::string message = "Settings file " + quoted(fileFor(domain)) + " is damaged (" + contents.reason + ")";
            if (kept) {
                state.keptDamaged = true;
                state.writable = true;
                message.append("; kept it as ").append(quoted(backupFor(domain))).append(" before saving over it");
            } else {
                // keptDamaged stays false, so the next synchronize() that still finds damage tries
                // the backup again.
                state.writable = false;
                message.append(" and could not be kept as ")
                    .append(quoted(backupFor(domain)))
                    .append(" (")
                    .append(kept.error().description)
                    .append("); changes to these settings will not be saved");
            }
            diagnostics_.line(message);
        }
        return false;
    case FileContents::State::unreadable:
        // Reported only when writable turns false, so repeated synchronize() calls on the same
        // unreadable file stay quiet.
        if (state.writable) {
            diagnostics_.line("Settings file " + quoted(fileFor(domain)) + " cannot be read (" + contents.reason +
                              "); changes to these settings will not be saved");
        }
        state.writable = false;
        return false;
    }
    return false;
}

bool FilePreferences::writeFile(const std::string& domain, Domain& state) {
    // Returns without setting unsaved, so synchronize() goes straight to reading; if the file can
    // be read by then, its entries replace the changes held in memory.
    if (!state.writable) {
        return false;
    }
    nlohmann::json json = PreferenceValue(state.entries).toJson();
    Status saved = files_.createDirectories(folder_);
    if (saved) {
        // Values may hold text from other programs (an application ID from a window's class) that
        // is not UTF-8; JSON cannot, so those bytes are written as U+FFFD.
        saved = files_.writeAtomically(fileFor(domain),
                                       json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    }
    if (saved) {
        state.unsaved = false;
        // The file on disk is good again, so later damage counts as new and gets its own backup,
        // replacing the earlier one.
        state.keptDamaged = false;
        return true;
    }
    // One line when saving starts to fail, not one per change while it keeps failing.
    if (!state.unsaved) {
        diagnostics_.line("Settings file " + quoted(fileFor(domain)) + " could not be saved (" +
                          saved.error().description + "); the next change tries again");
    }
    state.unsaved = true;
    return false;
}

FilePreferences::Domain& FilePreferences::loaded(const std::string& domain) {
    auto found = domains_.find(domain);
    if (found == domains_.end()) {
        // Map elements stay in place when others are added, so the returned reference remains
        // valid as more domains load.
        found = domains_.emplace(domain, Domain{}).first;
        take(domain, found->second, readFile(domain));
    }
    return found->second;
}

std::optional<PreferenceValue> FilePreferences::value(std::string_view domain, std::string_view key) {
    const auto& entries = loaded(std::string(domain)).entries;
    auto found = entries.find(std::string(key));
    if (found == entries.end()) {
        return std::nullopt;
    }
    return found->second;
}

void FilePreferences::setValue(std::string_view domain, std::string_view key, std::optional<PreferenceValue> value) {
    std::string name(domain);
    auto& state = loaded(name);
    if (value) {
        state.entries.insert_or_assign(std::string(key), std::move(*value));
    } else {
        state.entries.erase(std::string(key));
    }
    // The result can be ignored: the change is already in memory, and a failed write is remembered
    // in unsaved.
    writeFile(name, state);
}

bool FilePreferences::synchronize(std::string_view domain) {
    std::string name(domain);
    auto& state = loaded(name);
    // Pending changes must reach the file before it is read back, or take() would replace them
    // with the old contents. If the retry fails, the file is not read.
    if (state.unsaved && !writeFile(name, state)) {
        return false;
    }
    return take(name, state, readFile(name));
}

bool FilePreferences::canOpenSuite(std::string_view) { return true; }

} // namespace platform

} // namespace corvane
