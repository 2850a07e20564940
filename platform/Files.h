#pragma once

#include "ZadizezIved/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

namespace platform {

// The file system, rooted at an injectable home folder. Failures come back as errors whose
// description is a readable sentence naming the file (shown to the user as is).
class Files {
public:
    virtual ~Files() = default;

    // The current user's home folder.
    virtual std::filesystem::path homeDirectory() const = 0;

    // The kinds of folder the program keeps files in; below each it uses the same names on
    // every system.
    enum class Folder {
        applicationSupport, // settings and data: ~/Library/Application Support
        logs,               // ~/Library/Logs
        caches,             // ~/Library/Caches
    };
    // Where this system keeps that kind of file: the folders under ~/Library unless the system
    // lays them out otherwise (a Linux host follows the XDG base directories).
    virtual std::filesystem::path folder(Folder kind) const {
        switch (kind) {
        case Folder::logs:
            return homeDirectory() / "Library" / "Logs";
        case Folder::caches:
            return homeDirectory() / "Library" / "Caches";
        case Folder::applicationSupport:
            break;
        }
        return homeDirectory() / "Library" / "Application Support";
    }

    // Whether a file or folder exists at the path.
    virtual bool exists(const std::filesystem::path& path) const = 0;
    virtual bool isDirectory(const std::filesystem::path& path) const = 0;
    // Whether the path is a regular file this process may run. Files without permission bits
    // (the simulated ones) count every file that is not a folder.
    virtual bool isExecutable(const std::filesystem::path& path) const { return exists(path) && !isDirectory(path); }
    // The size in bytes of the regular file at the path (through links); none when there is none.
    virtual std::optional<std::uintmax_t> fileSize(const std::filesystem::path& path) const = 0;

    // Reads refuse files larger than this: nothing the program keeps comes near it, and a link
    // to an endless or huge file must not eat all memory.
    static constexpr std::uintmax_t maximumReadSize = 64 * 1024 * 1024;

    // The whole content of a regular file (a folder, a pipe or a device is refused, and so is a
    // file above maximumReadSize).
    virtual Result<std::string> read(const std::filesystem::path& path) = 0;

    // A regular file read as a stream: in pieces from its start, and from the start again when
    // asked. For files too long to hold whole (a recording is checked whole, then run line by
    // line).
    class Reader {
    public:
        virtual ~Reader() = default;
        // Up to `size` bytes into `buffer`; 0 at the end of the file.
        virtual Result<std::size_t> read(char* buffer, std::size_t size) = 0;
        // Back to the file's start.
        virtual Status rewind() = 0;
    };
    // Streams are not held in memory, so they may be larger than what read() takes; a link to
    // an endless file is still refused.
    static constexpr std::uintmax_t maximumStreamSize = std::uintmax_t{4} * 1024 * 1024 * 1024;
    // Opens a regular file to read as a stream, refusing what read() refuses (with
    // maximumStreamSize as the limit) and never waiting on a pipe or a device. Here the file is
    // read whole and streamed from memory.
    virtual Result<std::unique_ptr<Reader>> openForReading(const std::filesystem::path& path) {
        auto contents = read(path);
        if (!contents) return contents.error();
        return std::unique_ptr<Reader>(std::make_unique<TextReader>(std::move(*contents)));
    }
    // Replaces the file as a whole: the content goes to a temporary file beside it, flushed to
    // the disk, which is then renamed over the file, so readers (and a power loss) see either
    // the old or the new content. A symbolic link is written through: its final target gets the
    // content and the link stays. An existing file keeps its permissions; a new one only its
    // user may read or write (0600). Refuses to replace anything that is not a regular file.
    virtual Status writeAtomically(const std::filesystem::path& path, std::string_view contents) = 0;
    // Appends to the end of the file, creating it (0600) when missing.
    virtual Status append(const std::filesystem::path& path, std::string_view contents) = 0;
    // Creates the folder and every missing folder above it, each only its user may enter (0700);
    // an existing folder is success and keeps its mode.
    virtual Status createDirectories(const std::filesystem::path& path) = 0;
    // Removes a file or an empty folder.
    virtual Status remove(const std::filesystem::path& path) = 0;
    virtual Status rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Copies a file; an existing destination is replaced.
    virtual Status copy(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // The entries of a folder (hidden ones included, sub-folders not entered), as paths inside
    // it, in the order the system lists them.
    virtual Result<std::vector<std::filesystem::path>> entries(const std::filesystem::path& folder) = 0;

    // Where this system describes the applications it offers the user (a Linux desktop's
    // desktop entries, read with DesktopEntries).
    struct ApplicationEntries {
        // The "applications" folders, most important first (see DesktopEntries::applicationFolders).
        std::vector<std::filesystem::path> folders = {};
        // The messages locale for localised names.
        std::string locale = {};
        // Where TryExec programs given by name are looked for ($PATH); empty: TryExec is not
        // checked.
        std::string executableSearchPath = {};
        // The session's desktops ($XDG_CURRENT_DESKTOP's ":"-separated names, "GNOME", "KDE",
        // "XFCE", most specific first), for OnlyShowIn and NotShowIn; empty: none named.
        std::vector<std::string> currentDesktops = {};
    };
    // None of them by default: the system describes its applications otherwise.
    virtual ApplicationEntries applicationEntries() const { return {}; }

private:
    class TextReader final : public Reader {
    public:
        explicit TextReader(std::string text) : text_(std::move(text)) {}
        Result<std::size_t> read(char* buffer, std::size_t size) override {
            std::size_t count = text_.copy(buffer, size, position_);
            position_ += count;
            return count;
        }
        Status rewind() override {
            position_ = 0;
            return Ok{};
        }

    private:
        std::string text_;
        std::size_t position_ = 0;
    };
};

} // namespace platform

} // namespace corvane
