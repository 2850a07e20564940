#include "platform/FilePreferences.h"

#include <nlohmann/json.hpp>

namespace corvane {

namespace platform {

FilePreferences::FilePreferences(Files& files, std::filesystem::path folder)
    : files_(files), folder_(std::move(folder)) {}

std::filesystem::path FilePreferences::fileFor(std::string_view domain) const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name;
    for (std::size_t i = 0; i < domain.size(); ++i) {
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

PreferenceDictionary FilePreferences::readFile(const std::string& domain, bool* failed) const {
    auto path = fileFor(domain);
    if (!files_.exists(path)) {
        return {};
    }
    auto contents = files_.read(path);
    if (!contents) {
        if (failed) {
            *failed = true;
        }
        return {};
    }
    auto json = nlohmann::json::parse(*contents, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return {};
    }
    auto value = PreferenceValue::fromJson(json);
    if (!value || !value->dictionary()) {
        return {};
    }
    return *value->dictionary();
}

bool FilePreferences::writeFile(const std::string& domain) {
    nlohmann::json json = PreferenceValue(domains_[domain]).toJson();
    bool saved = files_.createDirectories(folder_).ok() && files_.writeAtomically(fileFor(domain), json.dump(2) + "\n").ok();
    if (saved) {
        unsaved_.erase(domain);
    } else {
        unsaved_.insert(domain);
    }
    return saved;
}

PreferenceDictionary& FilePreferences::loaded(const std::string& domain) {
    auto found = domains_.find(domain);
    if (found == domains_.end()) {
        found = domains_.emplace(domain, readFile(domain, nullptr)).first;
    }
    return found->second;
}

std::optional<PreferenceValue> FilePreferences::value(std::string_view domain, std::string_view key) {
    const auto& entries = loaded(std::string(domain));
    auto found = entries.find(std::string(key));
    if (found == entries.end()) {
        return std::nullopt;
    }
    return found->second;
}

void FilePreferences::setValue(std::string_view domain, std::string_view key, std::optional<PreferenceValue> value) {
    std::string name(domain);
    auto& entries = loaded(name);
    if (value) {
        entries.insert_or_assign(std::string(key), std::move(*value));
    } else {
        entries.erase(std::string(key));
    }
    writeFile(name);
}

bool FilePreferences::synchronize(std::string_view domain) {
    std::string name(domain);
    if (unsaved_.count(name) && !writeFile(name)) {
        return false;
    }
    bool failed = false;
    auto entries = readFile(name, &failed);
    if (failed) {
        return false;
    }
    domains_.insert_or_assign(name, std::move(entries));
    return true;
}

bool FilePreferences::canOpenSuite(std::string_view) {
    return true;
}

} // namespace platform

} // namespace corvane
