#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvane {

// The checkout's top folder, for tests that read the project's own files (example recordings,
// the recording corpus of tests/data). Absolute, whatever folder a test runs in and however the
// compiler was handed the source paths (a compiler cache may make them relative).
std::filesystem::path projectFolder();

// The whole file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

} // namespace corvane
