#pragma once

#include "platform/Files.h"

namespace corvane {

namespace platform {

// Files on this machine's file system, with the given folder as home. The host uses the real
// home folder; the simulated desktop a temporary one.
class LocalFiles final : public Files {
public:
    explicit LocalFiles(std::filesystem::path home);

    std::filesystem::path homeDirectory() const override;
    bool exists(const std::filesystem::path& path) const override;
    bool isDirectory(const std::filesystem::path& path) const override;
    Result<std::string> read(const std::filesystem::path& path) override;
    Status writeAtomically(const std::filesystem::path& path, std::string_view contents) override;
    Status append(const std::filesystem::path& path, std::string_view contents) override;
    Status createDirectories(const std::filesystem::path& path) override;
    Status remove(const std::filesystem::path& path) override;
    Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    Status copy(const std::filesystem::path& from, const std::filesystem::path& to) override;

    // The current user's home folder as the environment names it ($HOME, else the password
    // database), or the current folder when neither knows it.
    static std::filesystem::path userHome();

private:
    std::filesystem::path home_;
};

} // namespace platform

} // namespace corvane
