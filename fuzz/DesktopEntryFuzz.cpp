// Desktop entries: whatever an applications folder holds, reading it gives one entry per file
// under its desktop file ID, and the Exec line of any entry starts the same program whatever
// files are handed to it, each file one whole argument.
#include "FuzzCheck.h"
#include "MemoryFiles.h"
#include "platform/DesktopEntries.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    MemoryFiles files;
    (void)files.createDirectories("/data/applications/kde");
    files.contents["/data/applications/kde/fuzz.desktop"] = input;
    platform::DesktopEntries reader(files, {.folders = {"/data/applications"},
                                            .locale = "de_DE.UTF-8@euro",
                                            .executableSearchPath = "/bin:/usr/bin"});
    auto all = reader.all();
    FUZZ_CHECK(all.size() == 1);
    const platform::DesktopEntry& entry = all.front();
    FUZZ_CHECK(entry.id == "kde-fuzz");
    FUZZ_CHECK(entry.file == "/data/applications/kde/fuzz.desktop");
    FUZZ_CHECK(reader.entry("kde-fuzz").has_value() == !entry.hidden);
    (void)reader.shownApplications();

    const std::string marker = "\x01 \"a b\" ;$(x) '%f' \\\x02";
    const std::vector<std::string> handed{marker, marker};
    auto bare = entry.commandLine({});
    auto filled = entry.commandLine(handed);
    FUZZ_CHECK(bare.ok() == filled.ok());
    if (!filled.ok()) return 0;
    FUZZ_CHECK(!bare->front().empty() && bare->front() == filled->front());
    if (input.find_first_of("\x01\x02") != std::string::npos) return 0;
    for (const auto& argument : *filled) {
        // A file is never cut into pieces: where a piece of it stands, all of it does.
        if (argument.find('\x01') != std::string::npos || argument.find('\x02') != std::string::npos) {
            FUZZ_CHECK(argument.find(marker) != std::string::npos);
        }
    }
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
