#include "platform/LocalFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string quoted(const fs::path& path) {
    return curlyQuoted(path.filename().string());
}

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

} // namespace

LocalFiles::LocalFiles(fs::path home) : home_(std::move(home)) {}

fs::path LocalFiles::userHome() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return fs::current_path();
}

fs::path LocalFiles::homeDirectory() const {
    return home_;
}

bool LocalFiles::exists(const fs::path& path) const {
    std::error_code error;
    return fs::exists(path, error);
}

bool LocalFiles::isDirectory(const fs::path& path) const {
    std::error_code error;
    return fs::is_directory(path, error);
}

Result<std::string> LocalFiles::read(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return readError(path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return readError(path, EISDIR);
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            int code = errno;
            ::close(fd);
            return readError(path, code);
        }
        if (got == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return contents;
}

Status LocalFiles::writeAtomically(const fs::path& path, std::string_view contents) {
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string name = ".";
    name.append(path.filename().string()).append(".XXXXXX");
    std::string temporary = (folder / name).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return writeError(path, errno);
    }
    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    struct stat existing {};
    mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    if (!writeAll(fd, contents)) {
        int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return writeError(path, code);
    }
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return writeError(path, code);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return writeError(path, code);
    }
    return Ok{};
}

Status LocalFiles::append(const fs::path& path, std::string_view contents) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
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
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        return Error{"The folder " + quoted(path) + " couldn\u2019t be created (" + error.message() + ")."};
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

} // namespace platform

} // namespace corvane
