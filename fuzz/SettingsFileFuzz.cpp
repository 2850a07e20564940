// Settings files: whatever a domain's file holds, the program starts and saves a change without
// losing it: every setting the file held reads back after the save, or the file's bytes are kept
// as its backup.
#include "FuzzCheck.h"
#include "MemoryFiles.h"
#include "platform/FilePreferences.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string domain(platform::Preferences::standardDomain);
    const std::string changed = "fuzz.changed";
    MemoryFiles files;
    CountingDiagnostics diagnostics;
    platform::FilePreferences preferences(files, "/prefs", diagnostics);
    (void)files.createDirectories("/prefs");
    files.contents[preferences.fileFor(domain)] = input;

    (void)preferences.value(domain, "palmDetection");
    preferences.setValue(domain, changed, 1);
    platform::FilePreferences reopened(files, "/prefs", diagnostics);
    FUZZ_CHECK(reopened.value(domain, changed) == platform::PreferenceValue(1));

    auto json = nlohmann::json::parse(input, nullptr, false);
    std::optional<platform::PreferenceValue> original;
    if (!json.is_discarded() && json.is_object()) original = platform::PreferenceValue::fromJson(json);
    if (original && original->dictionary()) {
        for (const auto& [key, value] : *original->dictionary()) {
            if (key != changed) FUZZ_CHECK(reopened.value(domain, key) == value);
        }
    } else {
        auto backup = files.read(preferences.backupFor(domain));
        FUZZ_CHECK(backup.ok() && *backup == input);
        FUZZ_CHECK(diagnostics.count == 1);
    }
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
