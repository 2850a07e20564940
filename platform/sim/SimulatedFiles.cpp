/*
 * Forwards file operations to a LocalFiles built on the given home folder, after injected failures
 * have had the chance to answer first. Each operation that returns a Result or Status looks up its
 * own kind and path in failures_, and a match returns the stored description as the Error before
 * files_ is touched. The plain queries take no injected failures; exists() and isDirectory()
 * instead also say yes to folders that were only declared present.
 */
#include "platform/sim/SimulatedFiles.h"

namespace corvane {

namespace platform::sim {

SimulatedFiles::SimulatedFiles(std::filesystem::path home) : files_(std::move(home)) {}

void SimulatedFiles::injectFailure(Operation operation, std::optional<std::filesystem::path> path,
                                   std::string description) {
    failures_.push_back(Failure{operation, std::move(path), std::move(description)});
}

void SimulatedFiles::clearFailures() { failures_.clear(); }

// The first match in injection order wins, so an earlier failure without a path hides a later one
// for a specific path. Paths are compared as given, without folderKey(): a failure for "/a/b" does
// not match a call with "/a/./b". The pointer leads into failures_ and holds only until that list
// changes, so callers copy the description at once.
const SimulatedFiles::Failure* SimulatedFiles::failure(Operation operation, const std::filesystem::path& path) const {
    for (const auto& candidate : failures_) {
        if (candidate.operation == operation && (!candidate.path || *candidate.path == path)) {
            return &candidate;
        }
    }
    return nullptr;
}

std::filesystem::path SimulatedFiles::homeDirectory() const { return files_.homeDirectory(); }

namespace {

// "/a/b/" and "/a/./b" name the folder "/a/b".
std::filesystem::path folderKey(const std::filesystem::path& path) {
    auto normal = path.lexically_normal();
    // Normalizing keeps a trailing slash: "/a/b/" ends in an empty filename, so its parent path
    // "/a/b" becomes the key. The root is its own parent and stays "/", and an empty path, having
    // neither part, is returned unchanged.
    return normal.has_filename() || !normal.has_parent_path() ? normal : normal.parent_path();
}

} // namespace

void SimulatedFiles::addPresentFolder(const std::filesystem::path& path) { presentFolders_.insert(folderKey(path)); }

bool SimulatedFiles::exists(const std::filesystem::path& path) const {
    // Only the declared folder itself matches; its parents and contents are still looked up
    // through files_.
    return presentFolders_.contains(folderKey(path)) || files_.exists(path);
}

bool SimulatedFiles::isDirectory(const std::filesystem::path& path) const {
    return presentFolders_.contains(folderKey(path)) || files_.isDirectory(path);
}

std::optional<std::uintmax_t> SimulatedFiles::fileSize(const std::filesystem::path& path) const {
    return files_.fileSize(path);
}

Result<std::string> SimulatedFiles::read(const std::filesystem::path& path) {
    if (auto injected = failure(Operation::read, path)) {
        return Error{injected->description};
    }
    return files_.read(path);
}

Result<std::unique_ptr<Files::Reader>> SimulatedFiles::openForReading(const std::filesystem::path& path) {
    // Shares Operation::read with read(), so one injected failure stops both. It is checked only
    // at opening.
    if (auto injected = failure(Operation::read, path)) {
        return Error{injected->description};
    }
    return files_.openForReading(path);
}

Status SimulatedFiles::writeAtomically(const std::filesystem::path& path, std::string_view contents) {
    if (auto injected = failure(Operation::write, path)) {
        return Error{injected->description};
    }
    return files_.writeAtomically(path, contents);
}

Status SimulatedFiles::append(const std::filesystem::path& path, std::string_view contents) {
    if (auto injected = failure(Operation::append, path)) {
        return Error{injected->description};
    }
    return files_.append(path, contents);
}

Status SimulatedFiles::createDirectories(const std::filesystem::path& path) {
    if (auto injected = failure(Operation::createDirectories, path)) {
        return Error{injected->description};
    }
    return files_.createDirectories(path);
}

Status SimulatedFiles::remove(const std::filesystem::path& path) {
    if (auto injected = failure(Operation::remove, path)) {
        return Error{injected->description};
    }
    return files_.remove(path);
}

Status SimulatedFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto injected = failure(Operation::rename, from)) {
        return Error{injected->description};
    }
    return files_.rename(from, to);
}

Status SimulatedFiles::copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto injected = failure(Operation::copy, from)) {
        return Error{injected->description};
    }
    return files_.copy(from, to);
}

Result<std::vector<std::filesystem::path>> SimulatedFiles::entries(const std::filesystem::path& folder) {
    if (auto injected = failure(Operation::entries, folder)) {
        return Error{injected->description};
    }
    return files_.entries(folder);
}

} // namespace platform::sim

} // namespace corvane
