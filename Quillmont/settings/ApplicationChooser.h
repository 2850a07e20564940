#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Asks the user for an application, without blocking: the answer comes later through the
// completion, none when the user cancels. The Qt side shows a chooser panel; tests answer
// themselves. Main thread.
class ApplicationChooser {
public:
    struct Request {
        std::string prompt;  // the confirming button, "Choose"
        std::string message; // "Choose the app to open"
    };
    // The chosen application: where it is, and its identifier and name when the chooser knows
    // them.
    struct Choice {
        std::filesystem::path path{};
        std::optional<std::string> bundleIdentifier{};
        std::optional<std::string> name{};
    };
    using Completion = std::function<void(std::optional<Choice> application)>;

    virtual ~ApplicationChooser() = default;
    virtual void chooseApplication(const Request& request, Completion completion) = 0;
};

// An application a chooser offers.
struct ApplicationEntry {
    std::string name;
    std::filesystem::path path;
    std::optional<std::string> bundleIdentifier;
    // The icon its desktop entry names: a name in the desktop's icon theme, or a file.
    std::optional<std::string> icon{};

    friend bool operator==(const ApplicationEntry&, const ApplicationEntry&) = default;
};

// Whether a chooser's filter text keeps the application in its list: empty keeps all, else the
// name or the identifier contains it (ignoring case and accents).
bool applicationMatches(const ApplicationEntry& entry, std::string_view filter);

// How the file manager names an application: its file name without the bundle extension
// ("/Applications/Safari.app" is "Safari").
std::string applicationDisplayName(const std::filesystem::path& path);

} // namespace corvane
