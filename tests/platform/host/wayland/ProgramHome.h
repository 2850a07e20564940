/*
 * Makes a temporary folder, writes the given text into it as the program's config.json, and
 * removes it all when the object goes.
 */
#pragma once

#include "SessionProgram.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace corvane {

// A home of its own for the program, with its configuration; the session's user owns it.
class ProgramHome {
public:
    explicit ProgramHome(const std::string& configuration) {
        char name[] = "/tmp/corvane-wayland-home-XXXXXX";
        folder_ = mkdtemp(name) ? name : "";
        std::filesystem::create_directories(folder_ / ".config/Quillmont");
        std::ofstream(folder_ / ".config/Quillmont/config.json") << configuration;
        if (auto user = SessionProgram::sessionUser()) {
            // Runs after the folders and the file are written, so that they change owner too. The
            // iterator leaves out the folder it starts from, which is why that one follows
            // separately.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
                EXPECT_EQ(lchown(entry.path().c_str(), *user, *user), 0);
            }
            EXPECT_EQ(lchown(folder_.c_str(), *user, *user), 0);
        }
    }
    ~ProgramHome() {
        std::error_code ignored;
        // With an error code this reports failure without throwing, as a destructor must not
        // throw.
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace corvane
