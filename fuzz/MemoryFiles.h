#pragma once

#include "platform/Diagnostics.h"
#include "platform/Files.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// Files kept in memory, so that a fuzz run does not wait on the disk.
class MemoryFiles final : public platform::Files {
public:
    std::map<std::filesystem::path, std::string> contents;

    std::filesystem::path homeDirectory() const override { return "/home"; }
    bool exists(const std::filesystem::path& path) const override {
        return contents.count(path) > 0 || isDirectory(path);
    }
    bool isDirectory(const std::filesystem::path& path) const override { return folders_.count(path) > 0; }
    std::optional<std::uintmax_t> fileSize(const std::filesystem::path& path) const override {
        auto found = contents.find(path);
        if (found == contents.end()) return std::nullopt;
        return found->second.size();
    }
    Result<std::string> read(const std::filesystem::path& path) override {
        auto found = contents.find(path);
        if (found == contents.end()) return Error{"no such file"};
        return found->second;
    }
    Status writeAtomically(const std::filesystem::path& path, std::string_view text) override {
        if (isDirectory(path)) return Error{"a folder"};
        contents[path] = std::string(text);
        return Ok{};
    }
    Status append(const std::filesystem::path& path, std::string_view text) override {
        contents[path].append(text);
        return Ok{};
    }
    Status createDirectories(const std::filesystem::path& path) override {
        for (auto folder = path; !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
            folders_.insert(folder);
        }
        return Ok{};
    }
    Status remove(const std::filesystem::path& path) override {
        return contents.erase(path) > 0 ? Status(Ok{}) : Status(Error{"no such file"});
    }
    Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        auto found = contents.find(from);
        if (found == contents.end()) return Error{"no such file"};
        std::string text = std::move(found->second);
        contents.erase(found);
        contents[to] = std::move(text);
        return Ok{};
    }
    Status copy(const std::filesystem::path& from, const std::filesystem::path& to) override {
        auto text = read(from);
        if (!text) return text.error();
        return writeAtomically(to, *text);
    }
    Result<std::vector<std::filesystem::path>> entries(const std::filesystem::path& folder) override {
        if (!isDirectory(folder)) return Error{"no such folder"};
        std::vector<std::filesystem::path> found;
        for (const auto& [path, text] : contents) {
            if (path.parent_path() == folder) found.push_back(path);
        }
        for (const auto& path : folders_) {
            if (path.parent_path() == folder) found.push_back(path);
        }
        return found;
    }

private:
    std::set<std::filesystem::path> folders_;
};

class CountingDiagnostics final : public platform::Diagnostics {
public:
    int count = 0;
    void line(std::string_view) override { ++count; }
};

} // namespace corvane
