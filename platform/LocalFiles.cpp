#include "platform/LocalFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>

namespace corvane {

namespace platform {

namespace fs = std::filesystem;

namespace {

// Texts here are built by appending: GCC 12 misreports `"literal" + std::string` at -O3
// (-Wrestrict).
std::string curlyQuoted(const std::string& name) {
    std::string text = "\u201c";
    text.append(name);
    text.append("\u201d");
    return text;
}

std::string quoted(const fs::path& path) { return curlyQuoted(path.filename().string()); }

std::string folderOf(const fs::path& path) {
    fs::path parent = path.parent_path();
    return curlyQuoted(parent.filename().empty() ? parent.string() : parent.filename().string());
}

Error readError(const fs::path& path, int code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return Error{"The file " + quoted(path) + " couldn\u2019t be opened because there is no such file."};
    case EACCES:
    case EPERM:
        return Error{"The file " + quoted(path) +
                     " couldn\u2019t be opened because you don\u2019t have permission to view it."};
    case EISDIR:
        return Error{"The file " + quoted(path) + " couldn\u2019t be opened because it is a folder."};
    default:
        return Error{"The file " + quoted(path) + " couldn\u2019t be opened (" + std::strerror(code) + ")."};
    }
}

Error writeError(const fs::path& path, int code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return Error{"The folder " + folderOf(path) + " doesn\u2019t exist."};
    case EACCES:
    case EPERM:
    case EROFS:
        return Error{"You don\u2019t have permission to save the file " + quoted(path) + " in the folder " +
                     folderOf(path) + "."};
    case ENOSPC:
    case EDQUOT:
        return Error{"The file " + quoted(path) + " couldn\u2019t be saved because there isn\u2019t enough space."};
    default:
        return Error{"The file " + quoted(path) + " couldn\u2019t be saved (" + std::strerror(code) + ")."};
    }
}

Error removeError(const fs::path& path, int code) {
    if (code == ENOENT) {
        return Error{"The file " + quoted(path) + " couldn\u2019t be removed because there is no such file."};
    }
    return Error{"The file " + quoted(path) + " couldn\u2019t be removed (" + std::strerror(code) + ")."};
}

// What the program creates only its user may read: the settings, the configuration (which can
// hold shell commands) and the log (window titles).
constexpr mode_t privateFile = 0600;
constexpr mode_t privateFolder = 0700;

constexpr std::size_t temporarySuffixLength = 6;

bool writeAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

Error tooLargeError(const fs::path& path, std::uintmax_t limit) {
    return Error{"The file " + quoted(path) + " couldn\u2019t be opened because it is larger than " +
                 std::to_string(limit / (1024 * 1024)) + " MiB."};
}

// Where writing to the path really goes: through every symbolic link to its final target (which
// need not exist yet), so that replacing the file keeps the link.
Result<fs::path> finalTarget(const fs::path& path) {
    fs::path current = path;
    // As many links as the kernel follows before it gives up with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::error_code error;
        fs::path link = fs::read_symlink(current, error);
        if (error) {
            return writeError(path, error.value());
        }
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return writeError(path, ELOOP);
}

// A temporary of this file: prefix, the writer's process id, "-" and a random suffix (or, as
// older saves named them, the suffix alone). The writer's process id, when the name has one.
struct TemporaryName {
    bool matches = false;
    std::optional<pid_t> writer;
};

TemporaryName temporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
    std::string_view rest = std::string_view(name).substr(prefix.size());
    std::optional<pid_t> writer;
    if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        std::string_view digits = rest.substr(0, dash);
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return {};
        }
        writer = static_cast<pid_t>(std::stol(std::string(digits)));
        rest.remove_prefix(dash + 1);
    }
    if (rest.size() != temporarySuffixLength || !std::all_of(rest.begin(), rest.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0;
        })) {
        return {};
    }
    return {true, writer};
}

// Whether the process no longer runs (a process of another user still runs).
bool processIsGone(pid_t pid) { return pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH); }

// A save that has not finished within this time was killed (or hangs past helping).
constexpr auto abandonedAfter = std::chrono::minutes(1);

// Temporary files of this file left by a save that never finished: their writer no longer runs,
// or they are older than a minute. Another process's save in progress (a second instance, a
// tool) keeps its temporary; removing it would make that save fail.
void removeStaleTemporaries(const fs::path& folder, const std::string& prefix) {
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        TemporaryName name = temporaryName(entry->path().filename().string(), prefix);
        std::error_code ignored;
        if (!name.matches || !entry->is_regular_file(ignored)) continue;
        auto modified = entry->last_write_time(ignored);
        bool old = !ignored && now - modified > abandonedAfter;
        if (old || (name.writer && processIsGone(*name.writer))) ::unlink(entry->path().c_str());
    }
}

// Creates a new file named prefix + this process's id + "-" + a random suffix in the folder, open for writing: its
// descriptor, or -1 with errno set.
int createTemporary(const fs::path& folder, const std::string& prefix, mode_t mode, std::string& path) {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        name.append(std::to_string(::getpid())).append("-");
        for (std::size_t i = 0; i < temporarySuffixLength; ++i) {
            name += alphabet[pick(random)];
        }
        path = (folder / name).string();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// A regular file opened for reading, and its size when opened.
struct OpenedFile {
    int descriptor;
    std::uintmax_t size;
};

// Opens a regular file of at most `limit` bytes for reading. The open does not block, so that
// a pipe cannot hang it; a pipe, a device or a folder is refused right after.
Result<OpenedFile> openRegularFile(const fs::path& path, std::uintmax_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return readError(path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int code = errno;
        ::close(fd);
        return readError(path, code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) {
            return readError(path, EISDIR);
        }
        return Error{"The file " + quoted(path) + " couldn\u2019t be opened because it isn\u2019t a regular file."};
    }
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        ::close(fd);
        return tooLargeError(path, limit);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return OpenedFile{fd, static_cast<std::uintmax_t>(info.st_size)};
}

// Reads what comes next, retrying an interrupted read: the count, 0 at the end.
Result<std::size_t> readSome(int fd, const fs::path& path, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return readError(path, errno);
        }
    }
}

// A regular file read as a stream, held to the stream limit however it grows.
class FileReader final : public Files::Reader {
public:
    FileReader(int descriptor, fs::path path) : descriptor_(descriptor), path_(std::move(path)) {}
    ~FileReader() override { ::close(descriptor_); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    Result<std::size_t> read(char* buffer, std::size_t size) override {
        auto got = readSome(descriptor_, path_, buffer, size);
        if (got && (position_ += *got) > Files::maximumStreamSize) {
            return tooLargeError(path_, Files::maximumStreamSize);
        }
        return got;
    }
    Status rewind() override {
        if (::lseek(descriptor_, 0, SEEK_SET) != 0) {
            return readError(path_, errno);
        }
        position_ = 0;
        return Ok{};
    }

private:
    int descriptor_;
    fs::path path_;
    std::uintmax_t position_ = 0;
};

} // namespace

LocalFiles::LocalFiles(fs::path home) : home_(std::move(home)) {}

LocalFiles::LocalFiles(fs::path home, Folders folders) : home_(std::move(home)), folders_(std::move(folders)) {}

fs::path LocalFiles::userHome() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return fs::current_path();
}

fs::path LocalFiles::homeDirectory() const { return home_; }

fs::path LocalFiles::folder(Folder kind) const {
    const std::optional<fs::path>& given = kind == Folder::logs     ? folders_.logs
                                           : kind == Folder::caches ? folders_.caches
                                                                    : folders_.applicationSupport;
    return given ? *given : Files::folder(kind);
}

bool LocalFiles::exists(const fs::path& path) const {
    std::error_code error;
    return fs::exists(path, error);
}

bool LocalFiles::isDirectory(const fs::path& path) const {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool LocalFiles::isExecutable(const fs::path& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::uintmax_t> LocalFiles::fileSize(const fs::path& path) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uintmax_t>(info.st_size);
}

Result<std::string> LocalFiles::read(const fs::path& path) {
    auto opened = openRegularFile(path, maximumReadSize);
    if (!opened) {
        return opened.error();
    }
    int fd = opened->descriptor;
    std::string contents;
    contents.reserve(static_cast<std::size_t>(opened->size));
    char buffer[65536];
    for (;;) {
        auto got = readSome(fd, path, buffer, sizeof buffer);
        if (!got) {
            ::close(fd);
            return got.error();
        }
        if (*got == 0) {
            break;
        }
        contents.append(buffer, *got);
        // A file that grows while it is read is held to the same limit.
        if (contents.size() > maximumReadSize) {
            ::close(fd);
            return tooLargeError(path, maximumReadSize);
        }
    }
    ::close(fd);
    return contents;
}

Result<std::unique_ptr<Files::Reader>> LocalFiles::openForReading(const fs::path& path) {
    auto opened = openRegularFile(path, maximumStreamSize);
    if (!opened) {
        return opened.error();
    }
    return std::unique_ptr<Reader>(std::make_unique<FileReader>(opened->descriptor, path));
}

Status LocalFiles::writeAtomically(const fs::path& path, std::string_view contents) {
    auto resolved = finalTarget(path);
    if (!resolved) {
        return resolved.error();
    }
    const fs::path& target = *resolved;
    struct stat existing {};
    bool replacing = ::stat(target.c_str(), &existing) == 0;
    if (replacing && !S_ISREG(existing.st_mode)) {
        return Error{
            "The file " + quoted(path) + " couldn\u2019t be saved because " +
            (S_ISDIR(existing.st_mode) ? std::string("a folder") : std::string("something other than a file")) +
            " has its name."};
    }
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // A name no one else would give a file, so that removing stale ones cannot hit a user's.
    std::string prefix = ".";
    prefix.append(target.filename().string()).append(".saving-");
    removeStaleTemporaries(folder, prefix);

    // A new file is the user's own (0600: settings and the configuration can hold commands and
    // window titles); a replaced file keeps its mode.
    std::string temporary;
    int fd = createTemporary(folder, prefix, replacing ? (existing.st_mode & 07777) : privateFile, temporary);
    if (fd < 0) {
        return writeError(path, errno);
    }
    if (replacing) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
    auto fail = [&](int code) -> Status {
        ::close(fd);
        ::unlink(temporary.c_str());
        return writeError(path, code);
    };
    if (!writeAll(fd, contents)) {
        return fail(errno);
    }
    // The content is on the disk before the name points at it: a power loss right after the
    // rename must not leave an empty file.
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return writeError(path, code);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return writeError(path, code);
    }
    // And the rename itself is on the disk. Some file systems cannot sync a folder; the file is
    // in place all the same, so this stays best effort.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Ok{};
}

Status LocalFiles::append(const fs::path& path, std::string_view contents) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, privateFile);
    if (fd < 0) {
        return writeError(path, errno);
    }
    bool written = writeAll(fd, contents);
    int code = errno;
    ::close(fd);
    if (!written) {
        return writeError(path, code);
    }
    return Ok{};
}

Status LocalFiles::createDirectories(const fs::path& path) {
    // Each missing folder is made the user's own (0700, as the XDG base directories ask); folders
    // that exist keep their mode.
    fs::path current;
    for (const fs::path& part : path) {
        current /= part;
        if (part.empty() || ::mkdir(current.c_str(), privateFolder) == 0 || errno == EEXIST) continue;
        const int code = errno;
        return Error{"The folder " + quoted(path) + " couldn\u2019t be created (" + std::strerror(code) + ")."};
    }
    if (!isDirectory(path)) {
        return Error{"The folder " + quoted(path) + " couldn\u2019t be created because a file with that name exists."};
    }
    return Ok{};
}

Status LocalFiles::remove(const fs::path& path) {
    if (::remove(path.c_str()) != 0) {
        return removeError(path, errno);
    }
    return Ok{};
}

Status LocalFiles::rename(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        int code = errno;
        if (code == ENOENT && !exists(from)) {
            return Error{"The file " + quoted(from) + " couldn\u2019t be moved because there is no such file."};
        }
        return Error{"The file " + quoted(from) + " couldn\u2019t be moved to " + folderOf(to) + " (" +
                     std::strerror(code) + ")."};
    }
    return Ok{};
}

Status LocalFiles::copy(const fs::path& from, const fs::path& to) {
    auto contents = read(from);
    if (!contents) {
        return contents.error();
    }
    return writeAtomically(to, *contents);
}

Result<std::vector<fs::path>> LocalFiles::entries(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        found.push_back(it->path());
    }
    if (error) {
        return Error{"The folder " + quoted(folder) + " couldn\u2019t be read (" + error.message() + ")."};
    }
    return found;
}

} // namespace platform

} // namespace corvane
