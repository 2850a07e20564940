#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvane {

// Asks the user for a file to write or to read, modally: the answer is there when the call
// returns, none when the user cancels. The Qt side shows the desktop's file dialogs; tests
// answer themselves. Main thread.
class FileChooser {
public:
    struct Request {
        std::string prompt;        // the confirming button: "Export", "Import"
        std::string suggestedName; // the name field's proposal (saving only)
        // The one type of file offered, by its extension ("json").
        std::string extension = "json";
    };

    virtual ~FileChooser() = default;
    virtual std::optional<std::filesystem::path> chooseFileToSave(const Request& request) = 0;
    virtual std::optional<std::filesystem::path> chooseFileToOpen(const Request& request) = 0;
};

} // namespace corvane
