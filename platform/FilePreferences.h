#pragma once

#include "platform/Files.h"
#include "platform/Preferences.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace corvane {

namespace platform {

// Preference domains kept on disk, one JSON file per domain in a folder (the host uses
// ~/.config/Corvane). Every change is written through at once, atomically; synchronize()
// retries a write that failed and then reads the domain back from its file, so changes made by
// another program show. A missing or unreadable file is an empty domain.
class FilePreferences final : public Preferences {
public:
    FilePreferences(Files& files, std::filesystem::path folder);

    std::optional<PreferenceValue> value(std::string_view domain, std::string_view key) override;
    void setValue(std::string_view domain, std::string_view key,
                  std::optional<PreferenceValue> value) override;
    bool synchronize(std::string_view domain) override;

    // The file that holds a domain. Characters other than letters, digits, ".", "-" and "_"
    // (and a leading ".") are percent-encoded, so a domain name can never leave the folder.
    std::filesystem::path fileFor(std::string_view domain) const;

protected:
    bool canOpenSuite(std::string_view name) override;

private:
    PreferenceDictionary& loaded(const std::string& domain);
    PreferenceDictionary readFile(const std::string& domain, bool* failed) const;
    bool writeFile(const std::string& domain);

    Files& files_;
    std::filesystem::path folder_;
    std::map<std::string, PreferenceDictionary, std::less<>> domains_;
    std::set<std::string, std::less<>> unsaved_;
};

} // namespace platform

} // namespace corvane
