#pragma once

#include <filesystem>

namespace corvane {

namespace platform::sim {

// A fresh, uniquely named folder under the system's temporary folder, removed with
// everything in it when the object goes away.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace platform::sim

} // namespace corvane
