#pragma once

#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/Preferences.h"

#include <filesystem>
#include <map>
#include <string>

namespace corvane {

namespace platform {

// Preference domains kept on disk, one JSON file per domain in a folder (the host uses
// ~/.config/Corvane). Every change is written through at once, atomically; synchronize()
// retries a write that failed and then reads the domain back from its file, so changes made by
// another program show. A missing file is an empty domain.
//
// A stored file is never lost. One that is damaged (not JSON, not an object, nested deeper than
// PreferenceValue::maximumDepth) is copied beside it as "<name>.json.bak" before anything can
// write over it, and the domain starts empty. One that cannot be read at all (permissions, not
// a regular file, too large) is never written: changes to its domain live in memory only. A
// write that fails is retried by the next one. Each of these says so in one diagnostic line.
class FilePreferences final : public Preferences {
public:
    FilePreferences(Files& files, std::filesystem::path folder, Diagnostics& diagnostics);

    std::optional<PreferenceValue> value(std::string_view domain, std::string_view key) override;
    void setValue(std::string_view domain, std::string_view key, std::optional<PreferenceValue> value) override;
    bool synchronize(std::string_view domain) override;

    // The file that holds a domain. Characters other than letters, digits, ".", "-" and "_"
    // (and a leading ".") are percent-encoded, so a domain name can never leave the folder.
    std::filesystem::path fileFor(std::string_view domain) const;
    // Where a damaged file of the domain is kept.
    std::filesystem::path backupFor(std::string_view domain) const;

protected:
    bool canOpenSuite(std::string_view name) override;

private:
    struct Domain {
        PreferenceDictionary entries;
        // False while the file could not be read, or was damaged and could not be kept.
        bool writable = true;
        // The file on disk is damaged and has been kept as the backup (once per damage).
        bool keptDamaged = false;
        // The latest write failed; the next write (or synchronize) retries it.
        bool unsaved = false;
    };
    struct FileContents {
        enum class State { missing, read, damaged, unreadable };
        State state = State::missing;
        PreferenceDictionary entries;
        // Why the file is damaged or unreadable.
        std::string reason;
        // A damaged file's text.
        std::string text;
    };

    Domain& loaded(const std::string& domain);
    FileContents readFile(const std::string& domain) const;
    // Takes in what reading the file gave; false when the domain did not come from the file.
    bool take(const std::string& domain, Domain& state, FileContents contents);
    bool writeFile(const std::string& domain, Domain& state);

    Files& files_;
    std::filesystem::path folder_;
    Diagnostics& diagnostics_;
    std::map<std::string, Domain, std::less<>> domains_;
};

} // namespace platform

} // namespace corvane
