#pragma once

#include "platform/Files.h"

#include <optional>

namespace corvane {

namespace platform {

// Files on this machine's file system, with the given folder as home. The host uses the real
// home folder; the simulated desktop a temporary one.
class LocalFiles final : public Files {
public:
    // Where the program's kinds of file go (Files::folder); each that is not given stays under
    // ~/Library.
    struct Folders {
        std::optional<std::filesystem::path> applicationSupport = std::nullopt;
        std::optional<std::filesystem::path> logs = std::nullopt;
        std::optional<std::filesystem::path> caches = std::nullopt;
        // Where the desktop entries are (none unless given).
        ApplicationEntries applicationEntries = {};
    };

    explicit LocalFiles(std::filesystem::path home);
    LocalFiles(std::filesystem::path home, Folders folders);

    std::filesystem::path homeDirectory() const override;
    std::filesystem::path folder(Folder kind) const override;
    bool exists(const std::filesystem::path& path) const override;
    bool isDirectory(const std::filesystem::path& path) const override;
    bool isExecutable(const std::filesystem::path& path) const override;
    std::optional<std::uintmax_t> fileSize(const std::filesystem::path& path) const override;
    Result<std::string> read(const std::filesystem::path& path) override;
    Result<std::unique_ptr<Reader>> openForReading(const std::filesystem::path& path) override;
    Status writeAtomically(const std::filesystem::path& path, std::string_view contents) override;
    Status append(const std::filesystem::path& path, std::string_view contents) override;
    Status createDirectories(const std::filesystem::path& path) override;
    Status remove(const std::filesystem::path& path) override;
    Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    Status copy(const std::filesystem::path& from, const std::filesystem::path& to) override;
    Result<std::vector<std::filesystem::path>> entries(const std::filesystem::path& folder) override;
    ApplicationEntries applicationEntries() const override { return folders_.applicationEntries; }

    // The current user's home folder as the environment names it ($HOME, else the password
    // database), or the current folder when neither knows it.
    static std::filesystem::path userHome();

private:
    std::filesystem::path home_;
    Folders folders_;
};

} // namespace platform

} // namespace corvane
