#pragma once

#include "platform/Files.h"
#include "platform/LocalFiles.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

// The simulated desktop's file system: real files under the desktop's (temporary) home folder,
// with the same semantics as the host's, plus failures that tests inject per operation.
class SimulatedFiles final : public Files {
public:
    enum class Operation { read, write, append, createDirectories, remove, rename, copy, entries };

    explicit SimulatedFiles(std::filesystem::path home);

    // From now on the operation fails with this description: on the given path only, or on
    // every path when none is given (for rename and copy the path is the source).
    void injectFailure(Operation operation, std::optional<std::filesystem::path> path, std::string description);
    void clearFailures();

    // Makes a folder exist for exists() and isDirectory() without creating it, wherever it is
    // (the desktop's installed application bundles, such as "/System/Applications/Apps.app").
    void addPresentFolder(const std::filesystem::path& path);

    std::filesystem::path homeDirectory() const override;
    bool exists(const std::filesystem::path& path) const override;
    bool isDirectory(const std::filesystem::path& path) const override;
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
    ApplicationEntries applicationEntries() const override { return applicationEntries_; }
    // Where the desktop's desktop entries are (none at first).
    void setApplicationEntries(ApplicationEntries entries) { applicationEntries_ = std::move(entries); }

private:
    struct Failure {
        Operation operation;
        std::optional<std::filesystem::path> path;
        std::string description;
    };
    const Failure* failure(Operation operation, const std::filesystem::path& path) const;

    LocalFiles files_;
    std::vector<Failure> failures_;
    std::set<std::filesystem::path> presentFolders_;
    ApplicationEntries applicationEntries_;
};

} // namespace platform::sim

} // namespace corvane
