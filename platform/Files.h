#pragma once

#include "ZadizezIved/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane {

namespace platform {

// The file system, rooted at an injectable home folder. Failures come back as errors whose
// description is a readable sentence naming the file (shown to the user as is).
class Files {
public:
    virtual ~Files() = default;

    // The current user's home folder.
    virtual std::filesystem::path homeDirectory() const = 0;

    // Whether a file or folder exists at the path.
    virtual bool exists(const std::filesystem::path& path) const = 0;
    virtual bool isDirectory(const std::filesystem::path& path) const = 0;

    // The whole content of a file.
    virtual Result<std::string> read(const std::filesystem::path& path) = 0;
    // Replaces the file as a whole: the content goes to a temporary file beside it, which is
    // then renamed over the file, so readers see either the old or the new content.
    virtual Status writeAtomically(const std::filesystem::path& path, std::string_view contents) = 0;
    // Appends to the end of the file, creating it when missing.
    virtual Status append(const std::filesystem::path& path, std::string_view contents) = 0;
    // Creates the folder and every missing folder above it; an existing folder is success.
    virtual Status createDirectories(const std::filesystem::path& path) = 0;
    // Removes a file or an empty folder.
    virtual Status remove(const std::filesystem::path& path) = 0;
    virtual Status rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Copies a file; an existing destination is replaced.
    virtual Status copy(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
};

} // namespace platform

} // namespace corvane
